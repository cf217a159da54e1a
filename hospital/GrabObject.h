#pragma once

// GrabObject: where a character's hands hold on.

#include "platform/engine/Handle.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Transform.h"

// The two hand targets of a character that grabs something (a bed pusher's
// hands on the bed's handles). While a target is set, the character's hand
// is placed on it; none releases that hand. The hospital only sets and
// clears the targets: the staff subsystem provides the placement of the
// hands by inverse kinematics. A target whose object is destroyed reads as
// none.
class GrabObject : public platform::engine::ScriptBehaviour {
public:
  // The left hand's target; none leaves the hand free.
  platform::engine::Handle<platform::engine::Transform> LeftHandObj;
  // The right hand's target; none leaves the hand free.
  platform::engine::Handle<platform::engine::Transform> RightHandObj;
};
