/*
 * Places characters on a seat's move target and inspects the actions that come back when the place
 * or the seat is asked to begin, to end or to idle. The returned chains are read step by step
 * here, not handed to a character to run. Sit animations and idle times come from one shared
 * random source, so the tests that compare or count draws seed it first. The order is seat, then
 * occupant, then begin, because beginning looks at whoever occupies the place at that moment.
 */
#include "hospital/Seat.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "characters/CharacterRandom.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/AdjustHeightAction.h"
#include "hospital/SitPositionAdjuster.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/testing/TestSupport.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

class SeatTest : public hosptest::FurnitureFixture {
protected:
  // The seat's chain of begin actions, checked to be one.
  static std::shared_ptr<ChainJob> Chain(const Ptr<NPCAction>& begin) {
    // The cast gives null for another kind of action. A helper that returns a value cannot use
    // ASSERT, so it records the failure and carries on; callers check the result for null before
    // they read the queue.
    auto chain = std::dynamic_pointer_cast<ChainJob>(begin);
    EXPECT_NE(chain, nullptr);
    return chain;
  }
  // Seats the character on the seat's place, as an arrival does.
  static void Occupy(Seat* seat, hosptest::Sitter* sitter) { seat->moveTarget->SetOccupant(sitter->GetGameObject()); }
  // n sit animations of the occupant, drawn from a source seeded alike.
  static std::vector<std::string> Draws(GameObject* occupant, int n) {
    // Seeding again before each batch makes batches comparable: two occupants that are drawn for
    // in the same way get the same list, entry for entry.
    characters::Random().Seed(platform::testing::kTestSeed);
    std::vector<std::string> drawn;
    for (int i = 0; i < n; ++i) drawn.push_back(Seat::GetSitAnimation(occupant).value_or("<none>"));
    return drawn;
  }
};

TEST_F(SeatTest, StartingSetsThePlacesActionsAndTapsOnlyAFreeSeat) {
  Seat* seat = MakeFixture<Seat>("Chair");
  MoveTarget* place = seat->moveTarget.Get();
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->Begin);
  EXPECT_TRUE(place->End);
  auto* clickable = seat->GetComponent<Clickable>();
  EXPECT_TRUE(clickable->IsClickable());
  // A plain mover is enough to block the seat; the occupant need not be a sitting character.
  place->SetOccupant(MakeMover("Visitor")->GetGameObject());
  EXPECT_FALSE(clickable->IsClickable());
  place->Release();
  EXPECT_TRUE(clickable->IsClickable());
  // Its own place gone, the seat takes no taps.
  seat->moveTarget = nullptr;
  EXPECT_FALSE(clickable->IsClickable());
}

TEST_F(SeatTest, TheOccupantTurnsSitsDownAndGetsItsMeshAdjusted) {
  Seat* seat = MakeFixture<Seat>("Chair");
  hosptest::Sitter* sitter = MakeSitter("Visitor");
  Occupy(seat, sitter);
  GameObject* model = sitter->GetTransform()->Find("Model")->GetGameObject();

  // Called through the place's own Begin, so this covers the hook set at start-up as well as the
  // chain it builds.
  auto chain = Chain(seat->moveTarget->Begin());
  ASSERT_NE(chain, nullptr);
  // The size is asserted because the next lines index entries 0 to 3.
  ASSERT_EQ(chain->action_queue.size(), 4u);
  auto turn = std::dynamic_pointer_cast<TurnToAction>(chain->action_queue[0]);
  auto sit = std::dynamic_pointer_cast<AnimationAction>(chain->action_queue[1]);
  auto trigger = std::dynamic_pointer_cast<SetAnimationTriggerAction>(chain->action_queue[2]);
  ASSERT_NE(turn, nullptr);
  ASSERT_NE(sit, nullptr);
  ASSERT_NE(trigger, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<AdjustHeightAction>(chain->action_queue[3]), nullptr);
  EXPECT_EQ(turn->GetTarget(), seat->moveTarget.Get());
  EXPECT_EQ(sit->Trigger, "Sit");
  // This trigger is drawn and the test does not seed the source, so both outcomes have to pass.
  EXPECT_TRUE(trigger->Trigger == "SittingIdle" || trigger->Trigger == "Talking1") << trigger->Trigger;
  EXPECT_EQ(seat->skinnedMeshRenderer.Get(), model->GetComponent<platform::engine::SkinnedMeshRenderer>());
  EXPECT_NE(model->GetComponent<SitPositionAdjuster>(), nullptr);

  auto stop = seat->moveTarget->End();
  EXPECT_NE(std::dynamic_pointer_cast<AnimationStopAction>(stop), nullptr);
  // The frame lets the removal take effect before the component is looked up again.
  Frames(1);
  EXPECT_EQ(model->GetComponent<SitPositionAdjuster>(), nullptr);
}

TEST_F(SeatTest, OnlyThePlayersDoctorSwitchesTheSeatsOutlineOff) {
  const struct {
    const char* name;
    bool occupantIsDoctor;
    bool outlineAfter;
  } cases[] = {{"the player's doctor", true, false}, {"a visitor", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Seat* seat = MakeFixture<Seat>(std::string("Chair ") + c.name);
    hosptest::Sitter* sitter = MakeSitter(std::string("Sitter ") + c.name);
    hosptest::Sitter* other = MakeSitter(std::string("Other ") + c.name);
    hosptest::OneDoctor doctors;
    // In the visitor's row a player's doctor is registered too, but it is another character. So
    // what decides is who sits on the seat, not whether a doctor exists.
    doctors.player = c.occupantIsDoctor ? sitter : other;
    DoctorService::Register(&doctors);
    Occupy(seat, sitter);
    auto* highlighter = seat->GetComponent<SelectionHighlighter>();
    highlighter->Select();
    // Without an outline that is on beforehand, the doctor's row would pass even if beginning did
    // nothing.
    ASSERT_TRUE(highlighter->Outline()->Enabled());

    seat->BeginInteraction();
    EXPECT_EQ(highlighter->Outline()->Enabled(), c.outlineAfter);
    // The service was given a pointer to a local of this round, so it has to be taken back before
    // the round ends.
    DoctorService::Unregister(&doctors);
  }
}

TEST_F(SeatTest, BeginningWithoutAnOccupantWarnsAndStillSitsDown) {
  Seat* seat = MakeFixture<Seat>("Chair");
  LogCapture log;
  auto chain = Chain(seat->BeginInteraction());
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "MoveTarget.begin got called while moveTarget.occupant is null!"));
  ASSERT_EQ(chain->action_queue.size(), 4u);
  // With no occupant there is no model to take a renderer from, so the reference stays empty
  // although the chain still has its four steps.
  EXPECT_FALSE(seat->skinnedMeshRenderer);
  // Ending without occupant removes nothing and still stops the animation.
  EXPECT_NE(std::dynamic_pointer_cast<AnimationStopAction>(seat->EndInteraction()), nullptr);
}

TEST_F(SeatTest, AWomanOfSlimOrNormalBuildTalksAndEveryoneElseIsDrawn) {
  EXPECT_EQ(Seat::GetSitAnimation(nullptr), std::nullopt);
  // The man's 64 draws are the reference list for the cases below. With the fixed seed they hold
  // both kinds on each run, so the set check does not depend on luck.
  const std::vector<std::string> male = Draws(MakeSitter("Man", Models::Genders::Male)->GetGameObject(), 64);
  const std::set<std::string> kinds(male.begin(), male.end());
  EXPECT_EQ(kinds, (std::set<std::string>{"SittingIdle", "Talking1"}));

  const struct {
    const char* name;
    Models::Genders gender;
    BodyTypes build;
    bool talks;
  } cases[] = {
      {"thin woman", Models::Genders::Female, BodyTypes::Thin, true},
      {"woman", Models::Genders::Female, BodyTypes::Normal, true},
      {"big woman", Models::Genders::Female, BodyTypes::Big, false},
      {"big man", Models::Genders::Male, BodyTypes::Big, false},
      {"thin man", Models::Genders::Male, BodyTypes::Thin, false},
      {"random gender", Models::Genders::Random, BodyTypes::Normal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = Draws(MakeSitter(c.name, c.gender, c.build)->GetGameObject(), 64);
    // A talking woman gives the same animation 64 times. The others must match the man's list in
    // order, not just in kind, so they have to use up the random source exactly as he does.
    if (c.talks) EXPECT_EQ(drawn, std::vector<std::string>(64, "Talking2"));
    else EXPECT_EQ(drawn, male);
  }
  // Not a game character, or one without model properties: drawn as well.
  EXPECT_EQ(Draws(MakeMover("Trolley")->GetGameObject(), 64), male);
  // Thin and female would give "Talking2"; taking the properties away afterwards shows that the
  // build and gender are read from them.
  hosptest::Sitter* bare = MakeSitter("Bare", Models::Genders::Female, BodyTypes::Thin);
  bare->SetProperties(nullptr);
  EXPECT_EQ(Draws(bare->GetGameObject(), 64), male);
}

TEST_F(SeatTest, TheIdleSitLastsFiftyToNinetyNineWholeSeconds) {
  Seat* seat = MakeFixture<Seat>("Chair");
  characters::Random().Seed(platform::testing::kTestSeed);
  std::set<int> seen;
  // 2000 draws over 50 possible values are about 40 for each, which leaves practically no chance
  // that one is missed.
  for (int i = 0; i < 2000; ++i) {
    auto job = std::dynamic_pointer_cast<IdleJob>(seat->GetIdleJob());
    ASSERT_NE(job, nullptr);
    // Equal bounds mean the seat has already picked the duration and leaves the job no range to
    // draw from.
    ASSERT_EQ(job->time_min, job->time_max);
    ASSERT_GE(job->time_min, 50);
    ASSERT_LE(job->time_min, 99);
    ASSERT_EQ(job->animation, "Sit");
    ASSERT_EQ(job->moveTarget.Get(), seat->moveTarget.Get());
    seen.insert(job->time_min);
  }
  // Both ends come up: 99 is a wait the seat gives.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
