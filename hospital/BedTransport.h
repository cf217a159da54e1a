#pragma once

// Bed transport: the actions a pusher strings together in a chain to grab a
// bed at its pusher place, back it off its spot, drive it to a destination
// and let go, and the two actions that make a new bed for a spot and destroy
// a bed inside such a chain.

#include <limits>
#include <string>

#include "characters/MoveTarget.h"
#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

class Bed;
class BedParking;
class OldKovantEventArgs;

// Pushes the held bed to a move target. The bed drives itself with its own
// mover; the pusher hangs on it and animates. The steps (state, saved):
//   0  one idle step (a NopAction), then 1
//   1  the bed's Move is ordered to the target with the options; accepted,
//      then 2 (refused: ordered again at the next step)
//   2  waits for the arrival listener, which moves it to 3
//   3  with a spot: ReachedTarget, the bed turns to the spot's TurnPos and
//      the turn callback moves it from 4 to 5; without a spot: to 5
//   5  the pusher stops pushing, the bed stands, the job finishes
// A pusher cannot be tapped while pushing; its predicate is removed again
// when the action finishes, aborts or is cancelled.
class MoveBedAction : public Job {
public:
  static constexpr int kIdleStep = 0;
  static constexpr int kOrdering = 1;
  static constexpr int kDriving = 2;
  static constexpr int kArrived = 3;
  static constexpr int kTurning = 4;
  static constexpr int kDone = 5;

  // Saved.
  platform::engine::Handle<::MoveTarget> Target;
  platform::engine::Handle<::Bed> Bed;
  Ptr<::MoveOptions> MoveOptions;
  platform::engine::Handle<BedParking> parking;
  int state = 0;

  MoveBedAction() = default;
  // Options none: the default options with lock_target false.
  MoveBedAction(::Bed* bed, ::MoveTarget* target, Ptr<::MoveOptions> options = nullptr);

  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  void OnFinish() override;
  void OnAbort() override;
  void OnCancel() override;
  // The arrival listener (called by name through the action's IDEvent);
  // acts only in state 2.
  void TargetReached(OldKovantEventArgs& args);
  // The end of the turn on the spot; acts only in state 4.
  void TurnFinished();
  std::string ToString() const override;
  // A record with the single key "Base" holding the action's record.
  Ptr<XmlData> Save() override;
  void Load(const Ptr<XmlData>& data) override;

private:
  void RemovePusherPredicate();
  // The arrival listener on the options (and on the bed mover's options
  // after a load).
  void ListenForArrival();
  // The bed turns to the spot's TurnPos; TurnFinished follows.
  void StartTurn();
  // The pusher's allow-interaction predicate: always false.
  void BlockPusherTaps();

  bool m_listening = false;
  bool m_turning = false;
  // Loaded in progress: the next step restores what is not saved.
  bool m_loaded = false;
};

// Backs the bed off its home spot towards the spot's BackUpPos by the bed
// animator's "MoveBack" root motion, then finishes. A pull loaded in
// progress backs on from where the bed stands. Backing stops once the
// bed is within the spot's StopBackupDistance of backupPos, or once the
// distance grows again (a coarse frame stepped past the closest point).
class PullBedAction : public NPCAction {
public:
  static constexpr float kUnset = std::numeric_limits<float>::lowest();
  static constexpr const char* kMoveBack = "MoveBack";

  // Saved.
  platform::engine::Handle<::Bed> Bed;
  platform::engine::Vector3 backupPos{kUnset, kUnset, kUnset};
  float distance = std::numeric_limits<float>::max();

  PullBedAction() = default;
  explicit PullBedAction(::Bed* bed);

  bool BackupPosSet() const;
  // The heading (degrees about the vertical axis) that points a bed's
  // forward from backupPos to bedPos: 90 - atan2(d.z, d.x) * 57.29578 with
  // d the normalized difference.
  static float Heading(const platform::engine::Vector3& bedPos, const platform::engine::Vector3& backupPos);

  void OnStart() override;
  void OnUpdate() override;
  // A record with the single key "Base" holding the action's record.
  Ptr<XmlData> Save() override;
  void Load(const Ptr<XmlData>& data) override;

private:
  void Stop();

  // Loaded in progress: the next step backs the bed on (the bed's animator
  // is not saved).
  bool m_resume = false;
};

// The pusher takes hold of the bed above the place it holds: the bed's
// places are blocked, the pusher becomes a child of the pusher place with
// its hands on the handles; its former parent's id is kept in its
// ActionVariables under kParentKey. Without a held place "XX" is logged and
// no bed is touched. Finishes at its first step.
class GrabBedAction : public NPCAction {
public:
  static constexpr const char* kParentKey = "GrabBedAction_Parent";
  static constexpr const char* kNoPlace = "XX";
  static constexpr const char* kNurseAtBed =
      "Grabbed a bed while a nurse is still at the treatment move target! This should never happen. Check this "
      "before you grab a bed";
  static constexpr const char* kDocAtBed =
      "Grabbed a bed while the doc is still at the move target! This should never happen. Check this before you "
      "grab a bed";

  void OnStart() override;
  void OnUpdate() override;
};

// The pusher lets go of the bed above the place it holds: the bed's places
// are unblocked and the pusher returns to the parent kept by the grab (or
// none). Without a held place "XX" is logged and no bed is touched.
// Finishes at its first step.
class LooseBedAction : public NPCAction {
public:
  void OnStart() override;
  void OnUpdate() override;
};

// Starts the spot's RequestANewBed as a routine owned by the spot and
// finishes at once; the chain does not wait for the new bed.
class CreateBedAction : public NPCAction {
public:
  // Saved.
  platform::engine::Handle<BedParking> parking;

  CreateBedAction() = default;
  explicit CreateBedAction(BedParking* spot);

  void OnStart() override;
};

// Destroys the bed through the identity registry and finishes.
class DestroyBed : public NPCAction {
public:
  platform::engine::Handle<::Bed> bed;

  DestroyBed() = default;
  explicit DestroyBed(::Bed* b);

  void OnStart() override;
};

// The bed under the place the pusher holds (Move::currentTarget), or none.
::Bed* HeldBed(const NPCAction& action);

// Registers the bed transport actions and TransferBedJob in the type
// registry (with the bed types), once per process.
void RegisterBedTransportTypes();
// The registry module of the bed transport classes; added by
// RegisterBedTypes.
void AddBedTransportModule();
