#pragma once

// RoomTypes: the kinds of rooms of the hospital, and the registration of the
// room classes.

// The kind of a room, as GetRoomType answers it. Stored and compared by
// value; the values are fixed.
enum class RoomTypes {
  Floor = 0,
  TreatmentRoom = 1,
  ShockRoom = 2,
  WaitingRoom = 3,
  RelaxaRoom = 4,
  None = 5,
  Reception = 6,
  Exit = 7,
  Stations = 8,
  AmbulanceWaitingRoom = 9,
};

// The name of a room kind ("TreatmentRoom"...); a value outside the table
// reads as its number.
const char* RoomTypeName(RoomTypes type);

// Registers RoomTypes and the room classes (made by the engine only) in the
// type registry, once per process.
void RegisterRoomTypes();
