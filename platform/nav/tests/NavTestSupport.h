#pragma once

// A fixture for the agent and obstacle tests: a fresh engine and no current
// mesh around every test, frames stepped by hand at 60 Hz.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/tests/TestLevels.h"

namespace navtest {

inline float Across(const platform::engine::Vector3& a, const platform::engine::Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

class NavFixture : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override { platform::nav::NavMesh::SetActive(nullptr); }
  void TearDown() override {
    platform::engine::Engine::Reset();
    platform::nav::NavMesh::SetActive(nullptr);
  }

  // The ten-room level, built once per test program.
  static std::shared_ptr<platform::nav::NavMeshData> Level() {
    static const auto level = platform::nav::NavMeshData::Build(TenRooms(), {});
    return level;
  }

  // An object with an agent at position.
  static platform::nav::NavMeshAgent* Walker(const platform::engine::Vector3& position, float speed = 1.5f) {
    auto* go = platform::engine::GameObject::Create("Walker");
    go->GetTransform()->SetPosition(position);
    auto* agent = go->AddComponent<platform::nav::NavMeshAgent>();
    agent->SetSpeed(speed);
    return agent;
  }

  // Steps frames until the agent has no distance left (at most maxFrames);
  // answers the frames stepped.
  static int WalkOut(platform::nav::NavMeshAgent* agent, int maxFrames = 3000) {
    int frames = 0;
    while (frames < maxFrames && !(agent->hasPath() && agent->remainingDistance() == 0.0f)) {
      platform::engine::Engine::Step(kFrame);
      ++frames;
    }
    return frames;
  }
};

}  // namespace navtest
