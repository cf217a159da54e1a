#pragma once

// The ambulance crews as the care library makes them: the crew's job at
// the ambulance bay, the crew member travelling with a stretcher, and the
// crew templates.

#include <memory>

#include "hospital/AmbulanceCrew.h"

// The care library's ambulance crew: the bay's crew member (an ERDoc) gets
// an AmbulanceDocJob, and the crew member below a stretcher is the ERDoc
// among the stretcher's children. It keeps no state of its own.
class CareAmbulanceCrew : public IAmbulanceCrew {
public:
  // A new AmbulanceDocJob for the patient and the bay place.
  std::shared_ptr<Job> MakeAmbulanceDocJob(PatientController* patient, BedParking* parkingPlace) override;
  // The ERDoc on the stretcher or below it; null when none travels with it.
  NPC* CrewMemberBelow(Bed& stretcher) override;

  // The one crew the care content registers.
  static CareAmbulanceCrew& Instance();
};

// Registers, unless the template catalogue has them,
// "Prefabs/Characters/Paramedic" and "Prefabs/Characters/EmergencyDoc" (an
// ERDoc with the staff body and the pusher's grab, so it can push a
// stretcher; the paramedic dresses from the nurse models, the emergency
// doctor from the specialist models) and "Prefabs/FreeNurseManager" (an
// object with a staff pool of its own). Then registers CareAmbulanceCrew
// as the ambulance crew (AmbulanceCrew). Called by RegisterCareContent.
void RegisterAmbulanceCrewContent();
