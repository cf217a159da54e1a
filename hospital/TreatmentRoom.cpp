#include "hospital/TreatmentRoom.h"

#include <memory>

#include "baselib/OldEvents.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "casedata/records/FixedIds.h"
#include "characters/MoveTarget.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;
using platform::engine::GameObject;

void TreatmentRoom::Start() {
  if (BedSpots().empty()) Log::Error(std::string(kNoBedSpotPrefix) + Name() + kNoBedSpotSuffix);
  if (NurseManager() == nullptr) Log::Error(kNoNurseManager);
}

INurseManagerLogic* TreatmentRoom::NurseManager() const { return ::NurseManager::WardPool(); }

std::vector<Bed*> TreatmentRoom::Beds() const { return GetComponentsInChildren<Bed>(); }

std::vector<BedParking*> TreatmentRoom::BedSpots() const { return GetComponentsInChildren<BedParking>(); }

BedParking* TreatmentRoom::BedSpot(std::string_view bedName) const {
  for (BedParking* spot : BedSpots())
    if (spot != nullptr && spot->BedName == bedName) return spot;
  return nullptr;
}

std::vector<BedParking*> TreatmentRoom::GetReadyAndEmptyBeds() const {
  std::vector<BedParking*> ready;
  for (BedParking* spot : BedSpots()) {
    if (spot->State() != BedParkingState::Ready) continue;
    if (Bed* bed = spot->Bed(); bed != nullptr && bed->Empty()) ready.push_back(spot);
  }
  return ready;
}

bool TreatmentRoom::AddCharacter(KOVANT_NPC* character) { return AddCharacter(character, std::string()); }

bool TreatmentRoom::AddCharacter(KOVANT_NPC* character, const std::string& bedName) {
  if (bedName.empty()) Log::Error(kNoBedName);
  auto* patient = dynamic_cast<PatientController*>(character);
  if (patient == nullptr) return false;

  BedParking* spot = BedSpot(bedName);
  // Nothing could ever be placed at a spot that does not exist: the walk-in
  // would wait for it for ever, the stretcher would read through none.
  if (spot == nullptr) {
    Log::Error("TreatmentRoom [" + Name() + "] has no bed spot named [" + bedName + "]");
    return false;
  }

  ::Bed* own = patient->Bed();
  if (own == nullptr) {
    // A walk-in: it waits until the spot holds a ready bed, then lies down.
    patient->SetJobAndCancelCurrent(std::make_shared<AssignPatientToRoom>(this, spot));
    return true;
  }
  if (spot->State() != BedParkingState::Ready) {
    Log::Error(kSpotNotReady);
    return false;
  }
  ::Bed* spotBed = spot->Bed();
  // The patient lies in the spot's bed already: it must not lose it.
  if (spotBed == own) return true;
  // The stretcher becomes the spot's bed under its name; the crew wheels it
  // onto the spot, which stands empty meanwhile.
  own->GetGameObject()->SetName(spotBed->GetGameObject()->Name());
  spot->DestroyBed();
  return true;
}

std::string TreatmentRoom::CanAddPatient(PatientController* patient) {
  // Death is asked first: a dead patient may still have actions running.
  // No patient counts as no living one.
  if (patient == nullptr || !patient->Alive()) return kDeadRefusal;
  if (patient->IsInTreatment()) return kInTreatmentRefusal;
  return StaticStrings::CanAddPatient;
}

void TreatmentRoom::MoveERPatientToRoom(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error(kNoPatient);
    return;
  }
  ::Bed* stretcher = patient->Bed();
  if (stretcher == nullptr) {
    Log::Error(kNoPatientBed);
    return;
  }
  const std::vector<BedParking*> ready = GetReadyAndEmptyBeds();
  if (ready.empty()) {
    Log::Error(kNoFreeBeds);
    return;
  }
  BedParking* destination = ready.front();
  if (destination == nullptr) {
    Log::Error(kNoSpot);
    return;
  }
  ::Bed* destinationBed = destination->Bed();
  if (destinationBed == nullptr) {
    Log::Error(kNoSpotBed);
    return;
  }
  if (destinationBed->CurrentBedParking == nullptr) {
    Log::Error(kNoSpotLink);
    return;
  }
  BedParking* linkedSpot = destinationBed->CurrentBedParking->Get();
  if (linkedSpot == nullptr) {
    Log::Error(kNoLinkedSpot);
    return;
  }
  if (linkedSpot != destination) Log::Error(kSpotMismatch);

  // Everything the crew needs is checked before the spot's bed goes, so a
  // failed hand-over leaves the room as it was.
  IAmbulanceCrew* crews = AmbulanceCrew::Current();
  NPC* crewMember = crews != nullptr ? crews->CrewMemberBelow(*stretcher) : nullptr;
  if (crewMember == nullptr) {
    Log::Error(kNoCrewMember);
    return;
  }
  GameObject* ambulancePosObject = GameObject::Find(kAmbulancePosName);
  MoveTarget* ambulancePos = ambulancePosObject != nullptr ? ambulancePosObject->GetComponent<MoveTarget>() : nullptr;
  if (ambulancePos == nullptr) {
    Log::Error(kNoAmbulancePos);
    return;
  }
  PatientManager* registry = PatientManager::Current();
  if (registry == nullptr) {
    Log::Error("MoveERPatientToRoom: there is no patient registry to assign the patient [" + patient->ID + "]");
    return;
  }

  // The spot's empty bed goes at the end of the frame; until then the spot
  // still reads Ready for the assignment below.
  if (UniqueIDManager* ids = UniqueIDManager::Existing()) ids->Destroy(destinationBed);

  crewMember->GetTransform()->SetParent(nullptr);
  auto sender = std::make_shared<XmlData>();
  sender->Add("Bed", Str(stretcher->ID));

  MoveTarget* pusherPlace = stretcher->MoveTargetExtern.Get();
  crewMember->SetJobAndCancelCurrent(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<MoveAction>(pusherPlace, true),
      std::make_shared<TurnToAction>(pusherPlace),
      std::make_shared<GrabBedAction>(),
      std::make_shared<PullBedAction>(stretcher),
      std::make_shared<MoveBedAction>(stretcher, linkedSpot->Target.Get(), linkedSpot->GetMoveOptions()),
      std::make_shared<LooseBedAction>(),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<EventAction>(std::make_shared<IDEvent>(this, "JobFinished", sender)),
      std::make_shared<MoveAction>(ambulancePos, false),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<DestroyNPCAction>(),
  }));

  registry->UnassignedEmergencies.Remove(patient);
  registry->AssignToBed(patient, this, destination->BedName);
}

void TreatmentRoom::JobFinished(OldKovantEventArgs& args) {
  const Str bedID = args.SenderData != nullptr ? args.SenderData->GetStr("Bed") : Str{};
  UniqueIDManager* ids = UniqueIDManager::Existing();
  auto* bed = bedID && ids != nullptr ? dynamic_cast<::Bed*>(ids->GetObjectByUniqueID(bedID)) : nullptr;
  if (bed == nullptr) {
    Log::Error("TreatmentRoom [" + Name() + "]: the stretcher [" + bedID.value_or("") +
               "] brought in is gone; no bed is back in the room");
    return;
  }
  bed->BedBackInRoom(args);
}
