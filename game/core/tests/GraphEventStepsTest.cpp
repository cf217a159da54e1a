/*
 * Tests the graph conditions that wait for events and the graph steps that send them, with the
 * shared EventManager between the two. In most tests a condition is enabled, an event is raised
 * directly or through a send step, and the next Check tells whether it matched. Send steps are
 * also watched from the receiving side by Ear, which notes the class listened for and the class
 * that arrived. Listeners are held per class key, so a condition has to give up its own when it is
 * disabled or destroyed. The later tests pin the summary texts, the namespace lookup, the one-shot
 * log listener and the exception's message and cause.
 */
#include "game/core/GraphEventSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "baselib/OldEvents.h"
#include "baselib/XmlData.h"
#include "game/core/LogListener.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"

namespace ev = Brindlewood::KOVANT::Events;
namespace graph = Brindlewood::KOVANT::Graph;
using namespace ev::KovantEvents;
using namespace ev::KovantEngineEvents;
using namespace ev::MenuEvents;
using namespace ev::CategoryEvents;
using platform::LogCapture;
using platform::LogLevel;
using platform::graph::ConditionTask;
using platform::graph::TaskStatus;

namespace {

// Records the run-time class of every event a class's listeners receive.
class Ear {
public:
  template <class T>
  void Listen() {
    ev::EnsureEventTypesRegistered();
    const std::string key = EventManager::KeyOf(typeid(T));
    EventManager::AddListener<T>(BWKDelegate(
        [this, key](BWKEventArgs& e) {
          // An entry reads "listened class<-run-time class". Taking the text after the last dot
          // turns a key such as "A.B.LoadScenario" into "LoadScenario"; without a dot, npos + 1
          // wraps to 0 and the whole key stays. typeid(e) gives the class of the object itself, so
          // a plain base event that reaches a LoadScenario listener shows as
          // "LoadScenario<-BWKEventArgs".
          heard.push_back(key.substr(key.rfind('.') + 1) + "<-" + EventManager::KeyOf(typeid(e)).substr(
                                                                      EventManager::KeyOf(typeid(e)).rfind('.') + 1));
        },
        "Ear"));
  }
  // Kept in order of arrival, so comparing the whole vector catches a missing, extra or reordered
  // delivery at once.
  std::vector<std::string> heard;
};

template <class E>
E Menu(MenuNames name) {
  E event;
  event.MenuName = name;
  return event;
}

// One condition kind and how to raise its event for a menu.
struct MenuCase {
  // Used only in the trace text of a failing pair.
  const char* kind;
  // Makes a new condition on each call, so no row inherits an earlier match or an enabled state.
  std::function<std::unique_ptr<ConditionTask>(MenuNames)> make;
  std::function<void(MenuNames)> raise;
  // True where a configured Any accepts every menu. False where Any is compared like any other
  // name and so matches only an event that itself carries Any.
  bool anyMatchesAll;
};

// Hides the condition and event classes behind std::function so that all kinds fit in one array.
// The lambdas capture nothing; both classes come from the template arguments. The compiler does
// not check that they belong together, so a new line in the table must pair them correctly.
template <class C, class E>
MenuCase Case(const char* kind, bool anyMatchesAll) {
  return MenuCase{kind,
                  [](MenuNames name) {
                    auto condition = std::make_unique<C>();
                    condition->Name = name;
                    return condition;
                  },
                  [](MenuNames name) {
                    E event = Menu<E>(name);
                    EventManager::Raise(event);
                  },
                  anyMatchesAll};
}

// Runs six kinds against six rows, 36 pairs in all. For Any <- Reception, OpenMenuEvent uses
// matchesWhereAny and must yield once, while OnMenuOpenAnimStartedEvent uses matchesAlways and
// must stay silent.
TEST(GraphEventStepsTest, MenuConditionsMatchTheirMenuAndAnyOnlyWhereItIsSpecial) {
  const MenuCase cases[] = {
      Case<graph::OpenMenuEvent, OpenMenu>("OpenMenuEvent", true),
      Case<graph::CloseMenuEvent, CloseMenu>("CloseMenuEvent", true),
      Case<graph::OnMenuOpenedEvent, OnMenuOpened>("OnMenuOpenedEvent", true),
      Case<graph::OnMenuClosedEvent, OnMenuClosed>("OnMenuClosedEvent", true),
      Case<graph::OnMenuOpenAnimStartedEvent, OnMenuOpenAnimStarted>("OnMenuOpenAnimStartedEvent", false),
      Case<graph::OnMenuCloseAnimStartedEvent, OnMenuCloseAnimStarted>("OnMenuCloseAnimStartedEvent", false),
  };
  struct Row {
    MenuNames configured;
    MenuNames raised;
    bool matchesAlways;     // for every kind
    bool matchesWhereAny;   // for the kinds where Any is special
  };
  // The last row shows that Any is special only on the configured side: an event carrying Any does
  // not satisfy a condition set to Reception.
  const Row rows[] = {
      {MenuNames::PatientMenu, MenuNames::PatientMenu, true, true},
      {MenuNames::PatientMenu, MenuNames::Notes, false, false},
      {MenuNames::Any, MenuNames::Reception, false, true},
      {MenuNames::Any, MenuNames::Undefined, false, true},
      {MenuNames::Any, MenuNames::Any, true, true},
      {MenuNames::Reception, MenuNames::Any, false, false},
  };
  for (const MenuCase& c : cases) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(c.kind) + " " + MenuNameText(row.configured) + " <- " + MenuNameText(row.raised));
      std::unique_ptr<ConditionTask> condition = c.make(row.configured);
      int yields = 0;
      // Set before the raise, because a match is signalled while the event is being delivered and
      // not by the later Check. The count is therefore compared before Check is called again.
      condition->SetOnYield([&yields](bool) { ++yields; });
      EXPECT_FALSE(condition->Check());  // enables it; nothing arrived yet
      c.raise(row.raised);
      const bool expected = c.anyMatchesAll ? row.matchesWhereAny : row.matchesAlways;
      EXPECT_EQ(yields, expected ? 1 : 0);
      EXPECT_EQ(condition->Check(), expected);
      EXPECT_FALSE(condition->Check());  // reported once, nothing remembered
    }
  }
}

// The engine send step raises a plain base object under the key of its template class. It reaches
// the right listeners but has no menu or category to compare, so none of the conditions may match,
// not even the one set to Any.
TEST(GraphEventStepsTest, MenuConditionsIgnoreThePlainBaseEvent) {
  LogCapture log;
  graph::OpenMenuEvent openAny;
  openAny.Name = MenuNames::Any;
  graph::CDN_UIEvent<OnMenuOpened> uiEvent;
  uiEvent.MenuName = MenuNames::Undefined;
  graph::CategoryEvent<OnCategoryOpened> category;
  openAny.Enable();
  uiEvent.Enable();
  category.Enable();

  graph::SendKovantEngineEvent<OpenMenu> plainOpen;
  graph::SendKovantEngineEvent<OnMenuOpened> plainOpened;
  graph::SendKovantEngineEvent<OnCategoryOpened> plainCategory;
  plainOpen.Execute();
  plainOpened.Execute();
  plainCategory.Execute();
  EXPECT_FALSE(openAny.Check());
  EXPECT_FALSE(uiEvent.Check());
  EXPECT_FALSE(category.Check());
  // One error in total, although three conditions each received a plain base event. Comparing the
  // whole list also fails if another of them starts to log.
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Wrong EventArgs Type"});
}

// The three templates differ in what they compare: CDN_UIEvent the menu, CategoryEvent the
// category, and CDN_KovantEvents nothing beyond the class of the event.
TEST(GraphEventStepsTest, TypedConditionsCompareTheirMenuOrCategory) {
  graph::CDN_UIEvent<OnMenuClosed> closed;
  closed.MenuName = MenuNames::CaseFile;
  graph::CategoryEvent<OnCategoryOpened> labs;
  labs.Name = CategoryNames::Labs;
  graph::CDN_KovantEvents<PatientLeftHospital> left;
  closed.Enable();
  labs.Enable();
  left.Enable();

  // The mismatch comes first on the same condition, so it also shows that a rejected event leaves
  // nothing behind for a later Check.
  OnMenuClosed notes = Menu<OnMenuClosed>(MenuNames::Notes);
  EventManager::Raise(notes);
  EXPECT_FALSE(closed.Check());
  OnMenuClosed caseFile = Menu<OnMenuClosed>(MenuNames::CaseFile);
  EventManager::Raise(caseFile);
  EXPECT_TRUE(closed.Check());

  OnCategoryOpened anamnesis;
  anamnesis.CategoryName = CategoryNames::Anamnesis;
  EventManager::Raise(anamnesis);
  EXPECT_FALSE(labs.Check());
  OnCategoryOpened labOpened;
  labOpened.CategoryName = CategoryNames::Labs;
  EventManager::Raise(labOpened);
  EXPECT_TRUE(labs.Check());
  // A closed category is another class: not heard.
  OnCategoryClosed labClosed;
  // Uses the very category the condition waits for, so the class alone can explain why nothing
  // matches.
  labClosed.CategoryName = CategoryNames::Labs;
  EventManager::Raise(labClosed);
  EXPECT_FALSE(labs.Check());

  // Any event of the class matches, the plain base too.
  graph::SendKovantEngineEvent<PatientLeftHospital> plain;
  plain.Execute();
  EXPECT_TRUE(left.Check());
}

// Follows one condition by its listener count: 1 after Initialize, still 1 after Enable because it
// must not register twice, 0 after Disable and 0 after destruction. Events raised while it is not
// listening are not queued, which the false Check after each lost send proves.
TEST(GraphEventStepsTest, AConditionListensFromInitialisationUntilDisabledAndAgainWhenEnabled) {
  ev::EnsureEventTypesRegistered();
  const std::string key = EventManager::KeyOf(typeid(LoadScenario));
  graph::SendKovantEngineEvent<LoadScenario> send;
  auto condition = std::make_unique<graph::CDN_KovantEvents<LoadScenario>>();

  send.Execute();  // before initialisation: lost
  EXPECT_EQ(condition->Initialize(), std::nullopt);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  condition->Enable();
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  EXPECT_FALSE(condition->Check());

  condition->Disable();
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u);
  send.Execute();  // while disabled: lost
  condition->Enable();
  EXPECT_FALSE(condition->Check());
  send.Execute();
  EXPECT_TRUE(condition->Check());

  // A destroyed condition leaves no listener behind.
  condition.reset();
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u);
  // Must pass quietly with no listener left. A listener that outlived its condition would be
  // called here on a destroyed object.
  send.Execute();
}

// Compares the key an event is raised under with the object that arrives. A QuestStarted held in a
// QuestEvent field is heard as QuestStarted and not as QuestEvent, so the run-time class picks the
// key. An empty field falls back to the declared class and a plain base object.
TEST(GraphEventStepsTest, SendStepsRaiseUnderTheRunTimeClassOrAsThePlainBase) {
  Ear ear;
  ear.Listen<QuestEvent>();
  ear.Listen<QuestStarted>();
  ear.Listen<LoadScenario>();
  ear.Listen<BWKEventArgs>();
  ear.Listen<EnableTracking>();

  graph::SendKovantEvent<QuestEvent> configured;
  configured.Event = std::make_shared<QuestStarted>();
  EXPECT_EQ(configured.Execute(), TaskStatus::Success);
  graph::SendKovantEvent<QuestEvent> empty;
  EXPECT_EQ(empty.Execute(), TaskStatus::Success);
  graph::SendKovantEngineEvent<LoadScenario> engine;
  engine.Event = std::make_shared<LoadScenario>();  // not used
  EXPECT_EQ(engine.Execute(), TaskStatus::Success);
  graph::SendBWKEvent withObject;
  withObject.eventInstance = std::make_shared<EnableTracking>();
  EXPECT_EQ(withObject.Execute(), TaskStatus::Success);
  graph::SendBWKEvent notAnEvent;
  // XmlData is not an event class. The step then sends a plain BWKEventArgs and still reports
  // Success, just as it does with no object at all.
  notAnEvent.eventInstance = std::make_shared<XmlData>();
  EXPECT_EQ(notAnEvent.Execute(), TaskStatus::Success);
  graph::SendBWKEvent withoutObject;
  EXPECT_EQ(withoutObject.Execute(), TaskStatus::Success);

  // Six sends give six entries in call order, so no event reached two listeners. In particular the
  // BWKEventArgs listener did not hear EnableTracking: delivery goes by the exact key and does not
  // climb to base classes.
  EXPECT_EQ(ear.heard, (std::vector<std::string>{"QuestStarted<-QuestStarted", "QuestEvent<-BWKEventArgs",
                                                 "LoadScenario<-BWKEventArgs", "EnableTracking<-EnableTracking",
                                                 "BWKEventArgs<-BWKEventArgs", "BWKEventArgs<-BWKEventArgs"}));
}

// Execute answers Running both times, and the step returns to Resting through Stop. The OpenMenu
// listener shows that no such event went out meanwhile.
TEST(GraphEventStepsTest, SendUIEventStaysRunningUntilTheGraphLeavesIt) {
  Ear ear;
  ear.Listen<OpenMenu>();
  graph::SendUIEvent<ev::ReceptionEventArgs> step;
  step.Event = std::make_shared<ev::ReceptionEventArgs>();
  step.Data = std::make_shared<ev::MenuEventArgs>();
  EXPECT_EQ(step.Execute(), TaskStatus::Running);
  EXPECT_EQ(step.Execute(), TaskStatus::Running);
  step.Stop();
  EXPECT_EQ(step.Status(), TaskStatus::Resting);
  EXPECT_TRUE(ear.heard.empty());
}

// Summaries are pinned as exact text, including the two blanks after the colon in the six menu
// conditions. Their prefixes are not uniform: the opened and closed conditions leave out the
// "Event" ending that the other four show.
TEST(GraphEventStepsTest, SummaryTexts) {
  graph::OpenMenuEvent open;
  open.Name = MenuNames::Any;
  graph::CloseMenuEvent close;
  close.Name = MenuNames::PatientMenu;
  graph::OnMenuOpenedEvent opened;
  opened.Name = MenuNames::CaseFile;
  graph::OnMenuClosedEvent closed;
  closed.Name = MenuNames::Notes;
  graph::OnMenuOpenAnimStartedEvent openAnim;
  openAnim.Name = MenuNames::HelpMenu;
  graph::OnMenuCloseAnimStartedEvent closeAnim;
  closeAnim.Name = MenuNames::Options;
  graph::CDN_KovantEvents<LoadScenario> loaded;
  graph::CDN_UIEvent<OpenMenu> ui;
  ui.MenuName = MenuNames::Reception;
  graph::CategoryEvent<OnCategoryOpened> category;
  category.Name = CategoryNames::Labs;
  graph::SendBWKEvent bwk;
  bwk.categoryName = "KovantEvents";
  bwk.eventName = "EnableTracking";
  graph::SendKovantEngineEvent<LoadScenario> engine;
  graph::SendKovantEvent<LoadScenario> send;

  // Pointers to the common Task base let one loop check unrelated step classes through the virtual
  // summary.
  const std::pair<const platform::graph::Task*, const char*> rows[] = {
      {&open, "OpenMenuEvent:  Any"},
      {&close, "CloseMenuEvent:  PatientMenu"},
      {&opened, "OnMenuOpened:  CaseFile"},
      {&closed, "OnMenuClosed:  Notes"},
      {&openAnim, "OnMenuOpenAnimStartedEvent:  HelpMenu"},
      {&closeAnim, "OnMenuCloseAnimStartedEvent:  Options"},
      {&loaded, "LoadScenario event"},
      {&ui, "OpenMenu Reception"},
      {&category, "OnCategoryOpened Labs"},
      {&bwk, "Send BWKEvent:KovantEvents.EnableTracking"},
      {&engine, "Raise KovantEngineEvent: Brindlewood.KOVANT.Events.KovantEngineEvents.LoadScenario"},
      {&send, "SendKovantEvent<LoadScenario>"},
  };
  for (const auto& [task, text] : rows) EXPECT_EQ(task->Summary(), text);
  EXPECT_STREQ(graph::SendBWKEvent::BaseNameSpace, "Brindlewood.KOVANT.Events");
}

// The lookup takes one namespace and not those nested in it: SimpleMode is found under Demo but is
// absent from the list for the namespace above.
TEST(GraphEventStepsTest, GetTypesInNamespaceComparesTheNamespaceExactly) {
  const auto names = [](const std::vector<const platform::ClassInfo*>& classes) {
    std::vector<std::string> out;
    for (const platform::ClassInfo* c : classes) out.push_back(c->Name());
    return out;
  };
  const auto& assembly = ev::EventAssembly();
  EXPECT_EQ(names(graph::SendBWKEvent::GetTypesInNamespace(assembly, graph::SendBWKEvent::BaseNameSpace)),
            (std::vector<std::string>{"MenuEventArgs", "ConversationEventArgs", "ActionUIEventArgs",
                                      "ReceptionEventArgs", "DialogueEventArgs", "EndScenarioEventArgs"}));
  EXPECT_EQ(names(graph::SendBWKEvent::GetTypesInNamespace(assembly, "Brindlewood.KOVANT.Events.Demo")),
            std::vector<std::string>{"SimpleMode"});
  EXPECT_EQ(graph::SendBWKEvent::GetTypesInNamespace(assembly, "Brindlewood.KOVANT.Events.KovantEngineEvents").size(),
            5u);
  // Near misses that a looser comparison would let through. "Brindlewood.KOVANT.Events.Dem" is a
  // prefix of the Demo namespace, the first entry differs only in case, and the last is a class's
  // full name instead of its namespace.
  for (const char* other : {"brindlewood.kovant.events.demo", "Brindlewood.KOVANT.Events.Dem", "Brindlewood.KOVANT",
                            "", "Brindlewood.KOVANT.Events.Demo.SimpleMode"})
    EXPECT_TRUE(graph::SendBWKEvent::GetTypesInNamespace(assembly, other).empty()) << other;
}

// Two raises give one log line, because the listener is finished after the first event and the
// list drops it.
TEST(GraphEventStepsTest, LogListenerLogsOnceAndIsDropped) {
  auto list = std::make_shared<OldEventManager>();
  auto listener = std::make_shared<Brindlewood::KOVANT::EventListener::LogListener>("Schockraum bereit");
  list->Add(listener);
  LogCapture log;
  OldKovantEventArgs first, second;
  list->Raise(first);
  list->Raise(second);
  EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{"LogListener: Schockraum bereit"});

  // The test's own pointer keeps the listener alive after the list has dropped it, so it can still
  // be saved. A default-built listener that loads the saved data must end up with the same text.
  const Ptr<XmlData> saved = listener->Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Data, std::string("Schockraum bereit"));
  Brindlewood::KOVANT::EventListener::LogListener restored;
  restored.Load(saved);
  EXPECT_EQ(restored.text, "Schockraum bereit");
}

// A default-built exception has no message at all, which is not the same as an empty one. The
// cause is compared by pointer, so the very same object must come back.
TEST(GraphEventStepsTest, WrongEventArgsExceptionKeepsMessageAndCause) {
  const auto inner = std::make_shared<platform::InvalidOperationException>(std::string("falscher Typ"));
  const ev::WrongEventArgsException plain;
  const ev::WrongEventArgsException withMessage(std::string("Wrong EventArgs Type"));
  const ev::WrongEventArgsException withCause(std::string("Wrong EventArgs Type"), inner);
  EXPECT_FALSE(plain.Message().has_value());
  EXPECT_EQ(withMessage.MessageText(), "Wrong EventArgs Type");
  EXPECT_EQ(withCause.InnerException(), inner);
  EXPECT_STREQ(withCause.TypeName(), "WrongEventArgsException");
}

}  // namespace
