#pragma once

// AutoSolver: what a patient needs next along its case's correct procedure,
// and the orders that follow from it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "casedata/base/Record.h"
#include "platform/engine/Handle.h"

class ActionResult;
class AmbulanceWaitingRoom;
class AnamnesisData;
class ExaminationData;
class KOVANT_NPC;
class LabExamination;
class MedicinalTreatment;
class PatientController;
class PatientSpawnManager;
class QuestionData;
class StateData;
class StateMachineData;
class TransitionData;
class TreatmentData;
class TreatmentRoom;
class WaitingRoom;

// The case solver. It reads the correct procedure of a patient's main state
// machine (the chain of transitions from the start state to the correct end
// state) and the main machine's current state, picks the transition that
// should fire next and lists what that transition still waits for:
// anamnesis questions, examinations and consults, lab values, the
// diagnosis, treatments and medication, and, once the case has ended, the
// transfer destination. Every listed action is a deep copy of its catalogue
// entry, ready to be ordered.
//
// The queries keep no state: each call reads the patient afresh. An action
// id counts as already ordered while an action of that id is queued,
// running or finished. The acting operations order in the name of a doctor
// through the patient's action manager; the help button, the colleague
// doctors, quests and graph steps use them, and a debug auto-play (Active)
// plays every patient of the player's doctor every 5 game seconds.
//
// Problems of the case (a lab value nobody can order, an id the catalogue
// lacks, an id without result) go to the patient's case error log
// (PatientController::ShowCaseError); nothing is thrown. Main thread only.
// Nothing of its own is saved.
class AutoSolver : public Manager {
public:
  // Log and case error texts (the game's own wording).
  static constexpr const char* kNPCAnamnesisID = "NPCAnamnesis";
  static constexpr const char* kAnamnesisName = "Anamnese";
  static constexpr const char* kLabName = "Labor";
  static constexpr const char* kReleaseStation = "Release";
  static constexpr const char* kCorrectDiagnosisTrigger = "Trigger_CorrectDiagnosis";
  static constexpr const char* kWaitingRoomTag = "Rooms/WaitingRoom";
  // Game seconds between two auto-play ticks.
  static constexpr std::int32_t kTickSeconds = 5;

  // ---- Fields, in declaration order.

  // The auto-play tick plays the cases (an editor setting for testing;
  // nothing in the game switches it).
  bool Active = false;
  // Looked up by the auto-play on first use.
  platform::engine::Handle<::WaitingRoom> WaitingRoom;
  std::vector<platform::engine::Handle<TreatmentRoom>> TreatmentRooms;
  platform::engine::Handle<::AmbulanceWaitingRoom> AmbulanceWaitingRoom;
  platform::engine::Handle<PatientSpawnManager> PSC;

  // ---- Queries.

  // The patient's main machine (the first machine of its case marked as
  // main); null without patient or case.
  static Ptr<StateMachineData> getStateMachineData(const PatientController* patient);
  // The main machine's state whose ID is the run-time CurrentStateID; null
  // when none is.
  static Ptr<StateData> getStateData(const PatientController* patient);
  // The next transition of the correct procedure (see PickTransition); null
  // without procedure or case engine, and when no procedure transition
  // starts at the current state (off the correct path, or at its end).
  static Ptr<TransitionData> GetTransitionData(const PatientController* patient);
  // GetTransitionData's rule over a given procedure: the transitions sorted
  // stably by their grade (VeryWrong ... Perfect), the last whose start
  // state's ID is stateID: the best-graded, among equals the later one.
  static Ptr<TransitionData> PickTransition(const std::vector<Ptr<TransitionData>>& procedure, const Str& stateID);
  // GetTransitionData gives one.
  static bool PatientHasAVaildTransition(const PatientController* patient);
  // The questions still to ask for the next transition, in a new record
  // "NPCAnamnesis" "Anamnese" stamped with the game clock's second: the
  // transition's own questions, then for each anamnesis share the
  // transition's triggers ask for the best-scored share of the visited
  // states' questions (isNPCDoc adds three), without those asked before.
  // Null without transition; a record without questions when nothing is
  // left. An id the catalogue's standard questions lack is skipped with an
  // error.
  static Ptr<AnamnesisData> GetNecessaryAnamnesis(PatientController* patient, bool isNPCDoc);
  // Copies of the examinations (else consults) the next transition needs
  // and nobody ordered yet, in its order; null without transition. An id
  // the catalogue lacks is skipped with a case error.
  static std::optional<std::vector<Ptr<ExaminationData>>> GetNecessaryExamination(PatientController* patient);
  // The same for the non-medicinal treatments.
  static std::optional<std::vector<Ptr<TreatmentData>>> GetNecessaryTreatments(PatientController* patient);
  // One registered lab order "Labor" per lab value the next transition
  // needs and no lab order holds yet: the value singly when the catalogue
  // orders it so, else the first catalogue profile holding it (the order
  // then carries the profile's id). Registering uses up run-time ids even
  // when the orders only serve a hint. Null without transition.
  static std::optional<std::vector<Ptr<LabExamination>>> GetNecessaryLab(PatientController* patient);
  // Copies of the drugs the next transition needs: per required group of
  // which no drug is ordered yet the first of its best-scored conditions
  // (registered, Amount = its MinAmount); then the drugs that the visited
  // states' groups named by the transition's triggers ask for (the last of
  // the best-scored, not registered), which replace equal ids of the
  // first list. Null without transition.
  static std::optional<std::vector<Ptr<MedicinalTreatment>>> GetNecessaryMedicinalTreatments(
      PatientController* patient);
  // A copy of the best-scored main diagnosis over all states of the main
  // machine (among equal points the later one); null when the case has
  // none. Not StateLogic::GetCorrectDiagnosis.
  static Ptr<ActionResult> GetCorrectDiagnosis(const PatientController* patient);
  // GetCorrectDiagnosis while the stay has no main diagnosis; null without
  // transition, and with onlyIfTrigger when the transition does not wait
  // for "Trigger_CorrectDiagnosis".
  static Ptr<ActionResult> GetNecessaryDiagnosis(const PatientController* patient, bool onlyIfTrigger);
  // Every transfer result of every state of the main machine, sorted
  // stably by the points of its current result: the last is the best
  // destination. Empty without case engine.
  static std::vector<Ptr<ActionResult>> GetCorrectTransfers(const PatientController* patient);
  // The case's answer to the question as this patient gives it: the answer
  // stored for its id when it is one of the question's answers, else a new
  // random answer, expanded and stored.
  static std::string GetStateSpecificAnswer(PatientController* patient, const Ptr<QuestionData>& question);
  // The patients ready for treatment, in order: in the hospital, in a bed
  // that is not moving, in a treatment room, on a Ready bed spot, with a
  // case engine. An empty list stands for the registry's active patients.
  static std::vector<PatientController*> GetPatientsThatNeedTreatment(const std::vector<PatientController*>& patients);

  // ---- Acting operations.

  // The auto-play tick: emergency patients of the ambulance bay into the
  // first treatment room (by name) with a free bed, then TreatPatient for
  // every patient ready for treatment in the name of the player's doctor.
  // Without the player's doctor the treatment pass is skipped (logged).
  void Solve();
  // The tick's first step alone: the bay's emergencies into the first
  // treatment room (by name) with a free bed, nobody treated. For a game
  // whose player plays its own patients but leaves the bay's hand-over to
  // the solver.
  void SolveBay();
  // Orders the next needs of the patient in the doctor's name: one order
  // per call with justOneAction, else everything the next transition still
  // waits for. Leaves alone a patient blocked for characters, attended by
  // another doctor, with anything queued or running, or released now.
  // Without doctor: an error, nothing.
  static void TreatPatient(PatientController* patient, KOVANT_NPC* doctor, bool justOneAction);
  // Asks every question of GetNecessaryAnamnesis (as a colleague doctor
  // would) through the patient and files the record in the stay.
  static void CompleteAnamnesis(PatientController* patient, KOVANT_NPC* doctor, bool justOneAction);
  // States GetCorrectDiagnosis as main diagnosis in the doctor's name.
  static void SetCorrectDiagnosis(PatientController* patient, KOVANT_NPC* doctor);
  // Transfers a patient whose case has ended to the best-scored destination
  // (else "Release", with a case error) once the bed is clear: true when
  // the patient was sent. False for a patient without bed or no longer
  // active, without doctor (an error), and when the registry could not
  // send it.
  static bool ReleasePatient(PatientController* patient, KOVANT_NPC* doctor);

  // The timer's step: Solve() while Active; always goes on.
  bool Tick(std::int32_t timeStamp);
  // True once the game-clock timer is registered (at start).
  bool TimerRegistered() const { return m_timerRegistered; }
  // The id of the game-clock timer (the clock's ids start at 0); meaningful
  // only once it is registered.
  std::int32_t TimerID() const { return m_timerID; }

protected:
  void Awake() override;
  // Registers the 5-second game-clock timer.
  void Start() override;

private:
  // The scene look-ups of the first Solve.
  void LookUpScene();
  // Step 2 of Solve: the bay's emergencies into a treatment room.
  void MoveBayPatients();

  bool m_lookedUp = false;
  bool m_timerRegistered = false;
  std::int32_t m_timerID = 0;
};
