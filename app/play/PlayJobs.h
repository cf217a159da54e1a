#pragma once

// The headless programs' makers of the staff pools' care jobs.

namespace play {

// Stands in for the staff's treatment job and the patient's external trip
// until the staff care jobs and the external trips exist. Registers the
// makers of the job slots (JobMakers) that the pools build their jobs
// through:
// - treatment job: the bare PractitionerAction the pool made, so the nurse
//   performs the case action at once where she stands and is busy for as
//   long as it runs;
// - external trip: a bare PractitionerAction for the patient's action of
//   that run-time id (looked up through the patient's action manager), on
//   the patient's nurse pool, so that an extern order such as the chest
//   X-ray still runs and finishes. An id the manager does not know is
//   logged by the lookup and gives no job.
// No resuscitation job is registered: the pool logs its one error and
// makes none. Idempotent; replaces the makers it sets.
void RegisterPlayJobs();

}  // namespace play
