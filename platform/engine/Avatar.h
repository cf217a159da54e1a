#pragma once

// Avatar: a model's skeleton as an animator knows it, with the humanoid bones
// and where each matching target sits.

#include <array>
#include <map>
#include <string>

#include "platform/engine/Vector3.h"

namespace platform::engine {

// The bones a humanoid avatar maps, numbered as character tools number them.
enum class HumanBodyBones {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  LeftToes = 19,
  RightToes = 20,
  LeftEye = 21,
  RightEye = 22,
  Jaw = 23,
};

// The body parts that target matching moves to a point.
enum class AvatarTarget { Root = 0, Body = 1, LeftFoot = 2, RightFoot = 3, LeftHand = 4, RightHand = 5 };

// What an animator knows of a model's skeleton: for a humanoid, the name of
// the transform that plays each bone, and where each matching target sits
// relative to the character's root (in the root's frame) in the model's
// standing pose.
struct Avatar {
  std::string name;
  bool isHuman = false;
  std::map<HumanBodyBones, std::string> humanBones;
  std::array<Vector3, 6> targetOffsets{};
};

}  // namespace platform::engine
