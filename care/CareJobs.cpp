/*
 * Fills the maker slots of JobMakers with lambdas that build the care jobs and return them as
 * plain NPCAction pointers, so a caller of JobMakers can get a job without naming its class; a
 * second function describes the same jobs and the small actions to a type module.
 */
#include "care/CareJobs.h"

#include <memory>
#include <string>

#include "care/JobMakers.h"
#include "care/MoveToExternalJob.h"
#include "care/PractitionerAction.h"
#include "care/ResuscitateJob.h"
#include "care/SmallActions.h"
#include "care/TreatPatientJob.h"
#include "platform/core/TypeModule.h"

void RegisterCareJobMakers() {
  JobMakers::SetTreatPatientJobMaker([](const Ptr<PractitionerAction>& action, Bed* bed) -> Ptr<NPCAction> {
    return std::make_shared<TreatPatientJob>(action, bed);
  });
  JobMakers::SetResuscitateJobMaker(
      [](PatientController* patient) -> Ptr<NPCAction> { return std::make_shared<ResuscitateJob>(patient); });
  JobMakers::SetMoveToExternalJobMaker([](PatientController* patient, const std::string& runtimeID) -> Ptr<NPCAction> {
    return std::make_shared<MoveToExternalJob>(patient, runtimeID);
  });
}

void DescribeCareJobs(platform::TypeModule& m) {
  TreatPatientJob::Describe(m);
  ResuscitateJob::Describe(m);
  WaitForResuscitationAction::Describe(m);
  MoveToExternalJob::Describe(m);
  DescribeSmallCareActions(m);
}
