/*
 * Keeps a queue of care jobs and hands them to nurses. GetJob moves a job from outstandingJobs to
 * AssignedJobs, while ActionData_Info holds a parallel record tying the job of a case action to
 * its patient and runtime id, so that RemoveJob and PutBack can find it. RefreshAssignments prunes
 * what has finished and what belongs to destroyed patients or nurses. A resuscitation bypasses the
 * queue: the event handler pauses the bound nurses, and GetJob makes the job on demand from the
 * patient's state. Save and Load carry the lists over as registry references.
 */
#include "care/NurseManagerLogic.h"

#include <algorithm>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "care/JobMakers.h"
#include "care/Nurse.h"
#include "care/PractitionerAction.h"
#include "care/detail/ActionManagerDetail.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "characters/NPCAction.h"
#include "game/core/GameEvents.h"
#include "hospital/Bed.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"

using platform::Log;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

using care::detail::Text;

std::string JobText(const Ptr<NPCAction>& job) { return job != nullptr ? job->GetInfo("") : std::string("none"); }

// Matches by runtime id and not by pointer, so a different object standing for the same action is
// removed too. Null entries are swept out on the way; they are tested first, so RuntimeID is not
// called on them.
void RemoveByRuntimeID(std::vector<Ptr<ActionData>>& list, const Str& runtimeID) {
  std::erase_if(list, [&](const Ptr<ActionData>& a) { return a == nullptr || a->RuntimeID() == runtimeID; });
}

bool IsQueued(const std::vector<Ptr<NPCAction>>& queue, const Ptr<NPCAction>& job) {
  return std::find(queue.begin(), queue.end(), job) != queue.end();
}

}  // namespace

// ---- NM_JobInfo

NurseManagerLogic::NM_JobInfo::NM_JobInfo(Ptr<NPCAction> job, Str actionID, Str runtimeID, PatientController* patient)
    : Job(std::move(job)), ActionID(std::move(actionID)), ActionRuntimeID(std::move(runtimeID)), Patient(patient) {}

std::string NurseManagerLogic::NM_JobInfo::ToString() const { return GetInfo(); }

// Also works for a record whose patient is gone: the patient reads as "none" and the action name
// stays unset, so the text can still go into a log line.
std::string NurseManagerLogic::NM_JobInfo::GetInfo() const {
  const PatientController* patient = Patient.Get();
  Str name;
  if (patient != nullptr)
    if (const Ptr<MedicalData> catalogue = patient->MedData()) name = catalogue->GetName(ActionID);
  return "Patient: " + (patient != nullptr ? patient->GetFullName() : std::string("none")) + "\n" + "Aktion: " +
         Text(name) + "\n" + "Job: " + JobText(Job);
}

// Missing references are written as the text "null", so the node has the same four keys whether or
// not the job and the patient still exist.
Ptr<XmlData> NurseManagerLogic::NM_JobInfo::Save() {
  auto node = std::make_shared<XmlData>();
  UniqueIDManager* registry = UniqueIDManager::Existing();
  // The job is a plain object of the reference table; the patient a component.
  node->Add("Job", Str(registry != nullptr && Job != nullptr ? registry->SaveReference(Job) : std::string("null")));
  node->Add("Patient", Str(Patient.Get() != nullptr ? UniqueIDManager::SaveReference(Patient.Get()) : std::string("null")));
  node->Add("ActionID", ActionID);
  node->Add("ActionRuntimeID", ActionRuntimeID);
  return node;
}

void NurseManagerLogic::NM_JobInfo::Load(const Ptr<XmlData>& data) {
  if (data == nullptr) return;
  // The two ids are read before the registry is needed, so a record keeps them even when its job
  // and patient cannot be resolved.
  ActionID = data->GetStr("ActionID");
  ActionRuntimeID = data->GetStr("ActionRuntimeID");
  UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry == nullptr) return;
  Job = std::dynamic_pointer_cast<NPCAction>(registry->LoadReference(data->GetStr("Job")));
  Patient = dynamic_cast<PatientController*>(registry->LoadReference(data->GetStr("Patient")).get());
}

// ---- staff

std::vector<Staff*> NurseManagerLogic::AssignedNurses() const {
  std::vector<Staff*> staff;
  for (Nurse* nurse : AssignedNurseList()) staff.push_back(nurse);
  return staff;
}

// Skips handles of destroyed nurses without removing them, so the result can be shorter than
// m_assignedNurses. AddJob relies on this to tell whether living staff is left.
std::vector<Nurse*> NurseManagerLogic::AssignedNurseList() const {
  std::vector<Nurse*> nurses;
  for (const auto& handle : m_assignedNurses)
    if (Nurse* nurse = handle.Get()) nurses.push_back(nurse);
  return nurses;
}

// Rebuilds the list through AddAssignedNurse, which drops nulls and repeats: {A, null, A} leaves
// one entry for A. The nurses' own pool handles are not touched.
void NurseManagerLogic::SetAssignedNurses(const std::vector<Nurse*>& nurses) {
  m_assignedNurses.clear();
  for (Nurse* nurse : nurses) AddAssignedNurse(nurse);
}

void NurseManagerLogic::AddAssignedNurse(Nurse* nurse) {
  if (nurse == nullptr) return;
  // Makes adding repeatable. A restored nurse can arrive both from Load and from its own Create
  // routine and is still listed once.
  for (const auto& handle : m_assignedNurses)
    if (handle.Get() == nurse) return;
  m_assignedNurses.emplace_back(nurse);
}

void NurseManagerLogic::RemoveAssignedNurse(Nurse* nurse) {
  if (nurse == nullptr) return;
  std::erase_if(m_assignedNurses, [nurse](const auto& handle) { return handle.Get() == nurse; });
}

// ---- jobs

void NurseManagerLogic::AddJob(Ptr<NPCAction> job) { outstandingJobs.push_back(std::move(job)); }

void NurseManagerLogic::AddJob(PatientController* patient, const Ptr<ActionData>& action) {
  if (action == nullptr || patient == nullptr) {
    Log::Error("NurseManager ID [" + ID + "]: AddJob without " + (action == nullptr ? "action" : "patient") +
               " is skipped");
    return;
  }
  // A finished or aborted action is refused. PutBack therefore sets the state to Pending before it
  // calls this method; in the other order an aborted action would be lost here.
  const ActionStates state = action->State();
  if (state == ActionStates::Completed || state == ActionStates::Aborted) {
    Log::Error("NurseManager ID [" + ID + "] has a job assignment whith an invalid state: " + care::detail::StateName(state) +
               " Job: " + Text(action->ID()) + ". This should never happen!");
    return;
  }
  Ptr<NPCAction> job;
  // An external action becomes a move job without a PractitionerAction. Any other is wrapped in a
  // step that receives this pool, and the treatment job is built around that step and the
  // patient's current bed.
  if (action->Practitioner() == Practitioners::Extern) {
    job = JobMakers::MakeMoveToExternalJob(patient, Text(action->RuntimeID()));
  } else {
    auto step = std::make_shared<PractitionerAction>(patient, action, this);
    job = JobMakers::MakeTreatPatientJob(step, patient->Bed());
  }
  if (job == nullptr) return;  // the maker's absence is logged
  if (AssignedNurseList().empty()) {
    // Queued all the same: staff may still be bound to the pool.
    Log::Error("NurseManager ID [" + ID + "] has no staff for the action [" + Text(action->ID()) + "|" +
               Text(action->RuntimeID()) + "] of patient [" + patient->ID + "]");
  }
  // The record shares the very job object that is queued on the next line, and RemoveJob later
  // finds the job by comparing these pointers. The record must be made first, since the push moves
  // the pointer out of job.
  ActionData_Info.push_back(std::make_shared<NM_JobInfo>(job, action->ID(), action->RuntimeID(), patient));
  outstandingJobs.push_back(std::move(job));
}

// Filters without changing the queue: an entry that is not valid now stays queued and may be
// offered later. A job that is no INurseManagerEntry cannot be asked and counts as valid. Queue
// order is kept, so the first result is the oldest valid job.
std::vector<Ptr<NPCAction>> NurseManagerLogic::ValidJobs() {
  std::vector<Ptr<NPCAction>> valid;
  for (const Ptr<NPCAction>& job : outstandingJobs) {
    if (job == nullptr) continue;
    auto* entry = dynamic_cast<INurseManagerEntry*>(job.get());
    if (entry == nullptr || entry->Valid()) valid.push_back(job);
  }
  return valid;
}

// The empty test comes first because nurses ask this every frame while idling, and it spares
// building the list when nothing is queued.
bool NurseManagerLogic::JobAvailable() { return !outstandingJobs.empty() && !ValidJobs().empty(); }

// Counts whatever is queued, including entries that are not valid at the moment, so it can be true
// while JobAvailable is false.
bool NurseManagerLogic::HasJob() const { return !outstandingJobs.empty(); }

Ptr<NPCAction> NurseManagerLogic::GetJob(Nurse* nurse, bool assign) {
  // A job handed to nobody would leave the queue and never be carried out.
  if (assign && !platform::engine::IsAlive(nurse)) {
    Log::Error("NurseManager ID [" + ID + "]: GetJob for " +
               (nurse == nullptr ? std::string("no nurse") : "the destroyed nurse [" + nurse->ID + "]") +
               ": no job is handed out");
    return nullptr;
  }
  // Cleaning up first keeps jobs of destroyed patients from being handed out, and work given back
  // by a destroyed nurse is already queued when this same call chooses.
  DropDestroyedPatients();
  ReleaseJobsOfDestroyedNurses();
  // 1. A resuscitation comes before everything, offered by every pool.
  if (PatientManager* patients = PatientManager::Current()) {
    for (PatientController* patient : patients->ActivePatients.Items()) {
      const Ptr<PatientData> data = patient->Patient_Data();
      if (data == nullptr || !data->NeedsResuscitation()) continue;
      Bed* bed = patient->Bed();
      if (bed == nullptr) {
        Log::Error("NurseManager ID [" + ID + "]: the patient [" + patient->ID +
                   "] needs resuscitation but has no bed: skipped");
        continue;
      }
      // No free nurse place at this bed means the patient cannot take another helper, so the
      // search goes on to the next patient instead of ending.
      if (bed->FreeNurseTarget() == nullptr) continue;
      // The job is returned directly, even with assign true: this path enters it neither in
      // AssignedJobs nor in ActionData_Info, and the pool's bookkeeping does not follow it.
      if (Ptr<NPCAction> job = JobMakers::MakeResuscitateJob(patient)) return job;
      break;  // without a maker no pool can offer one
    }
  }
  // 2. Nothing valid waits.
  if (!JobAvailable()) return nullptr;
  // 3. Critical, then prioritised by the player, then the oldest.
  const std::vector<Ptr<NPCAction>> valid = ValidJobs();
  Ptr<NPCAction> job;
  // One full pass per priority, so rank beats age. With valid jobs {A normal, B prioritised by the
  // player, C critical} the first pass picks C; without C the second picks B; without both, A is
  // taken as the front.
  for (ActionPriorities wanted : {ActionPriorities::Critical, ActionPriorities::UserPrioritized}) {
    const auto it = std::find_if(valid.begin(), valid.end(),
                                 [wanted](const Ptr<NPCAction>& j) { return j->GetPriority() == wanted; });
    if (it != valid.end()) {
      job = *it;
      break;
    }
  }
  // The list cannot be empty here, because JobAvailable has just found a valid job; front would be
  // undefined otherwise.
  if (job == nullptr) job = valid.front();
  // 4. Handed out: it leaves the queue and is carried by the nurse.
  if (assign) {
    AssignedJobs.push_back(AssignedJob{job, nurse});
    // The search is sure to succeed, since the job was copied from this queue and nothing has
    // changed it since. Erasing an end iterator would be undefined, so keep queue changes out of
    // the lines between.
    outstandingJobs.erase(std::find(outstandingJobs.begin(), outstandingJobs.end(), job));
  }
  return job;
}

std::vector<Ptr<NurseManagerLogic::NM_JobInfo>> NurseManagerLogic::RecordsOf(PatientController* patient,
                                                                             const Str& runtimeID) const {
  // Returns shared pointers in a list of its own, so callers such as PutBack can erase from
  // ActionData_Info while they walk the result.
  std::vector<Ptr<NM_JobInfo>> found;
  for (const Ptr<NM_JobInfo>& info : ActionData_Info)
    if (info != nullptr && info->Patient.Get() == patient && info->ActionRuntimeID == runtimeID) found.push_back(info);
  return found;
}

void NurseManagerLogic::RemoveJob(PatientController* patient, const Ptr<ActionData>& action) {
  if (action == nullptr) {
    Log::Error("NurseManager ID [" + ID + "]: RemoveJob without action is skipped");
    return;
  }
  Log::Info("NurseManager: Remove action " + action->ToString());
  // Prunes first, so that a record whose job has already finished is not mistaken for work that
  // can still be withdrawn.
  RefreshAssignments();
  if (platform::IsNullOrEmpty(action->RuntimeID())) Log::Error("RemoveJob: action.RuntimeID is not set");
  const std::vector<Ptr<NM_JobInfo>> records = RecordsOf(patient, action->RuntimeID());
  if (records.size() > 1)
    Log::Error("Unexpected count of job infos: " + std::to_string(records.size()) + " " + records.back()->ToString());
  if (records.empty()) {
    // An external action without a record ends quietly; for any other action a missing record is
    // logged as an error.
    if (action->Practitioner() == Practitioners::Extern) return;
    Log::Error("Could not find info for action : " + Text(action->ID()) + " Patient [" +
               (patient != nullptr ? patient->ID : std::string("none")) + "]");
    return;
  }
  // When several records match, the one added last is used. Holding a shared pointer keeps the
  // record usable after it is erased from the list.
  const Ptr<NM_JobInfo> record = records.back();
  if (IsQueued(outstandingJobs, record->Job)) {
    // A queued job never runs: its record goes with it.
    std::erase(outstandingJobs, record->Job);
    std::erase(ActionData_Info, record);
    return;
  }
  // A job that is not queued should be with a nurse. It is looked up by the same job pointer that
  // the record and the AssignedJobs entry share.
  const auto carried = std::find_if(AssignedJobs.begin(), AssignedJobs.end(),
                                    [&](const AssignedJob& a) { return a.Job == record->Job; });
  if (carried != AssignedJobs.end()) {
    record->Job->Cancel();  // the job ends itself; RefreshAssignments forgets it then
    return;
  }
  Log::Error("Could not remove the job [" + record->ToString() +
             "], because it cannot be find in the oustandingJobs nor in the the assigned jobs");
}

void NurseManagerLogic::PutBack(PatientController* patient, const Ptr<ActionData>& action) {
  if (patient == nullptr || action == nullptr) {
    Log::Error("NurseManager ID [" + ID + "]: PutBack without " + (action == nullptr ? "action" : "patient") +
               " is skipped");
    return;
  }
  // Listed once in OutstandingActions, wherever it stood before (an abort
  // of the pause files it under AbortedActions).
  if (const Ptr<ERHistory> stay = patient->GetERHistroy()) {
    // Clearing all three lists before the push keeps the action in exactly one of them, and once.
    // An action found under OngoingActions thus ends up at the back of OutstandingActions.
    RemoveByRuntimeID(stay->OngoingActions, action->RuntimeID());
    RemoveByRuntimeID(stay->AbortedActions, action->RuntimeID());
    RemoveByRuntimeID(stay->OutstandingActions, action->RuntimeID());
    stay->OutstandingActions.push_back(action);
  } else {
    Log::Error("NurseManager ID [" + ID + "]: the patient [" + patient->ID + "] has no stay record: [" +
               Text(action->ID()) + "] is queued without list");
  }
  // Must come before AddJob, which rejects Completed and Aborted actions; a pause may have left
  // the action aborted.
  action->SetState(ActionStates::Pending);
  // Old records go before AddJob writes a new one. Otherwise RemoveJob would find two records for
  // the same action and report an unexpected count.
  for (const Ptr<NM_JobInfo>& info : RecordsOf(patient, action->RuntimeID())) std::erase(ActionData_Info, info);
  AddJob(patient, action);
  RefreshAssignments();
}

// Brings the lists back in step. Work of destroyed nurses is given back before finished entries
// are erased, and records leave together with their finished jobs, so what remains describes jobs
// that are still open.
void NurseManagerLogic::RefreshAssignments() {
  DropDestroyedPatients();
  ReleaseJobsOfDestroyedNurses();
  std::erase_if(AssignedJobs, [](const AssignedJob& a) { return a.Job == nullptr || a.Job->Finished(); });
  std::erase_if(ActionData_Info,
                [](const Ptr<NM_JobInfo>& info) { return info == nullptr || info->Job == nullptr || info->Job->Finished(); });
}

void NurseManagerLogic::DropDestroyedPatients() {
  // The records are collected first and erased in a second loop, because erasing from
  // ActionData_Info while iterating over it would invalidate the loop.
  std::vector<Ptr<NM_JobInfo>> gone;
  for (const Ptr<NM_JobInfo>& info : ActionData_Info)
    if (info != nullptr && info->Patient.Get() == nullptr) gone.push_back(info);
  for (const Ptr<NM_JobInfo>& info : gone) {
    Log::Warning("NurseManager ID [" + ID + "]: the patient of the action [" + Text(info->ActionID) + "|" +
                 Text(info->ActionRuntimeID) + "] is gone: its job and record are dropped");
    // Only the queue and the record are cleared here. A job that a nurse already carries stays in
    // AssignedJobs until it finishes or its nurse is destroyed.
    if (info->Job != nullptr) std::erase(outstandingJobs, info->Job);
    std::erase(ActionData_Info, info);
  }
}

void NurseManagerLogic::ReleaseJobsOfDestroyedNurses() {
  std::vector<Ptr<NPCAction>> orphans;
  std::erase_if(AssignedJobs, [&](const AssignedJob& a) {
    // Null and finished jobs are left for RefreshAssignments to erase. Only an unfinished job
    // whose carrier handle reads null is an orphan.
    if (a.Job == nullptr || a.Job->Finished() || a.Carrier.Get() != nullptr) return false;
    // Orphans leave AssignedJobs in this pass, before any work is given back. The nested refresh
    // that follows from giving back therefore does not find them again, which ends the recursion.
    orphans.push_back(a.Job);
    return true;
  });
  // Given back only now: giving back queues anew and refreshes the carried
  // jobs again.
  for (const Ptr<NPCAction>& job : orphans) {
    auto* entry = dynamic_cast<INurseManagerEntry*>(job.get());
    // A bare practitioner action (a treatment job of its own) gives its
    // case action back the same way.
    auto* step = entry == nullptr ? dynamic_cast<PractitionerAction*>(job.get()) : nullptr;
    Log::Error("NurseManager ID [" + ID + "]: the nurse carrying the job [" + JobText(job) + "] is destroyed: " +
               (entry != nullptr || step != nullptr ? "the job gives its work back" : "the job is dropped"));
    if (entry != nullptr)
      entry->PutBackInQueue();
    else if (step != nullptr)
      step->PutBackInQueue();
  }
}

// Null is an ordinary answer for the caller: Nurse::DoSomething then waits one game second and
// asks again.
MoveTarget* NurseManagerLogic::GetIdlePosition() const {
  IdleTargetManager* targets = Manager::GetManager<IdleTargetManager>();
  if (targets == nullptr) {
    Log::Error("No [IdleTargetManager] is found: the pool [" + ID + "] has no idle place");
    return nullptr;
  }
  return targets->GetRandomTarget(Str(IdleTargetTag), false);
}

void NurseManagerLogic::OnResuscitation(BWKEventArgs& args) {
  if (dynamic_cast<kovant::Resuscitation*>(&args) == nullptr) return;
  // Loops over a copy of the handles, so the iteration stays valid even if the list of bound
  // nurses changes while they are being interrupted.
  for (const auto& handle : std::vector<platform::engine::Handle<Nurse>>(m_assignedNurses)) {
    Nurse* nurse = handle.Get();
    if (nurse == nullptr) {
      Log::Error("NurseManager ID [" + ID + "]: a bound nurse is destroyed: it is skipped at the resuscitation");
      continue;
    }
    // Passing null pauses a pool job without naming a successor. The nurse asks for work again
    // when its action has ended, and GetJob offers the resuscitation before anything queued. An
    // action that is no pool entry runs on.
    nurse->SetJobAndPauseCurrent(nullptr);
  }
}

std::string NurseManagerLogic::GetInfo() const {
  std::string text = "OutstandingJobs:\n";
  for (const Ptr<NPCAction>& job : outstandingJobs) text += "- " + JobText(job) + "\n";
  text += "\n\nAssignedJobs:\n";
  for (const AssignedJob& a : AssignedJobs) {
    const Nurse* nurse = a.Carrier.Get();
    text += "- " + (nurse != nullptr ? nurse->GetGameObject()->Name() : std::string("none")) + ": " + JobText(a.Job) +
            "\n";
  }
  text += "\n\nJobInfos:\n";
  for (const Ptr<NM_JobInfo>& info : ActionData_Info)
    text += "- " + (info != nullptr ? info->ToString() : std::string("none")) + "\n";
  return text;
}

// ---- lifecycle

BWKDelegate NurseManagerLogic::ResuscitationListener() {
  // Built in one place so that adding and removing the listener use the same object, method and
  // name.
  return BWKDelegate(this, &NurseManagerLogic::OnResuscitation, "OnResuscitation");
}

void NurseManagerLogic::Initialize() {
  // The flag keeps a repeated Initialize from registering a second listener, which would interrupt
  // the nurses twice for one event.
  if (!m_listening) {
    EventManager::AddListener<kovant::Resuscitation>(ResuscitationListener());
    m_listening = true;
  }
  INurseManagerLogic::Initialize();
}

void NurseManagerLogic::StopListening() {
  if (!m_listening) return;
  EventManager::RemoveListener<kovant::Resuscitation>(ResuscitationListener());
  m_listening = false;
}

void NurseManagerLogic::OnDestroy() {
  // The listener is withdrawn before the base class tears down, so that no later event is
  // delivered to a destroyed pool. StopListening does nothing if it has already run.
  StopListening();
  INurseManagerLogic::OnDestroy();
}

// ---- save game

namespace {

// Save and Load share these keys. Changing one makes Load skip that section of existing save
// games, because a missing section is passed over without an error.
constexpr const char* kOutstandingJobs = "outstandingJobs";
constexpr const char* kAssignedNurses = "AssignedNurses";
constexpr const char* kAssignedJobs = "AssignedJobs";
constexpr const char* kJobInfos = "ActionData_Info";

}  // namespace

Ptr<SaveGameData> NurseManagerLogic::Save() {
  auto record = std::make_shared<SaveGameData>();
  record->BaseData = INurseManagerLogic::Save();
  UniqueIDManager* registry = UniqueIDManager::Existing();
  const auto reference = [registry](const Ptr<NPCAction>& job) {
    return registry != nullptr && job != nullptr ? registry->SaveReference(job) : std::string("null");
  };

  // 1. The queue under "0", "1", ... with the ids its jobs need first.
  const std::size_t before = outstandingJobs.size();
  // Nulls go before numbering because Load stops at the first missing number and the loop below
  // dereferences each job. {A, null, B} is saved as "0" for A and "1" for B, without a gap.
  std::erase(outstandingJobs, nullptr);
  if (outstandingJobs.size() != before) Log::Error(kNullJobsSaving);
  Ptr<XmlData> queue = record->XmlData->Add(kOutstandingJobs);
  for (std::size_t i = 0; i < outstandingJobs.size(); ++i) {
    queue->Add(std::to_string(i), Str(reference(outstandingJobs[i])));
    for (const std::string& id : outstandingJobs[i]->RequiredIDs()) record->RequiredObjects.push_back(id);
  }

  // 2. The bound nurses by id; they are loaded before the pool.
  const std::size_t nursesBefore = m_assignedNurses.size();
  // Dead handles are erased first, since the loop below reads the ID through each handle without a
  // further check.
  std::erase_if(m_assignedNurses, [](const auto& handle) { return handle.Get() == nullptr; });
  if (m_assignedNurses.size() != nursesBefore) Log::Error(kNullNurseSaving);
  Ptr<XmlData> nurses = record->XmlData->Add(kAssignedNurses);
  for (const auto& handle : m_assignedNurses) {
    nurses->AddToArray("", std::make_shared<XmlData>(Str(handle->ID)));
    if (std::find(RequiredObjects.begin(), RequiredObjects.end(), handle->ID) == RequiredObjects.end())
      RequiredObjects.push_back(handle->ID);
  }

  // 3. The carried jobs with their nurse, and the records of queued case
  // actions (so that a queued action can be withdrawn after a load).
  Ptr<XmlData> carried = record->XmlData->Add(kAssignedJobs);
  for (const AssignedJob& a : AssignedJobs) {
    if (a.Job == nullptr) continue;
    auto entry = std::make_shared<XmlData>();
    entry->Add("Job", Str(reference(a.Job)));
    // A job whose nurse is gone is still saved, with "null" as carrier, so that its work is not
    // lost with the nurse.
    entry->Add("Nurse", Str(a.Carrier.Get() != nullptr ? a.Carrier->ID : std::string("null")));
    carried->AddToArray("", entry);
  }
  Ptr<XmlData> infos = record->XmlData->Add(kJobInfos);
  for (const Ptr<NM_JobInfo>& info : ActionData_Info)
    if (info != nullptr) infos->AddToArray("", info->Save());
  return record;
}

void NurseManagerLogic::Load(const Ptr<LoadGameData>& data) {
  // The base class is loaded even without data and then receives null; the pool's own lists are
  // left untouched in that case.
  INurseManagerLogic::Load(data ? data->BaseData : nullptr);
  if (data == nullptr || data->XmlData == nullptr) return;
  UniqueIDManager* registry = UniqueIDManager::Existing();
  const auto job = [registry](const Str& id) -> Ptr<NPCAction> {
    return registry != nullptr ? std::dynamic_pointer_cast<NPCAction>(registry->LoadReference(id)) : nullptr;
  };
  const auto nurseOf = [registry](const Str& id) -> Nurse* {
    // The registry can return an object of any kind, so the cast turns an id that belongs to
    // something other than a nurse into null.
    if (registry == nullptr || platform::IsNullOrEmpty(id)) return nullptr;
    return dynamic_cast<Nurse*>(registry->LoadReference(id).get());
  };

  bool nullNurse = false;
  if (const Ptr<XmlData> nurses = data->XmlData->GetXmlData(kAssignedNurses)) {
    nurses->ForEachInArray("", [&](const Ptr<XmlData>& entry) {
      Nurse* nurse = entry != nullptr ? nurseOf(entry->Data) : nullptr;
      if (nurse == nullptr) {
        Log::Error(kNullNurseLoading);
        nullNurse = true;
        return;
      }
      // Goes through the duplicate check, so a nurse that is already listed is not added again.
      AddAssignedNurse(nurse);
    });
  }
  bool nullJob = false;
  if (const Ptr<XmlData> queue = data->XmlData->GetXmlData(kOutstandingJobs)) {
    // Walks "0", "1", "2" until a number is missing, which restores the queue in its saved order.
    // An unresolved job does not stop the walk: if "1" fails, "0" and "2" are still queued, and
    // one error follows at the end.
    for (int i = 0; queue->Contains(std::to_string(i)); ++i) {
      Ptr<NPCAction> queued = job(queue->GetStr(std::to_string(i)));
      if (queued == nullptr) nullJob = true;
      else outstandingJobs.push_back(std::move(queued));
    }
  }
  if (const Ptr<XmlData> carried = data->XmlData->GetXmlData(kAssignedJobs)) {
    carried->ForEachInArray("", [&](const Ptr<XmlData>& entry) {
      if (entry == nullptr) return;
      // A job whose nurse cannot be resolved is kept with a null carrier. The next refresh treats
      // it like the job of a destroyed nurse and gives its work back.
      if (Ptr<NPCAction> j = job(entry->GetStr("Job"))) AssignedJobs.push_back(AssignedJob{j, nurseOf(entry->GetStr("Nurse"))});
    });
  }
  if (const Ptr<XmlData> infos = data->XmlData->GetXmlData(kJobInfos)) {
    infos->ForEachInArray("", [&](const Ptr<XmlData>& entry) {
      auto info = std::make_shared<NM_JobInfo>();
      // The record must get the same job object as the queue or the carried list, because
      // RemoveJob compares pointers; this rests on the registry resolving one id to one object. An
      // empty entry leaves a record without patient, which the next cleanup drops.
      info->Load(entry);
      ActionData_Info.push_back(std::move(info));
    });
  }
  if (nullNurse) Log::Error(kNullNurseLoading);
  if (nullJob) Log::Error(kNullJobsLoading);
}

void NurseManagerLogic::Describe(platform::TypeModule& m) {
  m.Class<NM_JobInfo>("NM_JobInfo")
      .FullName("NurseManagerLogic+NM_JobInfo")
      .Field("ActionID", &NM_JobInfo::ActionID)
      .Field("ActionRuntimeID", &NM_JobInfo::ActionRuntimeID);
  // For the pool itself only IdleTargetTag is registered as a field; the job and nurse lists
  // travel through Save and Load instead.
  m.Class<NurseManagerLogic>("NurseManagerLogic")
      .NoFactory()
      .Field("IdleTargetTag", &NurseManagerLogic::IdleTargetTag);
}
