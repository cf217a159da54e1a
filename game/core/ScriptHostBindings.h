#pragma once

// The adders of the global interpreter's host functions and script objects,
// one per binding, grouped by the file that defines them. ScriptHost calls
// them in registration order.

class GlobalVariables;
class Interpreter;

// ScriptHostFunctions.cpp: logging, messages, scene objects, the scenario's
// end, budget, points, time, quests and the welcome message.
void AddLog(GlobalVariables& globals, Interpreter& interpreter);
void AddDebug(GlobalVariables& globals, Interpreter& interpreter);
void AddShowHelpDoc(GlobalVariables& globals, Interpreter& interpreter);
void AddInstantiate(GlobalVariables& globals, Interpreter& interpreter);
void AddStressManager(GlobalVariables& globals, Interpreter& interpreter);
void AddEndScenario(GlobalVariables& globals, Interpreter& interpreter);
void AddStartFSM(GlobalVariables& globals, Interpreter& interpreter);
void AddGetNameForID(GlobalVariables& globals, Interpreter& interpreter);
void AddBlockMoveTarget(GlobalVariables& globals, Interpreter& interpreter);
void AddBudget(GlobalVariables& globals, Interpreter& interpreter);
void AddPoints(GlobalVariables& globals, Interpreter& interpreter);
void AddTimeStamp(GlobalVariables& globals, Interpreter& interpreter);
void AddMessage(GlobalVariables& globals, Interpreter& interpreter);
void AddAutospawnQuests(GlobalVariables& globals, Interpreter& interpreter);
void AddQuestSpawnFrequency(GlobalVariables& globals, Interpreter& interpreter);
void AddSetWelcomeMessage(GlobalVariables& globals, Interpreter& interpreter);

// ScriptHostPatients.cpp: patients, rooms and spawning.
void AddPatients(GlobalVariables& globals, Interpreter& interpreter);
void AddFinishedPatients(GlobalVariables& globals, Interpreter& interpreter);
void AddPretreatPatient(GlobalVariables& globals, Interpreter& interpreter);
void AddSpawn(GlobalVariables& globals, Interpreter& interpreter);
void AddDestroyBed(GlobalVariables& globals, Interpreter& interpreter);
void AddRoom(GlobalVariables& globals, Interpreter& interpreter);
void AddSpawnObj(GlobalVariables& globals, Interpreter& interpreter);
void AddPatient(GlobalVariables& globals, Interpreter& interpreter);
void AddPatientsCompleted(GlobalVariables& globals, Interpreter& interpreter);
void AddPatientToAdmit(GlobalVariables& globals, Interpreter& interpreter);
void AddPatientActive(GlobalVariables& globals, Interpreter& interpreter);
void AddPatientHasReceivedAnamneses(GlobalVariables& globals, Interpreter& interpreter);
void AddPatientHasReceivedExamination(GlobalVariables& globals, Interpreter& interpreter);
