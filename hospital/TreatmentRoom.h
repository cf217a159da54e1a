#pragma once

// TreatmentRoom: a room with bed spots where patients are treated.

#include <string>
#include <string_view>
#include <vector>

#include "hospital/Room.h"

class Bed;
class BedParking;
class INurseManagerLogic;
class PatientController;
class OldKovantEventArgs;

// A treatment room. Its bed spots and beds are the BedParking and Bed
// components below it, collected on every call (beds come and go). Walk-in
// patients get a job that waits for their spot's bed; an emergency patient
// arriving on its stretcher takes over the spot's bed name.
class TreatmentRoom : public Room {
public:
  // Start-up errors: the object's name goes between (no blank before
  // "has": the text is the game's own).
  static constexpr const char* kNoBedSpotPrefix = "Room ";
  static constexpr const char* kNoBedSpotSuffix = "has no bed spot!";
  static constexpr const char* kNoNurseManager = "NurseManager is not set";
  static constexpr const char* kNoBedName = "The bed name is null or empty! this should not happen";
  static constexpr const char* kSpotNotReady = "WHAT NOW??";
  static constexpr const char* kDeadRefusal = "Diese Aktion kann nicht mit toten Patienten ausgeführt werden!";
  static constexpr const char* kInTreatmentRefusal =
      "Diese Aktion kann nicht mit Patienten in Behandlungen ausgeführt werden!";

  // The ward's nurse pool (the scene's NurseManager), looked up on every
  // read; every treatment room answers with the same pool. Null with one
  // error when there is none.
  ::INurseManagerLogic* NurseManager() const;
  // The Bed components below the room, in hierarchy order.
  std::vector<Bed*> Beds() const;
  // The BedParking components below the room, in hierarchy order.
  std::vector<BedParking*> BedSpots() const;
  // The first of BedSpots whose BedName is the name; none when no spot carries it.
  BedParking* BedSpot(std::string_view bedName) const;
  // The spots, in order, in state Ready whose bed exists and is empty.
  std::vector<BedParking*> GetReadyAndEmptyBeds() const;

  bool IsTreatmentRoom() const override { return true; }

  // The one-argument form: no bed name.
  bool AddCharacter(KOVANT_NPC* character) override;
  // Places a patient at the spot named bedName. A patient without a bed gets
  // (its current job cancelled) an AssignPatientToRoom job for the spot; a
  // patient on a bed (the stretcher) takes over the spot's Ready bed: its
  // bed gets that bed's name and the spot's bed is destroyed. False for a
  // character that is no patient, for a name no spot carries (with an error
  // naming room and name) and for a patient on a bed whose spot is not
  // Ready ("WHAT NOW??"). An empty name logs kNoBedName and goes on.
  virtual bool AddCharacter(KOVANT_NPC* character, const std::string& bedName);
  RoomTypes GetRoomType() override { return RoomTypes::TreatmentRoom; }
  // The dead refusal for a patient not alive, else the in-treatment refusal
  // while it is in treatment, else the allowed marker.
  std::string CanAddPatient(PatientController* patient) override;

  // Error texts of MoveERPatientToRoom (the game's own spelling).
  static constexpr const char* kNoPatient = "Patient is null!!";
  static constexpr const char* kNoPatientBed = "Patient.Bed is null!!";
  static constexpr const char* kNoFreeBeds = "Move and ER patient to a room with no free beds";
  static constexpr const char* kNoSpot = "Bed_parking is null!!!";
  static constexpr const char* kNoSpotBed = "Bed_parking.Bed is null!!!";
  static constexpr const char* kNoSpotLink = "dst_bed.CurrentBedParking is null!!!";
  static constexpr const char* kNoLinkedSpot = "dst_bed.CurrentBedParking.get() is null!!!";
  static constexpr const char* kSpotMismatch = "WTTFFF!!!";
  static constexpr const char* kNoCrewMember = "ambulance_doc is null!!!";
  static constexpr const char* kNoAmbulancePos = "ambulancepos is null!!!";
  static constexpr const char* kAmbulancePosName = "AmbulancePos";

  // Moves an emergency patient on its stretcher from the ambulance bay into
  // the first ready and empty spot of this room: the spot's empty bed is
  // destroyed, the crew member below the stretcher (AmbulanceCrew) gets the
  // chain that wheels the stretcher onto the spot and leaves the game, and
  // the patient leaves UnassignedEmergencies and is assigned to the spot.
  // Each failed test logs its error and stops.
  void MoveERPatientToRoom(PatientController* patient);
  // The crew's chain reached the spot: the bed named under "Bed" in the
  // event's sender record is back in the room.
  void JobFinished(OldKovantEventArgs& args);

protected:
  // The start-up check: no bed spot, no nurse pool, each logged.
  void Start() override;
};
