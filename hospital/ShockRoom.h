#pragma once

// ShockRoom: the treatment room of the emergencies (resuscitation room).

#include "hospital/TreatmentRoom.h"
#include "platform/engine/Handle.h"

class MoveTarget;

// A treatment room of its own kind, with the ambulance crew's position.
class ShockRoom : public TreatmentRoom {
public:
  // Set in the scene.
  platform::engine::Handle<MoveTarget> ambulancePos;

  RoomTypes GetRoomType() override { return RoomTypes::ShockRoom; }
};
