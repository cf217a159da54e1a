/*
 * Runs a nurse through one treatment at a patient's bed, as a state machine around a practitioner
 * action. The normal path walks to a free place, checks that treatment is possible and nothing
 * more urgent waits, turns, animates, runs the action, then stops the animation, releases the
 * place and finishes. OnUpdate watches the patient and the case action while the practitioner
 * action runs. Cancelling leads into the clean-up states instead of stopping dead, and aborting
 * returns the action to its pool. A loaded job knows its case action by run-time id only, so
 * access to it goes through CaseAction.
 */
#include "care/TreatPatientJob.h"

#include <algorithm>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "care/PractitionerAction.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/MedicalData.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/Bed.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"

using platform::Log;
using platform::TextOf;

namespace {

// "-": the next state stays as the success state.
const Str kKeep = std::string();

Ptr<NPCAction> Nop() { return std::make_shared<NopAction>(); }

// History holds the states already recorded; the state whose function is still running is not yet
// among them.
bool Visited(const JSM& m, const std::string& state) {
  return std::find(m.History.begin(), m.History.end(), state) != m.History.end();
}

}  // namespace

TreatPatientJob::TreatPatientJob(Ptr<PractitionerAction> action, ::Bed* b) : NurseAction(std::move(action)), bed(b) {
  if (b == nullptr) Log::Error(kBedMissing);
}

::Bed* TreatPatientJob::GetBed() const { return bed.Get(); }
void TreatPatientJob::SetBed(::Bed* value) { bed = value; }
::MoveTarget* TreatPatientJob::GetTarget() const { return target.Get(); }
void TreatPatientJob::SetTarget(::MoveTarget* value) { target = value; }

// ---- the references of the practitioner action

PatientController* TreatPatientJob::Patient() const { return NurseAction ? NurseAction->Patient() : nullptr; }

::NurseManagerLogic* TreatPatientJob::Pool() const { return NurseAction ? NurseAction->Manager.Get() : nullptr; }

// Null until the action is found. Each call tries the lookup again while Data is empty, and a hit
// is kept in NurseAction, so callers must cope with null but need not remember whether the job was
// loaded.
Ptr<ActionData> TreatPatientJob::CaseAction() const {
  if (!NurseAction) return nullptr;
  if (!NurseAction->Data && !platform::IsNullOrEmpty(m_runtimeID)) {
    // A loaded job: the patient's own copy, found by its run-time id once
    // the patient's action manager is back.
    if (PatientController* patient = Patient())
      if (IActionManager* manager = patient->ActionManager())
        NurseAction->Data = manager->GetActionByRuntimeID(*m_runtimeID, false);
  }
  return NurseAction->Data;
}

// The patient lying in the bed comes first; the patient of the practitioner action is the fallback
// for a missing or empty bed.
PatientController* TreatPatientJob::BedPatient() const {
  if (const ::Bed* b = bed.Get())
    if (PatientController* lying = b->Patient()) return lying;
  return Patient();
}

void TreatPatientJob::AbortCaseAction() const {
  PatientController* patient = BedPatient();
  const Ptr<ActionData> action = CaseAction();
  if (patient == nullptr || action == nullptr) return;
  if (IActionManager* manager = patient->ActionManager()) manager->AbortAction(action);
}

// Does nothing unless the job is running and not yet cancelled, so code that may already have
// caused a cancel can call it without starting a second one.
void TreatPatientJob::CancelOnce() {
  if (State() == NPCActionStates::InProgress && !IsCanceled()) Cancel();
}

void TreatPatientJob::RefreshPool() const {
  if (::NurseManagerLogic* pool = Pool()) pool->RefreshAssignments();
}

std::string TreatPatientJob::AgentName() const {
  const NPC* npc = agent.Get();
  return npc != nullptr ? npc->Name() + "|" + npc->ID : std::string("none");
}

std::string TreatPatientJob::BedName() const {
  const ::Bed* b = bed.Get();
  return b != nullptr ? b->ObjectName() + "|" + b->ID : std::string("none");
}

// ---- texts, priority, ids

std::string TreatPatientJob::ToString() const {
  const Ptr<ActionData> action = CaseAction();
  const Str id = action ? action->ID() : Str();
  Str name;
  if (const PatientController* patient = Patient())
    if (const Ptr<MedicalData> catalogue = patient->MedData()) name = catalogue->GetName(id);
  return "DataAction [" + TextOf(id) + "] " + TextOf(name);
}

ActionPriorities TreatPatientJob::GetPriority() const {
  CaseAction();  // a loaded job finds its action first
  return NurseAction ? NurseAction->GetPriority() : ActionPriorities::Normal;
}

// Adds the bed to the ids that the practitioner action, or the base job without one, already
// requires.
std::vector<std::string> TreatPatientJob::RequiredIDs() const {
  std::vector<std::string> ids = NurseAction ? NurseAction->RequiredIDs() : Job::RequiredIDs();
  if (const ::Bed* b = bed.Get()) ids.push_back(b->ID);
  return ids;
}

// ---- the pool's entry

bool TreatPatientJob::Valid() {
  // Has a side effect: bed is updated to the patient's current bed before the checks, and
  // StartState later uses that bed.
  PatientController* patient = Patient();
  if (patient == nullptr) return false;
  // The patient may have been moved to another bed since the job was queued.
  if (::Bed* current = patient->Bed()) bed = current;
  const ::Bed* b = bed.Get();
  // A patient without a bed leaves the old one in place; this test then rejects the job if that
  // bed is empty or someone else lies in it.
  if (b == nullptr || b->Patient() != patient) return false;
  return patient->IsInState({PatientStates::ReadyForTreatment}) && !b->IsExtern() && b->FreeNurseTarget() != nullptr;
}

void TreatPatientJob::PutBackInQueue() {
  OnAbort();
  CancelOnce();
}

// Needs a job owned by a shared_ptr, otherwise shared_from_this has nothing to share.
void TreatPatientJob::PauseCurrent() {
  // Held: the pool drops its own references while the job winds down.
  const Ptr<NPCAction> self = shared_from_this();
  CancelOnce();
  AbortCaseAction();
  OnAbort();
  CancelOnce();
}

// ---- lifecycle

void TreatPatientJob::OnStart() {
  // The count of failed walks starts afresh with each start, not with each new place tried.
  failedWalks = 0;
  Build();
}

void TreatPatientJob::OnAbort() {
  if (!NurseAction) {
    Log::Error(kFixThis);
    return;
  }
  Log::Info(std::string(kAborted) + ToString());
  // ToString goes through CaseAction, so the log can name the action even for a loaded job.
  NurseAction->PutBackInQueue();
  RefreshPool();
}

void TreatPatientJob::OnCancel() {
  // The machine is made by Build on start or load, so it may not exist yet when a cancel comes.
  if (jsm) jsm->Cancel();
  Job::OnCancel();
  RefreshPool();
}

void TreatPatientJob::OnFinish() { RefreshPool(); }

void TreatPatientJob::Finish() {
  // The job aborted itself in a state (no free place): it ends so.
  if (State() == NPCActionStates::Aborted) return;
  Job::Finish();
}

void TreatPatientJob::OnUpdate() {
  // A copy, so that the running step stays alive even if aborting or finishing it replaces
  // SubAction.
  const Ptr<NPCAction> running = SubAction;
  // Walking, turning and animating are not watched here; the checks apply only while the
  // practitioner action itself is in progress.
  if (running != nullptr && running == NurseAction && running->State() == NPCActionStates::InProgress) {
    const Ptr<ActionData> action = CaseAction();
    const std::string id = action ? TextOf(action->ID()) + "|" + TextOf(action->RuntimeID()) : std::string("none");
    PatientController* patient = Patient();
    if (patient == nullptr) {
      Log::Error("TreatPatientJob: the patient of the action [" + id + "] is gone: the nurse [" + AgentName() +
                 "] stops it");
      running->Abort();
    } else if (!patient->PatientActive()) {
      Log::Error("TreatPatientJob: the patient [" + patient->ID + "] of the action [" + id +
                 "] is no longer active: the action is aborted");
      AbortCaseAction();
      // Aborting the case action may already have ended the step through the action manager, so
      // the state is tested again.
      if (running->State() == NPCActionStates::InProgress) running->Abort();
    } else if (action != nullptr && action->State() == ActionStates::Completed) {
      // A loaded step does not hear the action manager: it follows the action.
      running->Finish();
    } else if (action != nullptr && action->State() == ActionStates::Aborted) {
      running->Abort();
    }
  }
  // Comes last so that the base update already sees a step ended above.
  Job::OnUpdate();
}

// ---- the machine

void TreatPatientJob::Build() {
  if (!jsm) jsm = std::make_shared<JSM>();
  JSM& m = *jsm;
  // A machine that has its states is left alone, so both OnStart and Load can call Build.
  if (!m.States().empty()) return;
  using Action = JSM::ActionFunction;
  // The functions capture this, so the machine must not run once the job is gone.
  m.Add("Start", [this] { return StartState(); });
  m.Add("MTBlocked", [this] { return BlockedState(); });
  m.Add("CheckIfTreatmentPossible", [this] { return TreatmentPossibleState(); });
  m.Add("CheckJobPriority", [this] { return JobPriorityState(); });
  m.Add("TurnTo", Action([] { return std::make_shared<TurnToAction>(); }), std::string("Anim"), kKeep);
  m.Add("Anim", Action([] { return std::make_shared<AnimationAction>("Treat"); }), std::string("NurseAction"), kKeep);
  m.Add("NurseAction", [this] { return NurseActionState(); });
  m.Add("AnimStop", Action([] { return std::make_shared<AnimationStopAction>(); }), std::string("ReleaseMT"), kKeep);
  m.Add("ReleaseMT", Action([] { return std::make_shared<ReleaseMTAction>(); }), std::string("Check"), kKeep);
  m.Add("Check", Action([] { return std::make_shared<CheckCharacterState>(); }), std::string("Finish"), kKeep);
  m.Add("Finish", JSM::FINISH);
  m.OnCancel = [this] { return CancelState(); };
}

// Picks the first clean-up step not yet done. A cancel before AnimStop goes to AnimStop, one after
// it to ReleaseMT, and one after both to Check, so the place is not released twice.
Str TreatPatientJob::CancelState() const {
  if (!Visited(*jsm, "AnimStop")) return std::string("AnimStop");
  if (!Visited(*jsm, "ReleaseMT")) return std::string("ReleaseMT");
  return std::string("Check");
}

// Example: a cancel inside CheckJobPriority moves UpcomingState to AnimStop. This sets it back to
// CheckJobPriority, so that state gets recorded, and makes AnimStop the success state of the
// returned step.
JSM::SC TreatPatientJob::AfterCancel(JSM::SC step, const Str& entered) const {
  // A cancel moves UpcomingState at once, before the machine has recorded
  // the state whose function is running; that state is recorded first.
  if (jsm->UpcomingState == entered) return step;
  const Str chosen = jsm->UpcomingState;
  jsm->UpcomingState = entered;
  // Only an empty success state takes over the cancel's choice; a state named by the caller wins.
  if (step.NewStateOnSuccess && step.NewStateOnSuccess->empty()) step.NewStateOnSuccess = chosen;
  return step;
}

JSM::SC TreatPatientJob::StartState() {
  ::Bed* b = bed.Get();
  ::MoveTarget* spot = b != nullptr ? b->FreeNurseTarget() : nullptr;
  if (spot == nullptr) {
    // No place at the bed: the action goes back to the pool (OnAbort).
    Log::Info("TreatPatientJob: no free nurse place at the bed [" + BedName() + "] for " + ToString());
    // Abort sets the Aborted state, which Finish then leaves untouched, so the job does not end as
    // a success.
    Abort();
    return JSM::SC(nullptr, kKeep, kKeep);
  }
  // Remembered for BlockedState, which judges the failed walk by it, and for JobPriorityState,
  // which releases and retakes it.
  target = spot;
  return JSM::SC(std::make_shared<MoveAction>(spot, false), std::string("CheckIfTreatmentPossible"),
                 std::string("MTBlocked"));
}

JSM::SC TreatPatientJob::BlockedState() {
  const ::MoveTarget* spot = target.Get();
  // Taken on the way: look for another place at once.
  if (spot == nullptr || !spot->Free() || spot->Blocked()) return JSM::SC(Nop(), std::string("Start"), kKeep);
  // The place stayed free, so it could not be reached: try again a game
  // second later, and give up after the last try.
  if (++failedWalks < kReachAttempts)
    return JSM::SC(std::make_shared<WaitAction>(kRetrySeconds), std::string("Start"), kKeep);
  Log::Error("TreatPatientJob: the character [" + AgentName() + "] could not reach a nurse place at the bed [" +
             BedName() + "] " + std::to_string(failedWalks) + " times: the action " + ToString() + " is aborted");
  // Taken before the abort and the cancel, because either may move UpcomingState.
  const Str entered = jsm->UpcomingState;
  AbortCaseAction();
  CancelOnce();
  return AfterCancel(JSM::SC(Nop(), kKeep, kKeep), entered);
}

JSM::SC TreatPatientJob::TreatmentPossibleState() {
  // Applies to medicinal treatments given by the oral route to an unconscious patient. Any other
  // action, or one whose drug or patient is missing, passes on to the priority check.
  const auto treatment = std::dynamic_pointer_cast<MedicinalTreatment>(CaseAction());
  PatientController* patient = BedPatient();
  if (treatment != nullptr && treatment->Drug != nullptr && treatment->Drug->Administration() == Str(kOralRoute) &&
      patient != nullptr && !patient->IsConcious()) {
    auto message = std::make_shared<MessageData>();
    message->Text = patient->ThePatient() + " " + patient->GetFullName() + " ist bewusstlos und ich kann " +
                    patient->herHim() + " keine Tabletten verabreichen.";
    const NPC* nurse = agent.Get();
    // The message is sent in the nurse's name; without an agent the sender stays null.
    message->SenderUniqueID = nurse != nullptr ? Str(nurse->ID) : Str();
    auto e = std::make_shared<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>();
    e->Data = message;
    EventManager::Raise(e);
    const Str entered = jsm->UpcomingState;
    AbortCaseAction();
    CancelOnce();
    // ReleaseMT is named outright, so AfterCancel keeps it even if the cancel chose AnimStop; no
    // treatment animation has started at this point.
    return AfterCancel(JSM::SC(Nop(), std::string("ReleaseMT"), kKeep), entered);
  }
  return JSM::SC(Nop(), std::string("CheckJobPriority"), kKeep);
}

JSM::SC TreatPatientJob::JobPriorityState() {
  auto* nurse = dynamic_cast<::Nurse*>(agent.Get());
  ::NurseManagerLogic* pool = nurse != nullptr ? nurse->logic.Get() : nullptr;
  // The nurse's own pool is asked first, and the pool of the action only when she has none. With
  // neither, the treatment simply goes on.
  if (pool == nullptr) pool = Pool();
  if (nurse == nullptr || pool == nullptr) return JSM::SC(Nop(), std::string("TurnTo"), kKeep);
  // The place counts as free while the pool is asked, so that a
  // resuscitation at this very bed can be offered (and handed out).
  ::MoveTarget* spot = target.Get();
  platform::engine::GameObject* self = nurse->GetGameObject();
  // Only a place this nurse occupies is released and retaken; someone else's occupancy is not
  // touched.
  const bool held = spot != nullptr && spot->Occupant() == self;
  if (held) spot->Release();
  Ptr<NPCAction> next;
  // The first call only asks, the second takes the job. The comparison is strict, so a job of
  // equal priority does not interrupt this one.
  if (const Ptr<NPCAction> offered = pool->GetJob(nurse, false);
      offered != nullptr && offered->GetPriority() > GetPriority())
    next = pool->GetJob(nurse, true);
  // Retaken before any return, because the rest of the treatment or the ReleaseMT step still
  // counts on the place being held.
  if (held) spot->SetOccupant(self);
  if (next == nullptr) return JSM::SC(Nop(), std::string("TurnTo"), kKeep);
  Log::Info(kHigherPriority);
  // The cancel that hands over leads through the clean-up steps; the
  // "Finish" of this break-off must not override it.
  const Str entered = jsm->UpcomingState;
  nurse->SetJobAndCancelCurrent(next);
  // The interrupted action returns to the queue so that it can be treated later.
  NurseAction->PutBackInQueue();
  // When cancelled, the empty state lets AfterCancel fill in the clean-up step; otherwise the job
  // goes straight to Finish.
  return AfterCancel(JSM::SC(Nop(), IsCanceled() ? kKeep : Str(std::string("Finish")), kKeep), entered);
}

JSM::SC TreatPatientJob::NurseActionState() {
  // A practitioner action is run only from Pending. One that already ran or was ended is logged
  // and skipped, and the nurse still passes through the clean-up states.
  if (!NurseAction || NurseAction->State() != NPCActionStates::Pending) {
    Log::Error("TreatPatientJob: no practitioner action to run for " + ToString());
    return JSM::SC(Nop(), std::string("AnimStop"), kKeep);
  }
  // Fills NurseAction->Data for a loaded job before the step starts.
  CaseAction();
  return JSM::SC(NurseAction, std::string("AnimStop"), kKeep);
}

// ---- save game

Ptr<XmlData> TreatPatientJob::Save() {
  Ptr<XmlData> node = Job::Save();
  PatientController* patient = Patient();
  ::NurseManagerLogic* pool = Pool();
  const Ptr<ActionData> action = CaseAction();
  node->Add("Patient", Str(patient != nullptr ? UniqueIDManager::SaveReference(patient) : std::string("null")));
  node->Add("Manager", Str(pool != nullptr ? UniqueIDManager::SaveReference(pool) : std::string("null")));
  // Falls back to the id read at load, so a job saved again before its action was found does not
  // lose it.
  node->Add("ActionRuntimeID", action ? action->RuntimeID() : m_runtimeID);
  node->Add("Info", Str(NurseAction ? NurseAction->Info : std::string()));
  return node;
}

void TreatPatientJob::Load(const Ptr<XmlData>& data) {
  Job::Load(data);
  // The practitioner action may be absent after the base load, and the references below need an
  // object to go into.
  if (!NurseAction) NurseAction = std::make_shared<PractitionerAction>();
  if (data != nullptr) {
    if (UniqueIDManager* registry = UniqueIDManager::Existing()) {
      // A reference that is missing or of another type casts to null, and Valid then turns the job
      // down for lack of a patient.
      NurseAction->SetPatient(dynamic_cast<PatientController*>(registry->LoadReference(data->GetStr("Patient")).get()));
      NurseAction->Manager =
          dynamic_cast<::NurseManagerLogic*>(registry->LoadReference(data->GetStr("Manager")).get());
    }
    m_runtimeID = data->GetStr("ActionRuntimeID");
    NurseAction->Info = data->GetStr("Info").value_or("");
  }
  // Cleared so that CaseAction looks the action up by the run-time id read above. If the patient's
  // action manager is not there yet, later calls try again.
  NurseAction->Data = nullptr;
  CaseAction();
  Build();
}

void TreatPatientJob::Describe(platform::TypeModule& m) {
  // The patient, pool and run-time id are not listed here because Save and Load write and read
  // them by hand.
  m.Class<TreatPatientJob>("TreatPatientJob")
      .Base<Job>()
      .Field("NurseAction", &TreatPatientJob::NurseAction)
      .Save()
      .Field("jsm", &TreatPatientJob::jsm)
      .Save()
      .Field("failedWalks", &TreatPatientJob::failedWalks)
      .Save()
      .Property("bed", &TreatPatientJob::GetBed, &TreatPatientJob::SetBed)
      .Save()
      .Property("target", &TreatPatientJob::GetTarget, &TreatPatientJob::SetTarget)
      .Save();
}
