// The emergencies of the patient registry: the stretcher and announcement,
// the arrival countdown, the hand-over to the ambulance bay or the transfer
// to another hospital.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "game/core/BWKLogger.h"
#include "game/core/DisableRenderer.h"
#include "game/core/GameEvents.h"
#include "game/core/L.h"
#include "game/core/MessageData.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/Exit.h"
#include "hospital/InstantiateWait.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "characters/MoveTarget.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;
namespace events = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

constexpr const char* kAmbulance = "AT_Ambulance";
constexpr const char* kEmergencyDoctor = "AT_EmergencyDoctor";


// Raises ShowMessage (type Message) with the text.
void Announce(const std::string& text) {
  auto message = std::make_shared<MessageData>();
  message->Text = text;
  message->MessageType = MessageTypes::Message;
  auto e = std::make_shared<events::ShowMessage>();
  e->Data = message;
  EventManager::Raise(e);
}

// The localized text of key with the patient's full name as its placeholder.
std::string NamedText(const char* key, const PatientController& patient) {
  return L::_(key, {patient.GetFullName()});
}

// Without case data the patient is treated like one whose arrival type is unset.
// CreateEmergencyPatient compares the answer as a whole string with the two constants above, so
// any other value brings the patient in without an announcement.
std::string ArrivalTypeOf(const PatientController& patient) {
  const Ptr<CaseData> data = patient.CaseData();
  return data != nullptr ? data->ArrivalType().value_or("") : std::string();
}

// Hides the renderers of an object through its DisableRenderer (added when
// missing); an object hidden already stays as it is.
void HideRenderers(GameObject* object) {
  if (object == nullptr) return;
  auto* hider = object->GetComponent<DisableRenderer>();
  if (hider == nullptr) hider = object->AddComponent<DisableRenderer>();
  if (!hider->Hidden()) hider->Hide(true);
}

// Null is accepted, so callers can pass a bed or component that was never found. When no
// UniqueIDManager exists, nothing is destroyed.
void DestroyThroughRegistry(UniqueID* component) {
  if (component == nullptr) return;
  if (UniqueIDManager* ids = UniqueIDManager::Existing()) ids->Destroy(component);
}

}  // namespace

// ---- The emergency entries -------------------------------------------------------------

PatientManager::EmergencyEntry* PatientManager::FindEmergency(const PatientController* patient) {
  // Null matches no entry, not even one whose patient is gone meanwhile.
  if (patient == nullptr) return nullptr;
  auto it = std::find_if(m_emergencies.begin(), m_emergencies.end(),
                         [&](const EmergencyEntry& entry) { return entry.patient.Is(patient); });
  // The answer points into m_emergencies, so adding or erasing an entry can leave it dangling.
  // Look the entry up again instead of keeping the pointer across such a call.
  return it != m_emergencies.end() ? &*it : nullptr;
}

const PatientManager::EmergencyEntry* PatientManager::FindEmergency(const PatientController* patient) const {
  // The cast only reuses the search above, which changes nothing.
  return const_cast<PatientManager*>(this)->FindEmergency(patient);
}

// Finds the patient's entry or makes one, so the stretcher and the countdown end up in the same
// entry whichever is stored first. The reference holds only until entries are next added or
// erased.
PatientManager::EmergencyEntry& PatientManager::EmergencyOf(PatientController* patient) {
  if (EmergencyEntry* entry = FindEmergency(patient)) return *entry;
  // Entries of patients that are gone are dropped before a new one is made.
  std::erase_if(m_emergencies, [](const EmergencyEntry& entry) { return !entry.patient; });
  // A new entry has no stretcher and no clock yet; timer -1 means that no countdown runs.
  m_emergencies.push_back({baselib::Tracked<PatientController>(patient), {}, {}, -1});
  return m_emergencies.back();
}

// Every timer number from 0 up counts as running. Resetting it to -1 makes a second call harmless,
// and when the clock is already gone only the number is cleared.
void PatientManager::StopEmergencyTimer(EmergencyEntry& entry) {
  if (entry.timer < 0) return;
  if (TimeManager* clock = entry.clock.Get()) clock->RemoveTimer(entry.timer);
  entry.timer = -1;
}

void PatientManager::ForgetEmergency(const PatientController* patient) {
  EmergencyEntry* entry = FindEmergency(patient);
  if (entry == nullptr) return;
  // The timer must stop before the entry goes, because the entry holds the timer number and the
  // clock needed to remove it.
  StopEmergencyTimer(*entry);
  // The pointer difference is the entry's index: an entry at data() + 2 is erased at begin() + 2.
  m_emergencies.erase(m_emergencies.begin() + (entry - m_emergencies.data()));
}

::Bed* PatientManager::EmergencyBed(const PatientController* patient) const {
  const EmergencyEntry* entry = FindEmergency(patient);
  // Null can mean that the patient has no entry, or that its entry has no stretcher (any more).
  return entry != nullptr ? entry->stretcher.Get() : nullptr;
}

bool PatientManager::EmergencyCountdownRunning(const PatientController* patient) const {
  const EmergencyEntry* entry = FindEmergency(patient);
  return entry != nullptr && entry->timer >= 0;
}

// ---- Announcement and countdown --------------------------------------------------------

void PatientManager::AddNewEmergencyPatient(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("AddNewEmergencyPatient: there is no patient to add to the emergencies");
    return;
  }
  // A patient listed already is turned away before StartEmergency, so a repeated call neither
  // lists it twice nor restarts its countdown.
  if (UnassignedEmergencies.Contains(patient)) {
    Log::Error(kEmergencyListed + patient->ID + "]");
    return;
  }
  UnassignedEmergencies.Add(patient);
  StartEmergency(patient);
}

void PatientManager::StartEmergency(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("StartEmergency: there is no patient to count down for");
    return;
  }
  const Ptr<ERHistory> history = patient->GetERHistroy();
  if (history == nullptr) {
    Log::Error("StartEmergency: the patient [" + patient->ID + "] has no stay record; no countdown runs");
    return;
  }
  // Only a remaining time of 0 is filled in from the patient's data; a record that already stands
  // at 12 counts on from 12. If the time stays 0, the first tick takes it to -1 and the patient
  // arrives then.
  if (history->TimeTillERArrival == 0) {
    if (const Ptr<PatientData> data = patient->Patient_Data()) history->TimeTillERArrival = data->TimeTillERArrival();
  }
  StartEmergencyTimer(patient);
}

void PatientManager::StartEmergencyTimer(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("StartEmergencyTimer: there is no patient to count down for");
    return;
  }
  TimeManager* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    Log::Error("StartEmergencyTimer: there is no game clock; the patient [" + patient->ID + "] never arrives");
    return;
  }
  EmergencyEntry& entry = EmergencyOf(patient);
  // One countdown per emergency: a second start replaces the first.
  StopEmergencyTimer(entry);
  // The callback runs later, when the patient or this registry may have been destroyed, so it
  // holds handles and checks both on each tick instead of capturing raw pointers.
  Handle<PatientController> target(patient);
  Handle<PatientManager> self(this);
  entry.clock = clock;
  entry.timer = clock->AddTimer(GetGameObject(), 0, 1, [target, self](std::int32_t) {
    PatientController* p = target.Get();
    PatientManager* registry = self.Get();
    // A patient destroyed meanwhile has nobody left to arrive.
    if (p == nullptr || registry == nullptr) return TimeManager::QUIT;
    const Ptr<ERHistory> history = p->GetERHistroy();
    if (history == nullptr) return TimeManager::QUIT;
    // The remaining time lives in the stay record, not in the timer: from 3, two ticks leave 2 and
    // 1 and continue, and the third reaches 0 and brings the patient in.
    history->TimeTillERArrival -= 1;
    if (history->TimeTillERArrival > 0) return TimeManager::CONTINUE;
    // This timer ends through the QUIT below. Its number is cleared first, so that
    // EmergencyPatientArrived does not remove the timer from inside its own callback and
    // EmergencyCountdownRunning already answers false during the arrival.
    if (EmergencyEntry* own = registry->FindEmergency(p)) own->timer = -1;
    registry->EmergencyPatientArrived(p);
    return TimeManager::QUIT;
  });
}

// ---- Arrival ---------------------------------------------------------------------------

void PatientManager::EmergencyPatientArrived(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("EmergencyPatientArrived: there is no patient that arrived");
    return;
  }
  // When the arrival is called from elsewhere while the countdown still runs, stopping it here
  // keeps the patient from arriving a second time. Coming from the countdown itself, the number is
  // already -1 and this does nothing.
  if (EmergencyEntry* entry = FindEmergency(patient)) StopEmergencyTimer(*entry);
  if (patient->Bed() != nullptr) {
    MovePatientToWaitingArea(patient);
    return;
  }
  // The patient never lay down on its stretcher: the emergency is cancelled.
  Log::Error(kTooShort);
  Announce(NamedText(kCanceledKey, *patient));
  if (const Ptr<ERHistory> history = patient->GetERHistroy()) history->TimeTillERArrival = 1;
  HideRenderers(patient->GetGameObject());
  UnassignedEmergencies.Remove(patient);
  ActivePatients.Remove(patient);
  // Only this emergency's own stretcher goes: AmbulanceBed may already be
  // the stretcher of a later emergency.
  ::Bed* stretcher = EmergencyBed(patient);
  // This erases the entry that names the stretcher, so the stretcher had to be read before it;
  // afterwards EmergencyBed would answer null.
  ForgetEmergency(patient);
  DestroyThroughRegistry(patient);
  DestroyThroughRegistry(stretcher);
}

void PatientManager::MovePatientToWaitingArea(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("MovePatientToWaitingArea: there is no patient to hand to the ambulance bay");
    return;
  }
  GameObject* bayObject = GameObject::FindWithTag(kAmbulanceBayTag);
  Room* bay = bayObject != nullptr ? bayObject->GetComponent<Room>() : nullptr;
  if (bay == nullptr)
    Log::Error(std::string("MovePatientToWaitingArea: no object tagged [") + kAmbulanceBayTag +
               "] carries a room; the patient [" + patient->ID + "] goes to another hospital");
  // A true answer ends the hand-over here, with the patient's entry and its place in
  // UnassignedEmergencies untouched by this function. A missing bay takes the same way on as a
  // full one.
  if (bay != nullptr && bay->AddCharacter(patient)) return;

  // The bay is full: the patient goes to another hospital.
  UnassignedEmergencies.Remove(patient);
  Announce(NamedText(kCanceledKey, *patient));
  Log::Info("No room is assigned to the emergency patient " + patient->GetFullName());
  HideRenderers(patient->GetGameObject());
  if (const Ptr<ERHistory> history = patient->GetERHistroy()) history->TransferTo = std::string(kOtherHospital);
  ::Bed* bed = patient->Bed();
  // The bed was read before the exit takes the patient, so it can still be removed at the end
  // whatever the exit changes on the patient.
  if (Exit* exit = Exit::Find()) {
    exit->AddPatient(patient);
  } else {
    Log::Error(std::string("MovePatientToWaitingArea: no object tagged [") + Exit::kTag +
               "] carries an Exit; the patient [" + patient->ID + "] leaves unscored");
    // With no exit to take the patient over, it is taken off the active list here.
    ActivePatients.Remove(patient);
  }
  ForgetEmergency(patient);
  // The patient lies in its bed and goes with it.
  DestroyThroughRegistry(bed);
  BWKLogger::LogCase(patient->CaseData().get(), kNoBedForEmergency);
}

// ---- The routine that brings an emergency in ------------------------------------------

platform::engine::Routine PatientManager::CreateEmergencyPatient(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("CreateEmergencyPatient: there is no patient to bring in");
    co_return;
  }
  GameObject* spawnPos = AmbulanceSpawnPos.Get();
  if (spawnPos == nullptr) {
    Log::Error("CreateEmergencyPatient: AmbulanceSpawnPos is not set; the patient [" + patient->ID +
               "] gets no ambulance bed");
    co_return;
  }
  // The id is copied because the patient may be destroyed while the bed is being made, and the
  // error message below still has to name it.
  const std::string patientID = patient->ID;
  Handle<PatientController> target(patient);
  Handle<PatientManager> self(this);

  platform::engine::Routine create =
      UniqueIDManager::InstantiateAsync(BedParking::kBedTemplate, spawnPos->GetTransform()->Position(),
                                        spawnPos->GetTransform()->Rotation(), nullptr);
  // The loop passes each wait of the bed's creation on as a wait of this routine, so the game runs
  // on meanwhile. Nothing read through a raw pointer before the loop may be relied on after it.
  Handle<GameObject> made;
  std::string failure;
  while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
  GameObject* bedObject = made.Get();
  ::Bed* bed = bedObject != nullptr ? bedObject->GetComponent<::Bed>() : nullptr;
  if (bed == nullptr) {
    Log::Error("CreateEmergencyPatient: the ambulance bed [" + std::string(BedParking::kBedTemplate) +
               "] for the patient [" + patientID +
               "] could not be made: " + (failure.empty() ? std::string("no bed was made") : failure));
    // The object was made but carries no Bed; it is removed so that it does not stay behind at the
    // spawn position.
    if (bedObject != nullptr) DestroyThroughRegistry(bedObject->GetComponent<UniqueID>());
    co_return;
  }
  // The pointer is fetched anew from its handle, as the old one may dangle after the waits. The
  // registry is checked as well, because its members are used from here on.
  patient = target.Get();
  if (patient == nullptr || self.Get() == nullptr) {
    // Nobody is left to lie in it.
    DestroyThroughRegistry(bed);
    co_return;
  }

  AmbulanceBed = bed;
  bedObject->SetName("Bed 1");
  bed->SetExtern();
  // AmbulanceBed names only the latest stretcher, so each emergency keeps its own in its entry. It
  // is stored before the countdown starts, so that a cancelled arrival finds the right bed to
  // remove.
  EmergencyOf(patient).stretcher = bed;

  const std::string arrival = ArrivalTypeOf(*patient);
  if (arrival == kEmergencyDoctor)
    Announce(NamedText(kAnnouncedKey, *patient));
  else if (arrival == kAmbulance)
    Announce(kAmbulanceAnnounced);

  // The countdown starts here, and no co_yield follows, so the remaining set-up belongs to the
  // same step of the routine. A patient listed already is refused with an error, but is still laid
  // on the new stretcher below.
  AddNewEmergencyPatient(patient);

  // The patient is put at the stretcher and lies down on it.
  auto* agent = patient->GetComponent<platform::nav::NavMeshAgent>();
  // The agent is switched off while the position is set directly and the job is given, so that its
  // navigation does not work against the jump. A bed without a MoveTargetPatient leaves the
  // patient where it stands.
  if (agent != nullptr) agent->SetEnabled(false);
  if (MoveTarget* place = bed->MoveTargetPatient.Get())
    patient->GetTransform()->SetPosition(place->GetTransform()->Position());
  patient->SetJobAndCancelCurrent(std::make_shared<GoToBedJob>(bed));
  if (agent != nullptr) agent->SetEnabled(true);

  // Both stay hidden until the crew is made at the bay.
  HideRenderers(bedObject);
  if (auto* hider = patient->GetComponent<DisableRenderer>(); hider == nullptr || !hider->Hidden())
    patient->Hide(true);
}
