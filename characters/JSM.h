#pragma once

// JSM: a job state machine of named states, each answering the next
// sub-action and where to go after it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/ISavable.h"
#include "characters/NPCAction.h"
#include "platform/core/Reflectable.h"

class Job;

// A job state machine: named states, each a function that answers the
// next sub-action together with the state to enter after it completes and
// the state to enter after it aborts. It begins at "Start".
//
// State names: an empty next state keeps the machine in its state (the
// state is entered again at the next call); an absent (null) one begins
// again at "Start".
class JSM : public platform::Reflectable, public ISavable {
public:
  // One step of a machine.
  class SC : public platform::Reflectable, public ISavable {
  public:
    Str NewStateOnSuccess = std::string();
    Str NewStateOnAbort = std::string();
    Ptr<NPCAction> Action;

    SC() = default;
    SC(Ptr<NPCAction> action, Str next_state, Str state_on_abort)
        : NewStateOnSuccess(std::move(next_state)), NewStateOnAbort(std::move(state_on_abort)),
          Action(std::move(action)) {}

    void Load(const Ptr<XmlData>&) override {}
    Ptr<XmlData> Save() override { return nullptr; }
  };

  using StateFunction = std::function<SC()>;
  using ActionFunction = std::function<Ptr<NPCAction>()>;

  // Registers a function under a name when assigned to Func.
  class FuncSetter {
  public:
    FuncSetter(std::string name, JSM* machine) : name(std::move(name)), ssm(machine) {}
    std::string name;
    JSM* ssm;
    FuncSetter& operator=(StateFunction f) {
      ssm->Add(name, std::move(f));
      return *this;
    }
    void SetFunc(StateFunction f) { ssm->Add(name, std::move(f)); }
  };

  // The state entered last (saved); CurrentState reads the same.
  std::string PreviousState;
  // Every state entered, in order; a state entered again straight after
  // itself is not listed again.
  std::vector<std::string> History;
  // The state to enter next (saved).
  Str UpcomingState = std::string();
  // The machine's own pause.
  Ptr<NopAction> wait = std::make_shared<NopAction>();
  // The abort state of the state entered last (saved).
  std::string OnAbort;
  bool canceled = false;
  // Chooses the state a cancel leads to; an empty answer keeps the state.
  std::function<Str()> OnCancel;

  // A state answering the machine's pause (reset) and keeping the state.
  StateFunction WAIT;
  // A state answering no action: the job ends.
  static const StateFunction FINISH;

  JSM();

  const std::string& CurrentState() const { return PreviousState; }
  const std::map<std::string, StateFunction>& States() const { return states; }

  FuncSetter Add(const std::string& name) { return FuncSetter(name, this); }
  // A name registered already logs "State <name> already exist"; the first stays.
  void Add(const std::string& name, StateFunction func);
  // A state answering this very action each time (never a NopAction).
  void Add(const std::string& name, const Ptr<NPCAction>& action, Str next_state, Str state_on_abort);
  // A state answering a new action from the function each time.
  void Add(const std::string& name, ActionFunction func, Str next_state, Str state_on_abort);

  // The next sub-action of job (none ends the job).
  Ptr<NPCAction> GetNext(const Job& job);
  // The first call only: marks the machine canceled and moves to the state
  // that OnCancel chooses.
  void Cancel();

  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }

private:
  std::map<std::string, StateFunction> states;
};
