#pragma once

// The specialists' job pool as the action manager sees it, and where the
// specialist manager registers itself.

#include "game/core/ServiceSlot.h"
#include "platform/core/Ptr.h"

class ActionData;
class PatientController;

using platform::Ptr;

// What the action manager asks of the specialists' pool: queue the job of a
// specialist action and withdraw it. The specialist manager implements it
// and registers itself while it lives.
class ISpecialistJobs {
public:
  virtual ~ISpecialistJobs() = default;
  // Queues the patient's specialist action as a job of the pool.
  virtual void AddJob(PatientController* patient, const Ptr<ActionData>& action) = 0;
  // Withdraws the job of the patient's specialist action.
  virtual void RemoveJob(PatientController* patient, const Ptr<ActionData>& action) = 0;
};

// The registered specialists' pool. With none registered each call logs one
// error naming the service and the action and does nothing. Main thread only.
class SpecialistJobs : public ServiceSlot<ISpecialistJobs> {
public:
  static constexpr const char* kServiceName = "SpecialistManager";
  static void AddJob(PatientController* patient, const Ptr<ActionData>& action);
  static void RemoveJob(PatientController* patient, const Ptr<ActionData>& action);
};
