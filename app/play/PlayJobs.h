#pragma once

// The headless programs' maker of the patient's external trip.

namespace play {

// Stands in for the patient's external trip until the trips to the
// external rooms exist: registers the external-trip maker of JobMakers as a
// bare PractitionerAction for the patient's action of that run-time id
// (looked up through the patient's action manager), on the patient's nurse
// pool, so that an extern order such as the chest X-ray still runs and
// finishes. An id the manager does not know is logged by the lookup and
// gives no job. The treatment and resuscitation jobs are the care library's
// (RegisterCareJobMakers); this leaves them as they are. Idempotent;
// replaces the maker it sets.
void RegisterPlayJobs();

}  // namespace play
