#pragma once

// DeviceTransforms: the anchors at a bed where device models are shown.

#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Transform.h"

// The anchors of the bedside devices, in the order of MedicalDevicesData's
// lists: a device model is made as a child of the anchor at its index. It
// does nothing at run time.
class DeviceTransforms : public platform::engine::ScriptBehaviour {
public:
  std::vector<platform::engine::Handle<platform::engine::Transform>> Transforms;
};
