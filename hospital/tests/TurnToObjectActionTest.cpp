#include "hospital/TurnToObjectAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Vector3;

namespace {

// A character at the origin facing +z, walking at "Speed" 0.7.
class TurnToObjectActionTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    sitter = MakeSitter("Dr. Keller");
    Frames(1);
    anim = sitter->GetComponent<Animator>();
    anim->SetFloat("Speed", 0.7f);
  }

  // The action toward a new object at target, started on the character.
  std::shared_ptr<TurnToObjectAction> Start(const Vector3& target) {
    GameObject* object = GameObject::Create("Ziel");
    object->GetTransform()->SetPosition(target);
    auto action = std::make_shared<TurnToObjectAction>(object);
    action->agent = sitter;
    action->Start();
    return action;
  }

  // Updates the action once a frame until it ends, at most seconds; answers
  // the number of updates.
  static int Run(TurnToObjectAction& action, double seconds) {
    int updates = 0;
    for (int i = 0; i < static_cast<int>(seconds * 60) && !action.Finished(); ++i) {
      action.Update();
      ++updates;
      if (!action.Finished()) Frames(1);
    }
    return updates;
  }

  // The cosine between the character's facing and the way from its start
  // (the origin) to point.
  float Facing(const Vector3& point) const {
    Vector3 to = point;
    to.y = 0.0f;
    Vector3 forward = sitter->GetTransform()->Forward();
    forward.y = 0.0f;
    return Vector3::Dot(forward.Normalized(), to.Normalized());
  }

  hosptest::Sitter* sitter = nullptr;
  Animator* anim = nullptr;
};

TEST_F(TurnToObjectActionTest, ATargetStraightAheadFinishesInTheFirstUpdateFacingItExactly) {
  struct Case {
    const char* name;
    Vector3 target;
  };
  // Within 0.1 rad of the facing, to either side.
  for (const Case& c : {Case{"ahead", {0.0f, 0.0f, 4.0f}}, Case{"a little left", {-0.3f, 0.0f, 4.0f}},
                        Case{"a little right", {0.3f, 0.0f, 4.0f}}}) {
    SCOPED_TRACE(c.name);
    sitter->GetTransform()->SetRotation(platform::engine::Quaternion::Identity());
    auto action = Start(c.target);
    EXPECT_EQ(Run(*action, 1.0), 1);
    EXPECT_EQ(action->State(), NPCActionStates::Completed);
    EXPECT_LE(std::abs(action->angle), TurnToObjectAction::kDoneAngle);
    EXPECT_NEAR(Facing(c.target), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.7f);
    EXPECT_FLOAT_EQ(anim->GetFloat("AngularSpeed"), 0.0f);
  }
}

TEST_F(TurnToObjectActionTest, WithoutATargetItLogsItsErrorAndAborts) {
  LogCapture log;
  auto action = std::make_shared<TurnToObjectAction>();
  action->agent = sitter;
  action->Start();
  EXPECT_EQ(action->State(), NPCActionStates::Aborted);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "TurnToObjectAction: Actor [" + sitter->ID + "] has no target object to turn to"));
}

TEST_F(TurnToObjectActionTest, ATargetStraightBehindIsTurnedToInsteadOfLeftBehind) {
  const Vector3 behind{0.0f, 0.0f, -4.0f};
  auto action = Start(behind);
  action->Update();
  // A zero sign counts as +1: the full half turn, not 0.
  EXPECT_NEAR(action->angle, std::numbers::pi_v<float>, 1e-4f);
  EXPECT_FALSE(action->Finished());
  Frames(1);
  Run(*action, 6.0);
  EXPECT_EQ(action->State(), NPCActionStates::Completed);
  EXPECT_NEAR(Facing(behind), 1.0f, 1e-5f);
}

TEST_F(TurnToObjectActionTest, ATargetToEitherSideIsTurnedToOnTheSpot) {
  struct Case {
    const char* name;
    Vector3 target;
  };
  for (const Case& c : {Case{"right", {4.0f, 0.0f, 0.0f}}, Case{"left", {-4.0f, 0.0f, 0.0f}},
                        Case{"behind on the right", {2.0f, 0.0f, -4.0f}}}) {
    SCOPED_TRACE(c.name);
    sitter->GetTransform()->SetRotation(platform::engine::Quaternion::Identity());
    sitter->GetTransform()->SetPosition({});
    const Vector3 start = sitter->GetTransform()->Position();
    auto action = Start(c.target);
    const int updates = Run(*action, 6.0);
    EXPECT_GT(updates, 1);
    EXPECT_EQ(action->State(), NPCActionStates::Completed);
    EXPECT_NEAR(Facing(c.target), 1.0f, 1e-5f);
    // It turns on the spot: "Speed" is held at 0 while turning.
    EXPECT_LT(chartest::Across(sitter->GetTransform()->Position(), start), 0.3f);
  }
}

}  // namespace
