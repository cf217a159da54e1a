/*
 * Follows emergencies, ambulance crews and colleague doctors by polling: a call compares the ward
 * with what earlier calls remembered and writes the differences to the shared WardLog. What
 * appears and vanishes between two calls is not seen, so the watches depend on being called often.
 * BayStep also acts on the ward: it runs the solver's bay step and reports whom that moved.
 * ColleagueWatch describes a visit by comparing a snapshot of the patient's stay from its start
 * with a later one.
 */
#include "app/play/WardWatches.h"

#include <algorithm>
#include <memory>

#include "care/AmbulanceDocJob.h"
#include "care/AutoSolver.h"
#include "care/Doctor.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/StateData.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/HospitalLevel.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"

namespace play {

namespace {

// The patient lying on the bed of a bay spot; none for an empty spot.
PatientController* PatientAt(const BedParking* spot) {
  ::Bed* bed = spot != nullptr ? spot->Bed() : nullptr;
  // The link and the handle behind it can each be empty; both cases read as no patient.
  return bed != nullptr && bed->CurrentPatient != nullptr ? bed->CurrentPatient->Get() : nullptr;
}

std::string NameOf(const platform::engine::Component* c) {
  return c != nullptr ? c->GetGameObject()->Name() : std::string("-");
}

}  // namespace

// The case's arrival type is compared as exact text with the two emergency kinds; a patient
// without case data is compared as empty text.
bool ArrivesAsEmergency(const PatientController& patient) {
  const Ptr<CaseData> data = patient.CaseData();
  const std::string arrival = data ? platform::TextOf(data->ArrivalType()) : std::string();
  return arrival == AmbulanceDocJob::kArrivalAmbulance || arrival == AmbulanceDocJob::kArrivalEmergencyDoctor;
}

// ---- BayStep ----------------------------------------------------------------------------

BayStep::BayStep(WardLog& log, const HospitalLevel& level, AutoSolver* solver, std::int32_t period)
    : m_log(log), m_level(level), m_solver(solver), m_period(std::max<std::int32_t>(period, 1)) {}

// The next run is counted from this one, not from a fixed grid: with a period of 5, a run at
// second 12 makes ticks at 13 to 16 return and the next run due at 17. The constructor keeps the
// period at 1 or more, so repeated ticks within one second run the step once.
void BayStep::Tick(std::int32_t now) {
  if (now < m_next) return;
  m_next = now + m_period;
  Run();
}

// Finds out what SolveBay did by noting who waits on a stretcher beforehand and looking at the
// same patients afterwards. The list must therefore be filled before the solver runs.
void BayStep::Run() {
  AutoSolver* solver = m_solver.Get();
  const AmbulanceWaitingRoom* bay = m_level.ambulanceBay.Get();
  if (solver == nullptr || bay == nullptr) return;
  // The patients on their stretchers in the bay before the step.
  std::vector<std::pair<const BedParking*, platform::engine::Handle<PatientController>>> waiting;
  for (const platform::engine::Handle<BedParking>& handle : bay->ParkingSpots) {
    const BedParking* spot = handle.Get();
    const ::Bed* stretcher = spot != nullptr ? spot->Bed() : nullptr;
    // PatientAt reaches a patient only through the spot's bed, so stretcher is not null when
    // IsExtern is asked. Stretchers already away are left out, or a later step would report the
    // same hand-over again.
    if (PatientController* patient = PatientAt(spot); patient != nullptr && !stretcher->IsExtern())
      waiting.emplace_back(spot, patient);
  }
  solver->SolveBay();
  const PatientManager* registry = PatientManager::Current();
  for (const auto& [spot, handle] : waiting) {
    PatientController* patient = handle.Get();
    const ::Bed* stretcher = patient != nullptr ? patient->Bed() : nullptr;
    // A stretcher that turned extern during the step marks a hand-over; a patient still waiting in
    // the bay prints nothing.
    if (stretcher == nullptr || !stretcher->IsExtern()) continue;
    std::string to = "-";
    // The destination comes from the patient's bed assignment; without a registry or a matching
    // entry it stays "-".
    if (registry != nullptr)
      for (const auto& entry : registry->BedAssignements())
        if (entry && entry->Patient.Get() == patient) to = RoomText(entry->Room.Get()) + " / " + entry->Bed;
    m_log.Line() << "solver   " << PatientText(patient) << " from " << SpotText(*spot) << " -> " << to << "\n";
  }
}

// ---- EmergencyWatch ---------------------------------------------------------------------

void EmergencyWatch::Watch() {
  for (PatientController* p : Patients()) {
    const std::string id = PatientText(p);
    // A case counts as started once the patient has a state controller; m_started limits this to
    // one line per patient id. Walk-ins are reported here too, not just emergencies.
    if (p->StateController() == nullptr || m_started.contains(id)) continue;
    m_started.insert(id);
    const Ptr<StateData> state = AutoSolver::getStateData(p);
    m_log.Line() << "case     " << id << " starts in \"" << (state ? platform::TextOf(state->Name()) : std::string("-"))
                 << "\"\n";
  }
  const AmbulanceWaitingRoom* bay = m_level.ambulanceBay.Get();
  if (bay == nullptr) return;
  std::set<std::string> present;
  for (const platform::engine::Handle<NPC>& handle : bay->CrewMembers()) {
    NPC* member = handle.Get();
    if (member == nullptr) continue;
    // Keyed by instance id, so crew members sharing a name stay apart.
    const std::string key = std::to_string(member->GetInstanceID());
    present.insert(key);
    Crew& crew = m_crew[key];
    // The name is stored because the leaving line is printed when the member is no longer in the
    // bay's list.
    crew.name = NameOf(member);
    const auto job = std::dynamic_pointer_cast<AmbulanceDocJob>(member->CurrentAction());
    // A member without an ambulance job is already marked present, so it is not reported as
    // leaving.
    if (!job) continue;
    const BedParking* spot = job->GetBedTarget();
    const std::string where = spot != nullptr ? SpotText(*spot) : std::string("-");
    if (!crew.announced) {
      crew.announced = true;
      m_log.Line() << "crew     " << crew.name << " brings " << PatientText(job->GetPatient()) << " to " << where
                   << "\n";
    }
    const std::string state = job->jsm ? job->jsm->CurrentState() : std::string();
    // The flag keeps a crew that stays in "Wait" over many calls from repeating the line.
    if (!crew.waiting && state == "Wait") {
      crew.waiting = true;
      m_log.Line() << "bay      " << PatientText(job->GetPatient()) << " waits at " << where << "\n";
    }
  }
  for (auto it = m_crew.begin(); it != m_crew.end();) {
    if (present.contains(it->first)) {
      ++it;
      continue;
    }
    m_log.Line() << "crew     " << it->second.name << " leaves\n";
    it = m_crew.erase(it);
  }
}

// ---- ColleagueWatch ---------------------------------------------------------------------

ColleagueWatch::ColleagueWatch(WardLog& log, std::vector<platform::engine::Handle<::Doctor>> doctors)
    : m_log(log), m_doctors(std::move(doctors)) {}

// Action keys join run-time id and catalogue id, such as "3 TR_O2", and all four lists go into one
// set. An action that merely moves from outstanding to finished between two snapshots therefore
// does not look new. No patient or no stay gives an empty snapshot.
ColleagueWatch::Snapshot ColleagueWatch::Take(const PatientController* patient) {
  Snapshot s;
  const Ptr<ERHistory> stay = patient != nullptr ? patient->GetERHistroy() : nullptr;
  if (!stay) return s;
  for (const Ptr<AnamnesisData>& record : stay->Anamnesis)
    if (record) s.questions += record->Questions.size();
  for (const auto* list : {&stay->FinishedActions, &stay->OutstandingActions, &stay->OngoingActions,
                           &stay->AbortedActions})
    for (const Ptr<ActionData>& action : *list)
      if (action) s.actions.insert(platform::TextOf(action->RuntimeID()) + " " + platform::TextOf(action->ID()));
  s.diagnosis = platform::TextOf(stay->MainDiagnosis);
  return s;
}

// Prints what the stay gained since the visit began: 2 questions before and 5 after give "asks 3
// questions". Setting stepShown first marks the visit as reported, also when nothing was ordered.
void ColleagueWatch::ShowStep(const std::string& doctor, Visit& visit) {
  visit.stepShown = true;
  const Snapshot after = Take(visit.patient.Get());
  std::vector<std::string> parts;
  if (after.questions > visit.before.questions)
    parts.push_back("asks " + std::to_string(after.questions - visit.before.questions) + " questions");
  // The text after the first blank is the catalogue id, so "3 TR_O2" prints as "orders TR_O2".
  for (const std::string& action : after.actions)
    if (!visit.before.actions.contains(action)) parts.push_back("orders " + action.substr(action.find(' ') + 1));
  if (after.diagnosis != visit.before.diagnosis && !after.diagnosis.empty())
    parts.push_back("diagnosis " + after.diagnosis);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  m_log.Line() << "doctor   " << doctor << " case step for " << visit.patientId << ": "
               << (text.empty() ? std::string("nothing to order") : text) << "\n";
}

void ColleagueWatch::Watch() {
  for (const platform::engine::Handle<::Doctor>& handle : m_doctors) {
    Doctor* doctor = handle.Get();
    if (doctor == nullptr) continue;
    const std::string name = NameOf(doctor);
    Visit& visit = m_visits[name];
    const auto job = std::dynamic_pointer_cast<Doctor::DoctorJob>(doctor->CurrentAction());
    // Comparing jobs also catches a doctor who goes straight from one visit to the next: the old
    // visit is closed here and the new one opens further down in the same call.
    if (visit.job && visit.job != job) {
      // The visit ended within the last frame.
      if (!visit.stepShown) ShowStep(name, visit);
      visit = Visit{};
    }
    if (!job) continue;
    if (!visit.job) {
      visit.job = job;
      visit.patient = job->Patient;
      visit.patientId = PatientText(job->Patient.Get());
      // Taken on first sight of the job; orders made before this call are part of the baseline and
      // are not shown.
      visit.before = Take(job->Patient.Get());
      // A later visit overwrites the entry, so the release is credited to the doctor who visited
      // last.
      m_attended[visit.patientId] = {name, job->Patient};
      m_log.Line() << "doctor   " << name << " visits " << visit.patientId << "\n";
    }
    const std::string state = job->jsm.CurrentState();
    // In these states the step is reported while the visit still runs; a visit that ends without
    // being seen in one of them is reported by the branch above.
    if (!visit.stepShown &&
        (state == "ReleaseMT" || state == "ReleasePatient" || state == "Check" || state == "Finish"))
      ShowStep(name, visit);
  }
  // A patient a colleague attends leaves the registry's active patients
  // once the release has sent it away.
  const PatientManager* registry = PatientManager::Current();
  for (const auto& [id, who] : m_attended) {
    if (m_released.contains(id)) continue;
    const PatientController* patient = who.second.Get();
    // A patient whose object is gone counts as released. Without a registry, one that still exists
    // counts as staying.
    if (patient != nullptr && (registry == nullptr || registry->ActivePatients.Contains(patient))) continue;
    m_released.insert(id);
    const Ptr<ERHistory> stay = patient != nullptr ? patient->GetERHistroy() : nullptr;
    const std::string station = stay ? platform::TextOf(stay->TransferTo) : std::string();
    m_log.Line() << "doctor   " << who.first << " releases " << id << " to "
                 << (station.empty() ? std::string("-") : station) << "\n";
  }
}

}  // namespace play
