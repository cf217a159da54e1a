#pragma once

// The script vocabulary of a patient's interpreter (the functions and the
// "Action" object that the authored cases call) and the one-second step of
// the stay record's script tasks.

#include <memory>
#include <string>
#include <vector>

#include "casedata/base/Record.h"

class ActionData;
class Interpreter;
class PatientController;
class PatientData;

// Registers the patient's whole vocabulary in its interpreter, in this
// order: one getter per value id in Stats at this moment, the named
// functions ("Patient_Info" ... "ActionVisibleInCaseFile" less the last
// three), the "Action" object (member "Info" only, no constructor), then
// "GetSectionResult", "AddFinishedAction" and "ActionVisibleInCaseFile".
// The functions reach the patient through a weak handle and the interpreter
// weakly: once the patient is gone they fail with a KovantException, and
// the interpreter dies with the patient (so references naming it no longer
// resolve). Wrong argument types and the script errors of the functions
// are QSLExceptions.
void AddPatientScriptFunctions(PatientController& patient, const std::shared_ptr<Interpreter>& interpreter);

// The value functions alone, for an interpreter that runs a bare case
// without a patient object: one getter per value id in Stats at this
// moment, then "Get", "Set", "Modify", "Task_Set" and "Task_Modify" (the
// same functions AddPatientScriptFunctions registers). They hold the
// patient data weakly.
void AddPatientValueFunctions(const std::shared_ptr<Interpreter>& interpreter, const Ptr<PatientData>& patient);

// One game second of the stay record's script tasks (what the action
// manager does each second): each task steps once; finished tasks are
// dropped; a failing task is logged and dropped.
void TickScriptTasks(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient);

// The data of an "Action" object reference: the action's indented XML form
// with the layout's line breaks written as blanks, "'" as "&apos;" and a
// line feed or carriage return inside a text as "&#10;" / "&#13;", so the
// reference holds it and the XML reads back as the same action.
std::string ActionObjectData(const ActionData& action);

// The "Array" reference (owned by interpreterID) whose entries "0", "1", ...
// are "Action" references of the actions, in order.
std::string ActionArrayReference(const std::string& interpreterID, const std::vector<Ptr<ActionData>>& actions);
