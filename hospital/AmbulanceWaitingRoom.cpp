// The ambulance bay: its parking places, taking an emergency patient in and
// the crew member that brings the stretcher.
#include "hospital/AmbulanceWaitingRoom.h"

#include <algorithm>
#include <memory>

#include "baselib/UniqueIDManager.h"
#include "casedata/base/ListObject.h"
#include "casedata/records/CaseData.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "game/core/DisableRenderer.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/InstantiateWait.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;

namespace {

// Shows the renderers the object's DisableRenderer switched off.
void Show(GameObject* object) {
  if (object == nullptr) return;
  if (auto* hider = object->GetComponent<DisableRenderer>()) hider->Hide(false);
}

}  // namespace

void AmbulanceWaitingRoom::Start() {
  ParkingSpots.clear();
  platform::engine::Transform* own = GetTransform();
  for (std::size_t i = 0; i < own->ChildCount(); ++i) {
    if (auto* place = own->GetChild(i)->GetGameObject()->GetComponent<BedParking>()) ParkingSpots.emplace_back(place);
  }
}

void AmbulanceWaitingRoom::ForgetKeptPromises() const {
  std::erase_if(m_promised, [](const Promise& promise) {
    const BedParking* place = promise.place.Get();
    const PatientController* patient = promise.patient.Get();
    if (place == nullptr || patient == nullptr) return true;
    // The stretcher has a home spot once it stands in its place (and keeps
    // one when a treatment room takes it over): the place's own state tells
    // from then on. Asked only now and then, the place's MoveTarget may
    // already be free again when the stretcher has left.
    const ::Bed* stretcher = patient->Bed();
    if (stretcher != nullptr && stretcher->RoomTarget.Get() != nullptr) return true;
    const MoveTarget* target = place->Target.Get();
    return target == nullptr || !target->Free();
  });
}

bool AmbulanceWaitingRoom::IsFree(const BedParking& place) const {
  const MoveTarget* target = place.Target.Get();
  if (target == nullptr || !target->Free()) return false;
  ForgetKeptPromises();
  return std::none_of(m_promised.begin(), m_promised.end(),
                      [&place](const Promise& promise) { return promise.place.Get() == &place; });
}

bool AmbulanceWaitingRoom::IsFree() const {
  return std::any_of(ParkingSpots.begin(), ParkingSpots.end(), [this](const Handle<BedParking>& spot) {
    const BedParking* place = spot.Get();
    return place != nullptr && IsFree(*place);
  });
}

bool AmbulanceWaitingRoom::AddCharacter(KOVANT_NPC* character) {
  auto* patient = dynamic_cast<PatientController*>(character);
  if (patient == nullptr) {
    Log::Error("AmbulanceWaitingRoom [" + Name() + "] only takes patients");
    return false;
  }
  for (const Handle<BedParking>& spot : ParkingSpots) {
    BedParking* place = spot.Get();
    if (place == nullptr || !IsFree(*place)) continue;
    m_promised.push_back({Handle<BedParking>(place), Handle<PatientController>(patient)});
    StartCoroutine(SpawnAmbulanceDoc(patient, place));
    return true;
  }
  return false;
}

std::string AmbulanceWaitingRoom::CanAddPatient(PatientController*) { throw NotImplementedException(kNotOffered); }

void AmbulanceWaitingRoom::JobFinished(OldKovantEventArgs& args) {
  auto* bed = GetComponentInChildren<Bed>();
  if (bed == nullptr) {
    Log::Error("AmbulanceWaitingRoom [" + Name() + "] holds no bed");
    return;
  }
  bed->BedBackInRoom(args);
  if (PatientController* patient = bed->Patient()) patient->StartStateMachine(false);
  else Log::Error("The bed [" + bed->Name() + "] in AmbulanceWaitingRoom [" + Name() + "] holds no patient");
}

platform::engine::Routine AmbulanceWaitingRoom::SpawnAmbulanceDoc(PatientController* patientIn,
                                                                  BedParking* placeIn) {
  const Handle<PatientController> patient(patientIn);
  const Handle<BedParking> place(placeIn);
  Bed* bed = patientIn->Bed();
  if (bed == nullptr) {
    Log::Error("The emergency patient [" + patientIn->Name() + "] has no bed; no crew member brings it");
    co_return;
  }
  Show(bed->GetGameObject());
  Show(patientIn->GetGameObject());

  Ptr<::CaseData> data = patientIn->CaseData();
  const bool ambulance = data && data->ArrivalType() == std::string(kArrivalAmbulance);
  const char* crewTemplate = ambulance ? kParamedicTemplate : kEmergencyDocTemplate;
  const MoveTarget* porterPlace = bed->MoveTargetExtern.Get();
  const platform::engine::Vector3 at =
      porterPlace != nullptr ? porterPlace->GetTransform()->Position() : bed->GetTransform()->Position();
  if (porterPlace == nullptr) Log::Error("The bed [" + bed->Name() + "] has no porter place; the crew member starts at the bed");

  platform::engine::Routine create =
      UniqueIDManager::InstantiateAsync(crewTemplate, at, platform::engine::Quaternion::Identity(), nullptr);
  Handle<GameObject> made;
  std::string failure;
  while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
  GameObject* member = made.Get();
  if (member == nullptr) {
    Log::Error(std::string("The crew member [") + crewTemplate + "] could not be made" +
               (failure.empty() ? std::string() : ": " + failure));
    co_return;
  }
  auto* npc = member->GetComponent<NPC>();
  if (npc == nullptr) {
    Log::Error(std::string("The crew member [") + crewTemplate + "] is no NPC");
    co_return;
  }
  m_crew.emplace_back(npc);
  if (patient.Get() == nullptr || place.Get() == nullptr) {
    Log::Error(std::string("The patient or its parking place is gone; the crew member [") + crewTemplate + "] idles");
    co_return;
  }
  IAmbulanceCrew* crew = AmbulanceCrew::CurrentOrLog("IAmbulanceCrew", "the crew member idles at the bay");
  if (crew == nullptr) co_return;
  Ptr<Job> job = crew->MakeAmbulanceDocJob(patient.Get(), place.Get());
  if (!job) {
    Log::Error("The ambulance crew gave no job for the patient [" + patient->Name() + "]; the crew member idles");
    co_return;
  }
  npc->SetJobAndCancelCurrent(job);
}
