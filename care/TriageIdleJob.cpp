#include "care/TriageIdleJob.h"

#include <utility>

#include "platform/core/TypeModule.h"

TriageIdleJob::TriageIdleJob(::MoveTarget* target, std::string trigger, int time)
    : job(std::make_shared<IdleJob>(target, std::move(trigger), time)) {}

Ptr<NPCAction> TriageIdleJob::OnGetNext() {
  // Handed out once; a loaded job whose idle job already ran ends too.
  if (m_given || !job || job->State() != NPCActionStates::Pending) return FINISH;
  m_given = true;
  return job;
}

void TriageIdleJob::Describe(platform::TypeModule& m) {
  m.Class<TriageIdleJob>("TriageIdleJob").Base<Job>().Field("job", &TriageIdleJob::job).Save();
}
