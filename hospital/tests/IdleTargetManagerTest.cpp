/*
 * Drives the idle target manager through its real event path: targets made by the helpers announce
 * themselves in the next frame, the manager files them by tag, and the tests then read its map or
 * draw from it. A frame therefore has to run between making a target and asking for it, with the
 * manager already in place. Since the answers are random, most checks repeat a draw and compare
 * the set or the counts of what came back. The second fixture adds a clock and the crowd content
 * on top and follows the same asks from the visitor's side, up to the action it runs.
 */
#include "hospital/IdleTargetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/CrowdMember.h"
#include "hospital/Fixture.h"
#include "hospital/Sideboard.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Object;

namespace {

using Tags = std::vector<std::string>;

class IdleTargetTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    RegisterCrowdTypes();
    // The manager goes in before any target is made: targets announce themselves by an event, and
    // one raised while nobody listens is lost.
    idle = GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
  }

  // A move target on its own object carrying tags; it raises its
  // registration when it starts (in the next frame).
  static MoveTarget* MakeTarget(const std::string& name, Tags tags) {
    auto* target = GameObject::Create(name)->AddComponent<MoveTarget>();
    target->Target = target->GetTransform();
    // The tags can still be set after AddComponent because the registration waits for the next
    // frame. Set after that frame, they would come too late for the filing.
    target->IdleTags = std::move(tags);
    return target;
  }
  // The same with a fixture of class T on the target's object.
  template <class T = Fixture>
  static MoveTarget* MakeFixtureTarget(const std::string& name, Tags tags) {
    MoveTarget* target = MakeTarget(name, std::move(tags));
    // The fixture joins the object before any frame runs, so it is already there when the target
    // is registered.
    target->GetGameObject()->AddComponent<T>();
    return target;
  }

  // Looks the tag up with find and not with the index operator, which would insert an empty list
  // for an unknown tag and so spoil the checks on the size of the map. An unknown tag gives an
  // empty list.
  std::vector<MoveTarget*> Filed(const std::string& tag) const {
    std::vector<MoveTarget*> filed;
    auto it = idle->targets.find(tag);
    if (it != idle->targets.end())
      for (const auto& handle : it->second) filed.push_back(handle.Get());
    return filed;
  }

  // The targets answered over many draws, with how often each came.
  template <class Draw>
  static std::map<MoveTarget*, int> Draws(Draw draw, int count = 200) {
    // An empty answer is counted under the null key. Comparing the result with an exact map or set
    // of targets thus also proves that no draw came back empty.
    std::map<MoveTarget*, int> seen;
    for (int i = 0; i < count; ++i) ++seen[draw()];
    return seen;
  }

  IdleTargetManager* idle = nullptr;
};

TEST_F(IdleTargetTest, StartingTargetsAreFiledUnderEachOfTheirTagsInRegistrationOrder) {
  MoveTarget* chair = MakeTarget("Chair", {"Sit", "Visitor"});
  MoveTarget* window = MakeTarget("Window", {"Visitor"});
  MoveTarget* plain = MakeTarget("Plain", {});
  Frames(1);
  EXPECT_EQ(Filed("Sit"), (std::vector<MoveTarget*>{chair}));
  EXPECT_EQ(Filed("Visitor"), (std::vector<MoveTarget*>{chair, window}));
  // Only "Sit" and "Visitor" are keys: the plain target has no tags and leaves no trace.
  EXPECT_EQ(idle->targets.size(), 2u);
  (void)plain;

  // A target registered twice is listed twice; an id naming nothing adds nothing.
  RegisterIdleTarget again;
  again.uID = window->ID;
  EventManager::Raise(again);
  RegisterIdleTarget unknown;
  unknown.uID = "Nobody";
  EventManager::Raise(unknown);
  EXPECT_EQ(Filed("Visitor"), (std::vector<MoveTarget*>{chair, window, window}));
  EXPECT_EQ(idle->targets.size(), 2u);
}

TEST_F(IdleTargetTest, ADestroyedManagerStopsListening) {
  const std::string key = EventManager::KeyOf(typeid(RegisterIdleTarget));
  // The count is taken before the destruction and compared with itself less one, so other
  // listeners of the same event do not disturb the test.
  const std::size_t listening = EventManager::Instance().ListenerCount(key);
  // No frame has run since the manager was added, so it listens from that moment and not from its
  // first frame.
  EXPECT_TRUE(idle->Listening());
  Object::Destroy(idle->GetGameObject());
  Frames(1);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), listening - 1);
  // Targets starting afterwards reach nobody (and nothing fails).
  MakeTarget("Late", {"Visitor"});
  Frames(1);
}

TEST_F(IdleTargetTest, AnUnknownTagIsWarnedAboutWithTheTagInQuotes) {
  MakeTarget("Chair", {"Sit"});
  Frames(1);
  LogCapture log;
  EXPECT_EQ(idle->GetRandomTarget(Str("Dance")), nullptr);
  // The list overload takes another way in but has to give the same warning for the tag it picked,
  // which is why the text is expected twice.
  EXPECT_EQ(idle->GetRandomTarget(Tags{"Dance"}, true), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            (std::vector<std::string>{"No Idle Target with the Key: \"Dance\" in the scene.",
                                      "No Idle Target with the Key: \"Dance\" in the scene."}));
}

// Unlike a named tag that is missing, an ask that names no tag has nothing to warn about, so the
// log has to stay empty.
TEST_F(IdleTargetTest, WithNoTagKnownEveryRandomAskAnswersNoneQuietly) {
  LogCapture log;
  EXPECT_EQ(idle->GetRandomTarget(), nullptr);
  EXPECT_EQ(idle->GetRandomTarget(Tags{}), nullptr);
  EXPECT_EQ(idle->GetRandomTargetWithComponent<Fixture>(), nullptr);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(IdleTargetTest, OccupiedOrLockedTargetsCountOnlyWhenNotOnlyFreeOnesAreAsked) {
  MoveTarget* a = MakeTarget("A", {"Wait"});
  MoveTarget* b = MakeTarget("B", {"Wait"});
  Frames(1);
  // There are two ways to lose a place: somebody is on it (a) or somebody has reserved it and is
  // on the way (b). Both have to make Free() false.
  a->SetOccupant(MakeMover("Sitting")->GetGameObject());
  b->LockMoveTarget(MakeMover("Coming"));
  ASSERT_FALSE(a->Free());
  ASSERT_FALSE(b->Free());

  EXPECT_EQ(idle->GetRandomTarget(Str("Wait"), true), nullptr);
  const auto any = Draws([&] { return idle->GetRandomTarget(Str("Wait"), false); });
  // The expected map borrows its counts from the result, so this compares the keys alone: exactly
  // a and b, and no null. How often each came is left to chance.
  EXPECT_EQ(any, (std::map<MoveTarget*, int>{{a, any.at(a)}, {b, any.at(b)}}));
  EXPECT_GT(any.at(a), 0);
  EXPECT_GT(any.at(b), 0);

  // Freed again, the only-free ask finds it.
  b->Release();
  // The other place is still occupied, so b is the only possible answer and a single draw is
  // enough.
  EXPECT_EQ(idle->GetRandomTarget(Str("Wait"), true), b);
}

TEST_F(IdleTargetTest, AnEmptyTagListOrNoTagStandsForARandomKnownTag) {
  MoveTarget* sit = MakeTarget("Chair", {"Sit"});
  MoveTarget* stand = MakeTarget("Window", {"Stand"});
  MoveTarget* drink = MakeTarget("Machine", {"Drink"});
  Frames(1);
  // There is one target per tag, so the target that comes back tells which tag was drawn.
  const std::set<MoveTarget*> all{sit, stand, drink};
  struct Row {
    const char* name;
    std::function<MoveTarget*()> draw;
    std::set<MoveTarget*> expected;
  };
  const std::vector<Row> rows = {
      {"an empty list", [&] { return idle->GetRandomTarget(Tags{}); }, all},
      {"no tag", [&] { return idle->GetRandomTarget(); }, all},
      {"a list of two tags", [&] { return idle->GetRandomTarget(Tags{"Sit", "Drink"}); }, {sit, drink}},
      {"one tag", [&] { return idle->GetRandomTarget(Str("Stand")); }, {stand}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::set<MoveTarget*> seen;
    // Only the targets matter here, not how often they came. With 200 draws among at most three
    // tags, missing one by chance is practically impossible.
    for (const auto& [target, count] : Draws(row.draw)) seen.insert(target);
    EXPECT_EQ(seen, row.expected);
  }
}

TEST_F(IdleTargetTest, DestroyedTargetsAreNeverAnswered) {
  MoveTarget* gone = MakeTarget("Gone", {"Sit"});
  MoveTarget* kept = MakeTarget("Kept", {"Sit"});
  Frames(1);
  Object::Destroy(gone->GetGameObject());
  Frames(1);
  // An entry left behind by the destroyed target must be passed over and not answered as null: a
  // null would show up as a second key and take from the 50.
  const auto seen = Draws([&] { return idle->GetRandomTarget(Str("Sit")); }, 50);
  EXPECT_EQ(seen, (std::map<MoveTarget*, int>{{kept, 50}}));
}

TEST_F(IdleTargetTest, ATargetWithAComponentIsGatheredOncePerTagItIsFiledUnder) {
  // A target is gathered through the lists of its tags, so three tags give the sideboard three
  // entries and the sink gets one. The window has no fixture and must drop out.
  MoveTarget* sideboard = MakeFixtureTarget<Sideboard>("Sideboard", {"Visitor", "Nurse", "Janitor"});
  MoveTarget* sink = MakeFixtureTarget<Fixture>("Sink", {"Visitor"});
  MoveTarget* bare = MakeTarget("Window", {"Visitor"});
  Frames(1);
  const auto fixtures = Draws([&] { return idle->GetRandomTargetWithComponent<Fixture>(); }, 400);
  ASSERT_EQ(fixtures.size(), 2u);
  EXPECT_EQ(fixtures.count(bare), 0u);
  // Three entries against one: the sideboard comes about three times as often.
  EXPECT_GT(fixtures.at(sideboard), 2 * fixtures.at(sink));
  EXPECT_EQ(idle->GetRandomTargetWithComponent<Sideboard>(), sideboard);

  // One occupant takes the target out under all three of its tags at once, which leaves the sink
  // as the only free fixture.
  sideboard->SetOccupant(MakeMover("Visitor")->GetGameObject());
  const auto freeOnes = Draws([&] { return idle->GetRandomTargetWithComponent<Fixture>(true); }, 50);
  EXPECT_EQ(freeOnes, (std::map<MoveTarget*, int>{{sink, 50}}));
  EXPECT_EQ(idle->GetRandomTargetWithComponent<Sideboard>(true), nullptr);
}

// ---- The visitor idling -------------------------------------------------------------

class VisitorIdleTest : public IdleTargetTest {
protected:
  void SetUp() override {
    IdleTargetTest::SetUp();
    // The clock is needed for the wait between two asks, which is measured in game time.
    GameObject::Create("Clock")->AddComponent<TimeManager>();
    RegisterCrowdContent();
  }
  // A visitor of the template that runs, idling at tags.
  static CrowdMember* MakeVisitor(Tags tags) {
    auto* visitor = Make(CrowdMember::kTemplate)->GetComponent<CrowdMember>();
    // The tags and the running flag are both set before a frame passes, so the visitor's first ask
    // already uses these tags.
    visitor->IdleTargetNames = std::move(tags);
    visitor->StateMaschineRunning = true;
    return visitor;
  }
};

TEST_F(VisitorIdleTest, AVisitorRunsTheIdleJobOfTheFixtureAtAPlaceOfItsTags) {
  MoveTarget* female = MakeFixtureTarget("Female place", {"FemaleCrowdMemberTarget"});
  // A decoy with another tag: a visitor ignoring its own tags could end up here.
  MakeFixtureTarget("Male place", {"MaleCrowdMemberTarget"});
  // Occupied places count too: a visitor may queue for a busy fixture.
  female->SetOccupant(MakeMover("Somebody")->GetGameObject());
  CrowdMember* visitor = MakeVisitor({"FemaleCrowdMemberTarget"});
  Frames(2);
  auto job = std::dynamic_pointer_cast<IdleJob>(visitor->CurrentAction());
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->moveTarget.Get(), female);
  EXPECT_EQ(job->animation, "WashHands");
}

TEST_F(VisitorIdleTest, APlaceWithoutAFixtureGivesAWaitAndTheVisitorAsksAgainAfterAGameSecond) {
  MakeTarget("Window", {"MaleCrowdMemberTarget"});
  CrowdMember* visitor = MakeVisitor({"MaleCrowdMemberTarget"});
  Frames(3);
  auto wait = std::dynamic_pointer_cast<WaitAction>(visitor->CurrentAction());
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->Time, 1);
  // A fixture's place with the tag appears: the next ask, after the game
  // second, finds it.
  MoveTarget* sink = MakeFixtureTarget("Sink", {"MaleCrowdMemberTarget"});
  // With the window gone the sink is the only place left under the tag, so the next ask has one
  // possible result.
  Object::Destroy(GameObject::Find("Window"));
  Frames(3);
  // It is still the very same wait object: a new place does not cut the wait short.
  EXPECT_EQ(visitor->CurrentAction(), wait);
  std::shared_ptr<IdleJob> job;
  // The loop stops at the first idle job and gives up after 90 frames, so the test need not know
  // how many frames a game second takes and cannot hang.
  for (int frame = 0; frame < 90 && !job; ++frame) {
    Frames(1);
    job = std::dynamic_pointer_cast<IdleJob>(visitor->CurrentAction());
  }
  ASSERT_NE(job, nullptr);
  // The shared pointer kept from before lets the test read the state of the wait after the visitor
  // has moved on to its job.
  EXPECT_EQ(wait->State(), NPCActionStates::Completed);
  EXPECT_EQ(job->moveTarget.Get(), sink);
}

}  // namespace
