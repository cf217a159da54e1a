#pragma once

// Task: a timed script task with start, update and end scripts, stepped once
// per game second.

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "scripting/qsl/QSLCode.h"

class Interpreter;

// A timed script task: a start script once, an update script at every step
// of its span and an end script after the last step. Its owner calls Update
// once per game second, so spans count game seconds.
//
// States: waiting (Deferment above 0), active (TimeLeft above 0), finished
// (nothing left to run). A task read back from XML has no interpreter and
// runs OnStart again before its next script: its owner sets Interpreter
// before stepping it. The units keep their compiled statements and their
// own definitions through saving, so update scripts define their names with
// "VarIfNotExisting" and change them with "SetVar".
//
// XML members, in this order: Deferment, TimeLeft, OnStart, OnUpdate, OnEnd.
// It offers the change event of the case records; none of its members
// raises it.
class Task : public NotifyingRecord {
public:
  // The defaults (for reading from XML).
  Task() = default;
  // Wraps each text in a new QSLCode and calls Init.
  Task(Ptr<::Interpreter> interpreter, int deferment, int duration, Str onStart, Str onUpdate, Str onEnd);
  Task(Ptr<::Interpreter> interpreter, int deferment, int duration, Ptr<QSLCode> onStart, Ptr<QSLCode> onUpdate,
       Ptr<QSLCode> onEnd);

  // Steps to wait before the first active step.
  int Deferment = 0;
  // Active steps still to run.
  int TimeLeft = 0;
  // Runs once, right before the first run of another script of this task.
  Ptr<QSLCode> OnStart;
  // Runs at every active step.
  Ptr<QSLCode> OnUpdate;
  // Runs after the step that brings TimeLeft to 0.
  Ptr<QSLCode> OnEnd;
  // Runs the three scripts; not stored.
  Ptr<::Interpreter> Interpreter;

  // Nothing is left to run: TimeLeft is 0 or below (a task of duration 0
  // that has run its one step, or one of negative duration, which never
  // runs anything).
  bool Finished() const { return TimeLeft <= 0; }

  // Sets the counters, the interpreter and the units, then compiles each
  // unit that is not compiled yet (start, update, end). A missing unit, or
  // one whose text is null, fails with QSLException "The given code is
  // null!".
  void Init(Ptr<::Interpreter> interpreter, int deferment, int duration, Ptr<QSLCode> onStart, Ptr<QSLCode> onUpdate,
            Ptr<QSLCode> onEnd);

  // One step:
  //  1. Deferment above 0: Deferment - 1; still above 0: done.
  //  2. TimeLeft below 0: done.
  //  3. Run(OnUpdate); TimeLeft - 1; now 0: Run(OnEnd).
  // A failing script raises its QSLException; the counters keep the values
  // they had when it failed.
  void Update();
  // Runs the unit through Interpreter, OnStart first on the first call of
  // this object. Without interpreter: KovantException "No interpreter is
  // provided for the Task".
  void Run(const Ptr<QSLCode>& unit);

  // True until OnStart has run (again true after reading or copying).
  bool FirstCall() const { return m_firstCall; }

private:
  bool m_firstCall = true;
};
