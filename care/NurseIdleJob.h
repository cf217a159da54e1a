#pragma once

// NurseIdleJob: a nurse's idling as an entry of its staff pool.

#include <memory>
#include <string>

#include "characters/StockJobs.h"
#include "hospital/NurseManager.h"

namespace platform {
class TypeModule;
}

// Wraps a framework IdleJob, so that an idling nurse's current action is a
// pool entry: a break-in (a resuscitation, the player's selection) pauses
// it, which ends the idling. It is always valid and gives nothing back to
// the pool.
class NurseIdleJob : public Job, public INurseManagerLogic::INurseManagerEntry {
public:
  // The wrapped idle job (saved).
  Ptr<IdleJob> job;

  // Without an idle job (for loading).
  NurseIdleJob() = default;
  explicit NurseIdleJob(Ptr<IdleJob> idle) : job(std::move(idle)) {}
  // An idle job at target with the animation trigger for time game seconds.
  NurseIdleJob(::MoveTarget* target, std::string trigger, int time)
      : job(std::make_shared<IdleJob>(target, std::move(trigger), time)) {}
  // An idle job at target with the animation for min to max game seconds.
  NurseIdleJob(::MoveTarget* target, std::string animation, int min, int max)
      : job(std::make_shared<IdleJob>(target, std::move(animation), min, max)) {}

  // True.
  bool Valid() override { return true; }
  // Nothing: idling is no work of the pool.
  void PutBackInQueue() override {}
  // Cancels the job (its idle job winds down).
  void PauseCurrent() override { Cancel(); }
  // The wrapped idle job the first time, then none (the job ends after it).
  Ptr<NPCAction> OnGetNext() override;

  // Registers the class.
  static void Describe(platform::TypeModule& m);

private:
  bool m_given = false;
};
