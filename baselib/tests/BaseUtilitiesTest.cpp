/*
 * Exercises the small helpers of the base library: linked connector ends, checks with a rescue,
 * the coroutine runner, component and transform helpers, message broadcasts and debug texts.
 * Connector, check and text tests are tables whose rows hold an action or a text and its expected
 * outcome. Tests that need game objects use RunnerTest, whose base fixture resets the engine after
 * each one. Log output is part of the expected result in several tests, so a LogCapture must be
 * alive before the call it is meant to observe.
 */
#include <gtest/gtest.h>

#include <any>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/Check.h"
#include "baselib/Connector.h"
#include "baselib/CoroutineRunner.h"
#include "baselib/ExtensionMethods.h"
#include "baselib/PrintDataType.h"
#include "baselib/SerializableDictionary.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Routine;
using End = Connector<int, int>;

// Records every callback an end receives, as "<end> broke <other>" or
// "<end> established <other>".
struct CallbackLog {
  std::vector<std::string> lines;
  // Replaces the end's callbacks with ones that write to this log. They hold a pointer to the log,
  // so the log must outlive any call they can still receive.
  void Watch(End& end) {
    const int me = end.GetMyContent();
    end.ConnectionBroke = [this, me](End* other) { lines.push_back(Line(me, "broke", other)); };
    end.ConnectionEstablished = [this, me](End* other) { lines.push_back(Line(me, "established", other)); };
  }
  static std::string Line(int me, const char* what, End* other) {
    return std::to_string(me) + " " + what + " " + (other ? std::to_string(other->GetMyContent()) : "none");
  }
};

// Get answers the partner's content, and 0 when there is no link, which is why the ends are
// numbered from 1. An end that acts gets no callback itself; only its old and new partners do.
TEST(ConnectorTest, LinkingTellsTheOtherEndsOnly) {
  End a(1), b(2), c(3);
  CallbackLog log;
  for (End* e : {&a, &b, &c}) log.Watch(*e);
  struct Step {
    const char* name;
    std::function<void()> act;
    int a, b, c;
    std::vector<std::string> calls;
  };
  // The rows build on one another: each starts from the links the previous one left. In "B links
  // C", A is still linked to B, so A hears that 2 broke away before C hears that 2 arrived. The
  // table must end with all ends unlinked, because the log is destroyed before them and a link
  // broken that late would call into it.
  const Step steps[] = {
      {"fresh", [] {}, 0, 0, 0, {}},
      {"A links B", [&] { a.Set(&b); }, 2, 1, 0, {"2 established 1"}},
      {"B links C", [&] { b.Set(&c); }, 0, 3, 2, {"1 broke 2", "3 established 2"}},
      {"C disconnects", [&] { c.Disconnect(); }, 0, 0, 0, {"2 broke 3"}},
      {"A links B again", [&] { a.Set(&b); }, 2, 1, 0, {"2 established 1"}},
      {"A links B while linked", [&] { a.Set(&b); }, 2, 1, 0, {"2 broke 1", "2 established 1"}},
      {"C takes B from A", [&] { c.Set(&b); }, 0, 3, 2, {"1 broke 2", "2 established 3"}},
      {"C links nothing", [&] { c.Set(static_cast<End*>(nullptr)); }, 0, 0, 0, {"2 broke 3"}},
      {"an unlinked end disconnects", [&] { a.Disconnect(); }, 0, 0, 0, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    log.lines.clear();
    s.act();
    EXPECT_EQ(a.Get(), s.a);
    EXPECT_EQ(b.Get(), s.b);
    EXPECT_EQ(c.Get(), s.c);
    EXPECT_EQ(log.lines, s.calls);
  }
}

// The callback reads the content of the end that is being destroyed, so that content must still be
// readable while the link is being broken.
TEST(ConnectorTest, ADestroyedEndBreaksItsLink) {
  End bed(7);
  std::vector<int> broke;
  bed.ConnectionBroke = [&](End* other) { broke.push_back(other->GetMyContent()); };
  {
    // The inner scope ends the patient's life while the bed is still there to be told.
    End patient(42);
    patient.Set(&bed);
    EXPECT_EQ(bed.Get(), 42);
  }
  // Checks the stored pointer itself, since a 0 from Get could also be a partner's content.
  EXPECT_EQ(bed.GetCounterpartDONOTUSE(), nullptr);
  EXPECT_EQ(bed.Get(), 0);
  EXPECT_EQ(broke, std::vector<int>{42});
}

// Ensure answers true when the check holds or its rescue succeeds, and logs the message only
// otherwise. An action without a result counts as a successful rescue, while a null or empty
// function counts as a failed one. Without a given type the message is logged as an error.
TEST(CheckTest, EnsureLogsOnlyWhatIsNotRescued) {
  struct Case {
    const char* name;
    std::function<bool()> ensure;
    bool answer;
    std::vector<std::string> infos, warnings, errors;
  };
  int ran = 0;
  // The calls are wrapped in lambdas so that they run inside the loop, while that row's LogCapture
  // is active.
  const Case cases[] = {
      {"true check", [] { return Check::Ensure(true, "nie"); }, true, {}, {}, {}},
      {"action rescue", [&] { return Check::Ensure(false, [&] { ++ran; }, "Bett fehlt"); }, true, {}, {}, {}},
      {"function rescue that fails",
       [] { return Check::Ensure(false, [] { return false; }, "Bett fehlt", Check::MsgType::Log); }, false,
       {"Bett fehlt"}, {}, {}},
      {"function rescue that helps", [] { return Check::Ensure(false, [] { return true; }, "Bett fehlt"); }, true,
       {}, {}, {}},
      {"absent rescue", [] { return Check::Ensure(false, std::function<bool()>(), "Bett fehlt"); }, false, {}, {},
       {"Bett fehlt"}},
      {"null rescue", [] { return Check::Ensure(false, nullptr, "Bett fehlt", Check::MsgType::Warning); }, false, {},
       {"Bett fehlt"}, {}},
      {"no message", [] { return Check::Ensure(false); }, false, {}, {}, {}},
      {"warning", [] { return Check::Ensure(false, "Monitor aus", Check::MsgType::Warning); }, false, {},
       {"Monitor aus"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(c.ensure(), c.answer);
    EXPECT_EQ(log.Texts(LogLevel::Information), c.infos);
    EXPECT_EQ(log.Texts(LogLevel::Warning), c.warnings);
    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors);
  }
  // The action rescue must really have run, and only once.
  EXPECT_EQ(ran, 1);
}

// The counter rises only when the routine is resumed after its last yield, so it shows that the
// body ran to its end. The routine keeps the pointer, so the int must live until then.
Routine Values(int* after) {
  co_yield 1;
  co_yield 2;
  ++*after;
}

class RunnerTest : public basetest::BaseLibTest {};

TEST_F(RunnerTest, CoroutineWithDataKeepsTheLastValueUntilDone) {
  int after = 0;
  // The first value is there as soon as the object is built, before any engine step. Building it
  // also creates the object that carries the runner.
  CoroutineWithData<int> data(Values(&after));
  ASSERT_NE(GameObject::Find("CoroutineRunner"), nullptr);
  EXPECT_EQ(CoroutineRunner::Instance(), GameObject::Find("CoroutineRunner")->GetComponent<CoroutineRunner>());
  // Each row is what can be seen before the step that ends its pass. The second step resumes the
  // routine after its last yield, so the third row is done but still holds 2. One more step
  // follows and must not run the routine again.
  const std::vector<std::pair<bool, int>> expected = {{false, 1}, {false, 2}, {true, 2}};
  for (std::size_t step = 0; step < expected.size(); ++step) {
    SCOPED_TRACE(step + 1);
    EXPECT_EQ(data.IsDone(), expected[step].first);
    EXPECT_EQ(data.Result(), expected[step].second);
    Engine::Step(0.02);
  }
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(data.coroutine().IsRunning());
}

// Instance must notice that its stored runner was destroyed and make a new one.
TEST_F(RunnerTest, ADestroyedRunnerIsReplaced) {
  CoroutineRunner* first = CoroutineRunner::Instance();
  EXPECT_EQ(CoroutineRunner::Instance(), first);
  platform::engine::Object::Destroy(first->GetGameObject());
  // The destruction is complete after this step, so the pointer in first must not be used from
  // here on.
  Engine::Step(0.02);
  CoroutineRunner* second = CoroutineRunner::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Name(), "CoroutineRunner");
}

// Components for the copies: registered members are copied, own ones only.
class Pump : public UniqueID {
public:
  std::int32_t Rate = 0;
  std::string Drug;
  float Volume() const { return m_volume; }
  void SetVolume(float v) { m_volume = v; }

private:
  // Private and registered only through its getter and setter, so copying it shows that properties
  // are copied as well as fields.
  float m_volume = 0.0f;
};
class Syringe : public UniqueID {
public:
  // Has the same name and type as the member of Pump, so a copy that matched members by name alone
  // would wrongly succeed.
  std::int32_t Rate = 0;
};

// Guarded because the registry is shared by the whole process and the module may be added only
// once. Neither class names UniqueID as its base here.
void RegisterPumps() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::TypeRegistry::Global().AddModule("baselib_utilities_test", [](platform::TypeModule& m) {
      m.Class<Pump>("Pump")
          .Namespace("Test")
          .NoFactory()
          .Field("Rate", &Pump::Rate)
          .Field("Drug", &Pump::Drug)
          .Property("Volume", &Pump::Volume, &Pump::SetVolume);
      m.Class<Syringe>("Syringe").Namespace("Test").NoFactory().Field("Rate", &Syringe::Rate);
    });
  });
}

TEST_F(RunnerTest, GetCopyOfCopiesOwnMembersOfTheSameClassOnly) {
  RegisterPumps();
  auto* model = GameObject::Create("Perfusor")->AddComponent<Pump>();
  model->Rate = 5;
  model->Drug = "Noradrenalin";
  model->SetVolume(50.0f);
  // Set so that the copy can be seen to keep an ID of its own: ID is inherited from UniqueID and
  // must not be copied.
  model->ID = "Pump1";
  auto* copy = ExtensionMethods::AddComponent<Pump>(GameObject::Create("Perfusor 2"), model);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Rate, 5);
  EXPECT_EQ(copy->Drug, "Noradrenalin");
  EXPECT_EQ(copy->Volume(), 50.0f);
  EXPECT_NE(copy->ID, "Pump1") << "inherited members stay";

  auto* syringe = GameObject::Create("Spritze")->AddComponent<Syringe>();
  syringe->Rate = 9;
  // Both pointers have the static type UniqueID, but one object is a Syringe and the other a Pump.
  // The copy must compare the real classes, answer null and leave Rate at 9 instead of 5.
  UniqueID* asBase = syringe;
  const UniqueID* other = model;
  EXPECT_EQ(ExtensionMethods::GetCopyOf<UniqueID>(asBase, other), nullptr);
  EXPECT_EQ(syringe->Rate, 9);
}

// Works on a chain of three objects, "Bett 4" above "Rahmen" above "Gitter", where only the lowest
// has a Bed at first.
TEST_F(RunnerTest, ComponentSearchesAndTransformHelpers) {
  auto* bed = GameObject::Create("Bett 4");
  auto* frame = GameObject::Create("Rahmen", bed->GetTransform());
  auto* rail = GameObject::Create("Gitter", frame->GetTransform());
  auto* childBed = rail->AddComponent<basetest::Bed>();
  EXPECT_EQ(ExtensionMethods::GetComponentInAll<basetest::Bed>(bed), childBed);
  EXPECT_EQ(ExtensionMethods::AddMissingComponent<basetest::Bed>(rail), childBed);
  // The search for a missing component looks at the object itself only: the Bed two levels down
  // does not count, so a new one is added.
  auto* own = ExtensionMethods::AddMissingComponent<basetest::Bed>(bed);
  EXPECT_NE(own, childBed);
  // The object's own component comes before those of its children.
  EXPECT_EQ(ExtensionMethods::GetComponentsInAll<basetest::Bed>(bed), (std::vector<basetest::Bed*>{own, childBed}));
  basetest::Bed* seen = nullptr;
  EXPECT_TRUE(ExtensionMethods::HasComponent<basetest::Bed>(rail, std::function<void(basetest::Bed*)>(
                                                                         [&](basetest::Bed* b) { seen = b; })));
  EXPECT_EQ(seen, childBed);
  EXPECT_FALSE(ExtensionMethods::HasComponent<basetest::Frame>(own));
  {
    LogCapture log;
    EXPECT_EQ(ExtensionMethods::GetComponent<basetest::Frame>(frame, true), nullptr);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    // Only the start and the end of the message are compared; the text between them is left open.
    EXPECT_EQ(log.Texts(LogLevel::Error)[0].rfind("Component ", 0), 0u);
    EXPECT_TRUE(log.Texts(LogLevel::Error)[0].ends_with("Frame does not exist in Rahmen"));
  }
  // The search covers the starting transform and everything below it, but never goes up: from
  // "Rahmen" the name "Bett 4" is not found. A null start gives null.
  EXPECT_EQ(ExtensionMethods::FindRecursive(bed->GetTransform(), "Gitter"), rail->GetTransform());
  EXPECT_EQ(ExtensionMethods::FindRecursive(bed->GetTransform(), "Bett 4"), bed->GetTransform());
  EXPECT_EQ(ExtensionMethods::FindRecursive(frame->GetTransform(), "Bett 4"), nullptr);
  EXPECT_EQ(ExtensionMethods::FindRecursive(nullptr, "Gitter"), nullptr);

  bed->GetTransform()->SetPosition({1.0f, 2.0f, 3.0f});
  frame->GetTransform()->SetLocalPosition({1.0f, 1.0f, 1.0f});
  // The frame starts at world position (2, 3, 4), its parent's (1, 2, 3) plus its local (1, 1, 1).
  // Setting the world y to 10 makes the local y 10 - 2 = 8, which the last check relies on.
  ExtensionMethods::SetY(frame->GetTransform(), 10.0f);
  EXPECT_EQ(frame->GetTransform()->Position(), (platform::engine::Vector3{2.0f, 10.0f, 4.0f}));
  ExtensionMethods::SetLocalZ(frame->GetTransform(), -1.0f);
  EXPECT_EQ(frame->GetTransform()->LocalPosition(), (platform::engine::Vector3{1.0f, 8.0f, -1.0f}));
}

// Counts the messages it receives.
class Pager : public platform::engine::ScriptBehaviour {
public:
  std::vector<std::string> pages;
  void Awake() override {
    // The cast needs exactly a std::string in the argument and throws for anything else, even a
    // string literal. That is why the broadcast below wraps its text in std::string.
    RegisterMessage("Alarm", [this](const std::any& arg) { pages.push_back(std::any_cast<std::string>(arg)); });
  }
};

// Covers three root objects and one child. The nurse sits below the station and must be reached
// through it, and each pager must receive the message exactly once.
TEST_F(RunnerTest, BroadcastAllReachesEveryObjectOfEveryRoot) {
  auto* station = GameObject::Create("Station")->AddComponent<Pager>();
  auto* nurse = GameObject::Create("Pflege", station->GetTransform())->AddComponent<Pager>();
  // A root without a receiver: the broadcast must pass over it without logging an error.
  GameObject::Create("Flur");
  auto* doctor = GameObject::Create("Arzt")->AddComponent<Pager>();
  LogCapture log;
  ExtensionMethods::BroadcastAll(nullptr, "Alarm", std::string("Schockraum 1"));
  for (const Pager* p : {station, nurse, doctor}) EXPECT_EQ(p->pages, std::vector<std::string>{"Schockraum 1"});
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST(PrintDataTypeTest, DebugTextsOfContainers) {
  Serialization::SerializableDictionary<std::string, int> doses;
  doses.Set("a", 1);
  doses.Set("b", 22);
  // Must be created before the table, because the texts are worked out while the table is being
  // filled and not in the loop.
  LogCapture log;
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // An absent element prints as nothing but keeps its separator, so "x" followed by an absent
  // string gives "x,". A single string is put in quotes, while strings inside a container are not.
  const Case cases[] = {
      {"list", PrintDataType::WriteObjectAsString(std::vector<int>{1, 2, 3}), "1,2,3"},
      {"queue", PrintDataType::WriteObjectAsString(std::deque<std::string>{"a", "b"}), "a,b"},
      {"dictionary", PrintDataType::WriteObjectAsString(doses), "a->1,b->22"},
      {"ordered map", PrintDataType::WriteObjectAsString(std::map<std::string, int>{{"a", 1}}), "a->1"},
      {"string", PrintDataType::WriteObjectAsString(std::string("abc")), "\"abc\""},
      {"empty list", PrintDataType::WriteObjectAsString(std::vector<int>{}), ""},
      {"absent elements", PrintDataType::WriteObjectAsString(std::vector<Str>{Str("x"), std::nullopt}), "x,"},
      {"integer", PrintDataType::WriteObjectAsString(5), "Unknown Type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
  // Only the integer row may log, and it names the type it could not print.
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Unknown Type: int"});
}

}  // namespace
