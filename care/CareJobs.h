#pragma once

// The care jobs of the staff pools: their makers and their registration.

namespace platform {
class TypeModule;
}

// Sets the treatment-job and the resuscitation-job makers of JobMakers to
// TreatPatientJob and ResuscitateJob. The external trip's maker is left as
// it is.
void RegisterCareJobMakers();

// Registers TreatPatientJob, ResuscitateJob, WaitForResuscitationAction and
// the small staff actions with their saved members.
void DescribeCareJobs(platform::TypeModule& m);
