#pragma once

// ChillRoom: the staff rest room.

#include "hospital/Room.h"

// The staff rest room: characters are placed without anything happening,
// patients are never admitted. Its object is named "ChillRoom" at start.
class ChillRoom : public Room {
public:
  static constexpr const char* kObjectName = "ChillRoom";
  static constexpr const char* kRefusal = "Patienten koennen nicht in den Chillroom verlegt werden!";

  // True, and nothing happens.
  bool AddCharacter(KOVANT_NPC* character) override;
  RoomTypes GetRoomType() override { return RoomTypes::RelaxaRoom; }
  // Always kRefusal.
  std::string CanAddPatient(PatientController* patient) override;

protected:
  // Names the object.
  void Start() override;
};
