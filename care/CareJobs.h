#pragma once

// The care jobs of the staff pools: their makers and their registration.

namespace platform {
class TypeModule;
}

// Sets the treatment-job, the resuscitation-job and the external-trip
// makers of JobMakers to TreatPatientJob, ResuscitateJob and
// MoveToExternalJob.
void RegisterCareJobMakers();

// Registers TreatPatientJob, ResuscitateJob, WaitForResuscitationAction,
// MoveToExternalJob (with its return job and WaitForPatientInBedAction) and
// the small staff actions with their saved members.
void DescribeCareJobs(platform::TypeModule& m);
