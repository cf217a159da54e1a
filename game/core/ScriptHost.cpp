#include "game/core/ScriptHost.h"

#include <memory>

#include "game/core/GlobalVariables.h"
#include "game/core/ScriptHostBindings.h"
#include "scripting/qsl/Interpreter.h"

namespace {

// A token held by the installed registrar: it dies with the registrar when
// GlobalVariables forgets its registrars, which tells Install to add it
// again.
struct InstalledToken {};

std::weak_ptr<InstalledToken>& Installation() {
  static std::weak_ptr<InstalledToken> token;
  return token;
}

}  // namespace

void ScriptHost::Install() {
  if (Installed()) return;
  auto token = std::make_shared<InstalledToken>();
  Installation() = token;
  GlobalVariables::AddHostRegistrar([token](GlobalVariables& globals) { Register(globals); });
}

bool ScriptHost::Installed() { return !Installation().expired(); }

void ScriptHost::Register(GlobalVariables& globals) {
  const std::shared_ptr<Interpreter> interpreter = globals.Interpreter();
  if (!interpreter) return;
  Interpreter& in = *interpreter;
  // The order is the one scripts and tools see in the interpreter's list.
  AddLog(globals, in);
  AddPatients(globals, in);
  AddFinishedPatients(globals, in);
  AddPretreatPatient(globals, in);
  AddSpawn(globals, in);
  AddDebug(globals, in);
  AddShowHelpDoc(globals, in);
  AddInstantiate(globals, in);
  AddStressManager(globals, in);
  AddEndScenario(globals, in);
  AddStartFSM(globals, in);
  AddDestroyBed(globals, in);
  AddRoom(globals, in);
  AddSpawnObj(globals, in);
  AddPatient(globals, in);
  AddPatientsCompleted(globals, in);
  AddGetNameForID(globals, in);
  AddBlockMoveTarget(globals, in);
  AddBudget(globals, in);
  AddPoints(globals, in);
  AddTimeStamp(globals, in);
  AddMessage(globals, in);
  AddAutospawnQuests(globals, in);
  AddQuestSpawnFrequency(globals, in);
  AddSetWelcomeMessage(globals, in);
  AddPatientToAdmit(globals, in);
  AddPatientActive(globals, in);
  AddPatientHasReceivedAnamneses(globals, in);
  AddPatientHasReceivedExamination(globals, in);
}
