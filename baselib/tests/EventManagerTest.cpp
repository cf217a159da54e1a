#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/BaseLibTypes.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace game {
// Events of a test catalogue: a base event and one derived from it.
class ShowMessage : public BWKEventArgs {
public:
  std::string Text;
};
class ShowUrgentMessage : public ShowMessage {};
class PatientDied : public BWKEventArgs {};
}  // namespace game

namespace {

using game::PatientDied;
using game::ShowMessage;
using game::ShowUrgentMessage;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;

using Journal = std::vector<std::string>;

// A listener that writes "<name>:<text or event class>" and may ask for its removal.
BWKDelegate Writer(Journal& journal, std::string name, bool removeSelf = false) {
  return BWKDelegate(
      [&journal, name, removeSelf](BWKEventArgs& e) {
        auto* m = dynamic_cast<ShowMessage*>(&e);
        journal.push_back(name + ":" + (m ? m->Text : baselib::ShortClassName(typeid(e))));
        if (removeSelf) e.RemoveFromEventManager();
      },
      name);
}

std::shared_ptr<ShowMessage> Message(std::string text) {
  auto m = std::make_shared<ShowMessage>();
  m->Text = std::move(text);
  return m;
}

class EventManagerTest : public basetest::BaseLibTest {
protected:
  Journal journal;
};

TEST_F(EventManagerTest, AListenerThatRemovesItselfIsCalledOnceAndTheOthersGoOn) {
  bool flagSeenByB = true;
  EventManager::AddListener<ShowMessage>(Writer(journal, "A", true));
  EventManager::AddListener<ShowMessage>(BWKDelegate([&](BWKEventArgs& e) {
    flagSeenByB = e.Remove();
    journal.push_back("B");
  }));
  EventManager::Raise(Message("1"));
  EventManager::Raise(Message("2"));
  EXPECT_EQ(journal, (Journal{"A:1", "B", "B"}));
  EXPECT_FALSE(flagSeenByB);
}

TEST_F(EventManagerTest, OnlyTheExactRunTimeClassIsServed) {
  EventManager::AddListener<BWKEventArgs>(Writer(journal, "base"));
  EventManager::AddListener<ShowMessage>(Writer(journal, "message"));
  EventManager::AddListener<ShowUrgentMessage>(Writer(journal, "urgent"));
  struct Case {
    const char* name;
    std::function<void()> raise;
    Journal expected;
  };
  const Case cases[] = {
      {"message", [] { EventManager::Raise(Message("m")); }, {"message:m"}},
      {"urgent through a base pointer",
       [] {
         std::shared_ptr<ShowMessage> e = std::make_shared<ShowUrgentMessage>();
         e->Text = "u";
         EventManager::Raise(e);
       },
       {"urgent:u"}},
      {"absent event", [] { EventManager::Raise<ShowMessage>(nullptr); }, {"message:BWKEventArgs"}},
      {"no listeners", [] { EventManager::Raise(std::make_shared<PatientDied>()); }, {}},
      {"plain base event", [] { EventManager::Raise<BWKEventArgs>(); }, {"base:BWKEventArgs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    LogCapture log;
    c.raise();
    EXPECT_EQ(journal, c.expected);
    EXPECT_TRUE(log.Entries().empty());
  }
}

TEST_F(EventManagerTest, ChangesDuringADispatchTakeEffectAfterIt) {
  BWKDelegate late = Writer(journal, "late");
  BWKDelegate removedLater = Writer(journal, "removed");
  EventManager::AddListener<ShowMessage>(BWKDelegate([&](BWKEventArgs&) {
    journal.push_back("adder");
    EventManager::AddListener<ShowMessage>(late);
    EventManager::RemoveListener<ShowMessage>(removedLater);
  }));
  EventManager::AddListener<ShowMessage>(removedLater);
  EventManager::Raise(Message("1"));
  EXPECT_EQ(journal, (Journal{"adder", "removed:1"}));
  journal.clear();
  EventManager::Raise(Message("2"));
  EXPECT_EQ(journal, (Journal{"adder", "late:2"}));
}

TEST_F(EventManagerTest, ATwiceAddedListenerIsCalledTwiceAndRemovedOnceAtATime) {
  BWKDelegate twice = Writer(journal, "twice");
  EventManager::AddListener<ShowMessage>(twice);
  EventManager::AddListener<ShowMessage>(Writer(journal, "other"));
  EventManager::AddListener<ShowMessage>(twice);
  EventManager::Raise(Message("1"));
  EventManager::RemoveListener<ShowMessage>(twice);
  EventManager::Raise(Message("2"));
  EXPECT_EQ(journal, (Journal{"twice:1", "other:1", "twice:1", "twice:2", "other:2"}));
}

TEST_F(EventManagerTest, EmptyEntriesUnknownClassesAndNullCallbacks) {
  LogCapture log;
  BWKDelegate only = Writer(journal, "only");
  EventManager::RemoveListener<ShowMessage>(only);  // fresh bus: silent
  EventManager::AddListener<ShowMessage>(BWKDelegate());
  EventManager::AddListener<ShowMessage>(only);
  EventManager::RemoveListener<PatientDied>(only);
  EventManager::RemoveListener<ShowMessage>(only);
  const std::string key = EventManager::KeyOf(typeid(ShowMessage));
  EXPECT_TRUE(EventManager::Instance().HasEntry(key));
  EventManager::Raise(Message("x"));
  EXPECT_FALSE(EventManager::Instance().HasEntry(key));
  EventManager::AddListener<ShowMessage>(only);
  EventManager::Raise(Message("y"));
  EXPECT_EQ(journal, Journal{"only:y"});
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Can't add null callback!"});
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            (std::vector<std::string>{"Unknown event to remove: " + EventManager::KeyOf(typeid(PatientDied)),
                                      "Delegate for " + key + " is null! Removing for safety reasons!"}));
  EXPECT_EQ(key, "game.ShowMessage");
}

TEST_F(EventManagerTest, AFailingListenerEndsTheDispatchAndDropsItsRemovals) {
  EventManager::AddListener<ShowMessage>(Writer(journal, "A", true));
  EventManager::AddListener<ShowMessage>(
      BWKDelegate([](BWKEventArgs&) { throw platform::InvalidOperationException("kaputt"); }));
  EventManager::AddListener<ShowMessage>(Writer(journal, "C"));
  EXPECT_THROW(EventManager::Raise(Message("1")), platform::InvalidOperationException);
  EXPECT_EQ(journal, Journal{"A:1"});
  EXPECT_EQ(EventManager::Instance().ListenerCount("game.ShowMessage"), 3u);
}

// A component listening on the bus with one of its methods.
class Monitor : public platform::engine::ScriptBehaviour {
public:
  void OnMessage(BWKEventArgs&) { ++heard; }
  int heard = 0;
};

// A plain object listening on the bus.
struct Recorder {
  void OnMessage(BWKEventArgs&) { ++heard; }
  int heard = 0;
};

TEST_F(EventManagerTest, ListenersOfDestroyedObjectsAreDroppedWithoutACall) {
  auto* monitor = GameObject::Create("Monitor")->AddComponent<Monitor>();
  auto recorder = std::make_shared<Recorder>();
  GameObject* owner = GameObject::Create("Owner");
  int lambdaCalls = 0;
  EventManager::AddListener<ShowMessage>(BWKDelegate(monitor, &Monitor::OnMessage, "OnMessage"));
  EventManager::AddListener<ShowMessage>(BWKDelegate(recorder, &Recorder::OnMessage, "OnMessage"));
  EventManager::AddListener<ShowMessage>(BWKDelegate([&](BWKEventArgs&) { ++lambdaCalls; }, "Owned", owner));
  EventManager::Raise(Message("1"));
  EXPECT_EQ(monitor->heard, 1);
  EXPECT_EQ(recorder->heard, 1);

  // The same method of the same object is the same listener.
  EventManager::RemoveListener<ShowMessage>(BWKDelegate(recorder, &Recorder::OnMessage, "OnMessage"));
  EXPECT_EQ(EventManager::Instance().ListenerCount("game.ShowMessage"), 2u);
  EventManager::AddListener<ShowMessage>(BWKDelegate(recorder, &Recorder::OnMessage, "OnMessage"));

  platform::engine::Object::Destroy(monitor->GetGameObject());
  platform::engine::Object::Destroy(owner);
  Engine::Step(0.0);
  recorder.reset();
  LogCapture log;
  EventManager::Raise(Message("2"));
  EXPECT_EQ(lambdaCalls, 1);
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 3u);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "Removing listener OnMessage for: game.ShowMessage"));
  EXPECT_EQ(EventManager::Instance().ListenerCount("game.ShowMessage"), 0u);
}

// A shared listener that is saved by reference.
class Ledger : public platform::Reflectable, public ISavable {
public:
  void OnMessage(BWKEventArgs&) {}
  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }
};

TEST_F(EventManagerTest, SaveNamesEveryListenerAndStoresSavableTargets) {
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("baselib_bus_test",
                                               [](platform::TypeModule& m) { m.Class<Ledger>("Ledger").Namespace("Test"); });
  });
  auto ledger = std::make_shared<Ledger>();
  auto* monitor = GameObject::Create("Monitor")->AddComponent<Monitor>();
  EventManager::AddListener<ShowMessage>(BWKDelegate(ledger, &Ledger::OnMessage, "OnMessage"));
  EventManager::AddListener<ShowMessage>(BWKDelegate(monitor, &Monitor::OnMessage, "OnMonitor"));
  EventManager::AddListener<PatientDied>(Writer(journal, "Died"));
  LogCapture log;
  Ptr<XmlData> node = EventManager::Instance().Save();
  Ptr<XmlData> messages = node->GetXmlData("game.ShowMessage");
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->GetInt("numListener"), 2);
  EXPECT_EQ(messages->GetXmlData("listener 1")->GetStr("method"), "OnMessage");
  EXPECT_TRUE(messages->GetXmlData("listener 1")->GetStr("target").value_or("").starts_with("ObjectReference_"));
  EXPECT_EQ(messages->GetXmlData("listener 2")->GetStr("method"), "OnMonitor");
  EXPECT_FALSE(messages->GetXmlData("listener 2")->Contains("target"));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Monitor does not implement ISavable"});
  EXPECT_EQ(node->GetXmlData("game.PatientDied")->GetInt("numListener"), 1);
}

TEST_F(EventManagerTest, LogMessagesTracesRaisesAndCalls) {
  EventManager::Instance().LogMessages = true;
  EventManager::AddListener<ShowMessage>(Writer(journal, "Presenter"));
  LogCapture log;
  EventManager::Raise(Message("1"));
  EXPECT_EQ(log.Texts(LogLevel::Information),
            (std::vector<std::string>{"Raising Event: game.ShowMessage with + 1 listeners",
                                      "Invoking: Presenter for: game.ShowMessage"}));
}

TEST_F(EventManagerTest, ResetOnLoadStartsAnEmptyBus) {
  EventManager::AddListener<ShowMessage>(Writer(journal, "A"));
  EventManager::Reset();
  EventManager::Raise(Message("1"));
  EventManager::AddListener<ShowMessage>(Writer(journal, "B"));
  EventManager::ResetOnLoad();
  EventManager::Raise(Message("2"));
  EXPECT_TRUE(journal.empty());
}

TEST_F(EventManagerTest, RunLevelChangesAreAnnouncedInOrder) {
  EventManager::AddListener<GameStateChanged>(BWKDelegate([&](BWKEventArgs& e) {
    journal.push_back(std::string("changed:") + GameStatesName(static_cast<GameStateChanged&>(e).GameState));
  }));
  EventManager::AddListener<GameRunning>(Writer(journal, "running"));
  EventManager::AddListener<GameRunlevel3>(Writer(journal, "level3"));
  EventManager::AddListener<BWKEventArgs>(Writer(journal, "base"));
  struct Case {
    GameStates state;
    Journal events;
  };
  const Case cases[] = {
      {GameStates::RunLevel1, {"changed:RunLevel1"}},
      {GameStates::RunLevel3, {"changed:RunLevel3", "level3:GameRunlevel3"}},
      {GameStates::Running, {"changed:Running", "running:GameRunning"}},
      {GameStates::Running, {"changed:Running", "running:GameRunning"}},
  };
  UniqueIDManager* registry = UniqueIDManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(GameStatesName(c.state));
    journal.clear();
    LogCapture log;
    registry->SetStateDONOTUSE(c.state);
    EXPECT_EQ(journal, c.events);
    EXPECT_EQ(registry->State(), c.state);
    EXPECT_TRUE(log.Contains(LogLevel::Information, std::string("Entering RunLevel: ") + GameStatesName(c.state)));
  }
  journal.clear();
  registry->Reset();
  EXPECT_EQ(registry->State(), GameStates::Resetted);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(EventManager::KeyOf(typeid(GameRunning)), "Brindlewood.Base.GameRunning");
}

}  // namespace
