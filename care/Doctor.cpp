/*
 * Runs a colleague doctor in a loop of waiting, choosing a patient and visiting it. Create finds
 * the solver and hooks up the scenario signals and the bus event; a scenario start then runs
 * CountDown, whose end sets readyForNextPatient. DoSomething reads that flag, lets FindAPatient
 * choose, hands a DoctorJob to the character and starts the next countdown, or falls back to Idle.
 * What ties a patient to the doctor is the patient's AttendingDoctor; AssignedPatients is a list
 * rebuilt from it at each search. Without a solver the character's state machine is switched off.
 */
#include "care/Doctor.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/AutoSolver.h"
#include "care/DoctorManager.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/ERHistory.h"
#include "characters/CharacterRandom.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "game/core/GameEvents.h"
#include "game/core/ScenarioManager.h"
#include "hospital/Bed.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

using platform::Log;
namespace engine = platform::engine;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

std::string Prefix(const Doctor& doctor) { return "Doctor: " + doctor.Name(); }

// The case of the patient carries at least one tag.
const std::vector<Str>* CaseTags(const PatientController* patient) {
  // Null means no case or no case info, while an empty list means a case without tags. The result
  // points into the case's own data, not to a copy.
  const Ptr<::Case>& c = patient->Case();
  if (c == nullptr || c->InfoData() == nullptr) return nullptr;
  return &c->InfoData()->Tags();
}

// One shared tag is enough. Null entries in the case's list are skipped, and a patient without a
// case matches nothing.
bool HasTagOf(const PatientController* patient, const std::vector<std::string>& tags) {
  const std::vector<Str>* own = CaseTags(patient);
  if (own == nullptr) return false;
  return std::any_of(own->begin(), own->end(), [&](const Str& t) {
    return t && std::find(tags.begin(), tags.end(), *t) != tags.end();
  });
}

// A patient without a case counts as untagged too.
bool Untagged(const PatientController* patient) {
  const std::vector<Str>* own = CaseTags(patient);
  return own == nullptr || own->empty();
}

}  // namespace

// ---- creation and destruction

void Doctor::Start() {
  // The base start runs first; the rest is a routine because loading the model can take several
  // frames.
  Staff::Start();
  StartCoroutine(Create());
}

::AutoSolver* Doctor::FindSolver() { return engine::Object::FindObjectOfType<::AutoSolver>(); }

engine::Routine Doctor::Create() {
  AssignedPatients.clear();
  autoSolver = FindSolver();
  if (autoSolver.Get() == nullptr) Log::Error("Could not find the AutoSolver.");
  // Listening starts before the model is loaded, so that a scenario that
  // starts meanwhile is not missed.
  if (!m_listening) {
    using engine::Signals;
    // Methods of the component: a doctor destroyed without its hook is
    // never called.
    m_startedListener =
        Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().AddListener(this, &Doctor::OnScenarioStarted);
    m_stoppedListener =
        Signals::Get<ScenarioManager::SignalInfo_ScenarioStopped>().AddListener(this, &Doctor::OnScenarioStopped);
    EventManager::AddListener<kovant::PatientLeftHospital>(LeftListener());
    m_listening = true;
  }
  // Only sets the time; nothing counts until a scenario start signal arrives.
  timeTillNextPatient = static_cast<float>(stats.TimeBetweenPatients);
  // Existing may give no manager, so m_registered records whether there is anything to undo in
  // OnDestroy.
  if (DoctorManager* doctors = DoctorManager::Existing()) {
    doctors->Register(this);
    m_registered = true;
  }
  if (UniqueIDManager::FirstRun()) co_yield LoadRandomModel(*this);
  // Without a solver the doctor never acts (the model's arrival would
  // otherwise start it).
  if (autoSolver.Get() == nullptr) StateMaschineRunning = false;
}

// Undoes only what Create got done, as the two flags tell, so it also works for a doctor destroyed
// before Create ran. The base hook comes last.
void Doctor::OnDestroy() {
  if (m_registered) {
    if (DoctorManager* doctors = DoctorManager::Existing()) doctors->Unregister(this);
    m_registered = false;
  }
  if (m_listening) {
    using engine::Signals;
    Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().RemoveListener(m_startedListener);
    Signals::Get<ScenarioManager::SignalInfo_ScenarioStopped>().RemoveListener(m_stoppedListener);
    EventManager::RemoveListener<kovant::PatientLeftHospital>(LeftListener());
    m_startedListener = m_stoppedListener = 0;
    m_listening = false;
  }
  Staff::OnDestroy();
}

// Adding and removing each build this delegate anew, so both must go through here: the removal has
// to name the same object and method as the registration.
BWKDelegate Doctor::LeftListener() {
  return BWKDelegate(this, &Doctor::OnPatientLeftHospital, "OnPatientLeftHospital");
}

// ---- the countdown

engine::Routine Doctor::CountDown() {
  // The yield comes before the subtraction, so the frame in which the countdown starts is not
  // charged. If the time is already used up, the loop is skipped and the doctor is ready at once.
  while (timeTillNextPatient > 0.0f) {
    co_yield nullptr;
    // Engine time: stands still while the game is paused.
    timeTillNextPatient -= engine::Time::DeltaTime();
  }
  readyForNextPatient = true;
}

void Doctor::OnScenarioStarted(Ptr<ScenarioData>) { StartCountdown(); }
void Doctor::OnScenarioStopped(Ptr<ScenarioData>) { StopCountdown(); }

void Doctor::StartCountdown() {
  // One countdown at a time: a second start would count twice as fast.
  StopCountdown();
  nextPatientCR = StartCoroutine(CountDown());
}

// Leaves timeTillNextPatient alone: a countdown of 120 seconds stopped after 50 goes on with the
// remaining 70 at the next StartCountdown.
void Doctor::StopCountdown() {
  if (nextPatientCR.IsRunning()) StopCoroutine(nextPatientCR);
  nextPatientCR = engine::Coroutine();
}

// ---- work

void Doctor::DoSomething() {
  // The flag is cleared only once a visit is really given. With no patient, no bed or no free
  // nurse place it stays set, and the next call searches again; a patient newly taken on in the
  // failed try is by then among the assigned ones.
  if (readyForNextPatient) {
    if (PatientController* patient = FindAPatient()) {
      ::Bed* bed = patient->Bed();
      if (::MoveTarget* place = bed != nullptr ? bed->FreeNurseTarget() : nullptr) {
        SetCurrentAction(std::make_shared<DoctorJob>(place, patient, autoSolver.Get()));
        readyForNextPatient = false;
        // The time is refilled before the restart, since StartCountdown continues from whatever is
        // left. The interval therefore runs from the start of the visit, not from its end.
        timeTillNextPatient = static_cast<float>(stats.TimeBetweenPatients);
        StartCountdown();
      }
    }
  }
  // Also true right after a visit was set above, which keeps Idle from replacing it.
  if (currentAction) return;
  Idle();
}

void Doctor::Idle() {
  Ptr<NPCAction> idle;
  if (auto* places = Manager::GetManager<IdleTargetManager>())
    if (::MoveTarget* target = places->GetRandomTarget(stats.idleTags, false))
      if (auto* fixture = target->GetGameObject()->GetComponent<Fixture>()) idle = fixture->GetIdleJob();
  // Nothing to idle at: look again in a game second, not every frame.
  SetCurrentAction(idle ? std::move(idle) : std::make_shared<WaitAction>(1));
}

PatientController* Doctor::FindAPatient() {
  const std::vector<PatientController*> needing = ::AutoSolver::GetPatientsThatNeedTreatment({});
  Log::Info(Prefix(*this) + " trying to find a patient to treat");
  // Rebuilt from the solver's list, so a patient who no longer needs treatment drops out here
  // although this doctor still attends it.
  AssignedPatients.clear();
  std::vector<PatientController*> assigned;
  for (PatientController* patient : needing) {
    if (patient != nullptr && patient->AttendingDoctor() == this) {
      AssignedPatients.emplace_back(patient);
      assigned.push_back(patient);
    }
  }
  PatientController* candidate = nullptr;
  // Patients already attended come first, one of the idle ones at random; a new patient is looked
  // for only when none of them is idle.
  if (const std::vector<PatientController*> idle = GetIdlePatients(assigned); !idle.empty())
    candidate = idle[static_cast<std::size_t>(characters::Random().Next(static_cast<int>(idle.size())))];
  // The count is taken before the new patient joins: a doctor with
  // NumConcurrentPatients busy patients still takes one more.
  if (candidate == nullptr && stats.NumConcurrentPatients >= static_cast<int>(assigned.size())) {
    Log::Info(Prefix(*this) + " no suitable assigned patient found for treatment, searching for a new patient");
    // The tag preference has already been applied to all needing patients at this point. Those
    // attended by any doctor are skipped afterwards, and the first one left is taken.
    for (PatientController* patient : GetIdlePatients(needing)) {
      if (patient->AttendingDoctor() != nullptr) continue;
      candidate = patient;
      Log::Info(Prefix(*this) + " new Patient found: " + patient->GetFullName());
      // Claims the patient at once, so that another doctor's search passes over it even before the
      // visit begins.
      patient->SetAttendingDoctor(this);
      AssignedPatients.emplace_back(patient);
      break;
    }
  }
  if (candidate != nullptr) Log::Info(Prefix(*this) + " Treating: " + candidate->GetFullName());
  return candidate;
}

std::vector<PatientController*> Doctor::GetIdlePatients(const std::vector<PatientController*>& patients) const {
  std::vector<PatientController*> free;
  for (PatientController* patient : patients) {
    if (patient == nullptr || patient->BlockNPCsFromTreating) continue;
    const Ptr<ERHistory> stay = patient->GetERHistroy();
    // An action waiting or running in the stay means someone is already busy with the case.
    if (stay == nullptr || !stay->OutstandingActions.empty() || !stay->OngoingActions.empty()) continue;
    const ::Bed* bed = patient->Bed();
    if (bed == nullptr) continue;
    // The player's place at the bed: a bed without one has nobody there.
    if (const ::MoveTarget* doc = bed->MoveTargetDoc.Get(); doc != nullptr && !doc->Free()) continue;
    free.push_back(patient);
  }
  // Say caseTags holds "x", and the free patients are A tagged "x", B untagged and C tagged "y".
  // The result is A alone; without A it is B when treatPatientsWithoutTag is set, otherwise B and
  // C. The order of the input is kept.
  if (stats.caseTags.empty()) return free;
  std::vector<PatientController*> tagged;
  for (PatientController* patient : free)
    if (HasTagOf(patient, stats.caseTags)) tagged.push_back(patient);
  if (!tagged.empty()) return tagged;
  if (!stats.treatPatientsWithoutTag) return free;
  std::vector<PatientController*> untagged;
  for (PatientController* patient : free)
    if (Untagged(patient)) untagged.push_back(patient);
  return untagged;
}

std::string Doctor::AssignedNames() const {
  std::string names;
  for (const auto& handle : AssignedPatients)
    if (const PatientController* patient = handle.Get()) names += patient->GetFullName() + "; ";
  return names;
}

void Doctor::SetPatientPriority(PatientController* patient, int prio) {
  Log::Info(Prefix(*this) + " Trying to Set Priority for: " + (patient != nullptr ? patient->GetFullName() : "null") +
            "to: " + std::to_string(prio));
  // Patients gone meanwhile are no longer in the list.
  std::erase_if(AssignedPatients, [](const auto& h) { return h.Get() == nullptr; });
  const auto found = std::find_if(AssignedPatients.begin(), AssignedPatients.end(),
                                  [&](const auto& h) { return patient != nullptr && h.Get() == patient; });
  if (found == AssignedPatients.end()) {
    Log::Error("Trying to set patient priority on Doctor that does not handle this patient..THIS SHOULD NOT HAPPEN!");
    return;
  }
  // A negative index would put the insert position before the start of the list.
  if (prio < 0) {
    Log::Error(Prefix(*this) + " cannot set the priority " + std::to_string(prio) + " for " + patient->GetFullName() +
               ": the order stays as it is");
    return;
  }
  Log::Info(Prefix(*this) + " Old Priority: " + AssignedNames());
  // Copied out first, because the erase invalidates the iterator found.
  const engine::Handle<PatientController> moved = *found;
  AssignedPatients.erase(found);
  // The index counts in the list without the moved patient. From A, B, C, moving A to 2 leaves B,
  // C; 2 is not below the size 2, so A is appended and the order is B, C, A. Larger values also
  // mean the end.
  if (static_cast<std::size_t>(prio) < AssignedPatients.size())
    AssignedPatients.insert(AssignedPatients.begin() + prio, moved);
  else
    AssignedPatients.push_back(moved);
  Log::Info(Prefix(*this) + " New Priority: " + AssignedNames());
}

void Doctor::OnPatientLeftHospital(BWKEventArgs& e) {
  const auto* left = dynamic_cast<const kovant::PatientLeftHospital*>(&e);
  if (left == nullptr) return;
  PatientController* patient = left->Patient.Get();
  // Handles of patients already destroyed are cleared in the same pass, even when the event's own
  // patient is gone.
  std::erase_if(AssignedPatients, [&](const auto& h) { return h.Get() == nullptr || h.Get() == patient; });
  auto visit = std::dynamic_pointer_cast<DoctorJob>(currentAction);
  if (visit == nullptr || patient == nullptr || visit->Patient.Get() != patient) return;
  // A running visit is cancelled rather than dropped, so it can still wind down and free its nurse
  // place.
  if (visit->State() == NPCActionStates::InProgress) {
    visit->Cancel();
  } else if (visit->State() == NPCActionStates::Pending) {
    // Not begun yet: nothing to wind down.
    currentAction = nullptr;
  }
}

// ---- selection

void Doctor::OnSelected() {
  auto wait = std::make_shared<WaitAction>(kForever);
  // Must come before the move below, which empties the local pointer. Recording the wait lets
  // OnDeselected remove it without touching other actions.
  SetSelectionWait(wait);
  SetJobAndCancelCurrent(std::move(wait));
}

// Only what the selection gave goes: a visit cancelled by the selection
// still winds down and frees its place.
void Doctor::OnDeselected() { DropSelectionActions(); }

// ---- registration

void Doctor::Describe(platform::TypeModule& m) {
  m.Class<DoctorStats>("DoctorStats")
      .FullName("Doctor+DoctorStats")
      .Field("TimeBetweenPatients", &DoctorStats::TimeBetweenPatients)
      .Field("NumConcurrentPatients", &DoctorStats::NumConcurrentPatients)
      .Field("treatPatientsWithoutTag", &DoctorStats::treatPatientsWithoutTag)
      .Field("caseTags", &DoctorStats::caseTags)
      .Field("idleTags", &DoctorStats::idleTags);
  // Only the countdown state is described: the solver and the listeners are set up by Create, and
  // the patient list by FindAPatient.
  m.Class<Doctor>("Doctor")
      .NoFactory()
      .Base<Staff>()
      .Field("timeTillNextPatient", &Doctor::timeTillNextPatient)
      .Field("readyForNextPatient", &Doctor::readyForNextPatient);
  DoctorJob::Describe(m);
}
