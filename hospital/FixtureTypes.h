#pragma once

// Registration of the shipped fixture templates.

// Registers "Prefabs/BrokeTarget", the marker of a broken fixture (an object
// with a MoveTarget aimed at itself), unless the template catalogue has it.
void RegisterFixtureContent();
