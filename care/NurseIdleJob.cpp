#include "care/NurseIdleJob.h"

#include "platform/core/TypeModule.h"

Ptr<NPCAction> NurseIdleJob::OnGetNext() {
  // A job handed out once: a loaded job whose idle job has ended ends too.
  if (m_given || !job || job->Finished()) return FINISH;
  m_given = true;
  return job;
}

void NurseIdleJob::Describe(platform::TypeModule& m) {
  m.Class<NurseIdleJob>("NurseIdleJob").Base<Job>().Field("job", &NurseIdleJob::job).Save();
}
