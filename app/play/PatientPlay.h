#pragma once

// One patient playing its own copy of a case for the headless player, and the
// outcome of each order the player gives it.

#include <functional>
#include <memory>
#include <string>

#include "app/play/PlayContent.h"
#include "app/play/PlayerOrder.h"
#include "casedata/base/Record.h"
#include "casedata/records/Case.h"
#include "scripting/caseengine/StateLogic.h"

class ActionData;
class ActionResult;
class Interpreter;
class ScoreData;

namespace play {

// The outcome of one order: the action filed in the stay record (null for a
// question or a diagnosis), the result the case engine (else the catalogue)
// gave it, with its text expanded, and the score entry.
struct OrderOutcome {
  std::string name;  // display name of the ordered id (catalogue table)
  Ptr<ActionData> action;
  Ptr<ActionResult> result;
  Ptr<ScoreData> score;  // null for a question (the conversation is scored as a whole)
  int points = 0;
  // The grade of the score entry comes from the case (an authored result,
  // or the diagnosis check), not from a result the engine built.
  bool graded = false;
  std::string text;  // the expanded result text, or the answer
};

// One patient playing its own copy of a case against the shipped catalogue,
// with the least of the game around it that the case engine needs: the
// patient's interpreter, its case engine, and orders filed in the stay
// record as the game's action pipeline files them when they are done.
// Nothing of the patient's course is made up here: states, messages,
// results and points all come from the case engine or the catalogue.
class PatientPlay {
public:
  // Copies the prototype (a full copy), sets the patient up with a name of
  // the pool and the game data, and starts its case engine at ts.
  PatientPlay(const Case& prototype, const PlayContent& content, const std::string& patientId, int ts,
              StateLogic::LogCallback engineLog);
  ~PatientPlay();
  PatientPlay(const PatientPlay&) = delete;
  PatientPlay& operator=(const PatientPlay&) = delete;

  // Files the order as done at game second ts. Fails with
  // platform::ArgumentException when the catalogue has no entry of that id
  // for the kind.
  OrderOutcome Apply(const PlayerOrder& order, int ts);
  // One game second: the case engine, then the stay record's script tasks.
  void Tick(int ts);

  StateLogic& Engine() { return *m_engine; }
  const Case& CaseCopy() const { return m_case; }
  const Ptr<PatientData>& Patient() const;
  Interpreter& ScriptInterpreter() { return *m_interpreter; }

private:
  OrderOutcome FileAction(const Ptr<ActionData>& templ, int ts);
  // Files the action as done by the doctor at ts with the result, and its
  // score entry.
  void Finish(OrderOutcome& out, const Ptr<ActionData>& action, Ptr<ActionResult> result, int ts);
  OrderOutcome GiveDrug(const std::string& id, int ts);
  OrderOutcome OrderLab(const std::string& id, int ts);
  OrderOutcome AskQuestion(const std::string& id, int ts);
  OrderOutcome StateDiagnosis(const std::string& id, int ts);
  // The case engine's result of the id, else the catalogue's default.
  Ptr<ActionResult> ResultOf(const Str& id) const;
  std::string Expand(const Str& text);
  std::string NextRuntimeId();

  const PlayContent& m_content;
  Case m_case;
  std::shared_ptr<Interpreter> m_interpreter;
  std::unique_ptr<StateLogic> m_engine;
  int m_runningId = 0;
};

}  // namespace play
