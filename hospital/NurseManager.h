#pragma once

// The nurse pool as the hospital sees it: the component base that the staff
// subsystem's pool derives from, the interface of jobs that know their
// pool, and the scene's NurseManager that holds the ward pool.

#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/UniqueID.h"
#include "platform/core/Ptr.h"
#include "platform/engine/Handle.h"

class ActionData;
class CharacterStatus;
class NPCAction;
class PatientController;
class Staff;

using platform::Ptr;

// A staff pool: a queue of jobs and the nurses bound to it, registered with
// the identity registry. The hospital hands it ready-made jobs (the exit and
// bed transfers) and reads its nurses; the staff subsystem derives its pool
// (NurseManagerLogic) from it and provides the behaviour (which nurse takes
// which job, and when).
class INurseManagerLogic : public UniqueID {
public:
  // A queued job that knows its pool. The hospital's own pool jobs
  // implement it; the pool asks it before a nurse takes it.
  class INurseManagerEntry {
  public:
    virtual ~INurseManagerEntry() = default;
    // Whether a nurse may take the job now; the pool skips an entry that
    // answers false and keeps it queued.
    virtual bool Valid() = 0;
    // Gives the job's work back to the pool's queue.
    virtual void PutBackInQueue() = 0;
    // Stops the job for something more urgent.
    virtual void PauseCurrent() = 0;
  };

  // Appends a ready-made job to the queue; an idle nurse of the pool takes it.
  virtual void AddJob(Ptr<NPCAction> job) = 0;
  // Queues the patient's case action as a job of the pool (the action
  // manager's queue hands nurse and external actions here). A pool that
  // carries no case actions logs one error naming the pool and the action,
  // and changes nothing.
  virtual void AddJob(PatientController* patient, const Ptr<ActionData>& action);
  // Withdraws the job of the patient's case action (queued or carried). A
  // pool that carries no case actions logs one error naming the pool and
  // the action, and changes nothing.
  virtual void RemoveJob(PatientController* patient, const Ptr<ActionData>& action);
  // The nurses bound to the pool, in the pool's order.
  virtual std::vector<Staff*> AssignedNurses() const = 0;

  // Every pool registered with the identity registry, in registry order;
  // empty with one error when there is no identity registry.
  static std::vector<INurseManagerLogic*> RegisteredPools();
  // The mood component on the nurse's object; null with one error naming
  // the nurse when the nurse is null or carries none.
  static CharacterStatus* NurseStatus(const Staff* nurse);
};

// The scene's manager of the ward's nurse pool, found through the manager
// registry.
class NurseManager : public Manager {
public:
  // The ward pool, set in the scene; none until set.
  platform::engine::Handle<::INurseManagerLogic> NurseManagerLogic;

  // The pool of the scene's NurseManager, looked up through the manager
  // registry on every call (which makes a manager when the scene has none);
  // null with one error naming the service and the manager's object when
  // there is no manager or it holds no pool.
  static ::INurseManagerLogic* WardPool();
  // Hands the job to the ward pool; without a pool one error and the job
  // is dropped.
  static void AddJob(Ptr<NPCAction> job);
};
