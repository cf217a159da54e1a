#pragma once

// Saved-state nodes for the engine's vectors, transforms and animators, and
// their restoring.

#include "baselib/BaseTypes.h"
#include "baselib/XmlData.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class Animator;
class Transform;
}  // namespace platform::engine

// Turns the engine's vectors, transforms and animators into saved-state
// nodes and back. Numbers are written as invariant text.
class TessalComponentSerializer {
public:
  // "x", "y", "z".
  static Ptr<XmlData> Serialize(const platform::engine::Vector3& v);
  // Reads "x", "y", "z" into v; a missing coordinate raises FormatException.
  static void Deserialize(const Ptr<XmlData>& node, platform::engine::Vector3& v);
  // "Position" {x, y, z} of the local position, "Rotation" {x, y, z, w} of the
  // local rotation; a null transform logs "Transform is null. Skipping
  // serialization" and answers none.
  static Ptr<XmlData> Serialize(const platform::engine::Transform* t);
  static void Deserialize(const Ptr<XmlData>& node, platform::engine::Transform* t);
  // One child per layer ("0", "1", ...) with "nameHash" and "normalizedTime"
  // of the state it plays (the target of a running transition), then "Layer".
  static Ptr<XmlData> Serialize(const platform::engine::Animator* a);
  // Plays the saved states again; a different layer count is logged and only
  // the layers both have are restored.
  static void Deserialize(const Ptr<XmlData>& node, platform::engine::Animator* a);
};
