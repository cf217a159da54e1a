#pragma once

// The porter: the character that brings a new bed to an empty spot.

#include <functional>

#include "hospital/KOVANT_NPC.h"

namespace platform::engine {
class GameObject;
}

// The template of the porter.
inline constexpr const char* kPorterTemplate = "Prefabs/Characters/Bed_Nurse";
// The porter's animator controller asset, relative to the content folder.
inline constexpr const char* kPorterControllerAsset = "Characters/Porter.controller.json";
// The bed's animator controller asset, relative to the content folder.
inline constexpr const char* kBedControllerAsset = "Characters/Bed.controller.json";

// The stand-in porter of the hospital's own scenes: an idle game character
// that runs only the jobs it is given through its NPC
// (SetJobAndCancelCurrent); it asks for no work of its own. It runs as soon
// as it starts (it has no model to load). The game's porter is the staff
// library's character (see SetPorterCharacter); this one serves only where
// none is set.
class Porter : public KOVANT_NPC {
public:
  void DoSomething() override {}

protected:
  void Start() override;
};

// What the porter template puts on the pusher's body: the porter's
// character class and any parts it needs beside the body.
using PorterCharacter = std::function<void(platform::engine::GameObject& root)>;

// Sets the porter's character for every porter made from now on (the
// template reads it when it builds a porter); an empty one sets the
// stand-in Porter back. The library of the game's porter sets it when it
// registers its content, so the order of registration does not matter.
void SetPorterCharacter(PorterCharacter character);

// Builds a porter on root: the pusher's body (AddPusherBody), then the
// porter character that is set, else a stand-in Porter.
void BuildPorter(platform::engine::GameObject& root);

// Registers "Prefabs/Characters/Bed_Nurse" unless the template catalogue
// has it, built by BuildPorter: the pusher contract (an animator with the
// porter controller: triggers "PushBed", "PullBed", "ActionFinished"; bools
// "AnimatePush", "ApplyRootMotion", "PushLeft", "PushRight"; a navigation
// agent and path follower, a Clickable, a Move mover and a GrabObject) with
// the porter's character. Also registers the porter and bed transport
// types.
void RegisterPorterContent();

// The body of a character that pushes beds, without its character class:
// the porter's animator controller, a navigation agent and path follower, a
// Move mover, the outline, a Clickable and a GrabObject.
void AddPusherBody(platform::engine::GameObject& root);
