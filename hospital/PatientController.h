#pragma once

// PatientController: one patient in the hospital, a game character that
// owns one authored case for its whole stay.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/Connector.h"
#include "casedata/base/Record.h"
#include "game/core/IScorePatient.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientRuntimeData.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/PatientStates.h"
#include "platform/core/Random.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signals.h"

class ActionResult;
class BWKEventArgs;
class IActionManager;
class Interpreter;
class PatientController;
class Bed;
class Case;
class CaseData;
class ClickablesUI;
class ERHistory;
class GameData;
class MedicalData;
class INurseManagerLogic;
class PatientData;
class Room;
class SkinValue;
class StateData;
class StateLogic;
class StateMachineData;
class TimeManager;
class TransitionData;
enum class SM_PatientState;

namespace platform::engine {
class GameObject;
}

// The patient's end of the two-way patient-bed link (content: the
// patient); the bed holds the other end (Bed::CurrentPatient).
using PatientBedLink = Connector<PatientController*, Bed*>;

// A patient: a game character that owns its deep copy of a case, its case
// engine (StateLogic) and its script interpreter, is linked to the bed it
// lies in and is listed by the patient registry (PatientManager) while it
// lives. Two game-clock timers drive it: the case engine every game second
// and the drift of the shown vital signs every five game minutes. A patient
// never chooses a job of its own: its jobs are given to it (arrival, bed
// assignment, transport). Main thread only.
class PatientController : public KOVANT_NPC, public IScorePatient {
public:
  // Raised with the patient whenever its attending doctor is set.
  class AttendingDoctorChangedSignal : public platform::engine::Signal<PatientController*> {};
  // Raised with the patient and whether it survived when a resuscitation ends.
  class ResuscitationFinishedSignal : public platform::engine::Signal<PatientController*, bool> {};

  // The template every patient is made from.
  static constexpr const char* kTemplate = "Prefabs/Characters/Patient_Prefab";
  // The error of the name setter.
  static constexpr const char* kNameNotSettable = "Setting the npc name of a patient is not allowed";
  // The exception of StartStateMachine without case.
  static constexpr const char* kNoCaseForEngine = "The case must be set before we can start the StateLogic";
  // The error of a second StartStateMachine while the engine runs.
  static constexpr const char* kEngineRunning = "The StateLogic of the patient is already running. Skip!";
  // The error of a second InitInterpreter.
  static constexpr const char* kInterpreterInitialized = "The QSL interpreter is already initialized. Skip!";
  // The warning for a case engine event the patient does not handle.
  static constexpr const char* kUnhandledEvent = "Unhandle SM event: ";
  // The trigger a patient waking in a bed lies down with again.
  static constexpr const char* kWakeInBedTrigger = "LayDown";
  // The score text of a patient that became unhappy.
  static constexpr const char* kUnhappyScore = "Unzufriedener Patient";
  // The game seconds until the medical history can be requested.
  static constexpr int kHistoryDelay = 600;

  // ---- Fields, in declaration order.

  // Jitter offsets added to the shown vital signs (not saved).
  float heartRateMod = 0.0f;
  float bloodPressureSysMod = 0.0f;
  float bloodPressureDiaMod = 0.0f;
  float oxygenSaturationMod = 0.0f;
  float temperatureMode = 0.0f;
  // Set in the template; the patient's own code does not read it.
  platform::engine::Handle<platform::engine::GameObject> TalkTarget;
  // Mood at or above which the patient is shown happy, at or below which it
  // is unhappy.
  float happyThreshold = 1.5f;
  float sadThreshold = 0.5f;
  // Mood lost per second of engine time while the player attends.
  float moodReductionFactor = 0.0f;
  // Whether the patient may be moved by drag and drop from the reception
  // (saved through the Save marker). A lying patient sets it (GoToBedJob).
  bool AllowReceptionDragDrop = true;
  // Set by quests while the player must treat the patient alone.
  bool BlockNPCsFromTreating = false;
  // What happened to the patient during its stay (not saved).
  PatientRuntimeData RuntimeData;
  // True until the bed link is set for the first time.
  bool firstAssignmentToBed = true;
  // Id of the one-second case-engine timer (valid while it runs).
  std::int32_t timerID = 0;
  // Diagnosis ids the player has already chosen.
  std::vector<std::string> alreadyChosenDiagnosis;
  // Id of a pending delayed-death timer; 0 when none.
  std::int32_t kill_as_soon_as_possible = 0;
  // True while a requested medical history is on its way.
  bool MedicalHistoryRequested = false;

  // The random source of the vital-sign drift (tests seed it).
  platform::Random DriftRandom;

  // ---- The case.

  // The patient's case; null before SetCase.
  const Ptr<::Case>& Case() const { return cas; }
  // Binds the case in eleven steps: stores it, writes the evaluation record
  // when evaluation is on, makes the interpreter, sets the medical history
  // delay (600 game seconds), expands ShortInfo and HandoverText, reports a
  // main machine without states, lists the catalogue's drugs as absorbed
  // (0), marks the patient active, starts its timers (or arms them for
  // GameRunning), lists it in the registry's ActivePatients and sets its
  // action manager's patient. Binding the same patient again keeps one
  // listing.
  void SetCase(Ptr<::Case> c);
  // The case's CaseData; null without case.
  Ptr<::CaseData> CaseData() const;
  // The case data's PatientData; null without case or patient data.
  Ptr<PatientData> Patient_Data() const;
  // The patient data's stay record; null without patient data.
  Ptr<ERHistory> GetERHistroy() const;
  // The first of the case's machines whose IsMainData is true; null when
  // none is.
  Ptr<::StateMachineData> StateMachineData() const;
  // The case engine; null before StartStateMachine.
  ::StateLogic* StateController() const { return stateController.get(); }
  // The case engine's current state (the active sub machine's, else the
  // main machine's); null without engine.
  Ptr<StateData> GetCurrentState() const;
  // The patient's script interpreter; null before InitInterpreter.
  const std::shared_ptr<::Interpreter>& Interpreter() const { return m_interpreter; }
  // The medical catalogue and the game data of the case's data version;
  // null without case or when the content has none.
  Ptr<::MedicalData> MedData() const;
  Ptr<::GameData> GameData() const;
  // The ward pool of the scene's NurseManager; null without one.
  ::INurseManagerLogic* NurseManager() const;
  // Full name + " Case [" + case id + "] + uID [" + unique id + "]".
  std::string Info() const;
  // Logs the error "Case [" + case name + "] State [" + main state name +
  // "]: " + errorText.
  void ShowCaseError(const std::string& errorText) const;
  // True with a case; otherwise logs the warning "PatientClock: Case data
  // for patient [" + object name + "] is null. Maybe it is not ready yet..."
  bool Ready() const;
  // The patient data's PatientID; null without patient data or id.
  Str PatientID() const;
  // True from SetCase on.
  bool PatientActive() const { return m_patientActive; }
  void SetPatientActive(bool value) { m_patientActive = value; }

  // Makes the patient's interpreter (its id the unique id, a 10 ms time
  // warning, its log on the Warning channel), links it both ways with the
  // global interpreter, registers the patient's script functions and exports
  // it as "Patient" (which adds nothing once the global interpreter has its
  // own "Patient" object, as the game's host functions give it). A second
  // call logs kInterpreterInitialized and stops.
  void InitInterpreter();
  // Creates the case engine over the interpreter and the case at the
  // clock's current second (restore: resume the machines as the case holds
  // them). Without a case throws KovantException kNoCaseForEngine; with an
  // engine running logs kEngineRunning and keeps it; a failure while
  // creating is logged as "KovantException: " + its text and leaves the
  // patient without engine.
  void StartStateMachine(bool restore);
  // Starts the two clock timers (case tick every second, drift every five
  // minutes), once: while they run a further call adds none. Also the
  // GameRunning listener, which removes itself after its call.
  void StartTimer();
  // True while the patient's two clock timers run.
  bool TimersRunning() const { return m_timersRunning; }
  // True while StartTimer waits for GameRunning.
  bool TimersArmed() const { return m_timersArmed; }

  // The case engine's callbacks: a state entry (messages for the player
  // while the player's doctor attends) and a patient event (death,
  // consciousness, skin colour; any other logs kUnhandledEvent + its name).
  void OnStateChange(const Ptr<StateData>& newState, const Ptr<TransitionData>& transition);
  void OnPatientEvent(SM_PatientState event);

  // ---- Names and words.

  // First name, one blank, last name (empty parts stay empty).
  std::string GetFullName() const;
  // The full name.
  std::string NPCName() const override { return GetFullName(); }
  // Refused: logs kNameNotSettable and changes nothing.
  void SetNPCName(std::string value) override;
  // Gendered German words: the first form for a female patient, the second
  // otherwise.
  std::string sheHe() const;
  std::string SheHe() const;
  std::string herHim() const;
  std::string HerHim() const;
  std::string herHis() const;
  std::string HerHis() const;
  std::string ThePatient() const;
  std::string DenPatienten_DiePatientin() const;
  std::string denPatienten_diePatientin() const;
  std::string demPatienten_derPatientin() const;
  std::string DemPatienten_DerPatientin() const;
  std::string Patient() const;

  // ---- Shown vital signs: the case value rounded half to even, plus the
  // offset, truncated toward zero (the case values stay untouched).

  std::int32_t HeartRate() const;
  std::int32_t BloodpressureSys() const;
  std::int32_t BloodpressureDia() const;
  std::int32_t OxygenSaturation() const;
  // The case temperature plus temperatureMode.
  float Temperatur() const;

  // ---- Living state and treatment.

  // True only while the patient data's Alive is Alive (Resuscitated and Dead
  // answer false; so does a patient without patient data).
  bool Alive() const;
  // The patient data's consciousness flag (false without patient data).
  bool IsConcious() const;
  // True when the stay record's TimeTillERArrival is 0 or less.
  bool IsInHospital() const;
  // True when an action that is not Concurrent is outstanding or ongoing in
  // the stay record.
  bool IsInTreatment() const;

  // ---- The bed link.

  // The bed at the other end of the link; null when unlinked.
  ::Bed* Bed() const;
  // Null breaks the link (both ends are told), resets, hides and forgets
  // the mood icon. A bed links this patient's end to the bed's
  // CurrentPatient end and takes the bed's Clickable's icons as mood icon
  // (skipped when the bed has none). The first call of either kind starts
  // the mood decay and writes the case log line. A bed without its link end
  // logs an error and leaves the patient unlinked.
  void SetBed(::Bed* value);
  // This patient's end of the link; made in Initialize.
  PatientBedLink* BedLink() const { return bed.get(); }
  // The room of the bed's current spot; null without bed, spot or room.
  Room* CurrentRoom() const;
  // The mood icons; null while the patient has none.
  ClickablesUI* MoodUI() const;

  // ---- Doctor and mood.

  // The doctor in charge; null when none.
  KOVANT_NPC* AttendingDoctor() const { return attendingDoctor.Get(); }
  // Stores the doctor, sets PlayerIsAttendingDoctor and dispatches
  // AttendingDoctorChangedSignal.
  void SetAttendingDoctor(KOVANT_NPC* doctor);
  bool PlayerIsAttendingDoctor() const override { return m_playerIsAttendingDoctor; }
  void SetPlayerIsAttendingDoctor(bool value) { m_playerIsAttendingDoctor = value; }
  // The mood, within [0, 3].
  float Mood() const override { return mood; }
  // Updates the mood icon (falling to the sad threshold: icon 3, the
  // message and "Unzufriedener Patient" -50), then stores v clamped to
  // [0, 3].
  void SetMood(float v) override;
  // A DE_Points record in the runtime log.
  void AddPointsEvent(const std::string& text, std::int32_t points) override;
  // True while the mood decay routine runs.
  bool MoodDecayRunning() const { return m_moodDecayRunning; }

  // ---- Case play.

  // The texts of the case play.
  static constexpr const char* kUnconsciousAnswer = "Der Patient ist bewusstlos!";
  static constexpr const char* kGoodQuestion = "Gute Frage";
  static constexpr const char* kUnknownQuestion = "Unknow questionID: ";
  static constexpr const char* kAlreadyResuscitating =
      "Patient is allready in need of Resuscitation or dead -> This should not happen";
  static constexpr const char* kKillInactive = "Trying to kill a patient which is not active anymore: Skipping";
  static constexpr const char* kDelayingKill = "Delaying kill()";
  static constexpr const char* kSkeletonSkipped =
      "ReplaceModelWithSkeleton currently does not work properly. SKIPPING!";
  static constexpr const char* kNoResuscitationPending =
      "The patient does not need resuscitation: the outcome is ignored";
  // The points of a wrong diagnosis (once per diagnosis id).
  static constexpr std::int32_t kWrongDiagnosisPoints = -20;
  // Game seconds between two tries of a kill delayed by an external trip.
  static constexpr std::int32_t kKillRetrySeconds = 30;

  // True when every listed situation holds (an empty list holds); the values
  // that read the bed do not hold for a patient without one.
  bool IsInState(const std::vector<PatientStates>& States) const;
  // The patient's answer to the question: unconscious, the case's answer
  // (expanded; scored "Gute Frage" for the player's doctor unless the same
  // raw text was answered last time), a repeated answer or a random
  // standard answer. Records the answer, the asked question and a
  // DE_QuestionAsked and reports the action.
  std::string AskQuestion(const std::string& questionID, NPC* doctor);
  // Records (or replaces) the DE_Diagnosis of the id with the state; for the
  // player's doctor checks DIFFERENTIAL and MAIN with the case engine,
  // scores and reports.
  void SetDiagnosis(const std::string& id, DE_Diagnosis::DiagnosisState state, NPC* doctor);
  // True when an action with the catalogue id is in one of the chosen lists
  // of the stay record.
  bool ActionRunning(const std::string& ID, bool outstanding, bool ongoing, bool finished) const;
  // False while the bed is away or moving, while drag and drop from the
  // reception is off or before the patient is in the hospital; else true
  // exactly when no action is outstanding.
  bool AllowTransfer() const;
  // True when the patient lies in a treatment room with a patient of the
  // other gender in another of its beds.
  bool SharesRoomWithOppositGender() const;
  // The case engine's result for the id, else the catalogue's default, else
  // an error and null.
  Ptr<::ActionResult> GetActionResult(const std::string& ID) const;
  // The case's death: resuscitation for a patient in a bed, retried every
  // 30 game seconds while the bed is on an external trip.
  void Kill();
  // Marks the patient in a bed as needing resuscitation, aborts its actions,
  // raises Resuscitation and starts the resuscitation quest; a patient
  // without a bed dies at once and departs to "Morgue".
  void StartResuscitation();
  // Marks the active patient dead with the vital signs of death.
  void DoKill();
  // Ends a pending resuscitation: a survivor goes to "Intensivstation", the
  // dead to "Morgue". Without a pending resuscitation: an error, nothing
  // changes.
  void ResuscitationFinished(bool survived);
  // Starts the medical history countdown (one game second per step).
  void RequestMedicalHistory();

  // ---- Presentation.

  // A routine: the model of that key loaded to its end, then its tint.
  platform::engine::Routine CreateModel(std::string modelKey);
  // UpdateSkinColor().
  void UpdateModelAppearance();
  // Tints the skin by the patient data's SkinColor from the ColorManager.
  void UpdateSkinColor();
  // Hands the tint to the model properties.
  void ChangeSkinColor(const Ptr<SkinValue>& tint);
  // Raises ShowMessage with text, the sender id and type Message.
  void ShowMessage(const std::string& text, const std::string& SenderID, const std::string& senderName,
                   int messageType);
  // Logs "Setting a trigger manually: " + ID, then sets the trigger.
  void SetTrigger(const std::string& ID, bool set);
  // Does nothing.
  void CheckTrigger(const std::string&) {}
  // Only a walk-in or a patient in a room gets its outline.
  void OnTexturesLoaded() override;

  // ---- Life cycle.

  // The action manager on the patient's own object (found at creation;
  // null when the object has none).
  IActionManager* ActionManager() const;
  // The game clock (found at creation; null without one).
  TimeManager* Clock() const;

  // Makes the bed link end, then the game character's initialisation.
  void Initialize() override;
  // Empty: a patient's jobs are given to it.
  void DoSomething() override {}
  // The base identity text, "\nCase: ", the case's name (empty without
  // case), "\n State: " and the main machine's current state (empty
  // without case engine).
  std::string ToString() const override;
  // The framework record plus "first_assigned", "Case", "SMData", "Active",
  // "StateLogicStarted", "MedicalHistory", "Bed", "Extern" and "NM".
  Ptr<SaveGameData> Save() override;
  // Restores those keys; then lists the patient as active, sets its action
  // manager's patient, starts (or arms) its timers and, after a first bed,
  // its mood decay.
  void Load(const Ptr<LoadGameData>& data) override;
  bool SaveHierarchy() override { return true; }

protected:
  // Finds the action manager and the clock, then the character's creation.
  void Awake() override;
  // Removes the timers and the GameRunning listener, breaks the bed link and
  // leaves every list of the registry (with its bed assignment), then the
  // identity's end.
  void OnDestroy() override;

  Ptr<PatientBedLink> bed;
  platform::engine::Handle<KOVANT_NPC> attendingDoctor;
  platform::engine::Handle<ClickablesUI> moodUI;
  float mood = 1.0f;
  std::shared_ptr<::StateLogic> stateController;
  std::shared_ptr<::Interpreter> m_interpreter;
  Ptr<::Case> cas;
  platform::engine::Handle<TimeManager> clock;

private:
  // The timers' callbacks.
  bool CaseTick();
  bool DriftTick();
  // Removes the patient's clock timers (those still running): the case
  // tick, the drift, a pending kill retry and the medical history countdown.
  void StopTimers();
  // The GameRunning listener.
  void OnGameRunning(BWKEventArgs& e);
  // Lists the patient as active and gives its action manager the patient.
  void Register();
  // Starts the timers now when the scenario runs, else arms them.
  void StartOrArmTimers();
  void StartMoodDecay();
  platform::engine::Routine MoodDecay();
  // Text expansion through the interpreter (catching failures).
  std::string Expand(const Str& text);
  // The case value of a vital sign, rounded half to even, plus offset.
  std::int32_t ShownVital(const char* id, float offset) const;
  bool IsFemale() const;
  // Hands the patient to the station through the registry (the exit takes
  // it out); a patient the registry cannot send is destroyed at the end of
  // the frame.
  void SendToStation(const std::string& station);
  // Destroys the patient through the unique-id registry once the frame's
  // updates are over.
  platform::engine::Routine DestroyAtEndOfFrame();
  // One value of IsInState.
  bool HoldsState(PatientStates state) const;
  // The medical history countdown's step.
  bool MedicalHistoryTick();

  bool m_patientActive = false;
  bool m_playerIsAttendingDoctor = false;
  bool m_timersRunning = false;
  bool m_tickTimerRunning = false;
  bool m_driftTimerRunning = false;
  bool m_timersArmed = false;
  bool m_moodDecayRunning = false;
  std::int32_t m_driftTimerID = 0;
  bool m_killTimerRunning = false;
  bool m_historyTimerRunning = false;
  std::int32_t m_historyTimerID = 0;
  platform::engine::Handle<IActionManager> m_actionManager;
};
