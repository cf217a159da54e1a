// PatientController: binding the case, the interpreter, the case engine and
// the two clock timers.

#include <algorithm>
#include <exception>
#include <utility>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "game/core/BWKLogger.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MessageData.h"
#include "game/evaluation/EvaluationRecords.h"
#include "hospital/PatientController.h"
#include "hospital/PatientScriptFunctions.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

using platform::Log;
namespace events = Brindlewood::KOVANT::Events::MenuEvents;

// ---- Binding the case -----------------------------------------------------------------

void PatientController::SetCase(Ptr<::Case> c) {
  // With a null case the method stops here: no interpreter is set up, no timer is started or
  // armed, and the patient is not registered.
  cas = std::move(c);
  if (!cas) {
    Log::Error("The case of the patient " + ID + " is null");
    return;
  }
  Ptr<::CaseData> data = CaseData();
  Ptr<PatientData> patient = Patient_Data();
  Ptr<ERHistory> history = GetERHistroy();

  // The evaluation record is built only while an evaluation is present. The case is added to the
  // logger before the "Spawn" entry that refers to it.
  if (std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance(); global && global->Evaluation()) {
    auto record = std::make_shared<Evaluation::Case>();
    record->SetFileName(cas->InfoData() ? cas->InfoData()->FileName() : Str());
    record->SetName(data ? data->Name() : Str());
    Ptr<::MedicalData> catalogue = MedData();
    record->SetMedDataVersion(catalogue && catalogue->Version() ? Str(catalogue->Version()->ToString()) : Str());
    BWKLogger::AddCase(cas, record);
    BWKLogger::Evaluate(cas, std::string("Spawn"), std::string(), record->Name());
  }

  // Must come before the texts below are expanded, because Expand returns its input unchanged
  // while there is no interpreter.
  InitInterpreter();

  if (data) data->SetTimeTillPatientHistoryAvailable(kHistoryDelay);
  if (history) history->SetTimeTillPatientHistoryAvailable(static_cast<float>(kHistoryDelay));

  if (patient) {
    // The expanded text replaces the template in the patient record, so placeholders take the
    // values they have at this moment and do not follow later changes.
    patient->SetShortInfo(Expand(patient->ShortInfo()));
    patient->SetHandoverText(Expand(patient->HandoverText()));
  }

  // An empty state machine is only logged; the binding carries on.
  if (Ptr<::StateMachineData> main = StateMachineData(); main && main->States().empty())
    BWKLogger::Log("No states found. States: " + std::to_string(main->States().size()), ELogType::DevChannelB);

  // Gives the drugs of the catalogue an entry of 0 in the absorbed amounts. Existing entries are
  // kept, so two treatments with the same drug yield one entry and an amount already in the
  // history is not reset.
  if (Ptr<::MedicalData> catalogue = MedData(); catalogue && history) {
    for (const auto& treatment : catalogue->MedicinalTreatments) {
      if (!treatment) continue;
      const Str drugID = treatment->Drug ? treatment->Drug->ID() : Str();
      // This check also protects the dereferences of drugID below, which need a value to be
      // present.
      if (platform::IsNullOrEmpty(drugID)) {
        Log::Error("Found corrupt Drug.ID: " + treatment->ID().value_or(""));
        continue;
      }
      if (!history->AbsorbedDrugs.ContainsKey(*drugID)) history->AbsorbedDrugs.Add(*drugID, 0.0f);
    }
  }

  // Has to be set before the timers start: both ticks end themselves when they find the patient
  // inactive.
  m_patientActive = true;
  StartOrArmTimers();
  Register();
}

// Works without an interpreter too, returning the raw text, or an empty string if there is none.
std::string PatientController::Expand(const Str& text) {
  if (!m_interpreter) return text.value_or("");
  return m_interpreter->ParseString(text, true);
}

// ---- The interpreter ------------------------------------------------------------------

void PatientController::InitInterpreter() {
  if (m_interpreter) {
    Log::Error(kInterpreterInitialized);
    return;
  }
  // The logging callback holds the patient data only weakly, so the interpreter does not keep the
  // record alive. If the record is gone, the message is still logged, with an empty patient ID.
  std::weak_ptr<PatientData> weakPatient = Patient_Data();
  m_interpreter = std::make_shared<::Interpreter>(ID);
  m_interpreter->SetMaxTime(10);
  m_interpreter->Logging = [weakPatient](const std::string& message) {
    Ptr<PatientData> patient = weakPatient.lock();
    BWKLogger::Log("PatientInterpreter PatientID " + (patient ? patient->PatientID().value_or("") : std::string()) +
                       " Msg: " + message,
                   ELogType::Warning);
  };

  // The two interpreters are linked in both directions, in separate steps. A failure in either
  // direction is logged and does not stop the setup, so the patient keeps an interpreter of its
  // own even if the global one is out of reach.
  std::shared_ptr<::Interpreter> global;
  if (std::shared_ptr<GlobalVariables> context = GlobalVariables::Instance()) global = context->Interpreter();
  if (global) {
    try {
      m_interpreter->AddInterpreterReference(global);
    } catch (const std::exception& e) {
      Log::Error("The patient " + ID + " cannot reach the global interpreter: " + e.what());
    }
  }

  // The patient's script functions are added before the global interpreter gets its reference to
  // this one.
  AddPatientScriptFunctions(*this, m_interpreter);

  if (global) {
    try {
      global->AddInterpreterReference(m_interpreter);
    } catch (const std::exception& e) {
      Log::Error("The global interpreter cannot reach the patient " + ID + ": " + e.what());
    }
    m_interpreter->ExportInterpreterAsObject("Patient", *global);
  }
}

// ---- The case engine ------------------------------------------------------------------

void PatientController::StartStateMachine(bool restore) {
  // A missing case is the one condition reported by an exception to the caller; an engine that
  // already runs, or one that fails to start, is only logged.
  if (!cas) throw KovantException(kNoCaseForEngine);
  if (stateController) {
    // A second start would replace the running engine and restart the case.
    Log::Error(std::string(kEngineRunning) + " " + Info());
    return;
  }
  // On a restore the flag keeps the value already in the patient data instead of being forced to
  // true.
  if (!restore) {
    if (Ptr<PatientData> patient = Patient_Data()) patient->SetStateMachinesActive(true);
  }
  if (!clock) clock = Manager::GetManager<TimeManager>();
  try {
    StateLogic::StateLogicOptions options;
    options.Debug = false;
    options.CheckDrugAmountForTransitions = false;
    const int now = clock ? clock->TimeStamp() : 0;
    // The engine is built and wired in a local variable and moved into stateController last.
    // CaseTick therefore never updates an engine whose callbacks are not yet set, and an exception
    // on the way leaves the field empty.
    auto engine = std::make_shared<StateLogic>(
        m_interpreter, *cas, now, restore, [](const std::string& message) { Log::Info("StateLogic: " + message); },
        options);
    // The callbacks capture this as a raw pointer, so the engine must not call them after the
    // patient is gone.
    engine->SetStateChanged(
        [this](const Ptr<StateData>& state, const Ptr<TransitionData>& transition) { OnStateChange(state, transition); });
    engine->SetPatientEvent([this](SM_PatientState event) { OnPatientEvent(event); });
    // What the case tick reads of the patient before it reaches the engine:
    // the engine, interpreter and case fields, the flags, the case
    // container.
    engine->SetOwnerMemory({&stateController, &m_patientActive, cas.get()});
    stateController = std::move(engine);
  } catch (const std::exception& e) {
    stateController.reset();
    Log::Error(std::string("KovantException: ") + e.what());
  }
}

void PatientController::OnPatientEvent(SM_PatientState event) {
  switch (event) {
    case SM_PatientState::Dead:
      Kill();
      return;
    case SM_PatientState::Consciousness:
      if (auto* animator = GetComponent<platform::engine::Animator>()) {
        // The animator's old value is read before the next line overwrites it. Only a change from
        // unconscious to conscious counts as waking: with IsConcious() true and the parameter
        // still true, woke is true; a repeated event finds the parameter false and triggers
        // nothing.
        const bool woke = IsConcious() && animator->GetBool("Unconcious");
        animator->SetBool("Unconcious", !IsConcious());
        // Waking leaves the unconscious pose for locomotion; a patient in a
        // bed lies down again there, so that getting up later (or a trip's
        // wait for the lying pose) finds it lying.
        if (woke && Bed() != nullptr) animator->SetTrigger(kWakeInBedTrigger);
      }
      return;
    case SM_PatientState::SkinColor:
      UpdateSkinColor();
      return;
  }
  // Reached only by an event value without a case above, since the handled ones return.
  Log::Warning(std::string(kUnhandledEvent) + SM_PatientStateName(event));
}

// Reports a new state to the player, and only when the player's doctor attends this patient. A
// state can raise two messages, the points first and then its notification.
void PatientController::OnStateChange(const Ptr<StateData>& newState, const Ptr<TransitionData>&) {
  if (!newState) return;
  NPC* doctor = attendingDoctor.Get();
  if (doctor == nullptr || !DoctorService::IsPlayerDoctor(doctor)) return;

  // Extra points of 0 show nothing, even if they carry a text.
  if (const Ptr<ExtraPoints>& extra = newState->ExtraPoints(); extra && extra->Points() != 0) {
    auto message = std::make_shared<MessageData>();
    message->Text = Expand(extra->Text());
    message->MessageType = MessageTypes::Message;
    message->TimeTillClose = 2;
    message->Points = extra->Points();
    auto e = std::make_shared<events::ShowMessage>();
    e->Data = message;
    EventManager::Raise(e);
  }
  if (const Ptr<NotificationData>& note = newState->Message(); note && !platform::IsNullOrEmpty(note->Text())) {
    std::string sender;
    // Nurse and patient messages carry a sender ID, the patient's being its own ID.
    switch (note->NotificationSender()) {
      case NotificationSender::Nurse: sender = "Nurse_1"; break;
      case NotificationSender::HelpDoc: sender = ""; break;
      case NotificationSender::Patient: sender = ID; break;
    }
    ShowMessage(Expand(note->Text()), sender, std::string(), static_cast<int>(MessageTypes::Message));
  }
}

// ---- The clock timers -----------------------------------------------------------------

void PatientController::StartOrArmTimers() {
  // If the game already runs, the timers start at once; otherwise the start waits for the
  // GameRunning event.
  UniqueIDManager* ids = UniqueIDManager::Existing();
  if (ids && ids->State() == GameStates::Running) {
    StartTimer();
    return;
  }
  // Keeps a second call from adding the listener twice or arming timers that already run.
  if (m_timersArmed || m_timersRunning) return;
  m_timersArmed = true;
  EventManager::AddListener<GameRunning>(BWKDelegate(this, &PatientController::OnGameRunning, "StartTimer"));
}

void PatientController::OnGameRunning(BWKEventArgs&) {
  // Once is enough: a later GameRunning (a second scenario start, a load)
  // must not reach this patient again.
  if (m_timersArmed) {
    // The delegate is built from the same object, method and name as when it was added, so that
    // the two match. Change them together.
    EventManager::RemoveListener<GameRunning>(BWKDelegate(this, &PatientController::OnGameRunning, "StartTimer"));
    m_timersArmed = false;
  }
  StartTimer();
}

void PatientController::StartTimer() {
  // Makes repeated starts harmless; a second pair of timers would overwrite the stored IDs, and
  // the first pair could no longer be removed.
  if (m_timersRunning) return;
  if (!clock) clock = Manager::GetManager<TimeManager>();
  TimeManager* c = clock.Get();
  if (c == nullptr) {
    Log::Error("The patient " + ID + " finds no game clock; its case does not run");
    return;
  }
  m_timersRunning = true;
  m_tickTimerRunning = true;
  m_driftTimerRunning = true;
  // The case tick and the drift tick are separate timers, each with its own ID and running flag,
  // because they can end at different moments.
  timerID = c->AddTimer(GetGameObject(), 0, 1, [this](std::int32_t) { return CaseTick(); });
  m_driftTimerID = c->AddTimer(GetGameObject(), 5, 0, [this](std::int32_t) { return DriftTick(); });
}

// The flags tell which IDs are still valid: a tick that quit by itself has cleared its flag and is
// not removed again. The kill and history timers are stopped here as well. The flags are cleared
// even when there is no clock.
void PatientController::StopTimers() {
  TimeManager* c = clock.Get();
  if (c != nullptr && m_tickTimerRunning) c->RemoveTimer(timerID);
  if (c != nullptr && m_driftTimerRunning) c->RemoveTimer(m_driftTimerID);
  if (c != nullptr && m_killTimerRunning) c->RemoveTimer(kill_as_soon_as_possible);
  if (c != nullptr && m_historyTimerRunning) c->RemoveTimer(m_historyTimerID);
  m_tickTimerRunning = m_driftTimerRunning = m_timersRunning = false;
  m_killTimerRunning = m_historyTimerRunning = false;
}

bool PatientController::CaseTick() {
  if (!Alive() || !m_patientActive) {
    m_tickTimerRunning = false;
    // The shared flag stays true until both timers have ended. If this one quits first, it takes
    // over the drift flag, still true; when DriftTick quits later, it finds this flag false and
    // clears the shared one. Only then can StartTimer start a new pair.
    m_timersRunning = m_driftTimerRunning;
    return TimeManager::QUIT;
  }
  Ready();
  // Without an engine the tick simply continues, so an engine started later is picked up at the
  // next tick.
  if (stateController && clock) stateController->Update(clock->TimeStamp());
  return TimeManager::CONTINUE;
}

bool PatientController::DriftTick() {
  if (!Alive() || !m_patientActive) {
    m_driftTimerRunning = false;
    m_timersRunning = m_tickTimerRunning;
    return TimeManager::QUIT;
  }
  // Moves an offset by a random step of at most range either way and keeps it within limit on both
  // sides. The offsets wander instead of jumping: a heart rate offset of 9.8 with a draw of 0.7
  // gives 10.5 and is held at 10.
  const auto step = [this](float& offset, float range, float limit) {
    offset = std::clamp(offset + DriftRandom.Range(-range, range), -limit, limit);
  };
  step(heartRateMod, 1.0f, 10.0f);
  step(bloodPressureSysMod, 1.0f, 10.0f);
  step(bloodPressureDiaMod, 1.0f, 10.0f);
  // Oxygen saturation and temperature move in finer steps and within a narrower band than heart
  // rate and blood pressure.
  step(oxygenSaturationMod, 0.2f, 2.0f);
  step(temperatureMode, 0.2f, 2.0f);
  return TimeManager::CONTINUE;
}
