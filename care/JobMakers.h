#pragma once

// The makers of the staff pools' care jobs. The pools build a treatment job
// around a practitioner action, a resuscitation job for a patient and an
// external trip for an Extern action through these slots; the classes of
// those jobs register their maker while they are linked in. With none
// registered the pool logs one error naming the job and gets no job.

#include <functional>
#include <string>

#include "platform/core/Ptr.h"

class Bed;
class NPCAction;
class PatientController;
class PractitionerAction;

using platform::Ptr;

class JobMakers {
public:
  // A treatment job carrying the practitioner action at the patient's bed.
  using TreatPatientJobMaker = std::function<Ptr<NPCAction>(const Ptr<PractitionerAction>& action, Bed* bed)>;
  // A resuscitation job for the patient.
  using ResuscitateJobMaker = std::function<Ptr<NPCAction>(PatientController* patient)>;
  // A trip of the patient to the external room of the action's run-time id.
  using MoveToExternalJobMaker =
      std::function<Ptr<NPCAction>(PatientController* patient, const std::string& actionRuntimeID)>;

  // Sets (an empty function: clears) the maker.
  static void SetTreatPatientJobMaker(TreatPatientJobMaker maker);
  static void SetResuscitateJobMaker(ResuscitateJobMaker maker);
  static void SetMoveToExternalJobMaker(MoveToExternalJobMaker maker);

  // The job from the registered maker; without one the error
  // "No [<job>] maker is registered: <what is skipped>" and none.
  static Ptr<NPCAction> MakeTreatPatientJob(const Ptr<PractitionerAction>& action, Bed* bed);
  static Ptr<NPCAction> MakeResuscitateJob(PatientController* patient);
  static Ptr<NPCAction> MakeMoveToExternalJob(PatientController* patient, const std::string& actionRuntimeID);

  // Forgets every maker (the test reset).
  static void Reset();
};
