#pragma once

// The patient-value script functions of a patient's interpreter and the
// one-second step of the stay record's script tasks.

#include <memory>

#include "casedata/base/Record.h"

class Interpreter;
class PatientData;

// Registers the patient's value functions in its interpreter: one function
// per value id in Stats at this moment (its current content), then "Get",
// "Set", "Modify", "Task_Set" and "Task_Modify". A value added to Stats
// later has no getter of its own but "Get" reaches it. The functions hold
// the patient data weakly: once it is gone they fail with a
// KovantException.
void AddPatientValueFunctions(const std::shared_ptr<Interpreter>& interpreter, const Ptr<PatientData>& patient);

// One game second of the stay record's script tasks (what the action
// manager does each second): each task steps once; finished tasks are
// dropped; a failing task is logged and dropped.
void TickScriptTasks(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient);
