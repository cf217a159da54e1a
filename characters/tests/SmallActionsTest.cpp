/*
 * Checks two one-shot actions, one raising an event listener and one calling a function: they must
 * act once, be finished in the step they start, and let a chain job go on even when they have
 * nothing to call. A test either sets the agent and starts the action itself, or hands it to an
 * NPC and lets frames run it. Calls are counted in the listener or in an integer shared with the
 * action. In a chain, a probe that never ends is placed behind the action, and its first log entry
 * shows that the chain moved on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/OldEvents.h"
#include "characters/CharactersTypes.h"
#include "characters/SmallActions.h"
#include "characters/StockJobs.h"
#include "characters/tests/ActionTestSupport.h"
#include "characters/tests/CharacterTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace chartest {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using S = NPCActionStates;

// A listener that counts its calls (also in a shared counter, when given)
// and keeps the record it was given.
class CountingListener : public IKovantEventListener {
public:
  CountingListener() = default;
  explicit CountingListener(std::shared_ptr<int> counter) : shared(std::move(counter)) {}
  int raised = 0;
  std::shared_ptr<int> shared;
  // Points to the record of the latest call without owning it, so it may be used only while the
  // action or the test still holds that record.
  OldKovantEventArgs* seen = nullptr;
  EventReturn Raise(OldKovantEventArgs& e) override {
    ++raised;
    // A default-made listener has no shared counter and counts in raised alone.
    if (shared) ++*shared;
    seen = &e;
    return EventReturn::RemoveEvent;
  }
  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }
};

class SmallActionsTest : public CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    characters::Registry();
    npc = GameObject::Create("Nurse")->AddComponent<QueueNPC>();
    npc->StateMaschineRunning = true;
  }

  // An action of each kind whose call bumps count.
  struct Made {
    const char* what;
    Ptr<NPCAction> action;
  };
  // The actions hold the counter through a shared pointer, so it lives as long as they do. Both
  // kinds share the one counter, which is why the loops set it to 0 before they run an action.
  static std::vector<Made> Actions(const std::shared_ptr<int>& count) {
    return {
        {"EventAction", std::make_shared<EventAction>(std::make_shared<CountingListener>(count))},
        {"LambdaAction", std::make_shared<LambdaAction>([count] { ++*count; })},
    };
  }

  QueueNPC* npc = nullptr;
};

TEST_F(SmallActionsTest, EachFinishesInTheStepItStarts) {
  auto count = std::make_shared<int>(0);
  for (const Made& m : Actions(count)) {
    SCOPED_TRACE(m.what);
    *count = 0;
    // No NPC takes the action over here, so its agent is set by hand before it starts.
    m.action->agent = npc;
    m.action->Start();
    EXPECT_EQ(m.action->State(), S::Completed);
    EXPECT_EQ(*count, 1);
    // Further updates do not call again.
    m.action->Update();
    EXPECT_EQ(*count, 1);
  }
}

TEST_F(SmallActionsTest, EachCallsOnceOnAnNpcAndInAChainJob) {
  auto count = std::make_shared<int>(0);
  for (const bool inChain : {false, true}) {
    for (const Made& m : Actions(count)) {
      SCOPED_TRACE(std::string(m.what) + (inChain ? " in a chain job" : " on an NPC"));
      *count = 0;
      Calls calls = std::make_shared<std::vector<std::string>>();
      // The probe never ends, so the chain job stays on this step and cannot finish during the ten
      // extra frames, in which the first action must not be called again.
      auto after = std::make_shared<Probe>("after", Probe::Ends::Never, calls);
      if (inChain) {
        npc->SetCurrentAction(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{m.action, after}));
      } else {
        npc->SetCurrentAction(m.action);
      }
      // The NPC starts its action in the first frame; a job hands out its
      // first step at its first update, in the second.
      Frames(2);
      EXPECT_EQ(m.action->State(), S::Completed);
      EXPECT_EQ(*count, 1);
      if (inChain) {
        // The chain went on to its next step in the same frame.
        ASSERT_FALSE(calls->empty());
        EXPECT_EQ(calls->front(), "start after");
      }
      Frames(10);
      EXPECT_EQ(*count, 1);
      // Takes the action, or the unfinished chain, off the NPC, which is shared by all passes of
      // the loop.
      npc->SetCurrentAction(nullptr);
    }
  }
}

TEST_F(SmallActionsTest, EventActionRaisesWithItsRecordOrANewEmptyOne) {
  auto given = std::make_shared<OldKovantEventArgs>();
  struct Case {
    const char* what;
    std::function<Ptr<EventAction>(std::shared_ptr<IKovantEventListener>)> make;
    bool expectGiven;
  };
  // There are three ways to be without a record: none given, null given, and one removed after
  // construction. The last shows that a constructor check is not enough and that the action has to
  // look again when it runs.
  const Case cases[] = {
      {"listener only", [](auto l) { return std::make_shared<EventAction>(std::move(l)); }, false},
      {"null record", [](auto l) { return std::make_shared<EventAction>(std::move(l), nullptr); }, false},
      {"record taken away later",
       [](auto l) {
         auto a = std::make_shared<EventAction>(std::move(l));
         a->args = nullptr;
         return a;
       },
       false},
      {"given record", [given](auto l) { return std::make_shared<EventAction>(std::move(l), given); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto listener = std::make_shared<CountingListener>();
    const Ptr<EventAction> action = c.make(listener);
    action->agent = npc;
    action->Start();
    ASSERT_EQ(listener->raised, 1);
    ASSERT_NE(listener->seen, nullptr);
    ASSERT_NE(action->args, nullptr);
    // A record made on the spot is also stored in args, so after Start the listener's pointer and
    // the action's field name the same object in all four cases.
    EXPECT_EQ(listener->seen, action->args.get());
    // Compares addresses: the given record must reach the listener itself, not as a copy with
    // equal contents.
    EXPECT_EQ(listener->seen == given.get(), c.expectGiven);
    if (!c.expectGiven) {
      EXPECT_EQ(listener->seen->SenderData, nullptr);
      EXPECT_EQ(listener->seen->Manager, nullptr);
      EXPECT_EQ(listener->seen->Receiver, nullptr);
    }
    EXPECT_EQ(action->State(), S::Completed);
  }
}

TEST_F(SmallActionsTest, WithoutListenerOrCallbackAnErrorAndTheChainGoesOn) {
  struct Case {
    const char* what;
    Ptr<NPCAction> action;
    const char* error;
  };
  const Case cases[] = {
      {"EventAction without listener", std::make_shared<EventAction>(nullptr),
       "EventAction: Actor [Nurse-id] has no listener to raise; the action finishes"},
      {"LambdaAction without callback", std::make_shared<LambdaAction>(),
       "LambdaAction: Actor [Nurse-id] has no callback to invoke; the action finishes"},
      {"LambdaAction with an empty function", std::make_shared<LambdaAction>(std::function<void()>()),
       "LambdaAction: Actor [Nurse-id] has no callback to invoke; the action finishes"},
  };
  // The error texts quote the actor's id, so it has to be set before the first action runs.
  npc->ID = "Nurse-id";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calls calls = std::make_shared<std::vector<std::string>>();
    auto after = std::make_shared<Probe>("after", Probe::Ends::Never, calls);
    LogCapture log;
    npc->SetCurrentAction(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{c.action, after}));
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << ::testing::PrintToString(log.Texts(LogLevel::Error));
    EXPECT_EQ(c.action->State(), S::Completed);
    // An action with nothing to call counts as completed and not as aborted, and the chain hands
    // out the next step within the same two frames as usual.
    EXPECT_EQ(after->State(), S::InProgress);
    ASSERT_FALSE(calls->empty());
    EXPECT_EQ(calls->front(), "start after");
    npc->SetCurrentAction(nullptr);
  }
}

TEST_F(SmallActionsTest, BothAreMadeByNameWithEmptyFields) {
  for (const char* name : {"EventAction", "LambdaAction"}) {
    SCOPED_TRACE(name);
    const platform::ClassInfo* info = characters::Registry().FindClassByXmlName(name);
    ASSERT_NE(info, nullptr);
    auto action = std::dynamic_pointer_cast<NPCAction>(info->Create());
    ASSERT_NE(action, nullptr);
    if (auto event = std::dynamic_pointer_cast<EventAction>(action)) {
      // The two fields start out differently: the listener is null until someone sets it, while
      // args already holds a record.
      EXPECT_EQ(event->e, nullptr);
      EXPECT_NE(event->args, nullptr);
    }
    LogCapture log;
    action->agent = npc;
    action->Start();
    EXPECT_EQ(action->State(), S::Completed);
    // Made by name, the action has neither listener nor callback. It must complain exactly once
    // and complete all the same.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  }
}

}  // namespace
}  // namespace chartest
