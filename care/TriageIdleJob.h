#pragma once

// TriageIdleJob: one idle break of the triage nurse, given by a tutorial
// step.

#include <string>

#include "baselib/BaseTypes.h"
#include "characters/NPCAction.h"
#include "characters/StockJobs.h"

namespace platform {
class TypeModule;
}

// Wraps one framework IdleJob: OnGetNext hands it out once, then the job
// ends. PauseCurrent cancels the job.
class TriageIdleJob : public Job {
public:
  Ptr<IdleJob> job;

  // Without an idle job (for loading): the job ends at once.
  TriageIdleJob() = default;
  explicit TriageIdleJob(Ptr<IdleJob> idle) : job(std::move(idle)) {}
  // Builds the idle job at target with the animation trigger for time game
  // seconds.
  TriageIdleJob(::MoveTarget* target, std::string trigger, int time);

  Ptr<NPCAction> OnGetNext() override;
  // Cancels the job.
  void PauseCurrent() { Cancel(); }

  static void Describe(platform::TypeModule& m);

private:
  bool m_given = false;
};
