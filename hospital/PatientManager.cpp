/*
 * Keeps the weak lists of a scenario's patients and the table that ties each assigned patient to a
 * treatment room and a bed name. A patient list pairs an ordered vector with an index by life
 * token, so membership tests and removals need no scan, while the assignment table is a plain
 * vector searched from the front. Bed lookups and the bed-assigning methods go through
 * FindAssignment, which first purges entries of destroyed patients, so a dead patient cannot block
 * a bed. State changes are written to the lists and the patient's runtime log before the matching
 * event is raised, so handlers see the finished state. Initialize publishes the registry to the
 * rest of the game and OnDestroy withdraws it.
 */
#include "hospital/PatientManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "baselib/EventManager.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "game/core/BWKLogger.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/Exit.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/PatientTypes.h"
#include "hospital/ScriptHospitalSeams.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::Log;
namespace Events = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// The registry of the running scenario (weak: it reads as null once the
// manager's object is destroyed) and the same one as a tracked reference, so
// the dying manager can still recognise itself.
baselib::Tracked<PatientManager>& CurrentSlot() {
  static baselib::Tracked<PatientManager> current;
  return current;
}

// The fallback lets log lines be built even when a weak reference no longer yields a patient.
std::string IdOf(const PatientController* patient) { return patient != nullptr ? patient->ID : std::string("null"); }

// Raises a patient event of class T on the bus.
template <class T>
void RaisePatientEvent(PatientController* patient) {
  // The event lives on this stack frame and holds the patient as it is at the moment of the call,
  // so callers finish their own bookkeeping first.
  T event;
  event.Patient = patient;
  EventManager::Raise(event);
}

// The id of the patient's case ("null" without case or list entry).
std::string CaseIdOf(const PatientController* patient) {
  // Two things may be absent here, the case itself and the id inside it; both end as the text
  // "null", so the result can be joined into a message without a check.
  const Ptr<::Case>& c = patient->Case();
  const Str id = c != nullptr ? c->CaseID() : Str{};
  return id.value_or("null");
}

// A patient without an id matches nothing, not even an empty search text, because has_value is
// tested first.
bool SameId(const Str& patientId, std::string_view id) { return patientId.has_value() && *patientId == id; }

}  // namespace

// ---- PatientList ---------------------------------------------------------------------

namespace {

// The token that Tracked::Is compares a patient by.
const void* KeyOf(const PatientController* patient) {
  // The token's address serves purely as an identity and is never dereferenced. The patient object
  // must still exist for this call, though it may already be in its destruction.
  return static_cast<const platform::engine::Object*>(patient)->LifeToken().get();
}

}  // namespace

// Two steps: the index turns the life token into a place number, then a binary search turns the
// number into a position. Positions shift when gaps are closed but numbers do not, so the index
// needs no update then. With places numbered 0, 2 and 5 left, a patient indexed as 5 is found at
// position 2.
const PatientList::Place* PatientList::Find(const PatientController* patient) const {
  // An empty list never looks at the patient (it may be gone).
  if (patient == nullptr || m_index.empty()) return nullptr;
  const auto found = m_index.find(KeyOf(patient));
  if (found == m_index.end()) return nullptr;
  // The search relies on m_items being sorted by number. Appending with a growing counter and
  // erasing without reordering keep it so; a vacant place keeps its number for the same reason.
  // The result is dereferenced unchecked because an index entry exists only as long as its place
  // does.
  const auto at = std::lower_bound(m_items.begin(), m_items.end(), found->second,
                                   [](const Place& p, std::uint64_t number) { return p.number < number; });
  return &*at;
}

PatientList::Place* PatientList::Find(const PatientController* patient) {
  return const_cast<Place*>(std::as_const(*this).Find(patient));
}

bool PatientList::Add(PatientController* patient) {
  if (patient == nullptr || Contains(patient)) return false;
  // A dead entry of the same object cannot exist (objects are not reused
  // while a handle names them), but old dead entries are dropped here.
  std::erase_if(m_items, [this](const Place& p) {
    // Both vacant places and places of destroyed patients fail this test. A vacant one has no key,
    // since Remove already took it out of the index; a dead one still has its index entry, which
    // must go with it or Find would look for a number that is no longer there.
    if (p.item) return false;
    if (p.key != nullptr) m_index.erase(p.key);
    return true;
  });
  // The sweep above removed the vacant places too, so the counter restarts.
  m_vacant = 0;
  // The number is taken from a counter that never goes back, so the new place sorts behind all
  // existing ones and can simply be appended.
  Place place{baselib::Tracked<PatientController>(patient), KeyOf(patient), m_nextNumber++};
  m_index[place.key] = place.number;
  m_items.push_back(std::move(place));
  return true;
}

// The place is emptied rather than erased, which avoids shifting the vector on each removal.
// Pointers from Find are not valid after this call, as it may close the gaps.
bool PatientList::Remove(const PatientController* patient) {
  Place* place = Find(patient);
  if (place == nullptr) return false;
  m_index.erase(place->key);
  place->item = {};
  place->key = nullptr;
  ++m_vacant;
  // Gaps are closed once vacant places outnumber the others, which spreads the cost of compacting
  // over many removals. With 5 places, the second removal compares 2 with 3 and keeps the gaps;
  // the third compares 3 with 2 and closes them.
  if (m_vacant > m_items.size() - m_vacant) CloseGaps();
  return true;
}

void PatientList::CloseGaps() {
  // Only places without a key go. One whose patient was destroyed without being removed keeps its
  // key and its index entry, and stays until the next Add sweeps it.
  std::erase_if(m_items, [](const Place& p) { return p.key == nullptr; });
  m_vacant = 0;
}

// Being indexed is not enough: a place whose patient can no longer be reached counts as not
// listed, whereas Remove still finds it.
bool PatientList::Contains(const PatientController* patient) const {
  const Place* place = Find(patient);
  return place != nullptr && place->item.Get() != nullptr;
}

// The result is a separate vector, so a caller may add or remove patients while walking it. The
// pointers in it are plain ones and do not notice a patient destroyed in the meantime.
std::vector<PatientController*> PatientList::Items() const {
  std::vector<PatientController*> items;
  // This is an upper bound: places of destroyed patients that were not swept yet are still counted
  // in it.
  items.reserve(m_items.size() - m_vacant);
  for (const Place& place : m_items)
    if (PatientController* patient = place.item.Get()) items.push_back(patient);
  return items;
}

std::size_t PatientList::Count() const {
  return static_cast<std::size_t>(
      std::count_if(m_items.begin(), m_items.end(), [](const Place& p) { return static_cast<bool>(p.item); }));
}

// The number counter is left running; numbers only have to ascend, not start at zero.
void PatientList::Clear() {
  m_items.clear();
  m_index.clear();
  m_vacant = 0;
}

// ---- Life ----------------------------------------------------------------------------

PatientManager* PatientManager::Current() { return CurrentSlot().Get(); }

void PatientManager::Initialize() {
  // The scenario's patients are made from the patient template.
  RegisterPatientTypes();
  RegisterPatientContent();
  // From here on Current() answers with this manager, replacing any earlier one.
  CurrentSlot() = baselib::Tracked<PatientManager>(this);
  Hospital::Directory::SetAssignments(this);
  ScriptHospitalSeams::Attach(this);
  Manager::Initialize();
}

void PatientManager::OnDestroy() {
  Hospital::Directory::ClearAssignments(this);
  ScriptHospitalSeams::Detach(this);
  // Another manager may have taken the slot since, and its registration must survive the end of
  // this one. The comparison goes by life token, so it also works during destruction.
  if (CurrentSlot().Is(this)) CurrentSlot() = {};
  Manager::OnDestroy();
}

// ---- Lookups -------------------------------------------------------------------------

PatientController* PatientManager::GetPatientByID(std::string_view id) const {
  for (PatientController* patient : ActivePatients.Items())
    if (SameId(patient->PatientID(), id)) return patient;
  return nullptr;
}

Ptr<::CaseData> PatientManager::GetPatientDataByID(std::string_view id) const {
  // An active patient settles the answer, even when its case data is null; the finished cases are
  // searched only when no active patient has the id.
  if (PatientController* patient = GetPatientByID(id)) return patient->CaseData();
  // A patient that left is found among the finished cases. The lookup does
  // not make a finished-case manager when the scenario has none.
  for (Manager* manager : Manager::RegisteredManagers()) {
    auto* finished = dynamic_cast<FinishedCasesManager*>(manager);
    if (finished == nullptr) continue;
    for (const Ptr<::CaseData>& data : finished->FinishedCases)
      if (data && data->Patient() && SameId(data->Patient()->PatientID(), id)) return data;
  }
  return nullptr;
}

// ---- The waiting room ----------------------------------------------------------------

void PatientManager::AddNewPatient(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("AddNewPatient: there is no patient to add to the waiting room");
    return;
  }
  // The check comes before any effect, so a repeated call adds neither a second log entry nor a
  // second event.
  if (WaitingRoom.Contains(patient)) {
    Log::Error("The waiting room already contains the patient [" + patient->ID + "]");
    return;
  }
  WaitingRoom.Add(patient);
  patient->RuntimeData.Add(std::make_unique<DE_PatientEnteredEmergency>());
  RaisePatientEvent<Events::PatientEnteredWaitingArea>(patient);
}

// ---- Bed assignments -----------------------------------------------------------------

void PatientManager::PurgeAssignments() const {
  // The table is mutable so that const lookups can clean it. Erasing moves the remaining elements,
  // so a StoredAssignment pointer obtained earlier must not be used after a purge.
  std::erase_if(m_assignments, [](const StoredAssignment& stored) { return !stored.patient; });
}

// The returned pointer leads into m_assignments and holds only until the table next changes.
// Callers use it at once and do not keep it.
const PatientManager::StoredAssignment* PatientManager::FindAssignment(const TreatmentRoom* room,
                                                                       std::string_view bedName) const {
  if (room == nullptr) return nullptr;
  PurgeAssignments();
  for (const StoredAssignment& stored : m_assignments)
    if (stored.entry->Room.Get() == room && stored.entry->Bed == bedName) return &stored;
  return nullptr;
}

std::vector<Ptr<PatientManager::AssignmentEntry>> PatientManager::BedAssignements() const {
  PurgeAssignments();
  std::vector<Ptr<AssignmentEntry>> entries;
  entries.reserve(m_assignments.size());
  // The vector is a copy but the entries are shared with the table: changing Room or Bed on one of
  // them moves the real assignment.
  for (const StoredAssignment& stored : m_assignments) entries.push_back(stored.entry);
  return entries;
}

void PatientManager::AssignToBed(PatientController* patient, TreatmentRoom* room, const std::string& bedName) {
  if (patient == nullptr) {
    Log::Error("AssignToBed: there is no patient to assign to bed [" + bedName + "]");
    return;
  }
  // Spots and beds find their assignment by treatment room and bed name:
  // an entry without a treatment room could never be matched, and would
  // only keep the patient from a real assignment.
  if (room == nullptr) {
    Log::Error(kAssignmentFailedPrefix + patient->ID + "] assignment failed. Bed [" + bedName + kNoTreatmentRoom);
    return;
  }
  if (const StoredAssignment* holder = FindAssignment(room, bedName)) {
    Log::Error(kAssignmentFailedPrefix + patient->ID + "] assignment failed. Room " + room->GetGameObject()->Name() +
               "] Bed [" + bedName + "] is already assinged to patient " + IdOf(holder->patient.Get()));
    return;
  }

  // The patient keeps a single entry, in its first place.
  if (Ptr<AssignmentEntry> entry = GetAssignment(patient)) {
    // Rewriting the shared entry frees the old bed in the same step, since lookups compare the
    // entry's current room and name. A patient moved from "Bed 1" to "Bed 2" of one room leaves no
    // trace under "Bed 1".
    entry->Room = room;
    entry->Bed = bedName;
  } else {
    auto made = std::make_shared<AssignmentEntry>();
    made->Patient = patient;
    made->Room = room;
    made->Bed = bedName;
    m_assignments.push_back({baselib::Tracked<PatientController>(patient), std::move(made)});
  }
  // The result is ignored because a patient that never sat in the waiting room may be assigned as
  // well.
  WaitingRoom.Remove(patient);

  // The entry is already stored at this point, so lookups made while the room takes the patient
  // find the assignment. A refusal does not end the method: the log entry and the event below
  // still follow.
  if (!room->AddCharacter(patient, bedName)) Log::Error(kRoomRefused);

  if (auto globals = GlobalVariables::Instance(); globals && globals->Evaluation())
    BWKLogger::Evaluate(patient->Case(), "AssignToRoom", Str{}, room->RoomName + "," + bedName);

  auto assigned = std::make_unique<DE_PatientAssignedToBed>();
  assigned->BedID = bedName;
  patient->RuntimeData.Add(std::move(assigned));
  RaisePatientEvent<Events::PatientAssignedToBed>(patient);
}

// The patient must not be null; RestoreAssignment checks that before it calls.
bool PatientManager::RecordAssignment(PatientController* patient, TreatmentRoom* room, const std::string& bedName) {
  if (room == nullptr) {
    Log::Error(kAssignmentFailedPrefix + patient->ID + "] assignment failed. Bed [" + bedName + kNoTreatmentRoom);
    return false;
  }
  // Unlike in AssignToBed, a bed already held by this same patient is accepted, so restoring twice
  // succeeds and leaves a single entry.
  if (const StoredAssignment* holder = FindAssignment(room, bedName); holder && holder->patient.Get() != patient) {
    Log::Error(kAssignmentFailedPrefix + patient->ID + "] assignment failed. Room " + room->GetGameObject()->Name() +
               "] Bed [" + bedName + "] is already assinged to patient " + IdOf(holder->patient.Get()));
    return false;
  }
  if (Ptr<AssignmentEntry> entry = GetAssignment(patient)) {
    entry->Room = room;
    entry->Bed = bedName;
    return true;
  }
  auto made = std::make_shared<AssignmentEntry>();
  made->Patient = patient;
  made->Room = room;
  made->Bed = bedName;
  m_assignments.push_back({baselib::Tracked<PatientController>(patient), std::move(made)});
  return true;
}

namespace {

// The treatment room a spot belongs to (its Room is found at start, which a
// loaded spot may not have had yet).
TreatmentRoom* TreatmentRoomOf(BedParking* spot) {
  if (spot == nullptr) return nullptr;
  if (auto* room = dynamic_cast<TreatmentRoom*>(spot->Room.Get())) return room;
  // The search through the parents covers a spot whose Room is unset or is not a treatment room.
  // When it finds nothing either, the null result makes RecordAssignment refuse with an error.
  return spot->GetComponentInParent<TreatmentRoom>();
}

// The patient's AssignPatientToRoom job: its current action or a job's
// running sub action, at any depth.
const AssignPatientToRoom* WalkingJobOf(const PatientController& patient) {
  // The loop variable is a copy, so descending through it leaves the patient's own actions
  // untouched. The current action is searched to its end before the replacement. For a job whose
  // sub-action is the wanted one, depth 0 fails the first cast and steps inward, and depth 1
  // returns it.
  for (Ptr<NPCAction> action : {patient.CurrentAction(), patient.ReplacementAction}) {
    // The limit guarantees an end even if the chain of sub-actions should lead back to itself.
    for (int depth = 0; action && depth < 32; ++depth) {
      if (const auto* job = dynamic_cast<const AssignPatientToRoom*>(action.get())) return job;
      const auto* outer = dynamic_cast<const Job*>(action.get());
      if (outer == nullptr) break;
      action = outer->SubAction;
    }
  }
  return nullptr;
}

}  // namespace

bool PatientManager::RestoreAssignment(PatientController* patient) {
  if (patient == nullptr) return false;
  // A bed takes precedence over a walking job: once the patient has one, the job is not consulted,
  // even when the bed has no spot and the answer is false.
  if (Bed* bed = patient->Bed()) {
    BedParking* spot = bed->RoomTarget.Get();
    if (spot == nullptr) return false;
    return RecordAssignment(patient, TreatmentRoomOf(spot), bed->GetGameObject()->Name());
  }
  if (const AssignPatientToRoom* job = WalkingJobOf(*patient))
    return RecordAssignment(patient, job->room.Get(), job->bedname);
  return false;
}

PatientController* PatientManager::GetAssignment(const TreatmentRoom* room, std::string_view bedName) const {
  const StoredAssignment* stored = FindAssignment(room, bedName);
  return stored != nullptr ? stored->patient.Get() : nullptr;
}

Ptr<PatientManager::AssignmentEntry> PatientManager::GetAssignment(const PatientController* patient) const {
  if (patient == nullptr) return nullptr;
  PurgeAssignments();
  for (const StoredAssignment& stored : m_assignments)
    if (stored.patient.Is(patient)) return stored.entry;
  return nullptr;
}

bool PatientManager::RemoveAssignment(const PatientController* patient) {
  if (patient == nullptr) return false;
  // There is no purge first, since it could drop the entry of a patient that is just being
  // destroyed before it is matched. Comparing by life token still finds that entry, which
  // ForgetPatient depends on.
  auto it = std::find_if(m_assignments.begin(), m_assignments.end(),
                         [&](const StoredAssignment& stored) { return stored.patient.Is(patient); });
  if (it == m_assignments.end()) return false;
  m_assignments.erase(it);
  return true;
}

void PatientManager::RemovePatient(PatientController* patient) { ActivePatients.Remove(patient); }

bool PatientManager::TransferToStation(PatientController* patient, const std::string& stationID) {
  if (patient == nullptr) {
    Log::Error("TransferToStation: there is no patient to transfer to [" + stationID + "]");
    return false;
  }
  Ptr<ERHistory> history = patient->GetERHistroy();
  if (history == nullptr) {
    Log::Error("TransferToStation: the patient [" + patient->ID + "] has no stay record");
    return false;
  }
  // The destination is set before the patient is offered, so it can already be read from the stay
  // record while the exit handles the patient.
  history->TransferTo = stationID;
  auto transfer = std::make_unique<DE_Transfer>();
  transfer->ActionID = stationID;
  patient->RuntimeData.Add(std::move(transfer));

  // The exit takes the patient; without one nobody can, and the patient stays.
  Exit* exit = Exit::Find();
  if (exit == nullptr) Log::Error(std::string("TransferToStation: no object tagged [") + Exit::kTag + "] carries an Exit");
  // The null test must come first, as it keeps the call from running without an exit. A missing
  // exit and a refusing one then share the same failure path.
  if (exit == nullptr || !exit->AddCharacter(patient)) {
    Log::Error("Error: Could not remove Patient: " + CaseIdOf(patient));
    history->TransferTo = std::string();
    return false;
  }
  // The bed is given up only after the exit took the patient, so a refused transfer leaves the
  // assignment intact. It also goes before the event, so handlers find the bed name unassigned.
  // ActivePatients is not touched here; that is the job of RemovePatient.
  RemoveAssignment(patient);
  RaisePatientEvent<Events::PatientLeftHospital>(patient);
  return true;
}

// A null view, like a room of another type, casts to null, for which FindAssignment answers null
// and the result is false.
bool PatientManager::HasAssignment(const Hospital::IRoomView* treatmentRoom, std::string_view bedName) const {
  // Assignments are only ever made to treatment rooms: any other room holds none.
  return FindAssignment(dynamic_cast<const TreatmentRoom*>(treatmentRoom), bedName) != nullptr;
}

// ---- External trips ------------------------------------------------------------------

void PatientManager::PatientEntersExtern(PatientController* patient) { ExternPatients.Add(patient); }

void PatientManager::PatientLeavesExtern(PatientController* patient) {
  // Removing null is harmless, so the check can follow. The obstacle below is switched on whether
  // or not the patient was listed.
  ExternPatients.Remove(patient);
  if (patient == nullptr) return;
  Bed* bed = patient->Bed();
  if (bed == nullptr) return;
  if (auto* obstacle = bed->stationaryObstacle.Get()) obstacle->SetEnabled(true);
}

bool PatientManager::PatientIsExtern(const PatientController* patient) const {
  return ExternPatients.Contains(patient);
}

// ---- Destroyed patients --------------------------------------------------------------

void PatientManager::ForgetPatient(const PatientController* patient) {
  WaitingRoom.Remove(patient);
  UnassignedEmergencies.Remove(patient);
  ExternPatients.Remove(patient);
  ActivePatients.Remove(patient);
  RemoveAssignment(patient);
  ForgetEmergency(patient);
}
