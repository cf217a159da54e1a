#pragma once

// Levels that the navigation tests and benchmarks walk: a 40 × 30 m floor
// of ten rooms (8 × 12 m, five on each side of a 6 m corridor along x), each
// with one 1.2 m door in the middle of its corridor wall.

#include "platform/nav/NavGeometry.h"

namespace navtest {

inline constexpr float kWall = 0.2f;
inline constexpr float kWallHeight = 2.5f;
inline constexpr float kDoor = 1.2f;

// The middle of room i (0 to 4 on the near side, z 0 to 12; 5 to 9 on the
// far side, z 18 to 30).
inline platform::engine::Vector3 RoomCenter(int i) {
  return {8.0f * static_cast<float>(i % 5) + 4.0f, 0.0f, i < 5 ? 6.0f : 24.0f};
}
// The middle of room i's door.
inline platform::engine::Vector3 DoorCenter(int i) {
  return {8.0f * static_cast<float>(i % 5) + 4.0f, 0.0f, i < 5 ? 12.0f : 18.0f};
}

inline platform::nav::NavGeometry TenRooms() {
  using platform::engine::Vector3;
  using platform::nav::NavGeometry;
  NavGeometry g;
  g.AddBox({0.0f, -0.2f, 0.0f}, {40.0f, 0.0f, 30.0f});
  const auto wall = [&g](float x0, float z0, float x1, float z1) {
    g.AddBox({x0, 0.0f, z0}, {x1, kWallHeight, z1}, NavGeometry::NotWalkable);
  };
  // The outer walls.
  wall(-kWall, -kWall, 40.0f + kWall, 0.0f);
  wall(-kWall, 30.0f, 40.0f + kWall, 30.0f + kWall);
  wall(-kWall, 0.0f, 0.0f, 30.0f);
  wall(40.0f, 0.0f, 40.0f + kWall, 30.0f);
  for (int i = 0; i < 5; ++i) {
    const float x = 8.0f * static_cast<float>(i);
    const float door0 = x + 4.0f - kDoor / 2.0f;
    const float door1 = x + 4.0f + kDoor / 2.0f;
    // The corridor walls with their doors.
    for (float z : {12.0f, 18.0f - kWall}) {
      wall(x, z, door0, z + kWall);
      wall(door1, z, x + 8.0f, z + kWall);
    }
    // The walls between rooms.
    if (i > 0) {
      wall(x - kWall / 2.0f, 0.0f, x + kWall / 2.0f, 12.0f);
      wall(x - kWall / 2.0f, 18.0f, x + kWall / 2.0f, 30.0f);
    }
  }
  return g;
}

}  // namespace navtest
