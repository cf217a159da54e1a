#pragma once

// The porter: the character that brings a new bed to an empty spot.

#include "hospital/KOVANT_NPC.h"

// The template of the porter.
inline constexpr const char* kPorterTemplate = "Prefabs/Characters/Bed_Nurse";
// The porter's animator controller asset, relative to the content folder.
inline constexpr const char* kPorterControllerAsset = "Characters/Porter.controller.json";
// The bed's animator controller asset, relative to the content folder.
inline constexpr const char* kBedControllerAsset = "Characters/Bed.controller.json";

// An idle game character that runs only the jobs it is given through its
// NPC (SetJobAndCancelCurrent); it asks for no work of its own. It runs as
// soon as it starts (it has no model to load).
class Porter : public KOVANT_NPC {
public:
  void DoSomething() override {}

protected:
  void Start() override;
};

// Registers "Prefabs/Characters/Bed_Nurse" unless the template catalogue
// has it: a Porter with the pusher contract: an animator with the porter
// controller (triggers "PushBed", "PullBed", "ActionFinished"; bools
// "AnimatePush", "ApplyRootMotion", "PushLeft", "PushRight"), a navigation
// agent and path follower, a Clickable, a Move mover and a GrabObject.
// Also registers the porter and bed transport types.
void RegisterPorterContent();

namespace platform::engine {
class GameObject;
}
// The body of a character that pushes beds, without its character class:
// the porter's animator controller, a navigation agent and path follower, a
// Move mover, the outline, a Clickable and a GrabObject.
void AddPusherBody(platform::engine::GameObject& root);
