/*
 * Turns a patient's existing order into the job for an external trip and installs that function in
 * JobMakers; no job is made until the maker is called with a patient and a run-time id.
 */
#include "app/play/PlayJobs.h"

#include <memory>
#include <string>

#include "care/JobMakers.h"
#include "care/NurseManagerLogic.h"
#include "care/PractitionerAction.h"
#include "casedata/records/ActionData.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"

namespace play {

namespace {

Ptr<NPCAction> ExternalTrip(PatientController* patient, const std::string& runtimeID) {
  if (patient == nullptr) {
    platform::Log::Error("[PlayJobs] The external trip [" + runtimeID + "] has no patient: no job is made");
    return nullptr;
  }
  // Passing true leaves the reporting of an unknown id to the lookup, so the null return below
  // logs nothing itself.
  const Ptr<ActionData> action = ActionManagerAccess::GetActionByRuntimeID(patient->GetGameObject(), runtimeID, true);
  if (!action) return nullptr;
  // The trip's action is carried by the patient's ward pool, as the pool
  // that queued it.
  auto* pool = dynamic_cast<NurseManagerLogic*>(patient->NurseManager());
  // The pool is null when the patient's nurse manager is not a NurseManagerLogic; the job is made
  // all the same.
  return std::make_shared<PractitionerAction>(patient, action, pool);
}

}  // namespace

void RegisterPlayJobs() {
  JobMakers::SetMoveToExternalJobMaker(&ExternalTrip);
}

}  // namespace play
