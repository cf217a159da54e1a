#pragma once

// AmbulanceWaitingRoom: the ambulance bay, where emergency patients arrive
// on their stretcher with a crew member.

#include <string>
#include <vector>

#include "hospital/Room.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class BedParking;
class NPC;
class OldKovantEventArgs;

// The ambulance bay. Its parking places are the BedParkings below its
// object, in child order, found at start. When the patient registry offers
// an emergency patient, the bay takes it into the first free place: the
// hidden stretcher and patient are shown, the crew member (a paramedic for
// "AT_Ambulance", else an emergency doctor) is made at the stretcher's
// porter place and given the job that wheels the stretcher into the place.
//
// A place counts as free while its MoveTarget is free (no occupant, no lock)
// and it is not promised to a living patient whose crew has not taken it
// yet: the crew member is made over several frames, so a second emergency
// arriving meanwhile is given another place, not the same one. The promise
// ends once the patient's stretcher has a home spot (it stands in the place,
// or a treatment room has taken it over), so a place used once is free again
// after its stretcher left, however seldom the bay is asked.
class AmbulanceWaitingRoom : public Room {
public:
  static constexpr const char* kParamedicTemplate = "Prefabs/Characters/Paramedic";
  static constexpr const char* kEmergencyDocTemplate = "Prefabs/Characters/EmergencyDoc";
  static constexpr const char* kArrivalAmbulance = "AT_Ambulance";
  static constexpr const char* kNotOffered = "The method or operation is not implemented.";

  // The parking places, in child order (a property: read and written).
  std::vector<platform::engine::Handle<BedParking>> ParkingSpots;

  // The first free parking place takes the character (a patient on its
  // stretcher): the crew routine starts for it, true. None free: false.
  bool AddCharacter(KOVANT_NPC* character) override;
  // At least one parking place is free.
  bool IsFree() const;
  // The place is free (see above).
  bool IsFree(const BedParking& place) const;
  RoomTypes GetRoomType() override { return RoomTypes::AmbulanceWaitingRoom; }
  // Not offered by the bay: throws a not-implemented KovantException.
  std::string CanAddPatient(PatientController* patient) override;
  // The first Bed below the bay is back home and the case state machine of
  // its patient starts.
  void JobFinished(OldKovantEventArgs& args);

  // The crew routine for a patient and its parking place.
  platform::engine::Routine SpawnAmbulanceDoc(PatientController* patient, BedParking* parkingPlace);

  // The crew members this bay made, oldest first (dead handles stay).
  const std::vector<platform::engine::Handle<NPC>>& CrewMembers() const { return m_crew; }

protected:
  // Collects the parking places.
  void Start() override;

private:
  struct Promise {
    platform::engine::Handle<BedParking> place;
    platform::engine::Handle<PatientController> patient;
  };
  // Forgets promises whose patient is gone or whose place's MoveTarget was
  // taken (from then on the MoveTarget itself tells).
  void ForgetKeptPromises() const;

  mutable std::vector<Promise> m_promised;
  std::vector<platform::engine::Handle<NPC>> m_crew;
};
