#pragma once

// The patient-value script functions and the stay record's script tasks, as
// the headless player offers them to case scripts.

#include <memory>

#include "casedata/base/Record.h"

class Interpreter;
class PatientData;

namespace play {

// The patient's script functions that case scripts use to read and change
// patient values, for the headless player: one function per value id (its
// current content), "Get", "Set", "Modify", "Task_Set" and "Task_Modify"
// with their texts and errors as the patient character offers them. The
// game's patient character replaces this set with its whole script host;
// until then the headless player offers these, so that the shipped cases
// can move their vital signs.
void AddPatientValueFunctions(const std::shared_ptr<Interpreter>& interpreter, const Ptr<PatientData>& patient);

// One game second of the stay record's script tasks (what the action
// manager does each second): each task steps once; finished tasks are
// dropped; a failing task is logged and dropped.
void TickScriptTasks(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient);

}  // namespace play
