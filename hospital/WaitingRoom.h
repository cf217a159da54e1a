#pragma once

// WaitingRoom: the room whose seats walk-in patients wait on.

#include <string>
#include <vector>

#include "hospital/Room.h"
#include "platform/engine/Handle.h"

class MoveTarget;

// The waiting room. Its seat places are the MoveTargets below it whose
// object also carries a Seat, found at start. A patient sent here walks to
// a free seat drawn at random and sits down; with every seat taken it is
// sent to the exit.
class WaitingRoom : public Room {
public:
  // The tag of the exit's object.
  static constexpr const char* kExitTag = "Rooms/Exit";
  static constexpr const char* kFullWarning =
      "Zu viele Patienten sind im Warteraum, was dann passiert muss noch implementiert werden!";
  static constexpr const char* kFullRefusal = "Der Wartebereich ist voll";

  // The seat places, in hierarchy order; found at start.
  std::vector<platform::engine::Handle<MoveTarget>> WaitingRoomSeats;

  // For each seat place in order, the patient on it or, failing that, the
  // patient that locked it for its walk there.
  std::vector<PatientController*> WaitingPatients() const;
  // One of the free places (neither occupied nor locked), drawn uniformly;
  // none when every seat is taken.
  MoveTarget* GetFreeSeat() const;
  // No seat place is free.
  bool IsFull() const;

  // The character (a patient) walks to a free seat, which it locks, and sits
  // down; its current job is cancelled. Without a free seat: the warning
  // kFullWarning, a walk to the exit's MoveTarget, and false.
  bool AddCharacter(KOVANT_NPC* character) override;
  RoomTypes GetRoomType() override { return RoomTypes::WaitingRoom; }
  // kFullRefusal while full, else the allowed marker.
  std::string CanAddPatient(PatientController* patient) override;

protected:
  // Finds the seat places.
  void Start() override;
};
