#pragma once

// Registration of the fixtures' actions for save games, and of the shipped
// fixture templates.

// Registers the actions and jobs of the fixtures (AdjustHeightAction,
// SitJob) in the type registry, once per process.
void RegisterFixtureTypes();

// Registers "Prefabs/BrokeTarget", the marker of a broken fixture (an object
// with a MoveTarget aimed at itself), and "Prefabs/UniqueIDObject", a bare
// object with an identity (the sleeping bed's holder), each unless the
// template catalogue has it.
void RegisterFixtureContent();
