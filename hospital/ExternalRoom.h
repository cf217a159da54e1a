#pragma once

// External examination rooms: a room of its own for an examination that is
// not done at the bed (computed tomography, X-ray, the lung-function cabin,
// the ergometer, an endoscopy by a colleague), and the interface of the
// provider component that composes the room's sequences.

#include <string>
#include <vector>

#include "baselib/UniqueID.h"
#include "characters/MoveTarget.h"
#include "platform/core/Ptr.h"
#include "platform/engine/Handle.h"

class NPC;
class NPCAction;
class ExternalRoom;

using platform::Ptr;

// The provider component on a room's object: it answers the sequence the
// patient (or a colleague) plays in the room, and the closing sequence.
class IExternalRoomActionProvider {
public:
  virtual ~IExternalRoomActionProvider() = default;
  virtual Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom* room, NPC* patient) = 0;
  virtual Ptr<NPCAction> EndExternalRoomAction(ExternalRoom* room, NPC* patient) = 0;
};

// A room in which the actions ActionIDs are performed. The bed is parked at
// BedMoveTarget, the patient stands at PatientMoveTarget before using the
// device. The move-to-external job sets and clears isUsedBy, so one room
// serves one bed at a time.
class ExternalRoom : public UniqueID {
public:
  static constexpr const char* kTag = "ExternalRoom";

  std::vector<std::string> ActionIDs;
  platform::engine::Handle<platform::engine::GameObject> isUsedBy;
  platform::engine::Handle<MoveTarget> BedMoveTarget;
  platform::engine::Handle<MoveTarget> PatientMoveTarget;

  // The provider's begin sequence for the patient; without a provider an
  // error naming the room and a one-frame NopAction.
  virtual Ptr<NPCAction> BeginInteraction(NPC* patient);
  // Likewise with the provider's closing sequence.
  virtual Ptr<NPCAction> EndInteraction(NPC* patient);

  // Whether the room performs the action of that id.
  bool Serves(const std::string& actionId) const;

private:
  IExternalRoomActionProvider* Provider();
};
