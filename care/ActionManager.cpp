/*
 * Takes a patient's action from catalogue template to case file: it is copied and given a run-time
 * id, then queued, started, and filed or aborted. The lists it moves between belong to the
 * patient's stay record and are searched by run-time id, so an action has to be registered before
 * it can be queued or started. Queueing and starting both ask for permission first, and both may
 * fetch the result, score it and pay for it. Scoring looks for earlier queued and started records
 * of the same id, which is why each record is written only after the scoring call. Ward and
 * specialist actions also get a job elsewhere, which an abort has to take back.
 */
#include "care/ActionManager.h"
#include "care/detail/ActionManagerDetail.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "care/BudgetManager.h"
#include "care/DoctorManager.h"
#include "care/SpecialistJobs.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "characters/NPC.h"
#include "game/core/BWKLogger.h"
#include "game/core/GlobalVariables.h"
#include "game/core/L.h"
#include "game/core/MessageData.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tracking.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/Staff.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLCode.h"

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;
using namespace care::detail;

namespace {

// Compares ids and not pointers, so another object with the same run-time id counts as a match.
// Null entries are passed over.
bool HasRuntimeID(const std::vector<Ptr<ActionData>>& list, const Str& runtimeID) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Ptr<ActionData>& a) { return a && a->RuntimeID() == runtimeID; });
}



// QueueAction adds a job to the nurse pool by this test and AbortAction withdraws it by the same
// one. Both have to agree, or a cancelled action would leave its job behind.
bool IsWardPractitioner(Practitioners p) { return p == Practitioners::Nurse || p == Practitioners::Extern; }

// The id of the player's doctor as the doctor registry knows it; empty
// while there is none.
std::string PlayerDoctorID() {
  const DoctorManager* doctors = Manager::GetManager<DoctorManager>();
  const DoctorController* player = doctors != nullptr ? doctors->GetPlayer() : nullptr;
  return player != nullptr ? player->ID : std::string();
}

// A null sender leaves SenderUniqueID as the new message has it. The refusals in ActionAllowed are
// sent that way, while the resuscitation notice names a nurse.
void RaiseMessage(const std::string& text, const Str& sender) {
  auto message = std::make_shared<MessageData>();
  message->Text = text;
  message->MessageType = MessageTypes::Message;
  message->Priority = MessagePriority::High;
  message->HelpButtonText = std::string();
  if (sender) message->SenderUniqueID = sender;
  auto e = std::make_shared<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>();
  e->Data = message;
  EventManager::Raise(e);
}


}  // namespace

// ---- Handler lists ------------------------------------------------------------------------

int ActionManager::HandlerList::Add(ActionHandler handler) {
  // A refused handler gets token 0 and uses up no number.
  if (!handler) {
    platform::Log::Error("ActionManager: a null handler is not added");
    return 0;
  }
  // The token is kept beside the handler because Remove has nothing else to find it by. The
  // counter moves on with each handler added, so a removed handler's token is not handed to the
  // next one.
  m_handlers.emplace_back(m_next, std::move(handler));
  return m_next++;
}

void ActionManager::HandlerList::Remove(int token) {
  // A token that is not in the list removes nothing, so removing twice changes nothing more.
  std::erase_if(m_handlers, [&](const auto& h) { return h.first == token; });
}

void ActionManager::HandlerList::Invoke(ActionManager* sender, ActionEventArgs& e) const {
  // The copy also settles who is called: a handler removed during this round still gets its call,
  // and one added during it waits for the next Invoke.
  const auto handlers = m_handlers;  // a handler may add or remove handlers
  for (const auto& h : handlers) h.second(sender, e);
}

// The common guard of the operations below. They dereference Patient() and the stay record without
// a further check, so each has to leave at once when this answers false. The operation name only
// serves the log.
bool ActionManager::HasStay(const char* operation, const Ptr<ActionData>& action) const {
  const std::string what = action ? Text(action->ID()) : std::string("none");
  if (action == nullptr) {
    platform::Log::Error(std::string("ActionManager [") + ID + "]: " + operation + " without action is skipped");
    return false;
  }
  const PatientController* patient = Patient();
  if (patient == nullptr) {
    platform::Log::Error(std::string("ActionManager [") + ID + "] has no patient: " + operation + " of [" + what +
                         "] is skipped");
    return false;
  }
  if (!patient->GetERHistroy()) {
    platform::Log::Error(std::string("ActionManager [") + ID + "]: the patient has no stay record: " + operation +
                         " of [" + what + "] is skipped");
    return false;
  }
  return true;
}

// ---- Ids and permission --------------------------------------------------------------------

void ActionManager::Register(const Ptr<ActionData>& action) {
  if (action == nullptr) {
    platform::Log::Error("ActionManager [" + ID + "]: Register without action is skipped");
    return;
  }
  // An id already present is only reported. The action still gets a new one, and a search by the
  // old id no longer finds it.
  if (!platform::IsNullOrEmpty(action->RuntimeID())) platform::Log::Error("The action.RuntimeID is not null or empty!");
  // With IDCounter at 41 the action becomes "41" and the counter 42. The counter is among the
  // saved fields in Describe, so numbering goes on after a load instead of repeating the ids of
  // saved actions.
  action->SetRuntimeID(std::to_string(IDCounter));
  IDCounter += 1;
  // The name is only for the log line. Without a patient or a catalogue it stays unset and the
  // registration counts all the same.
  Str name;
  if (const PatientController* patient = Patient())
    if (const Ptr<MedicalData> catalogue = patient->MedData()) name = catalogue->GetName(action->ID());
  platform::Log::Info("Action Registered: RuntimeID [" + Text(action->RuntimeID()) + "] ID [" + Text(action->ID()) +
                      "] Name [" + Text(name) + "]");
}

Ptr<ActionData> ActionManager::CreateAction(const Ptr<ActionData>& catalogueAction) {
  if (catalogueAction == nullptr) {
    platform::Log::Error("ActionManager [" + ID + "]: CreateAction without template answers none");
    return nullptr;
  }
  if (!platform::IsNullOrEmpty(catalogueAction->RuntimeID()))
    platform::Log::Error("The action.RuntimeID is not null or empty!");
  // The copy keeps the template's id until Register replaces it (and
  // reports it once more).
  Ptr<ActionData> action = ObjectCopier::XmlClone<ActionData>(catalogueAction);
  // The copy is registered, not the template, so state, times and result are later written to an
  // object of its own and the catalogue entry can serve for the next order.
  Register(action);
  return action;
}

// Asked when queueing and again when starting, so a block set in between still stops a queued
// action. That action then stays in the outstanding list, as the start asks before it removes
// anything. Each refusal also shows the player a message, except for a null action, so this is no
// silent query.
bool ActionManager::ActionAllowed(const Ptr<ActionData>& action) {
  if (action == nullptr) return false;
  if (action->Practitioner() == Practitioners::Extern && BlockExternalActions) {
    RaiseMessage(kExternBlocked, Str{});
    return false;
  }
  // The block goes by catalogue id and so hits every run-time copy of the action. The value found
  // is a text key: it is translated first and then run through the interpreter, if there is one.
  if (const std::string* key = BlockedActions.Find(Text(action->ID()))) {
    std::string text = L::_(*key);
    const std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance();
    if (global && global->Interpreter()) text = global->Interpreter()->ParseString(text, true);
    RaiseMessage(text, Str{});
    return false;
  }
  return true;
}

// ---- Queue and start -----------------------------------------------------------------------

bool ActionManager::QueueAction(const Ptr<ActionData>& action, NPC* orderer) {
  // All refusals come before the first change to the action or the stay, so after false neither
  // has been touched. New checks belong above the line that sets the orderer.
  if (!HasStay("QueueAction", action)) return false;
  PatientController& patient = *Patient();
  ERHistory& stay = *patient.GetERHistroy();
  if (platform::IsNullOrEmpty(action->RuntimeID())) {
    platform::Log::Error("Action RuntimeID is empty: " + Text(action->ID()));
    return false;
  }
  if (!ActionAllowed(action)) return false;
  // A staff action that no staff could carry out is refused before it is
  // scored, paid or listed: left outstanding without a job it would count
  // as in treatment for ever.
  const Practitioners practitioner = action->Practitioner();
  INurseManagerLogic* pool = nullptr;
  if (IsWardPractitioner(practitioner)) {
    // The debug switch waives only the room; the nurse pool is required in any case.
    if (!debug && patient.CurrentRoom() == nullptr) {
      const Ptr<::CaseData> caseData = patient.CaseData();
      platform::Log::Error("Patient.CurrentRoom is null (Patient: " + patient.GetFullName() + " " +
                           (caseData ? Text(caseData->Name()) : std::string()) + " Skipping action [" +
                           Text(action->Name()) + "] for safety reasons");
      return false;
    }
    pool = patient.NurseManager();
    if (pool == nullptr) {
      platform::Log::Error("Nursemanager is null. Skipping action [" + Text(action->Name()) + "] for safety reasons");
      return false;
    }
  } else if (practitioner == Practitioners::Specialist) {
    if (SpecialistJobs::CurrentOrLog(SpecialistJobs::kServiceName,
                                     "the action [" + Text(action->Name()) + "] is not queued") == nullptr)
      return false;
  }

  // Has to come before the scoring call, which scores and pays only if OrderedBy is the id of the
  // player's doctor. Without an orderer the action keeps the value it had.
  if (orderer != nullptr) action->SetOrderedBy(orderer->ID);
  GetResultAndAddPatientScore(action);
  // Until the action starts this is the time of queueing; PerformActionOnPatient overwrites it.
  action->SetStartTime(Now());
  action->SetState(ActionStates::Pending);
  stay.OutstandingActions.push_back(action);
  auto queued = std::make_shared<ev::ActionQueued>(action);
  queued->Patient = &patient;
  EventManager::Raise(queued);
  // From here on a further order of the same catalogue id counts as a repeat and scores 0, and
  // this run-time action counts as paid when scoring runs again at its start.
  AddRecord<DE_ActionQueued>(patient, action);

  if (IsWardPractitioner(practitioner)) {
    // A resuscitation anywhere in the hospital comes first: the patient's
    // nurse says so, and the action is queued all the same.
    PatientController* needing = nullptr;
    // The search stops at the first patient in need and does not leave out the one being treated,
    // so the message names one patient even if several are in need.
    if (const PatientManager* registry = PatientManager::Current()) {
      for (PatientController* other : registry->ActivePatients.Items()) {
        const Ptr<PatientData> data = other != nullptr ? other->Patient_Data() : nullptr;
        if (data && data->NeedsResuscitation()) {
          needing = other;
          break;
        }
      }
    }
    if (needing != nullptr) {
      const std::vector<Staff*> nurses = pool->AssignedNurses();
      const Staff* nurse = nurses.empty() ? nullptr : nurses.front();
      if (nurse != nullptr)
        RaiseMessage(L::_(kResuscitationFirstKey, {needing->GetFullName()}) + ".", nurse->ID);
      else
        platform::Log::Error("Could not find a nurse for the info message");
    }
    // The job is handed over last, so whoever takes it meets an action that is already scored,
    // listed and Pending.
    pool->AddJob(&patient, action);
  } else if (practitioner == Practitioners::Specialist) {
    // An action of any other practitioner gets no job here and waits in the outstanding list until
    // another call moves it.
    SpecialistJobs::AddJob(&patient, action);
  }
  return true;
}

void ActionManager::PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) {
  if (!HasStay("PerformActionOnPatient", action)) return;
  PatientController& patient = *Patient();
  ERHistory& stay = *patient.GetERHistroy();
  // Only a registered action that is not already running or done can start:
  // a second start would list it twice and count it down twice as fast.
  if (platform::IsNullOrEmpty(action->RuntimeID())) {
    platform::Log::Error("Action RuntimeID is empty: " + Text(action->ID()));
    return;
  }
  const ActionStates state = action->State();
  if (state == ActionStates::InProgress || state == ActionStates::Completed || state == ActionStates::Aborted) {
    platform::Log::Error("Can not perform the action [" + Text(action->ID()) + "] RuntimeID [" +
                         Text(action->RuntimeID()) + "] whith an invalid state: " + StateName(state));
    return;
  }
  if (!ActionAllowed(action)) return;
  if (performer != nullptr) action->SetDoneBy(performer->ID);
  // Having been queued is no precondition: only the run-time id, the state and the permission are
  // checked, so a registered action can also start directly.
  RemoveByRuntimeID(stay.OutstandingActions, action->RuntimeID());
  action->SetStartTime(Now());
  if (action->Duration() < 1) {
    // A negative duration would never reach 0.
    platform::Log::Warning("Duration for action with ID:  " + Text(action->ID()) + " is " +
                           std::to_string(action->Duration()) + ". This is not allowed. Increasing to 1");
    action->SetDuration(1);
  }
  BWKLogger::Log(action->ToString() + " action.State: " + StateName(action->State()), ELogType::Log);
  // Must follow the correction above: a Duration of 0 has become 1 by now, and the countdown
  // starts at 1.
  action->SetTimeLeft(action->Duration());
  // Set before the start script runs, so a script that tries to start the same action again is
  // refused by the state check above. At this point the action is in neither the outstanding nor
  // the ongoing list, and AbortAction would turn it down as well.
  action->SetState(ActionStates::InProgress);
  if (action->QSL_Start()) RunGuarded("action.QSL_Start", action->QSL_Start());
  BWKLogger::Log(action->ToString() + " Starting TimeLeft[s]: " + std::to_string(action->TimeLeft()), ELogType::Log);
  // Gives a doctor or lab action its result even if it was never queued; the others keep what
  // QueueAction fetched. It has to stand before the DE_ActionStarted record below, which scoring
  // would otherwise take for an earlier order of the same id.
  if (action->Practitioner() == Practitioners::Doctor || action->Practitioner() == Practitioners::Lab)
    GetResultAndAddPatientScore(action);
  stay.OngoingActions.push_back(action);
  AddRecord<DE_ActionStarted>(patient, action);
  if (const std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance(); global && global->Evaluation()) {
    const Ptr<MedicalData> catalogue = patient.MedData();
    BWKLogger::Evaluate(patient.Case(), std::string("PerformAction"), action->ID(),
                        EvaluationText(catalogue.get(), *action));
  }
  RaiseStateChanged(action);
}

void ActionManager::GetResultAndAddPatientScore(const Ptr<ActionData>& action) {
  if (!HasStay("GetResultAndAddPatientScore", action)) return;
  PatientController& patient = *Patient();
  platform::Log::Info("AddPatientScore: " + std::to_string(platform::engine::Time::RealtimeSinceStartup()));
  const Str id = action->ID();
  Ptr<ActionResult> result;
  // The patient's state logic answers first and the catalogue is the fallback. If neither knows
  // the id, the action keeps the result it had, which is why the result is read back from the
  // action further down.
  if (const StateLogic* engine = patient.StateController()) result = engine->GetActionResult(id);
  if (result) {
    action->SetResult(result);
    platform::Log::Info("ActionResult: " + Text(result->ActionID()) + " Points: " + std::to_string(PointsOf(result)));
  } else if (const Ptr<MedicalData> catalogue = patient.MedData();
             catalogue && (result = catalogue->GetActionResult(id))) {
    action->SetResult(result);
  } else {
    platform::Log::Error("Unknow action: " + Text(id));
  }
  // Only what the player's doctor ordered scores, is reported and is paid.
  const std::string player = PlayerDoctorID();
  // The result is already set at this point, so an action ordered by someone else still has one;
  // it just goes without score, report and payment. With no player's doctor, nothing scores.
  if (platform::IsNullOrEmpty(action->OrderedBy()) || player.empty() || *action->OrderedBy() != player) return;
  const std::string name = Text(action->Name());
  // Points once per catalogue id: an id queued or started before scores 0.
  // The action's own record is written after this, so it never counts.
  result = action->Result();
  // Points other than 0 also imply that the result and its points object exist, which the calls
  // below rely on.
  if (PointsOf(result) != 0) {
    const bool orderedBefore = HasRecord<DE_ActionStarted>(patient.RuntimeData, id, nullptr) ||
                               HasRecord<DE_ActionQueued>(patient.RuntimeData, id, nullptr);
    // The credited points are written back into the result, so the report below carries them and
    // not the nominal value. For an id worth 10, the first order stores what the ledger answers
    // for 10, and the second stores 0. Without a ScoreManager the first order keeps its 10.
    if (orderedBefore)
      result->Points()->SetPoints(0);
    else if (auto* ledger = Manager::GetManager<ScoreManager>())
      result->Points()->SetPoints(ledger->AddPatientScore(&patient, name, PointsOf(result), false));
  }
  // An action without any result is reported with 0 points (and paid).
  const Ptr<::CaseData> caseData = patient.CaseData();
  Tracking::ReportActionMade(Text(id), caseData ? Text(caseData->Name()) : std::string(), PointsOf(result),
                             action->ActionType());
  // The costs once per run-time action; a budget too small lets the action
  // go ahead unpaid.
  const Str& runtimeID = action->RuntimeID();
  // Unlike the check for points, this one also compares the run-time id. The same examination
  // ordered twice, as "5" and "6", is paid twice but scores once, while queueing and then starting
  // "5" pays once.
  const bool paid = HasRecord<DE_ActionStarted>(patient.RuntimeData, id, &runtimeID) ||
                    HasRecord<DE_ActionQueued>(patient.RuntimeData, id, &runtimeID);
  if (!paid)
    if (BudgetManager* budget = Manager::GetManager<BudgetManager>()) budget->Buy(name, action->Costs());
}

void ActionManager::AddActionToCaseFile(const Ptr<ActionData>& action) {
  if (!HasStay("AddActionToCaseFile", action)) return;
  // Filed once: out of the queue and the running list first.
  ERHistory& stay = *Patient()->GetERHistroy();
  // Both lists are cleared because an action may be filed straight from the queue without ever
  // having run.
  RemoveByRuntimeID(stay.OutstandingActions, action->RuntimeID());
  RemoveByRuntimeID(stay.OngoingActions, action->RuntimeID());
  ActionFinished(action, false);
}

void ActionManager::AbortAction(const Ptr<ActionData>& action) {
  if (!HasStay("AbortAction", action)) return;
  PatientController& patient = *Patient();
  ERHistory& stay = *patient.GetERHistroy();
  const Str& runtimeID = action->RuntimeID();
  // Both answers are taken before the lists change. wasRunning decides below where the action is
  // filed and whether its job is withdrawn.
  const bool wasRunning = HasRuntimeID(stay.OngoingActions, runtimeID);
  const bool wasQueued = HasRuntimeID(stay.OutstandingActions, runtimeID);
  if (!wasRunning && !wasQueued) {
    // A finished or aborted action would be filed twice.
    platform::Log::Error("Can not abort the action [" + Text(action->ID()) + "] RuntimeID [" + Text(runtimeID) +
                         "]: it is neither in the OngoingActions nor in the OutstandingActions");
    return;
  }
  // Drops the progress made: an action of 30 with 12 left shows 30 again.
  action->SetTimeLeft(action->Duration());
  RemoveByRuntimeID(stay.OngoingActions, runtimeID);
  // Only an action that had started is kept as aborted. A queued one just leaves the queue and is
  // in none of the four lists afterwards, so a search by id finds it only among KnownActions.
  if (wasRunning)
    stay.AbortedActions.push_back(action);
  else
    RemoveByRuntimeID(stay.OutstandingActions, runtimeID);
  // Final for this object: PerformActionOnPatient refuses an aborted action, so a new attempt
  // needs a new one from CreateAction.
  action->SetState(ActionStates::Aborted);
  // A ward job is withdrawn if the action was still queued or has a fixed duration; only a running
  // indefinite one is left out. A specialist's job is withdrawn in every case.
  const Practitioners practitioner = action->Practitioner();
  // A queued indefinite action has a job as well: it must not be given once
  // it is cancelled.
  if (IsWardPractitioner(practitioner) && (!action->RunsIndefinitely() || !wasRunning)) {
    if (INurseManagerLogic* pool = patient.NurseManager()) pool->RemoveJob(&patient, action);
  } else if (practitioner == Practitioners::Specialist) {
    SpecialistJobs::RemoveJob(&patient, action);
  }
  // Handlers are called when the lists, the state and the job are already settled, and before the
  // general state change is announced.
  ActionEventArgs args(action);
  args.Patient = &patient;
  OnActionAborted.Invoke(this, args);
  RaiseStateChanged(action);
}

// Searches the stay's lists in the order of an action's life and then KnownActions, which also
// works without a patient or a stay. Pass report as false where a miss is an expected answer, to
// keep it out of the error log.
Ptr<ActionData> ActionManager::GetActionByRuntimeID(const std::string& runtimeID, bool report) {
  const PatientController* patient = Patient();
  if (const Ptr<ERHistory> stay = patient != nullptr ? patient->GetERHistroy() : nullptr) {
    for (const auto* list :
         {&stay->OutstandingActions, &stay->OngoingActions, &stay->FinishedActions, &stay->AbortedActions}) {
      for (const Ptr<ActionData>& action : *list)
        if (action && action->RuntimeID() == runtimeID) return action;
    }
  }
  for (const Ptr<ActionData>& action : KnownActions)
    if (action && action->RuntimeID() == runtimeID) return action;
  if (report) platform::Log::Error("Unknown RuntimeID " + runtimeID);
  return nullptr;
}

// Announces the change twice, first on this manager's own channel, if it has one, and then as a
// general event that also carries the patient. Callers set the new state beforehand, since the
// listeners get the action itself.
void ActionManager::RaiseStateChanged(const Ptr<ActionData>& action) {
  EEArgs_ActionStateChanged old;
  old.Action = action;
  if (ActionStateChanged) ActionStateChanged->Raise(old);
  auto changed = std::make_shared<ev::PatientActionStateChanged>();
  changed->Patient = Patient();
  changed->Action = action;
  EventManager::Raise(changed);
}

// ---- Save ----------------------------------------------------------------------------------

Ptr<SaveGameData> ActionManager::Save() {
  auto record = std::make_shared<SaveGameData>();
  record->BaseData = IActionManager::Save();
  return record;
}

void ActionManager::Load(const Ptr<LoadGameData>& data) {
  // The base part is loaded even without data and then gets null.
  IActionManager::Load(data ? data->BaseData : nullptr);
  // Comes after the base load so that a channel restored with the saved fields is kept and only a
  // missing one is created.
  if (!ActionStateChanged) ActionStateChanged = std::make_shared<OldEventManager>();
}

void ActionManager::Describe(platform::TypeModule& m) {
  // A further member of this class that has to survive a save needs its own Field and Save entry
  // here. KnownActions and IDCounter belong together: restored actions with a counter set back
  // would lead to ids given twice.
  m.Class<ActionManager>("ActionManager")
      .NoFactory()
      .Field("ActionStateChanged", &ActionManager::ActionStateChanged)
      .Save()
      .Field("KnownActions", &ActionManager::KnownActions)
      .Save()
      .Field("BlockedActions", &ActionManager::BlockedActions)
      .Save()
      .Field("IDCounter", &ActionManager::IDCounter)
      .Save();
}
