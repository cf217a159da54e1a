/*
 * Looks up nurse pools and a nurse's mood component, and forwards ready-made jobs to the ward
 * pool. A lookup that fails logs an error and answers null or an empty list, so callers have to
 * test the result. WardPool and NurseManager::AddJob share WardPoolFor, which names the cause
 * while the caller supplies the words for the consequence. The case-action methods at the end are
 * the defaults for pools that do not override them.
 */
#include "hospital/NurseManager.h"

#include "baselib/UniqueIDManager.h"
#include "casedata/records/ActionData.h"
#include "characters/NPCAction.h"
#include "hospital/CharacterStatus.h"
#include "hospital/Staff.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace {

// The ward pool, or null after one error naming what was missing and what
// the call does instead.
INurseManagerLogic* WardPoolFor(const std::string& skipped) {
  NurseManager* manager = Manager::GetManager<NurseManager>();
  if (manager == nullptr) {
    platform::Log::Error("No [NurseManager] is found: " + skipped);
    return nullptr;
  }
  INurseManagerLogic* pool = manager->NurseManagerLogic.Get();
  if (pool == nullptr) {
    platform::Log::Error("No [NurseManagerLogic] on [" + manager->GetGameObject()->Name() + "]: " + skipped);
  }
  return pool;
}

}  // namespace

std::vector<INurseManagerLogic*> INurseManagerLogic::RegisteredPools() {
  UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry == nullptr) {
    platform::Log::Error("No [UniqueIDManager] exists: the nurse pools answer none");
    return {};
  }
  return registry->GetUniqueIDComponents<INurseManagerLogic>();
}

// Needs a nurse whose object still exists; only a null pointer is caught before the object is
// used.
CharacterStatus* INurseManagerLogic::NurseStatus(const Staff* nurse) {
  if (nurse == nullptr) {
    platform::Log::Error("No [CharacterStatus] on [none]: the nurse is missing");
    return nullptr;
  }
  auto* status = nurse->GetGameObject()->GetComponent<CharacterStatus>();
  if (status == nullptr) {
    platform::Log::Error("No [CharacterStatus] on [" + nurse->GetGameObject()->Name() + "]: the mood answers none");
  }
  return status;
}

INurseManagerLogic* NurseManager::WardPool() { return WardPoolFor("the ward pool answers none"); }

void NurseManager::AddJob(Ptr<NPCAction> job) {
  // The name is read before the job is moved away. A null job is called "none" in the message and,
  // when there is a pool, is still handed to it.
  const std::string name = job != nullptr ? job->TypeName() : std::string("none");
  if (::INurseManagerLogic* pool = WardPoolFor("AddJob [" + name + "] is skipped")) pool->AddJob(std::move(job));
}

namespace {

// "[<catalogue id>|<run-time id>]" of an action for a log line.
std::string CaseActionName(const Ptr<ActionData>& action) {
  // An absent id leaves its side empty: the catalogue id A1 without a run-time id gives "[A1|]".
  if (action == nullptr) return "[none]";
  return "[" + action->ID().value_or("") + "|" + action->RuntimeID().value_or("") + "]";
}

}  // namespace

void INurseManagerLogic::AddJob(PatientController*, const Ptr<ActionData>& action) {
  platform::Log::Error("The pool [" + ID + "] carries no case actions: the job of " + CaseActionName(action) +
                       " is not queued");
}

void INurseManagerLogic::RemoveJob(PatientController*, const Ptr<ActionData>& action) {
  platform::Log::Error("The pool [" + ID + "] carries no case actions: the job of " + CaseActionName(action) +
                       " is not withdrawn");
}
