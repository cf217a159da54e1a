#pragma once

// The ambulance crew as the hospital sees it, and where the staff
// characters register themselves.

#include <memory>

#include "game/core/ServiceSlot.h"

class Bed;
class BedParking;
class Job;
class NPC;
class PatientController;

// What the hospital asks of the ambulance crews: the job of a crew member
// made at the ambulance bay, and the crew member travelling below a
// stretcher. The care library implements it and registers it with its
// content; with none registered the bay's crew member idles where it was
// made and no crew member is found below a stretcher (each asked with one
// logged error).
class IAmbulanceCrew {
public:
  virtual ~IAmbulanceCrew() = default;
  // The job that wheels the patient's bed into the bay's parking place
  // (AmbulanceDocJob); null when there is none to give.
  virtual std::shared_ptr<Job> MakeAmbulanceDocJob(PatientController* patient, BedParking* parkingPlace) = 0;
  // The crew member (the emergency doctor's NPC) below the stretcher; null
  // when none travels with it.
  virtual NPC* CrewMemberBelow(Bed& stretcher) = 0;
};

// The registered ambulance crews. Main thread only.
class AmbulanceCrew : public ServiceSlot<IAmbulanceCrew> {};
