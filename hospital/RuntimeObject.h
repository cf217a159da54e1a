#pragma once

// Removing a runtime object the identity registry made.

#include "baselib/UniqueID.h"
#include "baselib/UniqueIDManager.h"
#include "platform/engine/GameObject.h"

// Destroys a runtime object through the identity registry, so its ids are
// forgotten with it; without a registry or an identity it is destroyed
// plainly. Null does nothing.
inline void DestroyRuntimeObject(platform::engine::GameObject* object) {
  if (object == nullptr) return;
  UniqueIDManager* registry = UniqueIDManager::Existing();
  if (auto* id = object->GetComponent<UniqueID>(); id != nullptr && registry != nullptr) registry->Destroy(id);
  else platform::engine::Object::Destroy(object);
}
