/*
 * Steps a timed task by its two counters and hands its scripts to the interpreter. Both
 * constructors go through Init, which compiles up front when it has an interpreter. Update then
 * picks the script that is due, and Run puts the start script before the first one.
 */
#include "scripting/qsl/Task.h"

#include "casedata/base/KovantException.h"
#include "scripting/qsl/Interpreter.h"

Task::Task(Ptr<::Interpreter> interpreter, int deferment, int duration, Str onStart, Str onUpdate, Str onEnd) {
  Init(std::move(interpreter), deferment, duration, std::make_shared<QSLCode>(std::move(onStart)),
       std::make_shared<QSLCode>(std::move(onUpdate)), std::make_shared<QSLCode>(std::move(onEnd)));
}

Task::Task(Ptr<::Interpreter> interpreter, int deferment, int duration, Ptr<QSLCode> onStart, Ptr<QSLCode> onUpdate,
           Ptr<QSLCode> onEnd) {
  Init(std::move(interpreter), deferment, duration, std::move(onStart), std::move(onUpdate), std::move(onEnd));
}

void Task::Init(Ptr<::Interpreter> interpreter, int deferment, int duration, Ptr<QSLCode> onStart,
                Ptr<QSLCode> onUpdate, Ptr<QSLCode> onEnd) {
  Deferment = deferment;
  TimeLeft = duration;
  Interpreter = std::move(interpreter);
  OnStart = std::move(onStart);
  OnUpdate = std::move(onUpdate);
  OnEnd = std::move(onEnd);
  for (const Ptr<QSLCode>* unit : {&OnStart, &OnUpdate, &OnEnd}) {
    // A missing unit has no text either.
    if (!*unit) throw QSLException("The given code is null!", std::string());
    if ((*unit)->Compiled) continue;
    // Compiling needs the interpreter's block counter; without one the
    // text is still checked for null here and compiled at its first run.
    if (Interpreter) Interpreter->Compile(**unit);
    else if (!(*unit)->Code()) throw QSLException("The given code is null!", std::string());
  }
}

void Task::Update() {
  // With Deferment 2 and TimeLeft 1 the first call only counts down; the second reaches 0, goes on
  // in the same call and runs start, update and end.
  if (Deferment > 0) {
    --Deferment;
    if (Deferment > 0) return;
  }
  if (TimeLeft < 0) return;
  Run(OnUpdate);
  // A duration of 0 goes to -1 here, so its one update runs without OnEnd.
  --TimeLeft;
  if (TimeLeft == 0) Run(OnEnd);
}

void Task::Run(const Ptr<QSLCode>& unit) {
  if (!Interpreter) throw KovantException("No interpreter is provided for the Task");
  if (m_firstCall) {
    if (OnStart) Interpreter->Run(OnStart);
    // Cleared only after OnStart returns, so a start script that throws runs again at the next
    // call.
    m_firstCall = false;
  }
  if (unit) Interpreter->Run(unit);
}
