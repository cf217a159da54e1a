#pragma once

// AdjustHeightAction: brings a character sitting down onto the seat's sit
// target, a child a little higher.

#include "characters/NPCAction.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

class Seat;

// Runs while a game character sits down on a seat. At start it finds the
// agent's animator, the Seat of the agent's current move target and that
// seat's child "sitTarget"; an avatar whose name contains "Kid" sits
// kKidHeightOffset higher.
//
// With a sit target: while layer 0 plays "stand_to_sit" below animEndTime
// the body is matched to the sit target (position and rotation, full
// weights, from 0.22 to 0.888 of the clip); at animEndTime the action
// finishes. It also finishes when layer 0 leaves "stand_to_sit" after having
// been in it (a long frame can skip past animEndTime), and when the
// animator's controller has no such state (it would never get there); in
// other states it waits.
//
// Without a sit target (no seat, no "sitTarget", or an agent that is no game
// character) or without an animator to match with, its first update lifts
// the agent by HeightMod and finishes.
class AdjustHeightAction : public NPCAction {
public:
  static constexpr const char* kSitState = "stand_to_sit";
  static constexpr const char* kSitTargetName = "sitTarget";
  static constexpr float kKidHeightOffset = 0.1f;
  static constexpr float kMatchStart = 0.22f;
  static constexpr float kMatchEnd = 0.888f;

  // What the character is lifted by without a sit target.
  float HeightMod = 0.1f;
  // The normalized time of "stand_to_sit" at which the action finishes.
  float animEndTime = 0.88805f;
  // Found at start.
  platform::engine::Handle<platform::engine::Animator> anim;
  platform::engine::Handle<Seat> seat;
  platform::engine::Handle<platform::engine::Transform> target;
  float kidHeightOffset = 0.0f;

  void OnStart() override;
  void OnUpdate() override;
  // After a load the seat and its target are looked up again, so a
  // character loaded while sitting down goes on matching.
  void Load(const Ptr<XmlData>& data) override;

private:
  // Finds the animator, the seat, its target and the kid offset.
  void FindSeat();

  // Layer 0 has played "stand_to_sit" since the start.
  bool m_sitting = false;
};
