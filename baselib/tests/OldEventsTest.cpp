/*
 * Checks the older event system: a list of listeners that is raised with one argument object, and
 * the listener kinds that call a method by name or set an animator trigger. Raise hands the
 * arguments to each listener, and the answer decides whether that listener stays in the list.
 * By-name calls go through the type registry, so the fixture registers the test classes and their
 * methods before a test runs. Listeners can also be saved to XML data and loaded again, after
 * which they must find the same live target.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/BaseLibTypes.h"
#include "baselib/OldEvents.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;

// A bed spot that is told when a bed arrives, through a method called by name.
class BedSpot : public UniqueID {
public:
  // A call without data, or without a "bed" entry, is noted as an empty string, so the length of
  // the list also counts the calls.
  void OnBedArrived(OldKovantEventArgs& e) { arrivals.push_back(e.SenderData ? e.SenderData->GetStr("bed").value_or("") : ""); }
  std::vector<std::string> arrivals;
};

// A plain object with a method called by name.
class Counter : public platform::Reflectable {
public:
  void Count(OldKovantEventArgs&) { ++count; }
  int count = 0;
};

void RegisterTestTypes() {
  // The fixture's SetUp runs before each test, but the module must be added to the global registry
  // once only.
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("baselib_old_events_test", [](platform::TypeModule& m) {
      m.Class<BedSpot>("BedSpot").NoFactory().Method("OnBedArrived", &BedSpot::OnBedArrived);
      m.Class<Counter>("Counter").Method("Count", &Counter::Count);
    });
  });
}

// A listener that notes its calls and answers as told.
class Noter : public IKovantEventListener {
public:
  // The journal is held by reference and shared by several listeners, which is how their relative
  // order becomes visible. It must outlive them.
  Noter(std::vector<std::string>& journal, std::string name, EventReturn answer)
      : m_journal(journal), m_name(std::move(name)), m_answer(answer) {}
  EventReturn Raise(OldKovantEventArgs& e) override {
    m_journal.push_back(m_name);
    // Notes which list the arguments name at the time of the call, to show that Raise fills it in.
    managers.push_back(e.Manager);
    return m_answer;
  }
  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }
  std::vector<OldEventManager*> managers;

private:
  std::vector<std::string>& m_journal;
  std::string m_name;
  EventReturn m_answer;
};

class OldEventsTest : public basetest::BaseLibTest {
protected:
  void SetUp() override { RegisterTestTypes(); }
  std::vector<std::string> journal;
};

TEST_F(OldEventsTest, ListsCallACopyAndDropWhoAnswersRemove) {
  OldEventManager list;
  auto once = std::make_shared<Noter>(journal, "once", EventReturn::RemoveEvent);
  auto always = std::make_shared<Noter>(journal, "always", EventReturn::ContinueListening);
  list.Add(once);
  LogCapture log;
  list.Add(always);
  list.Add(always);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"The event is already registered"});
  OldKovantEventArgs e;
  list.Raise(e);
  list.Raise(e);
  // A duplicate Add logs an error but still adds. The first Raise calls once, always, always; the
  // second calls always twice, since "once" has answered RemoveEvent. That makes five entries.
  EXPECT_EQ(journal, (std::vector<std::string>{"once", "always", "always", "always", "always"}));
  EXPECT_EQ(always->managers.front(), &list);
  list.Remove(always.get());
  // Two equal entries were left, and Remove takes out just one of them.
  EXPECT_EQ(list.listener.size(), 1u);
}

TEST_F(OldEventsTest, IDEventCallsItsTargetsMethodByName) {
  auto* spot = GameObject::Create("Spot 1")->AddComponent<BedSpot>();
  auto data = std::make_shared<XmlData>();
  data->Add("bed", "Bett 3");
  OldEventManager list;
  // No answer is given here, so the default applies, which is RemoveEvent: this listener is called
  // a single time.
  auto byDefault = std::make_shared<IDEvent>(spot, "OnBedArrived", data);
  auto staying = std::make_shared<IDEvent>(spot, "OnBedArrived", nullptr, EventReturn::ContinueListening);
  list.Add(byDefault);
  list.Add(staying);
  OldKovantEventArgs e;
  list.Raise(e);
  list.Raise(e);
  // The first Raise gives "Bett 3" from the listener with data and "" from the one without. The
  // second reaches the staying listener alone and adds another "".
  EXPECT_EQ(spot->arrivals, (std::vector<std::string>{"Bett 3", "", ""}));
  EXPECT_EQ(list.listener.size(), 1u);
  // The receiver is overwritten at each call, so after the last Raise it is the listener called
  // last.
  EXPECT_EQ(e.Receiver, staying.get());

  auto counter = std::make_shared<Counter>();
  // The target need not be a component: a shared Reflectable with a registered method works as
  // well.
  IDEvent plain(std::static_pointer_cast<platform::Reflectable>(counter), "Count");
  EXPECT_EQ(plain.Raise(e), EventReturn::RemoveEvent);
  EXPECT_EQ(counter->count, 1);
}

TEST_F(OldEventsTest, IDEventFindsItsTargetAtCallTimeAndSkipsMissingOnes) {
  auto* spot = GameObject::Create("Spot 1")->AddComponent<BedSpot>();
  IDEvent listener(spot, "OnBedArrived", nullptr, EventReturn::ContinueListening);
  IDEvent wrongName(spot, "OnBedLeft", nullptr, EventReturn::ContinueListening);
  OldKovantEventArgs e;
  LogCapture log;
  // An unknown method is logged and the listener's own answer is kept. A target that is gone,
  // further down, answers RemoveEvent instead, whatever answer was set.
  EXPECT_EQ(wrongName.Raise(e), EventReturn::ContinueListening);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "The method [OnBedLeft] taking OldKovantEventArgs was not found"));

  // Saved and loaded: the copy finds the same component by its id (the
  // answer is not saved: a loaded listener answers RemoveEvent).
  IDEvent restored;
  restored.Load(listener.Save());
  EXPECT_EQ(restored.Raise(e), EventReturn::RemoveEvent);
  EXPECT_EQ(spot->arrivals.size(), 1u);

  platform::engine::Object::Destroy(spot->GetGameObject());
  // A frame of zero length is enough to carry out the destruction.
  Engine::Step(0.0);
  EXPECT_EQ(listener.Raise(e), EventReturn::RemoveEvent);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "The target [Runtime_Spot 1_BedSpot] of the event method OnBedArrived is gone"));
}

TEST_F(OldEventsTest, AnimationTriggerEventSetsItsTriggerOnce) {
  GameObject* go = GameObject::Create("Ambulance Bed");
  auto* animator = go->AddComponent<platform::engine::Animator>();
  go->AddComponent<BedSpot>();
  SetAnimationTriggerEvent trigger(animator, "Open");
  OldKovantEventArgs e;
  EXPECT_EQ(trigger.Raise(e), EventReturn::RemoveEvent);
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  SetAnimationTriggerEvent restored;
  restored.Load(trigger.Save());
  // Pointer equality: the loaded event refers to the live animator in the scene.
  EXPECT_EQ(restored.Animator.Get(), animator);
  EXPECT_EQ(restored.Trigger, "Open");
}

}  // namespace
