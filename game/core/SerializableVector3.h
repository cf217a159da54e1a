#pragma once

// SerializableVector3: a 3D vector as three public floats for the
// serializers.

#include "platform/engine/Vector3.h"

// A 3D vector as a plain record of three public floats, for the serializers.
struct SerializableVector3 {
  float x = 0;
  float y = 0;
  float z = 0;

  SerializableVector3() = default;
  explicit SerializableVector3(const platform::engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  platform::engine::Vector3 ToVector3() const { return platform::engine::Vector3(x, y, z); }
};
