/*
 * Checks the event bus in two ways. The first tests register listeners, raise events and compare a
 * journal of calls, the captured log lines or the saved XML with fixed expectations. The later
 * part plays a seeded sequence of operations once against the real bus through RealBus and once
 * against ModelBus, a simple list-based model; BusRun draws the operations, and its listeners
 * change the bus from inside dispatches. Both passes must draw the same random numbers, so a
 * single differing call shifts what follows and shows in the journals. The real bus is shared by
 * the whole process, hence the reset before each seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "baselib/BaseLibTypes.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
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
  // The delegate keeps a reference to the journal, which must therefore outlive it, and a copy of
  // the name, which is also the method name that the log and Save report.
  return BWKDelegate(
      [&journal, name, removeSelf](BWKEventArgs& e) {
        // Succeeds for a ShowUrgentMessage too, so that one is noted by its text; a PatientDied or
        // a plain BWKEventArgs is noted by its class name.
        auto* m = dynamic_cast<ShowMessage*>(&e);
        journal.push_back(name + ":" + (m ? m->Text : baselib::ShortClassName(typeid(e))));
        // Sets a flag on the event; the listener stays registered until the dispatch has finished.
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
  // Starts true so that the final EXPECT_FALSE proves B ran and found the flag cleared after A had
  // set it.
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
  // The listener is chosen by the class of the object, not of the pointer. Without an object the
  // template argument ShowMessage gives the key and the listener receives a plain BWKEventArgs,
  // hence "message:BWKEventArgs".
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
  // The removal came before "removed" had its turn, yet it is still called: the dispatch goes on
  // with the list it began with.
  EXPECT_EQ(journal, (Journal{"adder", "removed:1"}));
  journal.clear();
  // The adder registers "late" again during this raise, but that second registration has to wait,
  // so "late:2" appears once.
  EventManager::Raise(Message("2"));
  EXPECT_EQ(journal, (Journal{"adder", "late:2"}));
}

TEST_F(EventManagerTest, ATwiceAddedListenerIsCalledTwiceAndRemovedOnceAtATime) {
  BWKDelegate twice = Writer(journal, "twice");
  EventManager::AddListener<ShowMessage>(twice);
  EventManager::AddListener<ShowMessage>(Writer(journal, "other"));
  EventManager::AddListener<ShowMessage>(twice);
  EventManager::Raise(Message("1"));
  // Takes the latest equal registration: [twice, other, twice] becomes [twice, other]. Dropping
  // the first one would put "other:2" before "twice:2".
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
  // Warns because the bus now holds an entry for ShowMessage; on a bus with no entries, as above,
  // removing is silent.
  EventManager::RemoveListener<PatientDied>(only);
  // Leaves an entry with an empty list. The next raise finds it, warns and drops it, after which
  // the class can be registered again.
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
  // The exception leaves Raise before C is called and before the removal that A asked for is
  // carried out, so three listeners remain.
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
  // The bus does not keep the recorder alive; giving up the shared pointer further down is enough
  // to make this listener count as dead.
  EventManager::AddListener<ShowMessage>(BWKDelegate(recorder, &Recorder::OnMessage, "OnMessage"));
  EventManager::AddListener<ShowMessage>(BWKDelegate([&](BWKEventArgs&) { ++lambdaCalls; }, "Owned", owner));
  EventManager::Raise(Message("1"));
  EXPECT_EQ(monitor->heard, 1);
  EXPECT_EQ(recorder->heard, 1);

  // The same method of the same object is the same listener.
  EventManager::RemoveListener<ShowMessage>(BWKDelegate(recorder, &Recorder::OnMessage, "OnMessage"));
  EXPECT_EQ(EventManager::Instance().ListenerCount("game.ShowMessage"), 2u);
  // Registered again so that the second raise meets three dead listeners, one for each way of
  // binding a delegate to an object.
  EventManager::AddListener<ShowMessage>(BWKDelegate(recorder, &Recorder::OnMessage, "OnMessage"));

  platform::engine::Object::Destroy(monitor->GetGameObject());
  platform::engine::Object::Destroy(owner);
  Engine::Step(0.0);
  recorder.reset();
  LogCapture log;
  EventManager::Raise(Message("2"));
  // The one call stems from the first raise; a lambda has no object of its own and dies with the
  // owner passed beside it.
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
  // An empty save is enough, since the test looks at the reference in the listener's node and not
  // at the ledger's data.
  Ptr<XmlData> Save() override { return nullptr; }
};

TEST_F(EventManagerTest, SaveNamesEveryListenerAndStoresSavableTargets) {
  // The type registry is process-wide, so the module is added once even if the test body runs
  // again.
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
  // A Monitor is no ISavable: its listener is still counted and named, but without a target, and
  // an error is logged. The lambda registered for PatientDied has no target object and logs none.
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
  // Shows that A is gone before B is added, and the raise below does the same for B; the journal
  // stays empty only if both resets clear the bus.
  EventManager::Raise(Message("1"));
  EventManager::AddListener<ShowMessage>(Writer(journal, "B"));
  EventManager::ResetOnLoad();
  EventManager::Raise(Message("2"));
  EXPECT_TRUE(journal.empty());
}

TEST_F(EventManagerTest, RunLevelChangesAreAnnouncedInOrder) {
  EventManager::AddListener<GameStateChanged>(BWKDelegate([&](BWKEventArgs& e) {
    // The cast relies on the bus serving a listener with the exact class it registered for.
    journal.push_back(std::string("changed:") + GameStatesName(static_cast<GameStateChanged&>(e).GameState));
  }));
  EventManager::AddListener<GameRunning>(Writer(journal, "running"));
  EventManager::AddListener<GameRunlevel3>(Writer(journal, "level3"));
  EventManager::AddListener<BWKEventArgs>(Writer(journal, "base"));
  struct Case {
    GameStates state;
    Journal events;
  };
  // RunLevel1 reaches none of the more specific listeners here. Setting Running twice announces it
  // twice, so the events do not depend on a change of state. The "base" listener stays silent
  // throughout because the events raised have classes of their own.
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
  // Going to Resetted this way raises none of the events listened to here.
  registry->Reset();
  EXPECT_EQ(registry->State(), GameStates::Resetted);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(EventManager::KeyOf(typeid(GameRunning)), "Brindlewood.Base.GameRunning");
}

}  // namespace

namespace {

// ---- The bus against a plain copy of its rules --------------------------------
//
// A seeded run of adds, removals, raises and deaths of listeners drives the
// bus and, in a second pass, a plain model of the bus's rules (one list per
// event class, searched from the back for the latest registration, a copy
// of the list walked by every dispatch). The listeners add, remove, ask for
// their removal, raise again or fail from inside dispatches. Both passes
// must call the same listeners in the same order, log the same lines and
// keep the same lists.

// The three event classes of the run, by number.
constexpr int kEventClasses = 3;
// k must lie in 0 to 2 and is not checked. The order must match RaiseNumber, RealBus and
// ModelBus::Raise, which test for 0 and 1 and treat the rest as PatientDied.
const std::string& KeyNumber(int k) {
  static const std::string keys[kEventClasses] = {EventManager::KeyOf(typeid(ShowMessage)),
                                                  EventManager::KeyOf(typeid(ShowUrgentMessage)),
                                                  EventManager::KeyOf(typeid(PatientDied))};
  return keys[k];
}

// What the run talks to: the bus or the model.
class Bus {
public:
  virtual ~Bus() = default;
  virtual void Add(int k, BWKDelegate listener) = 0;
  virtual void Remove(int k, const BWKDelegate& listener) = 0;
  virtual void Raise(int k) = 0;
  virtual std::size_t Count(int k) const = 0;
  // Not the same as a count above zero: an entry whose last listener was removed stays until the
  // next raise of its class.
  virtual bool Has(int k) const = 0;
  // Per entry, in entry order: the key, then the listeners' method names.
  virtual std::vector<std::vector<std::string>> Saved() const = 0;
  // The bus's own warning and error lines so far.
  virtual std::vector<std::string> Lines() const = 0;
};

// Builds a new event per call, so a nested raise has a remove flag of its own.
void RaiseNumber(int k) {
  if (k == 0) {
    ShowMessage e;
    EventManager::Raise(e);
  } else if (k == 1) {
    ShowUrgentMessage e;
    EventManager::Raise(e);
  } else {
    PatientDied e;
    EventManager::Raise(e);
  }
}

class RealBus : public Bus {
public:
  void Add(int k, BWKDelegate listener) override {
    if (k == 0) EventManager::AddListener<ShowMessage>(std::move(listener));
    else if (k == 1) EventManager::AddListener<ShowUrgentMessage>(std::move(listener));
    else EventManager::AddListener<PatientDied>(std::move(listener));
  }
  void Remove(int k, const BWKDelegate& listener) override {
    if (k == 0) EventManager::RemoveListener<ShowMessage>(listener);
    else if (k == 1) EventManager::RemoveListener<ShowUrgentMessage>(listener);
    else EventManager::RemoveListener<PatientDied>(listener);
  }
  void Raise(int k) override { RaiseNumber(k); }
  std::size_t Count(int k) const override { return EventManager::Instance().ListenerCount(KeyNumber(k)); }
  bool Has(int k) const override { return EventManager::Instance().HasEntry(KeyNumber(k)); }
  std::vector<std::vector<std::string>> Saved() const override {
    // Reads the order back from the saved XML, where listeners are numbered from 1.
    std::vector<std::vector<std::string>> saved;
    Ptr<XmlData> node = EventManager::Instance().Save();
    for (const auto& [key, entry] : node->Sub) {
      std::vector<std::string> names{key};
      const int n = entry->GetInt("numListener");
      for (int i = 1; i <= n; ++i)
        names.push_back(entry->GetXmlData("listener " + std::to_string(i))->GetStr("method").value_or("?"));
      saved.push_back(std::move(names));
    }
    return saved;
  }
  std::vector<std::string> Lines() const override {
    std::vector<std::string> lines;
    for (const auto& e : log.Entries()) {
      // Keeps the four kinds of line that ModelBus writes too. Others must go, such as the error
      // that Save logs for a target without ISavable, which the model does not imitate.
      const bool bus = e.text.starts_with("Can't add") || e.text.starts_with("Unknown event") ||
                       e.text.starts_with("Delegate for") || e.text.starts_with("Removing listener");
      if (bus) lines.push_back(std::string(platform::LogLevelName(e.level)) + " " + e.text);
    }
    return lines;
  }
  LogCapture log;
};

// The plain rules, as the bus had them before its lists were indexed.
class ModelBus : public Bus {
public:
  using List = std::vector<BWKDelegate>;
  void Add(int k, BWKDelegate listener) override {
    if (!listener) {
      lines.push_back("Error Can't add null callback!");
      return;
    }
    if (Entry* e = Find(k)) Writable(*e).push_back(std::move(listener));
    else entries.push_back({k, std::make_shared<List>(List{std::move(listener)})});
  }
  void Remove(int k, const BWKDelegate& listener) override {
    // An empty bus is silent, while one that has entries for other classes warns below, so this
    // test has to come first.
    if (entries.empty()) return;
    Entry* e = Find(k);
    if (e == nullptr) {
      lines.push_back("Warning Unknown event to remove: " + KeyNumber(k));
      return;
    }
    // A listener missing from an existing entry is no cause for a warning. Searching before
    // Writable avoids copying the list for nothing.
    if (std::find(e->list->begin(), e->list->end(), listener) == e->list->end()) return;
    RemoveLatest(Writable(*e), listener);
  }
  void Raise(int k) override {
    Entry* e = Find(k);
    if (e == nullptr) return;
    if (e->list->empty()) {
      std::erase_if(entries, [k](const Entry& x) { return x.k == k; });
      lines.push_back("Warning Delegate for " + KeyNumber(k) + " is null! Removing for safety reasons!");
      return;
    }
    // The second reference makes Writable copy the list before a change, so this walk keeps its
    // own list. It also keeps the pointers in removals valid until they are used.
    const std::shared_ptr<const List> snapshot = e->list;
    std::vector<const BWKDelegate*> removals;
    ShowMessage message;
    ShowUrgentMessage urgent;
    PatientDied died;
    BWKEventArgs& event = k == 0 ? static_cast<BWKEventArgs&>(message)
                          : k == 1 ? static_cast<BWKEventArgs&>(urgent)
                                   : static_cast<BWKEventArgs&>(died);
    for (const BWKDelegate& listener : *snapshot) {
      // Clears what the previous listener asked for; otherwise one request would remove the
      // listeners after it too.
      event.ResetRemoveFlag();
      if (!listener.Alive()) {
        lines.push_back("Warning Removing listener " + listener.MethodName() + " for: " + KeyNumber(k) +
                        ": its object has been destroyed");
        removals.push_back(&listener);
        continue;
      }
      // If this throws, the removals gathered so far are lost, as the test with the failing
      // listener expects of the real bus.
      listener(event);
      if (event.Remove()) removals.push_back(&listener);
    }
    // Looks the entry up again: a listener may have added a class, which can move the entries in
    // memory, or a nested raise may have dropped this entry.
    Entry* live = Find(k);
    if (live == nullptr) return;
    // Works by equality from the back, not by position: with [d, x, d] and a request from the
    // first d, the last d goes and [d, x] remains.
    for (const BWKDelegate* listener : removals) RemoveLatest(Writable(*live), *listener);
  }
  std::size_t Count(int k) const override {
    const Entry* e = const_cast<ModelBus*>(this)->Find(k);
    return e != nullptr ? e->list->size() : 0;
  }
  bool Has(int k) const override { return const_cast<ModelBus*>(this)->Find(k) != nullptr; }
  std::vector<std::vector<std::string>> Saved() const override {
    std::vector<std::vector<std::string>> saved;
    for (const Entry& e : entries) {
      std::vector<std::string> names{KeyNumber(e.k)};
      for (const BWKDelegate& d : *e.list) names.push_back(d.MethodName());
      saved.push_back(std::move(names));
    }
    return saved;
  }
  std::vector<std::string> Lines() const override { return lines; }

private:
  struct Entry {
    int k;
    std::shared_ptr<List> list;
  };
  Entry* Find(int k) {
    for (Entry& e : entries)
      if (e.k == k) return &e;
    return nullptr;
  }
  static List& Writable(Entry& e) {
    // A count above 1 means a dispatch is walking this list: it keeps the old one, and the entry
    // goes on with a copy. A later change made before another dispatch starts finds a count of 1
    // and needs no further copy.
    if (e.list.use_count() > 1) e.list = std::make_shared<List>(*e.list);
    return *e.list;
  }
  static void RemoveLatest(List& list, const BWKDelegate& d) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (*it == d) {
        // A reverse iterator's base() lies one past its element, hence the step to the next one:
        // for the last of three elements base() is index 3 and std::next(it).base() is index 2.
        list.erase(std::next(it).base());
        return;
      }
    }
  }
  std::vector<Entry> entries;
  std::vector<std::string> lines;
};

struct BusRun;

// A component whose two methods listen.
class Listener : public platform::engine::ScriptBehaviour {
public:
  void OnA(BWKEventArgs& e);
  void OnB(BWKEventArgs& e);
  BusRun* run = nullptr;
  int number = 0;
};

// A shared plain object whose two methods listen.
struct SharedListener {
  void OnA(BWKEventArgs& e);
  void OnB(BWKEventArgs& e);
  BusRun* run = nullptr;
  int number = 0;
};

// One pass of the seeded run over a bus.
struct BusRun {
  // Gives six slots to each of the four kinds that i % 4 selects.
  static constexpr int kPool = 24;

  BusRun(Bus& b, unsigned seed) : bus(b), rng(seed) {
    for (int i = 0; i < kPool; ++i) {
      // The lambdas and listeners built here keep the address of this run, so it must not be moved
      // or copied while they can be called.
      switch (i % 4) {
        case 0:
          lambdas[i] = BWKDelegate([this, i](BWKEventArgs& e) { Called("L" + std::to_string(i), e); },
                                   "L" + std::to_string(i));
          break;
        case 1:
          owners[i] = GameObject::Create("Owner" + std::to_string(i));
          lambdas[i] = BWKDelegate([this, i](BWKEventArgs& e) { Called("O" + std::to_string(i), e); },
                                   "O" + std::to_string(i), owners[i]);
          break;
        case 2:
          components[i] = GameObject::Create("Listener" + std::to_string(i))->AddComponent<Listener>();
          components[i]->run = this;
          components[i]->number = i;
          break;
        default:
          shared[i] = std::make_shared<SharedListener>();
          shared[i]->run = this;
          shared[i]->number = i;
      }
    }
  }
  ~BusRun() {
    for (int i = 0; i < kPool; ++i) {
      // Null for slots of another kind and for those Kill has already destroyed.
      if (owners[i] != nullptr) platform::engine::Object::Destroy(owners[i]);
      if (components[i] != nullptr) platform::engine::Object::Destroy(components[i]->GetGameObject());
    }
    Engine::Step(0.0);
  }

  // A listener of the pool: a fresh delegate each time, equal to the ones
  // made before for the same slot (and null once its target is gone).
  BWKDelegate Make(int i, bool second) {
    // Kinds 0 and 1 hand out a copy of the stored delegate and ignore second; kind 1 does so even
    // after its owner was destroyed. Kinds 2 and 3 give a null delegate once their object is gone,
    // which also exercises the refusal of null callbacks in Add.
    switch (i % 4) {
      case 0:
      case 1:
        return lambdas[i];
      case 2:
        if (components[i] == nullptr) return BWKDelegate(static_cast<Listener*>(nullptr), &Listener::OnA, "gone");
        return second ? BWKDelegate(components[i], &Listener::OnB, "M" + std::to_string(i) + "b")
                      : BWKDelegate(components[i], &Listener::OnA, "M" + std::to_string(i) + "a");
      default:
        if (!shared[i]) return BWKDelegate(std::shared_ptr<SharedListener>(), &SharedListener::OnA, "gone");
        return second ? BWKDelegate(shared[i], &SharedListener::OnB, "S" + std::to_string(i) + "b")
                      : BWKDelegate(shared[i], &SharedListener::OnA, "S" + std::to_string(i) + "a");
    }
  }
  // Gives 0 to n - 1 for n above 0. A plain modulo on mt19937 yields the same numbers for a seed
  // with each standard library, which the standard distributions do not promise.
  int Draw(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // What a called listener does: note itself, then maybe change the bus.
  void Called(const std::string& name, BWKEventArgs& e) {
    journal.push_back(name + "@" + std::to_string(depth));
    // Of 100 rolls, 0 to 17 ask for removal, 18 to 29 add, 30 to 41 remove, 42 to 46 raise again,
    // 47 fails and the rest do nothing. At depth 2 the rolls 42 to 46 do nothing as well, which
    // limits nesting to three dispatches. The roll is drawn per call, so one call too many changes
    // the draws after it.
    const int roll = Draw(100);
    if (roll < 18) e.RemoveFromEventManager();
    else if (roll < 30) bus.Add(Draw(kEventClasses), Make(Draw(kPool), Draw(2) == 1));
    else if (roll < 42) bus.Remove(Draw(kEventClasses), Make(Draw(kPool), Draw(2) == 1));
    else if (roll < 47 && depth < 2) {
      ++depth;
      bus.Raise(Draw(kEventClasses));
      --depth;
    } else if (roll == 47) {
      throw platform::InvalidOperationException("listener failed");
    }
  }

  void Kill(int i) {
    // A slot holds at most one of the three objects. For a plain lambda slot, or one already
    // killed, the last branch resets an empty pointer, which does nothing.
    if (owners[i] != nullptr) {
      platform::engine::Object::Destroy(owners[i]);
      owners[i] = nullptr;
    } else if (components[i] != nullptr) {
      platform::engine::Object::Destroy(components[i]->GetGameObject());
      // Turns later delegates from Make into null ones and keeps the destructor from destroying
      // the object a second time.
      components[i] = nullptr;
    } else {
      shared[i].reset();
    }
    Engine::Step(0.0);
  }

  void Play(int steps) {
    for (int step = 0; step < steps; ++step) {
      // Out of 100 steps about 40 add, 22 remove, 35 raise and 3 kill. k and i are drawn in every
      // step, whether or not the branch uses both.
      const int roll = Draw(100);
      const int k = Draw(kEventClasses);
      const int i = Draw(kPool);
      if (roll < 40) {
        bus.Add(k, Make(i, Draw(2) == 1));
      } else if (roll < 62) {
        bus.Remove(k, Make(i, Draw(2) == 1));
      } else if (roll < 97) {
        try {
          bus.Raise(k);
        } catch (const platform::InvalidOperationException&) {
          journal.push_back("failed");
          // A throw from a nested raise skips the --depth in Called, so the count is set back
          // here.
          depth = 0;
        }
      } else {
        Kill(i);
      }
      // For example "1:2 0:0 1:0 " means two listeners for class 0, no entry for class 1 and an
      // emptied entry for class 2.
      std::string counts;
      for (int c = 0; c < kEventClasses; ++c)
        counts += std::to_string(bus.Has(c)) + ":" + std::to_string(bus.Count(c)) + " ";
      journal.push_back(counts);
    }
  }

  Bus& bus;
  std::mt19937 rng;
  int depth = 0;
  Journal journal;
  BWKDelegate lambdas[kPool];
  GameObject* owners[kPool] = {};
  Listener* components[kPool] = {};
  std::shared_ptr<SharedListener> shared[kPool];
};

// These bodies need the full definition of BusRun and so follow it. Their texts match the method
// names given in Make, such as "M2a" for OnA of slot 2.
void Listener::OnA(BWKEventArgs& e) { run->Called("M" + std::to_string(number) + "a", e); }
void Listener::OnB(BWKEventArgs& e) { run->Called("M" + std::to_string(number) + "b", e); }
void SharedListener::OnA(BWKEventArgs& e) { run->Called("S" + std::to_string(number) + "a", e); }
void SharedListener::OnB(BWKEventArgs& e) { run->Called("S" + std::to_string(number) + "b", e); }

// What one seeded run leaves: the journal of calls, the saved listener
// order and the log lines.
struct BusOutcome {
  Journal journal;
  std::vector<std::vector<std::string>> saved;
  std::vector<std::string> lines;
};

// The parameter hides the abstract Bus and stands for a concrete one. The bus is declared before
// the run because the run refers to it, and the outcome is copied out before the run's destructor
// destroys the listeners.
template <class Bus>
BusOutcome PlayOn(unsigned seed) {
  Bus bus;
  BusRun run(bus, seed);
  run.Play(1500);
  return {run.journal, bus.Saved(), bus.Lines()};
}

TEST_F(EventManagerTest, TheBusKeepsThePlainRulesOverSeededRuns) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    // Empties the bus of delegates from the previous seed, which refer to a BusRun that is gone.
    EventManager::ResetOnLoad();
    const BusOutcome real = PlayOn<RealBus>(seed);
    const BusOutcome model = PlayOn<ModelBus>(seed);
    // The 1500 steps alone leave 1500 lines of counts, so more than half of the journal must come
    // from listener calls and failures; a run with few calls would prove little.
    EXPECT_GT(real.journal.size(), 3000u);
    EXPECT_EQ(real.journal, model.journal);
    EXPECT_EQ(real.saved, model.saved);
    EXPECT_EQ(real.lines, model.lines);
  }
}

}  // namespace
