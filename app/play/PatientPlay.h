#pragma once

// The player's orders at the bed of one patient of the hospital, and the
// outcome of each.

#include <functional>
#include <memory>
#include <string>

#include "app/play/PlayContent.h"
#include "app/play/PlayerOrder.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/Case.h"
#include "scripting/caseengine/StateLogic.h"

class ActionData;
class ActionResult;
class AnamnesisData;
class Interpreter;
class LabExamination;
class MedicalData;
class NPC;
class PatientController;
class PatientManager;
class QuestionData;
class ScoreData;

namespace play {

// The outcome of one order: the action handed to the action manager (null
// for a question, a diagnosis, a transfer, or an action the manager
// refused), the result the case engine (else the catalogue) gave it when it
// was queued or started, and the score entry. The points are the result's:
// weighted by the patient's mood for the first order of an id by the
// player's doctor, 0 for a repeated one. The result's text is expanded when
// the action finishes, on the game clock.
struct OrderOutcome {
  std::string name;  // display name of the ordered id (catalogue table)
  Ptr<ActionData> action;
  Ptr<ActionResult> result;
  Ptr<ScoreData> score;  // null for a question (the conversation is scored as a whole)
  int points = 0;
  // The grade of the score entry comes from the case (an authored result,
  // or the diagnosis check), not from a result the engine built.
  bool graded = false;
  std::string text;  // the answer, or a refusal; empty for an action
  // A transfer the exit took.
  bool transferred = false;
};

// The player's orders at the bed of one patient of the hospital, against
// the shipped catalogue, handed over as the patient menu hands them: a
// catalogue action as a registered copy; one of the practitioner Doctor is
// performed by the player's doctor (OrderedBy and DoneBy the doctor's id,
// PerformActionOnPatient with the doctor), any other is queued by the
// patient's action manager with the doctor as orderer (QueueAction), for a
// ward nurse or, for a specialist action, the specialist the specialist
// manager spawns; a lab order is registered and performed by the doctor at
// once. The manager fixes the result, scores and pays it when it is queued
// or started, counts it down over its catalogue Duration on the game clock
// and files it. Nothing of the patient's course is made up here: states,
// messages, results and points all come from the patient's case engine or
// the catalogue.
class PatientPlay {
public:
  // The patient has its case bound (PatientController::SetCase). The
  // doctor (may be null) is the one who orders and asks.
  PatientPlay(PatientController& patient, const PlayContent& content, NPC* doctor = nullptr);
  PatientPlay(const PatientPlay&) = delete;
  PatientPlay& operator=(const PatientPlay&) = delete;

  // Gives the order at game second ts (an action takes the game clock's
  // second from the action manager; an anamnesis is stamped ts). Fails with
  // platform::ArgumentException when the catalogue has no entry of that id
  // for the kind, and with platform::InvalidOperationException before the
  // patient's case engine runs or when the patient has no action manager
  // (which then logs the error). An action the manager refuses to queue
  // (logged by it) gives an outcome without action and without score entry.
  OrderOutcome Apply(const PlayerOrder& order, int ts);

  // Fails as Apply does on the first order whose id the catalogue (or the
  // case, for its own questions) has no entry of that kind for; changes
  // nothing.
  void Check(const std::vector<PlayerOrder>& orders) const;

  // Whether the staff carry the order out (a nurse at the bed, a
  // specialist, an external trip): an examination, treatment or drug whose
  // catalogue entry's practitioner is neither Doctor nor Lab. Fails as
  // Check does on an id the catalogue has no entry of that kind for.
  bool ForStaff(const PlayerOrder& order) const;

  // Ends the current opening of the anamnesis (a run of questions): books
  // one Correct Anamnesis score entry stamped with the opening's start and
  // answers it; none when no question was asked since the last end.
  Ptr<ScoreData> CloseAnamnesis();

  // The patient registry transfers go through; none refuses transfers.
  void SetRegistry(PatientManager* registry) { m_registry = registry; }

  PatientController& Controller() const { return m_patient; }
  // The patient's case engine; InvalidOperationException before it runs.
  StateLogic& Engine() const;
  const Case& CaseCopy() const;
  Ptr<PatientData> Patient() const;
  Interpreter& ScriptInterpreter() const;

private:
  // Hands a registered copy of the catalogue action to the action manager.
  OrderOutcome FileAction(const Ptr<ActionData>& templ, int ts);
  // Has the registered action ordered by the doctor and performed by him
  // (Doctor and Lab actions) or queued for staff, then books its score
  // entry.
  void Perform(OrderOutcome& out, const Ptr<ActionData>& action);
  OrderOutcome GiveDrug(const std::string& id, int ts);
  OrderOutcome OrderLab(const std::string& id, int ts);
  OrderOutcome AskQuestion(const std::string& id, int ts);
  OrderOutcome StateDiagnosis(const std::string& id, int ts);
  OrderOutcome Transfer(const std::string& id, int ts);
  // The case's own question of the id, else the catalogue's standard one;
  // fails with ArgumentException when there is none.
  Ptr<QuestionData> FindQuestion(const std::string& id) const;
  // The case engine's result of the id, else the catalogue's default.
  Ptr<ActionResult> ResultOf(const Str& id) const;
  std::string Expand(const Str& text);

  PatientController& m_patient;
  const PlayContent& m_content;
  NPC* m_doctor = nullptr;
  PatientManager* m_registry = nullptr;
  // The anamnesis record of the current run of questions; none between runs.
  Ptr<AnamnesisData> m_anamnesis;
};

// The measured values of a lab order as the lab tab shows them: "<name>
// <value>" per single lab and per lab of its profiles, "; " between them,
// " (!)" after a value out of the norm; the names are the catalogue's.
std::string LabValuesText(const LabExamination& order, const MedicalData& catalogue);

// The grade's name as the programs print it ("Perfect" … "VeryWrong").
const char* CorrectnessWord(Correctness grade);

}  // namespace play
