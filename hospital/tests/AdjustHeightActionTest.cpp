/*
 * Drives AdjustHeightAction frame by frame on real seats, characters and animators and checks
 * where the body ends and when the action finishes. The helpers build a seat with or without a sit
 * target, start the action with that seat's place as the current move target, and then alternate
 * action updates with engine frames. The tests cover the normal sit for adult and kid, the plain
 * lift without a usable target, and two ways the sit-down state can be missed. The last one
 * creates the seat's actions by their registered names.
 */
#include "hospital/AdjustHeightAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "characters/testing/MoveContent.h"
#include "characters/tests/ActionTestSupport.h"
#include "hospital/Seat.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// Shared set-up for the sitting tests; its helpers keep the action's update and the engine's
// frames as separate steps, so a test can let one run without the other.
class AdjustHeightActionTest : public hosptest::FurnitureFixture {
protected:
  // A seat at (2, 0, 3) whose sit target, when it has one, is 0.45 up and
  // turned to face +x.
  Seat* MakeSeat(const std::string& name, bool withSitTarget = true) {
    Seat* seat = MakeFixture<Seat>(name);
    seat->GetTransform()->SetPosition({2.0f, 0.0f, 3.0f});
    if (withSitTarget) {
      // Created under the name the action looks for and parented to the seat, so the position and
      // rotation below are relative to the seat.
      Transform* t = GameObject::Create(AdjustHeightAction::kSitTargetName, seat->GetTransform())->GetTransform();
      t->SetLocalPosition({0.0f, 0.45f, -0.1f});
      t->SetLocalRotation(Quaternion::LookRotation({1.0f, 0.0f, 0.0f}));
    }
    return seat;
  }
  // The character standing at the seat, the seat's place its current move
  // target, the action started on it and its sit triggered.
  static std::shared_ptr<AdjustHeightAction> StartSitting(hosptest::Sitter* sitter, Seat* seat) {
    sitter->GetTransform()->SetPosition(seat->GetTransform()->Position());
    // The action is given no seat directly; it finds one through this current target, so it must
    // be set before Start.
    sitter->GetComponent<Move>()->SetCurrentTarget(seat->moveTarget.Get());
    auto action = std::make_shared<AdjustHeightAction>();
    action->agent = sitter;
    action->Start();
    // Only sets the trigger: the animator gets to react in the frames the test runs afterwards.
    sitter->GetComponent<Animator>()->SetTrigger("Sit");
    return action;
  }
  // Updates the action once per frame, as its character does, until it
  // finishes; answers the updates it took (limit + 1 when it never did).
  static int UpdatesToFinish(AdjustHeightAction& action, int limit = 600) {
    // Updates first and steps a frame only if unfinished, so a result of n means n updates with n
    // - 1 frames between them.
    for (int n = 1; n <= limit; ++n) {
      action.Update();
      if (action.Finished()) return n;
      Frames(1);
    }
    return limit + 1;
  }
  static bool Plays(hosptest::Sitter* sitter, const char* state) {
    return sitter->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName(state);
  }
};

// Both avatars use the same seat in turn, so the kid's extra 0.1 is the only difference expected
// in the final height.
TEST_F(AdjustHeightActionTest, TheBodyEndsOnTheSitTargetAndAKidSitsHigher) {
  Seat* seat = MakeSeat("Bench");
  const Transform* sitTarget = seat->GetTransform()->Find(AdjustHeightAction::kSitTargetName);
  const struct {
    const char* avatar;
    float offset;
  } cases[] = {{"AdultAvatar", 0.0f}, {"KidAvatar_Boy", 0.1f}};
  // Filled by the adult case and read by the kid case, so the adult has to stay first in the
  // table.
  float adultHeight = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.avatar);
    hosptest::Sitter* sitter = MakeSitter(std::string("Sitter ") + c.avatar, Models::Genders::Male,
                                          BodyTypes::Normal, c.avatar);
    auto action = StartSitting(sitter, seat);
    EXPECT_FLOAT_EQ(action->kidHeightOffset, c.offset);
    EXPECT_EQ(action->seat.Get(), seat);
    EXPECT_EQ(action->target.Get(), sitTarget);
    // Still standing: the action waits for "stand_to_sit".
    action->Update();
    EXPECT_FALSE(action->Finished());
    Frames(1);

    const int updates = UpdatesToFinish(*action);
    // A result of 601 means the action did not finish within the limit, and the position checks
    // would then say nothing.
    ASSERT_LE(updates, 600);
    EXPECT_TRUE(Plays(sitter, AdjustHeightAction::kSitState));
    const Vector3 root = sitter->GetTransform()->Position();
    // The root ends 0.9 below the sit target, plus the kid's offset: with the target at 0.45 an
    // adult's root is at -0.45 and a kid's at -0.35.
    const Vector3 wanted = sitTarget->Position() + Vector3{0.0f, c.offset - 0.9f, 0.0f};
    EXPECT_NEAR(root.x, wanted.x, 1e-4f);
    EXPECT_NEAR(root.y, wanted.y, 1e-4f);
    EXPECT_NEAR(root.z, wanted.z, 1e-4f);
    const Vector3 facing = sitter->GetTransform()->Forward();
    // The sit target looks along +x, so a forward x near 1 shows that the rotation was taken over
    // along with the position.
    EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
    if (c.offset == 0.0f) adultHeight = root.y;
    else EXPECT_NEAR(root.y - adultHeight, 0.1f, 1e-4f);
    // Removes the sitter and runs a frame before the next case, so the seat is not shared by two
    // characters.
    platform::engine::Object::Destroy(sitter->GetGameObject());
    Frames(1);
  }
}

// Each case breaks one condition for finding a sit target and keeps the other two, so each is
// shown to lead to the lift by itself.
TEST_F(AdjustHeightActionTest, WithoutASitTargetTheFirstUpdateLiftsByTheHeightModAndFinishes) {
  const struct {
    const char* name;
    bool sitTarget;
    bool currentTargetIsSeat;
    bool gameCharacter;
  } cases[] = {
      {"seat without sitTarget", false, true, true},
      {"current target is no seat", true, false, true},
      {"agent is no game character", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Seat* seat = MakeSeat(std::string("Chair ") + c.name, c.sitTarget);
    // The plain place has the seat's coordinates, so what differs is the missing Seat, not where
    // the target lies.
    MoveTarget* place = c.currentTargetIsSeat ? seat->moveTarget.Get() : chartest::MakePlace(c.name, {2.0f, 0.0f, 3.0f});
    NPC* npc = nullptr;
    if (c.gameCharacter) npc = MakeSitter(std::string("Sitter ") + c.name);
    else npc = chartest::MakeWalker({0.0f, 0.0f, 0.0f});
    // Starts from a height other than zero, so adding the lift (0.25 + 0.1 = 0.35) differs from
    // setting the height to 0.1; x and z must stay.
    npc->GetTransform()->SetLocalPosition({1.0f, 0.25f, -1.0f});
    npc->GetComponent<Move>()->SetCurrentTarget(place);

    auto action = std::make_shared<AdjustHeightAction>();
    action->agent = npc;
    action->Start();
    EXPECT_FALSE(action->target);
    action->Update();
    EXPECT_TRUE(action->Finished());
    EXPECT_EQ(action->State(), NPCActionStates::Completed);
    EXPECT_EQ(npc->GetTransform()->LocalPosition(), (Vector3{1.0f, 0.35f, -1.0f}));
  }
}

// Covers an update gap long enough to skip the end time: the action must finish on finding that
// the state it saw earlier has passed.
TEST_F(AdjustHeightActionTest, LeavingTheSitDownStateUnseenAtItsEndTimeEndsTheAction) {
  Seat* seat = MakeSeat("Chair");
  hosptest::Sitter* sitter = MakeSitter("Sitter");
  auto action = StartSitting(sitter, seat);
  // Into "stand_to_sit", not yet at its end time.
  for (int i = 0; i < 60 && !Plays(sitter, AdjustHeightAction::kSitState); ++i) {
    action->Update();
    Frames(1);
  }
  // The loop above also ends after 60 frames without the state, so this stops the test if the
  // sit-down was not reached.
  ASSERT_TRUE(Plays(sitter, AdjustHeightAction::kSitState));
  action->Update();
  ASSERT_FALSE(action->Finished());
  // The animation runs on into "sitting" while the action is not updated
  // (the longest frame the engine steps is cut short, so a hitch is many
  // frames the character's update misses).
  Frames(240);
  // Confirms that the animator has moved on; otherwise the finish below could come from reaching
  // the end time in the usual way.
  ASSERT_TRUE(Plays(sitter, "sitting"));
  action->Update();
  EXPECT_TRUE(action->Finished());
}

// An action waiting for a state that its controller lacks would hang, so it has to finish on the
// first update instead.
TEST_F(AdjustHeightActionTest, AControllerWithoutTheSitDownStateEndsTheActionAtOnce) {
  Seat* seat = MakeSeat("Chair");
  hosptest::Sitter* sitter = MakeSitter("Sitter");
  platform::engine::AnimatorController plain;
  plain.name = "Plain";
  platform::engine::AnimatorControllerLayer layer;
  layer.name = "Base Layer";
  layer.states.push_back({});
  layer.states.back().name = "Locomotion";
  plain.layers.push_back(layer);
  plain.Validate();
  // Replaced before the action starts, so the action meets only this controller, whose single
  // state is "Locomotion".
  sitter->GetComponent<Animator>()->SetRuntimeAnimatorController(
      std::make_shared<const platform::engine::AnimatorController>(plain));
  const float before = sitter->GetTransform()->Position().y;

  auto action = StartSitting(sitter, seat);
  ASSERT_TRUE(action->target);
  action->Update();
  EXPECT_TRUE(action->Finished());
  // It had a sit target: nothing lifts the character.
  EXPECT_FLOAT_EQ(sitter->GetTransform()->Position().y, before);
}

TEST_F(AdjustHeightActionTest, ASceneWithASeatCanMakeTheSeatsActionsByName) {
  MakeSeat("Chair");
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  const platform::ClassInfo* adjust = registry.FindClassByXmlName("AdjustHeightAction");
  const platform::ClassInfo* sit = registry.FindClassByXmlName("SitJob");
  ASSERT_NE(adjust, nullptr);
  ASSERT_NE(sit, nullptr);
  // The registry creates through a base type; the cast gives null for a wrong class, which the
  // next check catches.
  auto action = std::dynamic_pointer_cast<AdjustHeightAction>(adjust->Create());
  ASSERT_NE(action, nullptr);
  // These are the values an action made by name starts with; the 0.1 is the lift seen in the test
  // without a sit target.
  EXPECT_FLOAT_EQ(action->HeightMod, 0.1f);
  EXPECT_FLOAT_EQ(action->animEndTime, 0.88805f);

  // The sit job hands out no step: it ends at its first.
  auto job = std::dynamic_pointer_cast<Job>(sit->Create());
  ASSERT_NE(job, nullptr);
  job->agent = MakeSitter("Sitter");
  job->Start();
  // A single update is enough to complete the job, because there is no step to wait for.
  job->Update();
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
}

}  // namespace
