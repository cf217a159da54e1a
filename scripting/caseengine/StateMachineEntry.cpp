// Entering a state: the transfer of the state's data into the run-time
// record, value modifiers and script, rolls, the message, consciousness,
// skin colour, death, the history entry and the change event, in this order.

#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Log.h"
#include "scripting/caseengine/StateMachine.h"
#include "scripting/qsl/Interpreter.h"

Ptr<StateData> StateMachine::TriggerTransition(const Ptr<TransitionData>& transition, int ts) {
  Ptr<StateData> next = GetStateByID(transition->EndStateID());
  if (!next) throw MissingEndState(*transition);
  // The transition's message comes before the state's.
  if (!platform::IsNullOrEmpty(transition->Message())) {
    auto note = std::make_shared<NotificationData>();
    note->SetText(interpreter->ParseString(transition->Message(), true));
    m_notifications->push_back(std::move(note));
  }
  ChangeState(next, ts, transition);
  return next;
}

void StateMachine::RunEntryScript(const std::string& code) {
  // A failing value modifier or state script is reported and the entry goes
  // on: stopping here would leave the machine in its old state and apply
  // the earlier modifiers again on every tick.
  try {
    interpreter->Run(code);
  } catch (const QSLException& e) {
    const QSLException wrapped("QSLException while running [" + code + "]; " + e.MessageText(), code,
                               platform::ToInner(e));
    platform::Log::Error("[" + ID + "]: " + wrapped.MessageText());
  } catch (const std::exception& e) {
    const std::string text = platform::ToInner(e)->MessageText();
    const std::string message = "Exception while running [" + code + "]; " + text + " Patient: " + PatientText();
    platform::Log::Error("[" + ID + "]: " + message);
  }
}

std::string StateMachine::PatientText() const {
  if (!m_patient) return std::string();
  // The text form reads the patient's age; a patient without one still
  // gets a name in the log.
  try {
    return m_patient->ToString();
  } catch (const std::exception&) {
    return platform::TextOf(m_patient->FirstName()) + " " + platform::TextOf(m_patient->LastName());
  }
}

void StateMachine::RaisePatientEvent(SM_PatientState state) {
  if (m_patientEvent) m_patientEvent(*this, state);
}

void StateMachine::ChangeState(const Ptr<StateData>& state, int ts, const Ptr<TransitionData>& transition) {
  if (!state) {
    throw KovantStateMachineException("The state machine has no start state", SMData->Name(), Str());
  }
  TransferStateData(*state);

  for (const Ptr<KalqModifier>& modifier : state->KalqModifier()) {
    if (modifier && modifier->Code()) RunEntryScript(*modifier->Code());
  }
  if (!platform::IsNullOrEmpty(state->QSLCode())) {
    // The interpreter logs through the machine that ran a state script last;
    // the hook holds the machine weakly, so it outlives no machine.
    interpreter->Logging = [weak = weak_from_this()](const std::string& text) {
      if (auto machine = weak.lock()) machine->Log(text);
    };
    RunEntryScript(*state->QSLCode());
  }

  if (Logging) {
    Logging("Patient: [" + PatientText() + "] Case: [" + platform::TextOf(m_case ? m_case->Name() : Str()) +
            "] SM: [" + platform::TextOf(SMData->Name()) + "] Setting CurrentStateID to " +
            platform::TextOf(state->ID()) + " Name: " + platform::TextOf(state->Name()));
  }

  SM_RuntimeData& rt = *SMData->RuntimeData();
  const std::string previous = rt.CurrentStateID;
  rt.CurrentStateID = platform::TextOf(state->ID());
  rt.SetEnterTime(ts);
  rt.TriggerRandomTransition.Clear();

  // One roll per transition, drawn now and kept while the state is current.
  for (const Ptr<TransitionData>& t : state->Transitions()) {
    if (!t) continue;
    if (!t->ID()) {
      // The log line's words ("OMG:", "WTF:") are the engine's own, kept
      // byte for byte; do not tidy them.
      if (Logging) Logging("OMG: " + platform::TextOf(t->DiagramID()) + " WTF: " + platform::TextOf(t->Name()));
      continue;
    }
    rt.TriggerRandomTransition.SetItem(*t->ID(), random.Next(0, 101));
  }

  if (const Ptr<NotificationData>& message = state->Message(); message && !platform::IsNullOrEmpty(message->Text())) {
    Ptr<NotificationData> note = ObjectCopier::XmlClone<NotificationData>(message);
    note->SetText(interpreter->ParseString(note->Text(), true));
    m_notifications->push_back(std::move(note));
  }

  if (m_patient) {
    switch (state->Consciousness()) {
      case Consciousness::Regain:
        if (!m_patient->IsConcious()) {
          m_patient->SetIsConcious(true);
          RaisePatientEvent(SM_PatientState::Consciousness);
        }
        break;
      case Consciousness::PassOut:
        if (m_patient->IsConcious()) {
          m_patient->SetIsConcious(false);
          RaisePatientEvent(SM_PatientState::Consciousness);
        }
        break;
      case Consciousness::Unchanged: break;
    }
    if (state->SkinColor() != SkinColors::Unchanged) {
      m_patient->SetSkinColor(state->SkinColor());
      RaisePatientEvent(SM_PatientState::SkinColor);
    }
    if (state->Dead() && m_patient->Alive() == PatientData::AliveState::Alive) RaisePatientEvent(SM_PatientState::Dead);
  }

  auto entry = std::make_shared<TransitionHistoryEntry>();
  entry->PreviousState = previous;
  entry->TimeStamp = ts;
  entry->NextState = state->ID();
  if (transition) entry->TransitionID = transition->ID();
  entry->StateMachineID = SMData->Name();
  rt.TransitionHistory.push_back(std::move(entry));

  if (StateChanged) StateChanged(state, transition);
  if (_debug) Log("Allow state change with the following conditions: " + m_debug);
}

void StateMachine::TransferStateData(const StateData& state) {
  SM_RuntimeData& rt = *SMData->RuntimeData();
  const auto replaceResult = [&rt](const Ptr<ActionResult>& result) {
    if (!result) return;
    std::erase_if(rt.ActionResults, [&](const Ptr<ActionResult>& r) { return r && r->ActionID() == result->ActionID(); });
    rt.ActionResults.push_back(result);
  };

  if (const Ptr<ResuscitationData>& resuscitation = state.Resuscitation()) {
    auto result = std::make_shared<ActionResult>();
    result->SetText(resuscitation->Text());
    result->SetActionID(resuscitation->ID());
    replaceResult(result);
    rt.SetResuscitationData(resuscitation);
  }
  for (const Ptr<ActionResult>& r : state.Examinations()) replaceResult(r);
  for (const Ptr<ActionResult>& r : state.Treatments()) replaceResult(r);
  for (const Ptr<QuestionData>& q : state.Questions()) {
    if (!q) continue;
    std::erase_if(rt.Anamnesis, [&](const Ptr<QuestionData>& a) { return a && a->ID() == q->ID(); });
    rt.Anamnesis.push_back(q);
  }
  for (const Ptr<Trigger>& t : state.Trigger()) {
    if (!t) continue;
    std::erase_if(rt.Trigger, [&](const Ptr<Trigger>& a) { return a && a->ID() == t->ID(); });
    rt.Trigger.push_back(t);
  }
  if (!platform::IsNullOrEmpty(state.EKG_Image())) rt.EKGMonitor = *state.EKG_Image();
  if (SMData->IsMainData() && !state.PossibleDiagnosis().empty()) {
    rt.CorrectDiagnoses.assign(state.PossibleDiagnosis().begin(), state.PossibleDiagnosis().end());
  }
}
