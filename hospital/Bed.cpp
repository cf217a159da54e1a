#include "hospital/Bed.h"

#include <array>

#include "baselib/TessalComponentSerializer.h"
#include "baselib/UniqueIDManager.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/Clickable.h"
#include "hospital/BedTypes.h"
#include "hospital/GrabObject.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/Staff.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::nav::NavMeshObstacle;

namespace {

// The staff places in the order they are offered.
std::array<MoveTarget*, 3> StaffPlaces(const Bed& bed) {
  return {bed.MoveTargetNurse.Get(), bed.MoveTargetNurse2.Get(), bed.MoveTargetNurse3.Get()};
}

// A place that does not exist counts as free.
bool IsFree(const Handle<MoveTarget>& place) {
  const MoveTarget* p = place.Get();
  return p == nullptr || p->Free();
}

// "True" or "False".
const char* FlagText(bool value) { return value ? "True" : "False"; }

}  // namespace

Bed::~Bed() { Hospital::Directory::UnregisterBed(this); }

void Bed::Awake() {
  RegisterBedTypes();
  RegisterBedContent();
  Fixture::Awake();
}

void Bed::Initialize() {
  CurrentPatient = std::make_shared<BedPatientLink>(this);
  CurrentBedParking = std::make_shared<BedLink>(this);
  Fixture::Initialize();
  // The identity registered just before: the directory keeps the beds in
  // the registry's order.
  Hospital::Directory::RegisterBed(this);
}

void Bed::Start() {
  Handle<Bed> self(this);
  if (auto* clickable = GetComponent<Clickable>()) {
    clickable->SetAllowInteractionFunc([self] {
      const Bed* bed = self.Get();
      if (bed == nullptr || bed->IsExtern()) return false;
      const MoveTarget* doctorPlace = bed->MoveTargetDoc.Get();
      const PatientController* patient = bed->Patient();
      return doctorPlace != nullptr && doctorPlace->Free() && patient != nullptr && patient->Alive();
    });
  }

  anim = GetComponent<Animator>();
  if (!anim) Log::Error("Bed [" + ID + "] has no Animator");
  pathController = GetComponent<PathfindingController>();
  if (PathfindingController* path = pathController.Get()) path->SetEnabled(false);
  else Log::Error("Bed [" + ID + "] has no PathfindingController");

  stationaryObstacle = GetComponent<NavMeshObstacle>();
  if (!stationaryObstacle) Log::Error("Bed [" + ID + "] has no NavMeshObstacle on its object");
  moveObstacle = nullptr;
  for (NavMeshObstacle* obstacle : GetComponentsInChildren<NavMeshObstacle>(true)) {
    if (obstacle != stationaryObstacle.Get()) {
      moveObstacle = obstacle;
      break;
    }
  }
  if (!moveObstacle) Log::Error("Bed [" + ID + "] has no second NavMeshObstacle for moving");

  if (MoveTarget* place = MoveTargetPatient.Get()) {
    // Through a weak handle: the place may outlive the bed.
    place->Begin = [self]() -> Ptr<NPCAction> {
      Bed* bed = self.Get();
      return bed != nullptr ? bed->BeginPatientInteraction() : nullptr;
    };
    place->End = [self]() -> Ptr<NPCAction> {
      Bed* bed = self.Get();
      return bed != nullptr ? bed->EndPatientInteraction() : nullptr;
    };
  } else {
    Log::Error("Bed [" + ID + "] has no MoveTargetPatient");
  }
}

Ptr<NPCAction> Bed::BeginPatientInteraction() {
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<TurnToAction>(MoveTargetPatient.Get()),
                                                                std::make_shared<GetIntoBed>(this)});
}

Ptr<NPCAction> Bed::EndPatientInteraction() { return std::make_shared<GetOutOfBed>(this); }

void Bed::Update() {
  Animator* pusher = PusherAnim.Get();
  const Animator* own = anim.Get();
  if (pusher == nullptr || own == nullptr) return;
  const float angularSpeed = own->GetFloat("AngularSpeed");
  pusher->SetBool("PushLeft", angularSpeed > 1.0f);
  pusher->SetBool("PushRight", angularSpeed < -1.0f);
}

void Bed::OnDestroy() {
  // The spot and the patient are told through their link ends.
  if (CurrentBedParking) CurrentBedParking->Disconnect();
  if (CurrentPatient) CurrentPatient->Disconnect();
  Hospital::Directory::UnregisterBed(this);
  Fixture::OnDestroy();
}

PatientController* Bed::Patient() const { return CurrentPatient ? CurrentPatient->Get() : nullptr; }

bool Bed::HasMonitor() const { return GetComponentInParent<TreatmentRoom>() != nullptr; }

bool Bed::Empty() const {
  if (Patient() != nullptr) return false;
  if (!IsFree(MoveTargetPatient)) return false;
  // An assignment naming the home spot's room and this bed's name keeps it.
  if (const PatientManager* registry = PatientManager::Current();
      registry != nullptr && registry->HasAssignment(Room(), Name()))
    return false;
  if (const BedParking* spot = CurrentBedParking ? CurrentBedParking->Get() : nullptr;
      spot != nullptr && spot->State() != BedParkingState::Ready)
    return false;
  return true;
}

std::vector<::Staff*> Bed::Staff() const {
  std::vector<::Staff*> staff;
  for (const MoveTarget* place : StaffPlaces(*this)) {
    if (place == nullptr || !place->Occupant_) continue;
    // The character standing there, not one that has only locked the place.
    const MoveTargetLocker* occupant = place->Occupant_->Get();
    if (occupant == nullptr) continue;
    if (auto* member = occupant->GetComponent<::Staff>()) staff.push_back(member);
  }
  return staff;
}

MoveTarget* Bed::FreeNurseTarget() const {
  for (MoveTarget* place : StaffPlaces(*this)) {
    if (place != nullptr && place->Free() && !place->Blocked()) return place;
  }
  return nullptr;
}

void Bed::SetExtern() {
  if (BedParking* spot = CurrentBedParking ? CurrentBedParking->Get() : nullptr) spot->SetDirty();
  SetIsExtern(true);
}

void Bed::BlockForMovement() {
  auto block = [this](MoveTarget& place) {
    try {
      place.Block();
    } catch (const platform::Exception& e) {
      Log::Error("Bed [" + ID + "] could not block a place: " + e.Message().value_or(e.what()));
    }
  };
  for (MoveTarget* place : StaffPlaces(*this)) {
    if (place == nullptr) continue;
    if (place->Free()) block(*place);
    else Log::Error(kBlockErrorPrefix + ID + kBlockErrorSuffix);
  }
  // One blocker is enough: a second would never be taken away again.
  if (MoveTarget* doctorPlace = MoveTargetDoc.Get(); doctorPlace != nullptr && !doctorPlace->Blocked())
    block(*doctorPlace);
}

void Bed::UnblockFromMovement() {
  for (MoveTarget* place : StaffPlaces(*this)) {
    if (place == nullptr) continue;
    if (place->Blocked()) place->Unblock();
    else Log::Error(kUnblockErrorPrefix + ID + kUnblockErrorSuffix);
  }
  if (MoveTarget* doctorPlace = MoveTargetDoc.Get()) doctorPlace->Unblock();
}

void Bed::SetBedMovement(bool move) {
  if (PathfindingController* path = pathController.Get()) path->SetEnabled(move);
  if (NavMeshObstacle* moving = moveObstacle.Get()) moving->SetEnabled(move);
  if (NavMeshObstacle* standing = stationaryObstacle.Get()) standing->SetEnabled(!move);
}

void Bed::BedBackInRoom(OldKovantEventArgs&) {
  SetIsExtern(false);
  const BedParking* home = RoomTarget.Get();
  if (const ::Room* room = home != nullptr ? home->Room.Get() : nullptr) GetTransform()->SetParent(room->GetTransform());
  else Log::Error("Bed [" + ID + "] is back, but its RoomTarget has no room");
  SetBedMovement(false);
}

bool Bed::BedInUse() const {
  if (!IsFree(MoveTargetPatient) || !IsFree(MoveTargetDoc) || !IsFree(MoveTargetExtern) || !Staff().empty())
    return true;
  if (const MoveTarget* place = moveTarget.Get()) return !place->Free();
  return false;
}

Ptr<SaveGameData> Bed::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = Fixture::Save();
  data->XmlData->Add("Transform", TessalComponentSerializer::Serialize(GetTransform()));
  if (const NavMeshObstacle* standing = stationaryObstacle.Get())
    data->XmlData->Add("StationaryObstacle", FlagText(standing->Enabled()));
  if (const NavMeshObstacle* moving = moveObstacle.Get())
    data->XmlData->Add("MoveObstacle", FlagText(moving->Enabled()));
  const PathfindingController* path = pathController.Get();
  data->XmlData->Add("PathC", FlagText(path != nullptr && path->Enabled()));
  return data;
}

void Bed::Load(const Ptr<LoadGameData>& data) {
  Fixture::Load(data ? data->BaseData : nullptr);
  if (!data || !data->XmlData) return;
  const Ptr<XmlData>& node = data->XmlData;
  try {
    node->GetXmlData("Transform", [this](const Ptr<XmlData>& t) { TessalComponentSerializer::Deserialize(t, GetTransform()); });
    node->GetBool("StationaryObstacle", [this](bool on) {
      if (NavMeshObstacle* standing = stationaryObstacle.Get()) standing->SetEnabled(on);
    });
    node->GetBool("MoveObstacle", [this](bool on) {
      if (NavMeshObstacle* moving = moveObstacle.Get()) moving->SetEnabled(on);
    });
    bool pathOn = false;
    node->GetBool("PathC", [&pathOn](bool on) { pathOn = on; });
    if (PathfindingController* path = pathController.Get()) path->SetEnabled(pathOn);
  } catch (const platform::Exception& e) {
    throw LoadingException(this, e.Message().value_or(e.what()));
  }
  // A pusher that held the bed holds it again.
  if (const MoveTarget* pusherPlace = MoveTargetExtern.Get()) {
    if (auto* hands = pusherPlace->GetComponentInChildren<GrabObject>()) {
      hands->LeftHandObj = LeftHandGrabTarget;
      hands->RightHandObj = RightHandGrabTarget;
    }
  }
}

bool Bed::HasPatient() const { return Patient() != nullptr; }

std::string Bed::ObjectName() const { return Name(); }

bool Bed::HasRoomTarget() const { return static_cast<bool>(RoomTarget); }

const Hospital::IRoomView* Bed::Room() const {
  const BedParking* home = RoomTarget.Get();
  return home != nullptr ? home->Room.Get() : nullptr;
}
