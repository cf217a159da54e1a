/*
 * Runs one bed spot: it tracks the bed linked to it, the bed that left and the bed being brought,
 * and can make, fetch or destroy a bed. No state is stored; State() works it out from those three,
 * so the methods change the state by setting or clearing them. A delivery goes from RequestANewBed
 * through SetBedIsOnTheWay to ReachedTarget, which links the bed. A departure goes through
 * SetDirty and then SetEmpty, after which a new bed can be requested. Save and Load carry a
 * delivery in progress across a saved game, and RestoreDeliveryEvent repairs its chain on arrival.
 */
#include "hospital/BedParking.h"

#include <exception>
#include <memory>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/BedTransport.h"
#include "hospital/InstantiateWait.h"
#include "hospital/PatientController.h"
#include "hospital/Bed.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::Handle;
using platform::engine::Quaternion;
using platform::engine::Routine;
using platform::engine::Vector3;
using platform::engine::GameObject;
using platform::engine::Transform;

void BedParking::Awake() {
  RegisterBedTypes();
  RegisterBedContent();
  UniqueID::Awake();
}

// The order of the tests matters because the three can overlap. With DirtyBed still set and a new
// bed linked, the spot reads Ready, and it falls back to Dirty once that link is broken.
BedParkingState BedParking::State() const {
  if (LinkedBed() != nullptr) return BedParkingState::Ready;
  if (DirtyBed) return BedParkingState::Dirty;
  if (BedOnTheWay) return BedParkingState::BedIsOnTheWay;
  return BedParkingState::Empty;
}

::Bed* BedParking::Bed() const {
  // A dirty bed is not returned: a spot that holds only DirtyBed gives none here, although its
  // State() is not Empty.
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
  // Both are made before the identity's own initialization. ReachedTarget uses CurrentBed without
  // a check, so no bed may arrive before this has run.
  CurrentBed = std::make_shared<BedParkingLink>(this);
  PosReached = std::make_shared<OldEventManager>();
  UniqueID::Initialize();
}

void BedParking::Start() {
  if (BedName.empty()) Log::Error("BedParking [" + ID + "] has no bed name!");
  Target = GetComponent<MoveTarget>();
  // Found before MakeFirstBed, which puts the new bed below this room. Outside a room the bed is
  // still made, but without a parent.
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
  // The object's name has to equal BedName, because Bed::Empty compares the bed's scene name with
  // the name in the bed assignments.
  made->SetName(BedName);
  bed->RoomTarget = this;
  // Both ends of the link must exist. The bed's end is made by Bed::Initialize; without it the bed
  // stands here unlinked, and State() does not read Ready.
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
  // Set before the link is broken, so the spot goes straight from Ready to Dirty and never reads
  // Empty in between. The bed was fetched at the top because LinkedBed() gives none after
  // Disconnect.
  DirtyBed = leaving;
  CurrentBed->Disconnect();
}

void BedParking::SetEmpty() {
  if (const ::Bed* linked = LinkedBed())
    Log::Error("Setting BedParking [" + ID + "] to empty, but it contains a bed " + linked->ToString());
  if (!DirtyBed) Log::Error("Setting bed space [" + ID + "] to empty, but it is not dirty");
  // Only the dirty bed is forgotten. A linked bed or one on its way stays, so the spot can still
  // read Ready or BedIsOnTheWay afterwards.
  DirtyBed = nullptr;
}

void BedParking::SetBedIsOnTheWay(::Bed* bed) {
  if (const ::Bed* linked = LinkedBed())
    Log::Error("New bed is moving to BedParking [" + ID + "], which  already contains a bed: " + linked->ToString());
  if (const ::Bed* dirty = DirtyBed.Get())
    Log::Error("The bed space [" + ID + "] is already marked as dirty, but a new bed is on the way: " +
               dirty->ToString());
  // Shows in State() only when no bed is linked and none is dirty, since both of those are tested
  // first.
  BedOnTheWay = bed;
}

void BedParking::ReachedTarget(::Bed* bed) {
  if (BedOnTheWay.Get() != bed)
    Log::Error("The parking spot [" + ID + "] expected another bed. Can this ever happen?");
  BedOnTheWay = nullptr;
  // Must happen while the porter's push is still the running step, because RestoreDeliveryEvent
  // recognises the delivery by it. The flag is cleared right after, whatever arrived, so later
  // deliveries are not searched for.
  if (m_loadedDelivery && bed != nullptr) RestoreDeliveryEvent(bed);
  m_loadedDelivery = false;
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
  // SetDirty comes first because SetEmpty expects a dirty bed and no linked one. The pointer taken
  // above is then the only hold this method has on the bed it is about to destroy.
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

// The caller's record is ignored, so nothing a listener writes into its arguments gets back to the
// caller.
void BedParking::TriggerEndEvent(OldKovantEventArgs&) {
  if (!PosReached) return;
  OldKovantEventArgs fresh;
  PosReached->Raise(fresh);
}

Ptr<SaveGameData> BedParking::Save() {
  Ptr<SaveGameData> base = UniqueID::Save();
  const ::Bed* coming = BedOnTheWay.Get();
  if (coming == nullptr) return base;
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = base;
  // The bed is a runtime object the save game makes again before any load.
  data->Save_uID_Ref("BedOnTheWay", coming, false);
  return data;
}

void BedParking::Load(const Ptr<LoadGameData>& data) {
  UniqueID::Load(data ? data->BaseData : nullptr);
  if (!data) return;
  // An id that leads to anything but a Bed leaves both members untouched, and the next arrival is
  // then handled like an ordinary one.
  data->Load_uID_Ref("BedOnTheWay", [this](UniqueID* found) {
    if (auto* coming = dynamic_cast<::Bed*>(found)) {
      BedOnTheWay = coming;
      m_loadedDelivery = true;
    }
  });
}

// Looks through the NPCs for the one whose running chain step is the push of this bed and stops at
// the first match. In the chain built by RequestANewBed the push is step 4 and the event step 6,
// so the event is still waiting and can be given its call in time.
void BedParking::RestoreDeliveryEvent(::Bed* bed) {
  for (NPC* npc : platform::engine::Object::FindObjectsOfType<NPC>()) {
    auto* chain = dynamic_cast<ChainJob*>(npc->CurrentAction().get());
    const auto* push = chain != nullptr ? dynamic_cast<const MoveBedAction*>(chain->SubAction.get()) : nullptr;
    if (push == nullptr || push->Bed.Get() != bed) continue;
    // Steps that already have a listener keep it; only those with none are filled in.
    for (const Ptr<NPCAction>& step : chain->action_queue)
      if (auto* raise = dynamic_cast<EventAction*>(step.get()); raise != nullptr && raise->e == nullptr)
        raise->e = std::make_shared<IDEvent>(bed, "BedBackInRoom");
    return;
  }
}

platform::engine::Routine BedParking::RequestANewBed(BedParking* spot) {
  if (spot == nullptr) {
    Log::Error("BedParking [" + ID + "]: a new bed is requested for no bed spot");
    co_return;
  }
  // Copied so that messages can still name the spot if it disappears while the porter is being
  // made.
  const std::string spotID = spot->ID;
  // A patient assigned to the spot who lies on a bed already brings it.
  if (const PatientManager* registry = PatientManager::Current()) {
    if (const PatientController* patient =
            registry->GetAssignment(dynamic_cast<const TreatmentRoom*>(spot->Room.Get()), spot->BedName);
        patient != nullptr && patient->Bed() != nullptr) {
      Log::Error("XXXX: A new bed is requested for bp " + spotID +
                 ", but another assignment already exist for patient: " + patient->ID);
      co_return;
    }
  }
  if (const BedParkingState state = spot->State(); state != BedParkingState::Empty) {
    Log::Error("BedParking: A new bed is requested for bp " + spotID + ", but it is not empty. State: " +
               BedParkingStateName(state));
    co_return;
  }
  // Everything the porter needs is checked before anything is made.
  const GameObject* external = GameObject::FindWithTag(kExternalRoomTag);
  const GameObject* stations = GameObject::Find(kStationsName);
  MoveTarget* exit = stations != nullptr ? stations->GetComponent<MoveTarget>() : nullptr;
  UniqueIDManager* registry = UniqueIDManager::Existing();
  std::string missing;
  if (external == nullptr) missing = std::string("no object is tagged \"") + kExternalRoomTag + "\"";
  else if (stations == nullptr) missing = std::string("no object is named \"") + kStationsName + "\"";
  else if (exit == nullptr) missing = std::string("the object \"") + kStationsName + "\" has no MoveTarget";
  else if (!platform::engine::TemplateCatalogue::Contains(PorterTemplate))
    missing = "there is no porter template [" + PorterTemplate + "]";
  else if (registry == nullptr) missing = "there is no UniqueIDManager";
  if (!missing.empty()) {
    Log::Error("BedParking: A new bed is requested for bp " + spotID + ", but " + missing + "; no bed is made");
    co_return;
  }
  const Vector3 origin = external->GetTransform()->Position();
  Handle<MoveTarget> stationsPlace(exit);
  // The routine is suspended while the porter is made, and the spot or the exit may be destroyed
  // meanwhile. After the wait they are reached through these handles, not through the raw
  // pointers.
  Handle<BedParking> self(spot);

  Routine create = UniqueIDManager::InstantiateAsync(PorterTemplate, origin, Quaternion::Identity(), nullptr);
  Handle<GameObject> made;
  std::string failure;
  while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
  GameObject* porterObject = made.Get();
  NPC* porter = porterObject != nullptr ? porterObject->GetComponent<NPC>() : nullptr;
  if (porter == nullptr) {
    Log::Error("BedParking: A new bed is requested for bp " + spotID + ", but the porter [" + PorterTemplate +
               "] could not be made: " + (failure.empty() ? std::string("no character was made") : failure));
    if (porterObject != nullptr) registry->Destroy(porterObject->GetComponent<UniqueID>());
    co_return;
  }
  // The spot may have changed while the porter was made.
  BedParking* target = self.Get();
  // Two requests can both pass the first check and wait together. The first to finish sets
  // BedOnTheWay; the second then finds BedIsOnTheWay here, removes its own porter and stops.
  if (target == nullptr || target->State() != BedParkingState::Empty) {
    Log::Error("BedParking: A new bed is requested for bp " + spotID + ", but it is not empty. State: " +
               (target != nullptr ? BedParkingStateName(target->State()) : "gone"));
    registry->Destroy(porter);
    co_return;
  }

  GameObject* bedObject = nullptr;
  try {
    // Made in one go, unlike the porter: the routine does not yield between the check above and
    // SetBedIsOnTheWay, so no other request can slip in.
    bedObject = registry->Instantiate(kBedTemplate, origin, Quaternion::Identity(), nullptr);
  } catch (const platform::Exception& e) {
    failure = e.Message().value_or(e.what());
  }
  ::Bed* bed = bedObject != nullptr ? bedObject->GetComponent<::Bed>() : nullptr;
  if (bed == nullptr) {
    Log::Error("BedParking: A new bed is requested for bp " + spotID + ", but the bed [" + kBedTemplate +
               "] could not be made: " + (failure.empty() ? std::string("it holds no Bed") : failure));
    registry->Destroy(porter);
    co_return;
  }
  bedObject->SetName(target->BedName);
  // The new bed is linked to no spot yet, so this only marks it as away and makes no spot dirty.
  bed->SetExtern();
  target->SetBedIsOnTheWay(bed);

  MoveTarget* pusherPlace = bed->MoveTargetExtern.Get();
  // The order of the steps carries the delivery. The porter reaches and faces the pusher's place
  // before grabbing, and lets go before BedBackInRoom turns the bed's movement off and puts it
  // below its room. The porter's own removal comes last, since it ends the character running the
  // chain.
  porter->SetJobAndCancelCurrent(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<MoveAction>(pusherPlace, true),
      std::make_shared<TurnToAction>(pusherPlace),
      std::make_shared<GrabBedAction>(),
      std::make_shared<MoveBedAction>(bed, target->Target.Get(), target->GetMoveOptions()),
      std::make_shared<LooseBedAction>(),
      std::make_shared<EventAction>(std::make_shared<IDEvent>(bed, "BedBackInRoom")),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<MoveAction>(stationsPlace.Get(), false),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<CheckCharacterState>(),
      std::make_shared<DestroyNPCAction>(),
  }));
}

// The caller gets no result: a refusal shows only in the log, and success shows as State() turning
// to BedIsOnTheWay once porter and bed exist.
void BedParking::StartRequestANewBed() { StartCoroutine(RequestANewBed(this)); }
