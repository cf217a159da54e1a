/*
 * Runs a job as named states: Add fills the table, and GetNext picks the state to enter, calls its
 * function and stores where success and abort lead. The outcome of that step is only read at the
 * next GetNext, from the job's previous action.
 */
#include "characters/JSM.h"

#include <typeinfo>

#include "platform/core/Log.h"

using platform::Log;

const JSM::StateFunction JSM::FINISH = [] { return SC(nullptr, std::string(), std::string()); };

JSM::JSM() {
  WAIT = [this] {
    wait->Reset();
    return SC(wait, std::string(), std::string());
  };
}

void JSM::Add(const std::string& name, StateFunction func) {
  if (states.contains(name)) {
    Log::Error("State " + name + " already exist");
    return;
  }
  states.emplace(name, std::move(func));
}

void JSM::Add(const std::string& name, const Ptr<NPCAction>& action, Str next_state, Str state_on_abort) {
  if (dynamic_cast<const NopAction*>(action.get()) != nullptr) {
    Log::Error("You are not allowed to give a NopAction as parameter.");
    return;
  }
  Add(name, StateFunction([action, next_state, state_on_abort] { return SC(action, next_state, state_on_abort); }));
}

void JSM::Add(const std::string& name, ActionFunction func, Str next_state, Str state_on_abort) {
  if (!func) {
    Log::Error("Action function cannot be null!");
    return;
  }
  Add(name, StateFunction([func = std::move(func), next_state, state_on_abort] {
        return SC(func(), next_state, state_on_abort);
      }));
}

Ptr<NPCAction> JSM::GetNext(const Job& job) {
  if (!UpcomingState || UpcomingState->empty()) {
    if (!states.contains("Start")) Log::Error("The statemachine does not contain a \"Start\" state");
    UpcomingState = std::string("Start");
  }
  // An abort overrides the success state stored earlier: a step with next Sit and abort Flee left
  // UpcomingState at Sit, and this makes it Flee. With no abort state, or once canceled,
  // UpcomingState stands.
  if (job.PreviousAction && job.PreviousAction->State() == NPCActionStates::Aborted && !canceled &&
      !OnAbort.empty()) {
    UpcomingState = OnAbort;
  }
  const auto found = states.find(*UpcomingState);
  if (found == states.end()) {
    // An unknown state ends the job instead of failing at every call (a
    // loaded job whose states are built at start has none).
    Log::Error("Can not find Key: " + *UpcomingState);
    return nullptr;
  }
  // Called before the fields below change, so CurrentState() inside the function still names the
  // state entered before.
  SC step = found->second();
  PreviousState = *UpcomingState;
  if (!step.NewStateOnSuccess) UpcomingState = std::nullopt;
  else if (!step.NewStateOnSuccess->empty()) UpcomingState = step.NewStateOnSuccess;
  OnAbort = step.NewStateOnAbort.value_or("");
  if (History.empty() || History.back() != PreviousState) History.push_back(PreviousState);
  return step.Action;
}

void JSM::Cancel() {
  if (canceled) return;
  canceled = true;
  if (OnCancel) {
    Str next = OnCancel();
    // Null passes this test and so leads back to Start; only an empty name is ignored.
    if (!next || !next->empty()) UpcomingState = next;
  }
}
