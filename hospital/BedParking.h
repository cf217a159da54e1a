#pragma once

// BedParking: a bed spot in a room, with the name bed assignments refer to,
// and the bookkeeping of the bed that stands on it.

#include <memory>
#include <string>

#include "baselib/Connector.h"
#include "baselib/OldEvents.h"
#include "baselib/UniqueID.h"
#include "hospital/BedParkingState.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class GameObject;
}

class Bed;
class BedParking;
class MoveOptions;
class MoveTarget;
class PatientController;
class Room;

// The spot's end of the spot-bed link (content: the spot) and the bed's end
// (content: the bed).
using BedParkingLink = Connector<BedParking*, Bed*>;
using BedLink = Connector<Bed*, BedParking*>;

// A fixed place in a room where a bed stands. Its BedName is the bed name of
// bed assignments. It keeps track of its bed: the linked bed (CurrentBed),
// a bed that has left and not yet been cleared (DirtyBed), a bed being
// brought (BedOnTheWay). The bed actions move it between its states; every
// inconsistency is logged as an error and the operation goes on (DestroyBed
// alone refuses).
//
// Saved: the identity's record, the marked members PosReached, HasMonitor
// and CurrentBed, and, while a bed is being brought, "BedOnTheWay" = the
// bed's id (DirtyBed is not saved). A spot loaded with a bed on its way
// greets that bed's arrival as its own, and gives the step of the porter's
// delivery that calls the bed's BedBackInRoom (a call a save game does not
// hold) its call again.
class BedParking : public UniqueID {
public:
  // The template of the spot's own bed and of new beds.
  static constexpr const char* kBedTemplate = "Prefabs/Bed";

  // A bed made for the spot at the start of a new game stands at its
  // position and rotation; a bed pushed onto the spot turns to face its
  // forward direction on arrival.
  platform::engine::Handle<platform::engine::GameObject> TurnPos;
  // A bed leaving the spot is first backed towards its position.
  platform::engine::Handle<platform::engine::GameObject> BackUpPos;
  // Backing stops once the bed is this close to BackUpPos (m, ground plane).
  float StopBackupDistance = 0.0f;
  // Arrival distance of a bed pushed onto the spot (m).
  float AllignDistance = 0.0f;
  // The room above the spot, found at start.
  platform::engine::Handle<::Room> Room;
  // Set in the scene: the scene name of the spot's bed and the bed name of
  // bed assignments.
  std::string BedName;
  // The MoveTarget on the spot's own object, found at start; beds are pushed
  // onto it.
  platform::engine::Handle<MoveTarget> Target;
  // Raised by TriggerEndEvent; made at initialization.
  Ptr<OldEventManager> PosReached;
  // Set in the scene.
  bool HasMonitor = false;
  // The spot's end of the link to a bed's CurrentBedParking; made at
  // initialization.
  Ptr<BedParkingLink> CurrentBed;
  // The bed being brought to the spot, or none.
  platform::engine::Handle<::Bed> BedOnTheWay;
  // The bed that has left the spot and not yet been cleared, or none.
  platform::engine::Handle<::Bed> DirtyBed;
  // Set in the scene: the spot makes its own bed when a new game starts.
  bool InitializeBedOnStart = false;

  // Ready when a bed is linked; else Dirty when DirtyBed is set; else
  // BedIsOnTheWay when BedOnTheWay is set; else Empty.
  BedParkingState State() const;
  // The linked bed, else the bed on the way, else none.
  ::Bed* Bed() const;
  // The linked bed only (none when unlinked).
  ::Bed* LinkedBed() const;
  // The first patient of PatientManager::BedAssignements (in its order)
  // whose entry names this spot's Room and BedName; none without one.
  PatientController* AssignedPatient() const;

  // Makes CurrentBed and PosReached, then the identity's initialization.
  void Initialize() override;

  // The linked bed leaves: DirtyBed = the linked bed, the link broken.
  // Without a linked bed: an error, and nothing changes. With DirtyBed set
  // already: an error, and the leaving bed becomes the dirty one.
  void SetDirty();
  // The dirty bed is cleared (DirtyBed = none); a linked bed or no dirty bed
  // is logged as an error first.
  void SetEmpty();
  // BedOnTheWay = bed; a linked bed or a dirty bed is logged as an error
  // first.
  void SetBedIsOnTheWay(::Bed* bed);
  // The bed arrived: BedOnTheWay = none and the spot is linked to it; when
  // another bed was expected, an error first. The arrival of the bed a
  // loaded spot had on its way restores the delivery's BedBackInRoom step.
  void ReachedTarget(::Bed* bed);
  // Only when Ready: SetDirty, SetEmpty and the bed destroyed through the
  // identity registry; the spot ends Empty. In any other state an error
  // naming the state, and nothing changes.
  void DestroyBed();
  // The default options with lock_target false and
  // DestinationReachedDistance = AllignDistance.
  Ptr<MoveOptions> GetMoveOptions() const;
  // Raises PosReached with a new empty argument record.
  void TriggerEndEvent(OldKovantEventArgs& args);

  // The tag of the object where new beds and their porters appear.
  static constexpr const char* kExternalRoomTag = "ExternalRoom";
  // The name of the object whose MoveTarget the porter leaves through.
  static constexpr const char* kStationsName = "Stations";
  // The template new beds' porters are made from: "Prefabs/Characters/Bed_Nurse"
  // (tests may name another).
  static inline std::string PorterTemplate = "Prefabs/Characters/Bed_Nurse";
  // A porter brings a new bed to spot (run as a routine owned by the spot):
  // nothing is made when the spot's assigned patient already has a bed, or
  // when the spot is not Empty (an error), or when there is no object
  // tagged kExternalRoomTag, none named kStationsName or no porter
  // template (an error; the spot stays Empty). Otherwise a porter and a bed
  // appear at the external room, the bed (named BedName, away) is on its
  // way to the spot, and the porter's NPC gets, replacing its current job,
  // the chain that brings the bed and leaves through kStationsName.
  platform::engine::Routine RequestANewBed(BedParking* spot);
  // Starts RequestANewBed(this) as a routine of the spot.
  void StartRequestANewBed();

  // None when no bed is on its way, else a record with "BedOnTheWay" above
  // the identity's record.
  Ptr<SaveGameData> Save() override;
  // Reads the identity's record and the bed on the way (absent: none).
  void Load(const Ptr<LoadGameData>& data) override;

protected:
  // Registers the bed types, then the identity's creation.
  void Awake() override;
  // Checks the bed name, finds Target and Room, and in a new game makes the
  // spot's first bed when InitializeBedOnStart is set.
  void Start() override;

private:
  // Makes the spot's bed from kBedTemplate at TurnPos below the room,
  // names it BedName and links it.
  void MakeFirstBed();
  // Gives the listener-less event steps still queued in the delivery
  // chain that pushes bed (the chain whose running step is the bed's push)
  // the bed's BedBackInRoom.
  static void RestoreDeliveryEvent(::Bed* bed);

  // The bed on the way came from a save game: its delivery's event step
  // lost its call.
  bool m_loadedDelivery = false;
};
