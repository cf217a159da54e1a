#pragma once

// ScriptHost: puts the game's host functions and script objects on every
// new global interpreter.

class GlobalVariables;

// The host functions and script objects of the game's global interpreter.
// Install adds one registrar to GlobalVariables, so that every context made
// from then on gets all bindings in their fixed order; the program calls it
// once at start, tests that need the bindings call it themselves. Main
// thread only.
class ScriptHost {
public:
  // Adds the registrar for every context made from now on. Installing again
  // adds nothing while the registrar is still held; once the registrars are
  // forgotten (GlobalVariables::ClearHostRegistrars) it is added anew.
  static void Install();
  // True while the installed registrar is held by GlobalVariables.
  static bool Installed();
  // Registers every binding on the context's interpreter, in this order:
  // "Log", "Patients", "FinishedPatients", "PretreatPatient", "Spawn",
  // "Debug", "ShowHelpDoc", "Instantiate", "StressManager", "EndScenario",
  // "StartFSM", "DestroyBed", object "Room", object "SpawnObj", object
  // "Patient", "PatientsCompleted", "GetNameForID", "BlockMoveTarget",
  // "Budget", "Points", "TimeStamp", "Message", "AutospawnQuests",
  // "QuestSpawnFrequency", "SetWelcomeMessage", "PatientToAdmit",
  // "PatientActive", "PatientHasReceivedAnamneses",
  // "PatientHasReceivedExamination". The interpreter's own log output
  // already goes to the engine's warning log (GlobalVariables::Initialize).
  static void Register(GlobalVariables& globals);
};
