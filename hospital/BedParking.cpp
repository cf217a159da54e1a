#include "hospital/BedParking.h"

#include "baselib/UniqueIDManager.h"
#include "characters/MoveTarget.h"
#include "hospital/Bed.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Transform;

void BedParking::Awake() {
  RegisterBedTypes();
  RegisterBedContent();
  UniqueID::Awake();
}

BedParkingState BedParking::State() const {
  if (LinkedBed() != nullptr) return BedParkingState::Ready;
  if (DirtyBed) return BedParkingState::Dirty;
  if (BedOnTheWay) return BedParkingState::BedIsOnTheWay;
  return BedParkingState::Empty;
}

::Bed* BedParking::Bed() const {
  if (::Bed* linked = LinkedBed()) return linked;
  return BedOnTheWay.Get();
}

::Bed* BedParking::LinkedBed() const { return CurrentBed ? CurrentBed->Get() : nullptr; }

PatientController* BedParking::AssignedPatient() const {
  const PatientManager* registry = PatientManager::Current();
  if (registry == nullptr) return nullptr;
  // Assignments are only ever made to treatment rooms: any other room holds none.
  return registry->GetAssignment(dynamic_cast<const TreatmentRoom*>(Room.Get()), BedName);
}

void BedParking::Initialize() {
  CurrentBed = std::make_shared<BedParkingLink>(this);
  PosReached = std::make_shared<OldEventManager>();
  UniqueID::Initialize();
}

void BedParking::Start() {
  if (BedName.empty()) Log::Error("BedParking [" + ID + "] has no bed name!");
  Target = GetComponent<MoveTarget>();
  Room = GetComponentInParent<::Room>();
  if (!Room) Log::Error("BedParking is outside of a room");
  // A loaded game brings its beds back through the save game; only a new
  // game makes the spot's first bed.
  if (InitializeBedOnStart && UniqueIDManager::FirstRun()) MakeFirstBed();
}

void BedParking::MakeFirstBed() {
  UniqueIDManager* registry = UniqueIDManager::Instance();
  if (registry == nullptr) {
    Log::Error("BedParking [" + ID + "] cannot make its bed: there is no UniqueIDManager");
    return;
  }
  const GameObject* turn = TurnPos.Get();
  if (turn == nullptr) Log::Error("BedParking [" + ID + "] has no TurnPos; its bed stands on the spot itself");
  const Transform* place = turn != nullptr ? turn->GetTransform() : GetTransform();
  const ::Room* room = Room.Get();
  GameObject* made = nullptr;
  try {
    made = registry->Instantiate(kBedTemplate, place->Position(), place->Rotation(),
                                 room != nullptr ? room->GetTransform() : nullptr);
  } catch (const platform::Exception& e) {
    Log::Error("BedParking [" + ID + "] could not make its bed: " + e.Message().value_or(e.what()));
    return;
  }
  ::Bed* bed = made != nullptr ? made->GetComponent<::Bed>() : nullptr;
  if (bed == nullptr) {
    Log::Error("BedParking [" + ID + "]: the template [" + kBedTemplate + "] holds no Bed");
    return;
  }
  made->SetName(BedName);
  bed->RoomTarget = this;
  if (CurrentBed && bed->CurrentBedParking) CurrentBed->Set(bed->CurrentBedParking.get());
}

void BedParking::SetDirty() {
  ::Bed* leaving = LinkedBed();
  if (leaving == nullptr) {
    // Nothing left the spot: a dirty bed it holds stays the dirty one.
    Log::Error("Trying to mark BedParking [" + ID + "] as dirty, but no bed is on this spot");
    return;
  }
  if (DirtyBed) Log::Error("The bed space [" + ID + "] is already marked as dirty");
  DirtyBed = leaving;
  CurrentBed->Disconnect();
}

void BedParking::SetEmpty() {
  if (const ::Bed* linked = LinkedBed())
    Log::Error("Setting BedParking [" + ID + "] to empty, but it contains a bed " + linked->ToString());
  if (!DirtyBed) Log::Error("Setting bed space [" + ID + "] to empty, but it is not dirty");
  DirtyBed = nullptr;
}

void BedParking::SetBedIsOnTheWay(::Bed* bed) {
  if (const ::Bed* linked = LinkedBed())
    Log::Error("New bed is moving to BedParking [" + ID + "], which  already contains a bed: " + linked->ToString());
  if (const ::Bed* dirty = DirtyBed.Get())
    Log::Error("The bed space [" + ID + "] is already marked as dirty, but a new bed is on the way: " +
               dirty->ToString());
  BedOnTheWay = bed;
}

void BedParking::ReachedTarget(::Bed* bed) {
  if (BedOnTheWay.Get() != bed)
    Log::Error("The parking spot [" + ID + "] expected another bed. Can this ever happen?");
  BedOnTheWay = nullptr;
  if (bed == nullptr || !bed->CurrentBedParking) {
    Log::Error("The parking spot [" + ID + "] was reached by no bed");
    return;
  }
  CurrentBed->Set(bed->CurrentBedParking.get());
}

void BedParking::DestroyBed() {
  const BedParkingState state = State();
  if (state != BedParkingState::Ready) {
    Log::Error(std::string("You are trying to destroy a bed on a bed spot taht is not in a safe state! State [") +
               BedParkingStateName(state) + "]");
    return;
  }
  ::Bed* bed = LinkedBed();
  SetDirty();
  SetEmpty();
  if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->Destroy(bed);
  else platform::engine::Object::Destroy(bed->GetGameObject());
}

Ptr<MoveOptions> BedParking::GetMoveOptions() const {
  auto options = std::make_shared<MoveOptions>();
  options->lock_target = false;
  options->DestinationReachedDistance = AllignDistance;
  return options;
}

void BedParking::TriggerEndEvent(OldKovantEventArgs&) {
  if (!PosReached) return;
  OldKovantEventArgs fresh;
  PosReached->Raise(fresh);
}

Ptr<SaveGameData> BedParking::Save() { return UniqueID::Save(); }

void BedParking::Load(const Ptr<LoadGameData>& data) { UniqueID::Load(data); }

platform::engine::Routine BedParking::RequestANewBed(BedParking* spot) {
  (void)spot;
  co_return;
}

void BedParking::StartRequestANewBed() {}
