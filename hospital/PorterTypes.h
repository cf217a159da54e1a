#pragma once

// The porter: the character that brings a new bed to an empty spot.

// The template of the porter.
inline constexpr const char* kPorterTemplate = "Prefabs/Characters/Bed_Nurse";
// The porter's animator controller asset, relative to the content folder.
inline constexpr const char* kPorterControllerAsset = "Characters/Porter.controller.json";
// The bed's animator controller asset, relative to the content folder.
inline constexpr const char* kBedControllerAsset = "Characters/Bed.controller.json";

// Registers "Prefabs/Characters/Bed_Nurse" unless the template catalogue
// has it: an idle walking character (KOVANT_NPC) with the pusher contract:
// an animator with the porter controller (triggers "PushBed", "PullBed",
// "ActionFinished"; bools "AnimatePush", "ApplyRootMotion", "PushLeft",
// "PushRight"), a Clickable, a Move mover and a GrabObject. Also registers
// the bed transport types.
void RegisterPorterContent();
