/*
 * Forwards queueing and withdrawing a specialist job to the pool registered in the service slot,
 * or logs what was dropped when none is.
 */
#include "care/SpecialistJobs.h"

#include <string>

#include "casedata/records/ActionData.h"

namespace {

std::string ActionName(const Ptr<ActionData>& action) {
  return action != nullptr ? action->ID().value_or("") : std::string("none");
}

}  // namespace

void SpecialistJobs::AddJob(PatientController* patient, const Ptr<ActionData>& action) {
  // The message is built before the slot is looked at, so ActionName has to accept a null action.
  if (ISpecialistJobs* pool = CurrentOrLog(kServiceName, "the job of [" + ActionName(action) + "] is not queued")) {
    pool->AddJob(patient, action);
  }
}

void SpecialistJobs::RemoveJob(PatientController* patient, const Ptr<ActionData>& action) {
  if (ISpecialistJobs* pool =
          CurrentOrLog(kServiceName, "the job of [" + ActionName(action) + "] is not withdrawn")) {
    pool->RemoveJob(patient, action);
  }
}
