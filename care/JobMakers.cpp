/*
 * Holds one replaceable maker function for each of three care jobs and calls it when such a job is
 * wanted. The setters, the Make functions and Reset all work on the same static slots. An empty
 * slot is logged as an error and yields a null job, so a caller must be ready for null.
 */
#include "care/JobMakers.h"

#include <utility>

#include "characters/NPCAction.h"
#include "platform/core/Log.h"

namespace {

struct Makers {
  JobMakers::TreatPatientJobMaker treat;
  JobMakers::ResuscitateJobMaker resuscitate;
  JobMakers::MoveToExternalJobMaker moveToExternal;
};

// The slots come into being at the first call, so a maker can be set from another file's static
// initialiser whatever the initialisation order.
Makers& Slots() {
  static Makers makers;
  return makers;
}

void Missing(const char* job, const std::string& skipped) {
  platform::Log::Error(std::string("No [") + job + "] maker is registered: " + skipped);
}

}  // namespace

void JobMakers::SetTreatPatientJobMaker(TreatPatientJobMaker maker) { Slots().treat = std::move(maker); }
void JobMakers::SetResuscitateJobMaker(ResuscitateJobMaker maker) { Slots().resuscitate = std::move(maker); }
void JobMakers::SetMoveToExternalJobMaker(MoveToExternalJobMaker maker) {
  Slots().moveToExternal = std::move(maker);
}

Ptr<NPCAction> JobMakers::MakeTreatPatientJob(const Ptr<PractitionerAction>& action, Bed* bed) {
  if (!Slots().treat) {
    Missing("TreatPatientJob", "the treatment job is not made");
    return nullptr;
  }
  return Slots().treat(action, bed);
}

Ptr<NPCAction> JobMakers::MakeResuscitateJob(PatientController* patient) {
  if (!Slots().resuscitate) {
    Missing("ResuscitateJob", "the resuscitation job is not made");
    return nullptr;
  }
  return Slots().resuscitate(patient);
}

Ptr<NPCAction> JobMakers::MakeMoveToExternalJob(PatientController* patient, const std::string& actionRuntimeID) {
  if (!Slots().moveToExternal) {
    Missing("MoveToExternalJob", "the external trip [" + actionRuntimeID + "] is not made");
    return nullptr;
  }
  return Slots().moveToExternal(patient, actionRuntimeID);
}

// Assigning a fresh Makers empties the three slots at once.
void JobMakers::Reset() { Slots() = Makers{}; }
