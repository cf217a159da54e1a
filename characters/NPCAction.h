#pragma once

// The work of non-player characters: NPCAction and its states and priorities,
// the pause action and Job.

#include <memory>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/ISavable.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Handle.h"

class NPC;

// The life of an action (stored by name).
enum class NPCActionStates { Pending = 0, InProgress = 1, Aborted = 2, Completed = 3 };
// How urgent an action or job is; the staff job queue orders by it.
enum class ActionPriorities { Normal = 0, UserPrioritized = 1, Critical = 2 };

// "Pending", "InProgress", "Aborted", "Completed".
const char* NPCActionStatesName(NPCActionStates state);

// One piece of work of a non-player character: Pending until Start, then
// InProgress until it finishes (Completed) or aborts (Aborted). Whoever
// starts it sets agent first. A cancel only asks: the action ends itself.
//
// Every action class has a constructor without arguments and is registered
// with the type registry, so a save game can make it again from its name,
// restore its marked members and then call Load.
class NPCAction : public platform::Reflectable, public ISavable, public std::enable_shared_from_this<NPCAction> {
public:
  // The character that runs the action.
  platform::engine::Handle<NPC> agent;

  NPCAction() = default;
  ~NPCAction() override = default;

  bool IsCanceled() const { return canceled; }
  // Completed or aborted.
  bool Finished() const { return state == NPCActionStates::Completed || state == NPCActionStates::Aborted; }

  // The action's simple class name.
  virtual std::string ToString() const;
  // "State" (by name) and "Actor" (the agent's id).
  void Load(const Ptr<XmlData>& data) override;
  Ptr<XmlData> Save() override;
  virtual NPCActionStates State() const { return state; }
  virtual void SetState(NPCActionStates value) { state = value; }
  virtual void OnUpdate() {}
  virtual ActionPriorities GetPriority() const { return ActionPriorities::Normal; }
  // An action to remember once this one has completed; none in the base.
  virtual Ptr<NPCAction> OnCleanUp() { return nullptr; }
  virtual void OnAbort() {}
  // Only an action in progress, only once: OnCancel, then the flag.
  virtual void Cancel();
  virtual void OnCancel() {}
  virtual void OnStart() {}
  // Completed, then OnFinish.
  virtual void Finish();
  virtual void OnFinish() {}
  // Ids of objects that must be loaded before this action.
  virtual std::vector<std::string> RequiredIDs() const { return {}; }
  // offset + class name + " -> " + ToString().
  virtual std::string GetInfo(const std::string& offset) const;

  // InProgress, then OnStart (faults logged, never refused).
  void Start();
  // An action in progress aborts with OnAbort; any other only becomes Aborted.
  void Abort();
  Ptr<NPCAction> CleanUp() { return OnCleanUp(); }
  void Update() { OnUpdate(); }

  // The class name used in log texts (the registered name, else the C++ one).
  std::string TypeName() const;

protected:
  friend void RegisterActionTypes(platform::TypeModule& m);
  bool canceled = false;
  NPCActionStates state = NPCActionStates::Pending;
};

// An action that completes on its second update: a one-frame pause.
class NopAction : public NPCAction {
public:
  int c = 0;
  void OnUpdate() override;
  // Counter 0, state Pending.
  void Reset();
};

// An action made of sub-actions handed out one after another by OnGetNext.
// Within one frame the job starts, updates and retires sub-actions until one
// stays in progress, at most 21 of them (the fast update).
class Job : public NPCAction {
public:
  // Clean-up actions of completed sub-actions (only filled).
  std::vector<Ptr<NPCAction>> cleanup_stack;
  Ptr<NPCAction> SubAction;
  Ptr<NPCAction> PreviousAction;
  // The job's own pause.
  Ptr<NopAction> wait = std::make_shared<NopAction>();
  // Returned from OnGetNext to end the job.
  static inline const Ptr<NPCAction> FINISH = nullptr;
  // Shared by every job: fast update (true) or one step per frame.
  static inline bool EnableFastUpdate = true;
  // More than this many sub-action steps in one frame wait for the next.
  static constexpr int kMaxStepsPerFrame = 21;

  void OnUpdate() override;
  // Cancels the running sub-action.
  void OnCancel() override;
  void Finish() override;
  std::string GetInfo(const std::string& offset) const override;
  virtual Ptr<NPCAction> OnGetNext() = 0;

  // The job's pause, reset.
  Ptr<NPCAction> WAIT();
  Ptr<NPCAction> GetNext() { return OnGetNext(); }

private:
  void FastUpdate(int depth);
  void SlowUpdate();
  // Moves an ended sub-action to PreviousAction (after the clean-up rule
  // for a completed one).
  void Retire(const Ptr<NPCAction>& sub);
};
