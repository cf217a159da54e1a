/*
 * Forwards calls about a patient's actions to the IActionManager component on the given game
 * object. Each public method builds a text saying what happens without a manager, passes it to
 * ManagerFor for the lookup and the error, and calls the manager only if one was found. Nothing is
 * cached, so the lookup is repeated on each call.
 */
#include "hospital/IActionManager.h"

#include "casedata/records/ActionData.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace {

// Accepts null because ManagerFor also reports a missing object through it.
std::string ObjectName(const platform::engine::GameObject* object) {
  return object != nullptr ? object->Name() : std::string("none");
}

// The action's catalogue id for a log line; "none" for a missing action or id.
std::string ActionName(const Ptr<ActionData>& action) {
  // The null test must come first, since ID() is called on the action; the optional is
  // dereferenced only once it is known to hold a value.
  if (action == nullptr || !action->ID().has_value()) return "none";
  return *action->ID();
}

// The manager on the object, or null after one error that names the call
// and what it answers instead.
IActionManager* ManagerFor(const platform::engine::GameObject* object, const std::string& skipped) {
  // A null object and an object without the component both end as null here, so one check covers
  // both; the log shows "[none]" for the null object.
  IActionManager* manager = object != nullptr ? object->GetComponent<IActionManager>() : nullptr;
  if (manager == nullptr) {
    platform::Log::Error("No [ActionManager] on [" + ObjectName(object) + "]: " + skipped);
  }
  return manager;
}

}  // namespace

IActionManager* ActionManagerAccess::Find(const platform::engine::GameObject* object) {
  return ManagerFor(object, "the lookup answers none");
}

void ActionManagerAccess::Register(const platform::engine::GameObject* object, const Ptr<ActionData>& action) {
  // The message is built before the lookup, even when a manager exists, so ActionName must cope
  // with a null action. The action itself is passed on unchecked.
  if (IActionManager* manager = ManagerFor(object, "Register [" + ActionName(action) + "] is skipped")) {
    manager->Register(action);
  }
}

Ptr<ActionData> ActionManagerAccess::CreateAction(const platform::engine::GameObject* object,
                                                  const Ptr<ActionData>& catalogueAction) {
  IActionManager* manager = ManagerFor(object, "CreateAction [" + ActionName(catalogueAction) + "] answers none");
  // Null can mean a missing manager or a refusal by the manager; only the first is logged here.
  return manager != nullptr ? manager->CreateAction(catalogueAction) : nullptr;
}

Ptr<ActionData> ActionManagerAccess::GetActionByRuntimeID(const platform::engine::GameObject* object,
                                                          const std::string& runtimeID, bool report) {
  // The report flag reaches only the manager; a missing manager is logged even when report is
  // false.
  IActionManager* manager = ManagerFor(object, "GetActionByRuntimeID [" + runtimeID + "] answers none");
  return manager != nullptr ? manager->GetActionByRuntimeID(runtimeID, report) : nullptr;
}

void ActionManagerAccess::PerformActionOnPatient(const platform::engine::GameObject* object,
                                                 const Ptr<ActionData>& action, NPC* performer) {
  if (IActionManager* manager =
          ManagerFor(object, "PerformActionOnPatient [" + ActionName(action) + "] is skipped")) {
    manager->PerformActionOnPatient(action, performer);
  }
}

void ActionManagerAccess::AbortAction(const platform::engine::GameObject* object, const Ptr<ActionData>& action) {
  if (IActionManager* manager = ManagerFor(object, "AbortAction [" + ActionName(action) + "] is skipped")) {
    manager->AbortAction(action);
  }
}

void ActionManagerAccess::AddActionToCaseFile(const platform::engine::GameObject* object,
                                              const Ptr<ActionData>& action) {
  if (IActionManager* manager =
          ManagerFor(object, "AddActionToCaseFile [" + ActionName(action) + "] is skipped")) {
    manager->AddActionToCaseFile(action);
  }
}
