#pragma once

// Bed: the movable bed a patient lies in, with its places for the patient,
// the staff, the player's doctor and a pusher.

#include <memory>
#include <string>
#include <vector>

#include "baselib/Connector.h"
#include "baselib/OldEvents.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/BedParking.h"
#include "hospital/Fixture.h"
#include "platform/engine/Handle.h"

namespace platform::engine {
class Animator;
class Transform;
}  // namespace platform::engine
namespace platform::nav {
class NavMeshObstacle;
}

class MoveTarget;
class PathfindingController;
class PatientController;
class Staff;
class TreatmentRoom;

// The bed's end of the bed-patient link (content: the bed); the patient
// holds the other end.
using BedPatientLink = Connector<Bed*, PatientController*>;

// A bed: it stands on a bed spot (BedParking) or is wheeled elsewhere by a
// pusher holding it, driving itself with its own path follower. It carries
// the patient's lying place, three staff places, a further place beside it,
// the player doctor's place and the pusher's place at its end.
//
// The fixture's own start-up is not run for beds (moveTarget stays unset).
// The bed registers with Hospital::Directory when its identity initializes
// and unregisters when destroyed.
//
// Saved: the marked members RoomTarget, CurrentBedParking and IsMoving, and
// a record on the fixture's with "Transform", "StationaryObstacle" and
// "MoveObstacle" (when that obstacle exists) and "PathC".
class Bed : public Fixture, public Hospital::IBedView {
public:
  // The errors of blocking and unblocking; the bed's id goes between.
  static constexpr const char* kBlockErrorPrefix = "Trying to block bed [";
  static constexpr const char* kBlockErrorSuffix = "], but a nursetarget is still blocked by a nurse";
  static constexpr const char* kUnblockErrorPrefix = "Trying to unblock bed [";
  static constexpr const char* kUnblockErrorSuffix = "], but it is not blocked";
  // The child where the patient's body is matched when lying down.
  static constexpr const char* kLayDownTarget = "LayDownTarget";

  // Set in the scene.
  platform::engine::Handle<platform::engine::Transform> LayTarget;
  // The home spot: the one the bed was made for or last pushed onto.
  platform::engine::Handle<BedParking> RoomTarget;
  // The patient's lying place; its begin and end factories are set at start.
  platform::engine::Handle<MoveTarget> MoveTargetPatient;
  // The three staff places (the stretcher's crew member waits on the third).
  platform::engine::Handle<MoveTarget> MoveTargetNurse;
  platform::engine::Handle<MoveTarget> MoveTargetNurse2;
  platform::engine::Handle<MoveTarget> MoveTargetNurse3;
  // A further place beside the bed; not a staff place.
  platform::engine::Handle<MoveTarget> MoveTargetNurse4;
  // The player doctor's place.
  platform::engine::Handle<MoveTarget> MoveTargetDoc;
  // The pusher's place at the end of the bed; a pusher holding the bed is a
  // child of it.
  platform::engine::Handle<MoveTarget> MoveTargetExtern;
  // Where a pusher's hands go.
  platform::engine::Handle<platform::engine::Transform> LeftHandGrabTarget;
  platform::engine::Handle<platform::engine::Transform> RightHandGrabTarget;
  // The bed's end of the link to a spot's CurrentBed; made at
  // initialization.
  Ptr<BedLink> CurrentBedParking;
  // The animator of the character holding the bed, or none.
  platform::engine::Handle<platform::engine::Animator> PusherAnim;
  // The bed's own animator, found at start.
  platform::engine::Handle<platform::engine::Animator> anim;
  // The bed's own path follower, found at start.
  platform::engine::Handle<PathfindingController> pathController;
  // The obstacle on the bed's own object, active while the bed stands.
  platform::engine::Handle<platform::nav::NavMeshObstacle> stationaryObstacle;
  // The first other obstacle below the bed, active while the bed moves.
  platform::engine::Handle<platform::nav::NavMeshObstacle> moveObstacle;
  // The bed's end of the link to the patient's bed link; made at
  // initialization.
  Ptr<BedPatientLink> CurrentPatient;

  ~Bed() override;

  // The bed is away from its spot (pushed elsewhere, at an external room,
  // or arriving as a new bed or stretcher).
  bool IsExtern() const { return m_isExtern; }
  void SetIsExtern(bool value) { m_isExtern = value; }
  // A pusher holds the bed.
  bool IsMoving() const override { return m_isMoving; }
  void SetIsMoving(bool value) { m_isMoving = value; }

  // The patient lying on the bed, or none.
  PatientController* Patient() const;
  // True when a TreatmentRoom lies above the bed.
  bool HasMonitor() const;
  // False when the bed has a patient or the patient place an occupant or
  // locker, when a bed assignment names the room of RoomTarget and the bed's
  // scene name, or when the bed is linked to a spot that is not Ready.
  bool Empty() const;
  // The Staff standing on MoveTargetNurse, MoveTargetNurse2 and
  // MoveTargetNurse3, in that order.
  std::vector<::Staff*> Staff() const;
  // The first staff place that exists, is free and is not blocked; none
  // otherwise. MoveTargetNurse4 is never offered.
  MoveTarget* FreeNurseTarget() const;
  // The linked spot's SetDirty (when linked), then IsExtern = true.
  void SetExtern();
  // Blocks each free staff place (an error for each one in use), then the
  // doctor place.
  void BlockForMovement();
  // Unblocks each blocked staff place (an error for each one not blocked),
  // then the doctor place.
  void UnblockFromMovement();
  // The path follower and moveObstacle on while moving, stationaryObstacle
  // while not.
  void SetBedMovement(bool move);
  // The bed is home again: not away, a child of its RoomTarget's room,
  // movement off. Raised by bed transport when the bed is put down.
  void BedBackInRoom(OldKovantEventArgs& args);
  // True unless the patient, doctor and pusher places are free and no staff
  // stands at the bed; then, with a fixture place, whether that place is in
  // use.
  bool BedInUse() const;

  // Makes CurrentPatient and CurrentBedParking, then the identity's
  // initialization; registers the bed with Hospital::Directory.
  void Initialize() override;
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

  // Hospital::IBedView.
  bool HasPatient() const override;
  bool IsAtExternalRoom() const override { return m_isExtern; }
  std::string ObjectName() const override;
  bool HasRoomTarget() const override;
  const Hospital::IRoomView* Room() const override;

protected:
  // Registers the bed types, then the fixture's creation.
  void Awake() override;
  // The bed's own start-up in place of the fixture's: tapping rule, animator,
  // path follower (off), obstacles, the patient place's factories. A missing
  // animator, path follower or obstacle is logged and skipped.
  void Start() override;
  // While a pusher holds the bed: its "PushLeft" and "PushRight" from the
  // bed animator's "AngularSpeed".
  void Update() override;
  // Breaks both links (the spot and the patient are told), unregisters from
  // the directory, then the identity's destruction hook.
  void OnDestroy() override;

private:
  Ptr<NPCAction> BeginPatientInteraction();
  Ptr<NPCAction> EndPatientInteraction();

  bool m_isExtern = false;
  bool m_isMoving = false;
};
