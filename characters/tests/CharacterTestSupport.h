#pragma once

// A fixture for the character tests: a fresh engine, registry and random
// source, no current mesh, the character content registered; frames stepped
// by hand at 60 Hz.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/UniqueIDManager.h"
#include "characters/CharacterRandom.h"
#include "characters/PathfindingController.h"
#include "characters/testing/CharacterContent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/testing/TestSupport.h"

namespace chartest {

class CharacterFixture : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    platform::nav::NavMesh::SetActive(nullptr);
    characters::Random().Seed(platform::testing::kTestSeed);
    RegisterContent();
    UniqueIDManager::Instance();
  }
  void TearDown() override {
    platform::engine::Engine::Reset();
    platform::nav::NavMesh::SetActive(nullptr);
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) platform::engine::Engine::Step(kFrame);
  }
  static void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }

  // An object made from the template under key, at position, facing along
  // forward.
  static platform::engine::GameObject* Make(const std::string& key, const platform::engine::Vector3& position = {},
                                            const platform::engine::Vector3& forward = {0.0f, 0.0f, 1.0f}) {
    const auto* original = platform::engine::TemplateCatalogue::Load(key);
    return platform::engine::Object::Instantiate(*original, position,
                                                 platform::engine::Quaternion::LookRotation(forward));
  }
  // A walking character at position (see kCharacterKey).
  static PathfindingController* Walker(const platform::engine::Vector3& position,
                                       const platform::engine::Vector3& forward = {0.0f, 0.0f, 1.0f}) {
    return Make(kCharacterKey, position, forward)->GetComponent<PathfindingController>();
  }
};

inline float Across(const platform::engine::Vector3& a, const platform::engine::Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace chartest
