// The small staff actions: the step that runs until cancelled, the talk
// target, turning toward an object, the first-person job at a target, the
// target that removes what is pushed onto it, and the guarded callbacks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "care/CareTypes.h"
#include "care/DestroyMover.h"
#include "care/FPSJob.h"
#include "care/SmallActions.h"
#include "characters/ModelProperties.h"
#include "characters/MoveTarget.h"
#include "characters/SmallActions.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Vector3;

namespace {

class CareSmallActionsTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    RegisterCareTypes();
    platform::engine::Input::Reset();
    actor = MakeSitter("Schwester");
    actor->StateMaschineRunning = true;
    Frames(1);
  }
  void TearDown() override {
    platform::engine::Input::Reset();
    FurnitureFixture::TearDown();
  }

  // Runs the action as the actor's current action for one frame.
  void Run(const Ptr<NPCAction>& action) {
    actor->SetCurrentAction(action);
    Frames(1);
  }
  // A move target on a new object at position.
  static MoveTarget* Place(const std::string& name, const Vector3& position) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    auto* place = go->AddComponent<MoveTarget>();
    place->Target = go->GetTransform();
    return place;
  }

  hosptest::Sitter* actor = nullptr;
};

// ---- DoNothingAction

TEST_F(CareSmallActionsTest, DoNothingStaysRunningUntilCancelled) {
  auto action = std::make_shared<DoNothingAction>();
  Run(action);
  Frames(120);
  EXPECT_EQ(action->State(), NPCActionStates::InProgress);
  action->Cancel();
  EXPECT_EQ(action->State(), NPCActionStates::Completed);
}

// ---- SetTalkTargetAction

TEST_F(CareSmallActionsTest, TheTalkTargetBecomesTheOtherCharactersTalkTarget) {
  hosptest::Sitter* other = MakeSitter("Patient");
  Frames(1);
  GameObject* mouth = GameObject::Create("Mund", other->GetTransform());
  auto* otherProperties = dynamic_cast<ModelProperties*>(other->Properties());
  auto* ownProperties = dynamic_cast<ModelProperties*>(actor->Properties());
  ASSERT_NE(otherProperties, nullptr);
  ASSERT_NE(ownProperties, nullptr);
  otherProperties->SetTalkTarget(mouth->GetTransform());
  auto action = std::make_shared<SetTalkTargetAction>(other);
  Run(action);
  EXPECT_EQ(action->State(), NPCActionStates::Completed);
  EXPECT_EQ(ownProperties->TalkTarget(), mouth->GetTransform());
  // Without a target: an error, and the action finishes.
  LogCapture log;
  auto lost = std::make_shared<SetTalkTargetAction>(nullptr);
  Run(lost);
  EXPECT_EQ(lost->State(), NPCActionStates::Completed);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "SetTalkTargetAction: Actor [" + actor->ID + "] has no target"));
}

// ---- LookAtObject

// The agent turns about the vertical axis only: an object above or below
// is looked at as if it stood at the agent's height. Without an object of
// the id: a warning, and the agent stays as it stands.
TEST_F(CareSmallActionsTest, LookAtObjectTurnsAboutTheVerticalAxisTowardTheObject) {
  const struct {
    const char* name;
    Vector3 at;
    bool exists;
    Vector3 forward;
  } rows[] = {{"to the right", {4.0f, 0.0f, 0.0f}, true, {1.0f, 0.0f, 0.0f}},
              {"behind, high up", {0.0f, 7.0f, -3.0f}, true, {0.0f, 0.0f, -1.0f}},
              {"no such object", {4.0f, 0.0f, 0.0f}, false, {0.0f, 0.0f, 1.0f}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    actor->GetTransform()->SetRotation(platform::engine::Quaternion::Identity());
    MoveTarget* object = Place(std::string("Ziel ") + row.name, row.at);
    Frames(1);
    auto action = std::make_shared<LookAtObject>(row.exists ? Str(object->ID) : Str(std::string("missing-id")));
    LogCapture log;
    Run(action);
    EXPECT_EQ(action->State(), NPCActionStates::Completed);
    const Vector3 f = actor->GetTransform()->Forward();
    EXPECT_NEAR(f.x, row.forward.x, 1e-4);
    EXPECT_NEAR(f.y, row.forward.y, 1e-4);
    EXPECT_NEAR(f.z, row.forward.z, 1e-4);
    EXPECT_EQ(log.ContainsPart(LogLevel::Warning, "LookAtObject: Actor [" + actor->ID + "] finds no object"),
              !row.exists);
  }
}

// ---- FPSJob

// The job puts the agent onto the target (keeping its height), runs the
// target's Begin action and waits; Escape or a cancel runs the target's End
// action and it waits again.
TEST_F(CareSmallActionsTest, FPSJobUsesTheTargetUntilEscapeOrCancel) {
  const struct {
    const char* name;
    bool escape;
  } rows[] = {{"escape", true}, {"cancel", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    actor->GetTransform()->SetPosition({0.0f, 0.5f, 0.0f});
    MoveTarget* place = Place(std::string("Platz ") + row.name, {2.0f, 0.0f, 3.0f});
    int begun = 0;
    int ended = 0;
    place->Begin = [&begun] { return std::make_shared<LambdaAction>([&begun] { ++begun; }); };
    place->End = [&ended] { return std::make_shared<LambdaAction>([&ended] { ++ended; }); };
    auto job = std::make_shared<FPSJob>(place);
    Run(job);
    const Vector3 at = actor->GetTransform()->Position();
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    Frames(30);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(job->state, 2);
    EXPECT_EQ(job->State(), NPCActionStates::InProgress);
    if (row.escape)
      platform::engine::Input::PressKeyForFrame(platform::engine::KeyCode::Escape);
    else
      job->Cancel();
    Frames(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(job->state, 101);
    EXPECT_EQ(job->State(), NPCActionStates::InProgress);
    EXPECT_EQ(begun, 1);
    // A second Escape changes nothing.
    platform::engine::Input::PressKeyForFrame(platform::engine::KeyCode::Escape);
    Frames(5);
    EXPECT_EQ(job->state, 101);
    EXPECT_EQ(ended, 1);
  }
}

// Without Begin or End the job waits in their place; once it ends the agent
// is left a NopAction.
TEST_F(CareSmallActionsTest, FPSJobWaitsWithoutActionsAndLeavesANopActionWhenItEnds) {
  MoveTarget* place = Place("Platz", {1.0f, 0.0f, 1.0f});
  auto job = std::make_shared<FPSJob>(place);
  Run(job);
  Frames(10);
  EXPECT_EQ(job->state, 2);
  EXPECT_EQ(job->SubAction, job->wait);
  job->state = 3;  // a state without step ends the job
  Frames(3);
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_NE(std::dynamic_pointer_cast<NopAction>(actor->currentAction), nullptr);
}

// ---- DestroyMover

TEST_F(CareSmallActionsTest, DestroyMoverRemovesWhatIsPushedOntoItsTarget) {
  MoveTarget* place = Place("Entsorgung", {});
  place->GetGameObject()->AddComponent<DestroyMover>();
  Frames(1);
  ASSERT_TRUE(static_cast<bool>(place->Begin));
  Move* bed = MakeMover("Bett");
  place->SetOccupant(bed->GetGameObject());
  platform::engine::Handle<GameObject> bedObject = bed->GetGameObject();
  const Ptr<NPCAction> arriving = place->Begin();
  EXPECT_NE(std::dynamic_pointer_cast<NopAction>(arriving), nullptr);
  Frames(1);
  EXPECT_EQ(bedObject.Get(), nullptr);
  // An empty target: only the NopAction.
  EXPECT_NE(std::dynamic_pointer_cast<NopAction>(place->Begin()), nullptr);
  // Without a target on its object: an error, nothing set.
  LogCapture log;
  GameObject::Create("Leer")->AddComponent<DestroyMover>();
  Frames(1);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "DestroyMover [Leer] has no MoveTarget"));
}

// ---- SafetyAction

TEST_F(CareSmallActionsTest, SafeInvokeCallsOnlyASetCallback) {
  int calls = 0;
  int sum = 0;
  SafetyAction::SafeInvoke(std::function<void()>());
  SafetyAction::SafeInvoke(std::function<void(int)>(), 1);
  SafetyAction::SafeInvoke(std::function<void(int, int)>(), 1, 2);
  EXPECT_EQ(calls, 0);
  SafetyAction::SafeInvoke(std::function<void()>([&] { ++calls; }));
  SafetyAction::SafeInvoke(std::function<void(int)>([&](int a) { ++calls, sum += a; }), 3);
  SafetyAction::SafeInvoke(std::function<void(int, int)>([&](int a, int b) { ++calls, sum += a * b; }), 4, 5);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(sum, 23);
}

}  // namespace
