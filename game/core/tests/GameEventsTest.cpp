/*
 * Checks the game's event classes from four sides: their entries in the type registry, the values
 * a fresh object carries, delivery through the EventManager, and the text of the menu and category
 * enums. Catalogue() is the table behind the registry test, with one row per class. The tests that
 * use the registry or the bus first call EnsureEventTypesRegistered(), while the ones for defaults
 * and enum texts only construct objects and need no such call. A new event class needs a new row,
 * because the registry test also compares the number of registered classes with the number of
 * rows.
 */
#include "game/core/GameEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

#include "baselib/EventManager.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/TypeRegistry.h"

namespace ev = Brindlewood::KOVANT::Events;
using namespace ev::KovantEvents;
using namespace ev::KovantEngineEvents;
using namespace ev::MenuEvents;
using namespace ev::CategoryEvents;

namespace {

// One expected registration. The type is held by pointer because std::type_info can't be copied;
// the object behind typeid lives until the program ends, so the pointer stays valid.
struct Entry {
  std::string fullName;
  const std::type_info* type;
  const char* base;  // the registered base's short name
};

// Builds the dotted name and the typeid from the same tokens, so they can't drift apart:
// EVENT(KovantEvents, QuestStarted, QuestEvent) gives
// "Brindlewood.KOVANT.Events.KovantEvents.QuestStarted", the typeid of
// ev::KovantEvents::QuestStarted and "QuestEvent". A misspelt class doesn't compile. The base is
// only turned into text, so a wrong one shows up when the test runs.
#define EVENT(ns, name, base) Entry{"Brindlewood.KOVANT.Events." #ns "." #name, &typeid(ev::ns::name), #base}
// For classes that sit directly in the Events namespace: the name has no inner part, as in
// "Brindlewood.KOVANT.Events.MenuEventArgs".
#define RECORD(name, base) Entry{"Brindlewood.KOVANT.Events." #name, &typeid(ev::name), #base}

// Every class of the catalogue with its full name and its base.
const std::vector<Entry>& Catalogue() {
  // Built on the first call and kept, so the reference handed out stays valid for both uses in the
  // registry test.
  static const std::vector<Entry> entries = {
      EVENT(KovantEvents, KovantEventArgs, BWKEventArgs),
      EVENT(KovantEvents, ActionEventArgs, KovantEventArgs),
      EVENT(KovantEvents, QuestEvent, BWKEventArgs),
      EVENT(KovantEvents, QuestStarted, QuestEvent),
      EVENT(KovantEvents, QuestPending, QuestEvent),
      EVENT(KovantEvents, UpdateQuest, QuestEvent),
      EVENT(KovantEvents, QuestCompleted, BWKEventArgs),
      EVENT(KovantEvents, PatientSpawned, BWKEventArgs),
      EVENT(KovantEvents, MedicalHistoryReady, KovantEventArgs),
      EVENT(KovantEvents, PatientActionStateChanged, KovantEventArgs),
      EVENT(KovantEvents, BeginPatientInteraction, KovantEventArgs),
      EVENT(KovantEvents, EndPatientInteraction, KovantEventArgs),
      EVENT(KovantEvents, EnableFPSCam, KovantEventArgs),
      EVENT(KovantEvents, PatientAssignedToBed, KovantEventArgs),
      EVENT(KovantEvents, PatientEnteredBed, KovantEventArgs),
      EVENT(KovantEvents, Resuscitation, KovantEventArgs),
      EVENT(KovantEvents, PatientEnteredWaitingArea, KovantEventArgs),
      EVENT(KovantEvents, AmbulancePatientInWaitingArea, KovantEventArgs),
      EVENT(KovantEvents, PatientLeftHospital, KovantEventArgs),
      EVENT(KovantEvents, CameraRotationChanged, BWKEventArgs),
      EVENT(KovantEvents, ActionQueued, ActionEventArgs),
      EVENT(KovantEvents, StartDocAction, KovantEventArgs),
      EVENT(KovantEvents, ShowPathToDestination, BWKEventArgs),
      EVENT(KovantEvents, ShowPathToTarget, BWKEventArgs),
      EVENT(KovantEvents, HidePathToDestination, BWKEventArgs),
      EVENT(KovantEvents, PathDestinationReached, BWKEventArgs),
      EVENT(KovantEvents, GenericTrackingEvent, BWKEventArgs),
      EVENT(KovantEvents, EnableTracking, BWKEventArgs),
      EVENT(KovantEngineEvents, LoadingScene, BWKEventArgs),
      EVENT(KovantEngineEvents, StartStressManager, BWKEventArgs),
      EVENT(KovantEngineEvents, StartGame, BWKEventArgs),
      EVENT(KovantEngineEvents, EndScenario, BWKEventArgs),
      EVENT(KovantEngineEvents, LoadScenario, BWKEventArgs),
      RECORD(MenuEventArgs, KovantEventArgs),
      RECORD(ConversationEventArgs, MenuEventArgs),
      RECORD(ActionUIEventArgs, MenuEventArgs),
      RECORD(ReceptionEventArgs, MenuEventArgs),
      RECORD(DialogueEventArgs, MenuEventArgs),
      RECORD(EndScenarioEventArgs, MenuEventArgs),
      EVENT(MenuEvents, MenuEvent, KovantEventArgs),
      EVENT(MenuEvents, OpenMenu, MenuEvent),
      EVENT(MenuEvents, CloseMenu, MenuEvent),
      EVENT(MenuEvents, OnMenuOpened, MenuEvent),
      EVENT(MenuEvents, OnMenuClosed, MenuEvent),
      EVENT(MenuEvents, OnMenuOpenAnimStarted, MenuEvent),
      EVENT(MenuEvents, OnMenuCloseAnimStarted, MenuEvent),
      EVENT(MenuEvents, PatientMenuArgs, MenuEventArgs),
      EVENT(MenuEvents, EnableHUD, BWKEventArgs),
      EVENT(MenuEvents, DisableHUD, BWKEventArgs),
      EVENT(MenuEvents, OngoingActionMenuAborted, ActionEventArgs),
      EVENT(MenuEvents, MessageTextFinished, BWKEventArgs),
      EVENT(MenuEvents, ShowMessage, BWKEventArgs),
      EVENT(MenuEvents, MessageFinished, BWKEventArgs),
      EVENT(MenuEvents, OnMessagesClosed, BWKEventArgs),
      EVENT(MenuEvents, CloseAmbulanceGUI, BWKEventArgs),
      EVENT(MenuEvents, ShowDialogueBubble, BWKEventArgs),
      EVENT(MenuEvents, HideDialogueBubble, BWKEventArgs),
      EVENT(MenuEvents, ShowClickHintForID, BWKEventArgs),
      EVENT(MenuEvents, PatientMenuButtonsStatus, BWKEventArgs),
      EVENT(CategoryEvents, CategoryEventArgs, BWKEventArgs),
      EVENT(CategoryEvents, OnCategoryOpened, CategoryEventArgs),
      EVENT(CategoryEvents, OnCategoryClosed, CategoryEventArgs),
      EVENT(CategoryEvents, SetAnamnesisDialogueTree, BWKEventArgs),
      EVENT(CategoryEvents, HideMenuEntry, BWKEventArgs),
      EVENT(CategoryEvents, ChangeIDName, BWKEventArgs),
      EVENT(Demo, SimpleMode, BWKEventArgs),
  };
  return entries;
}

// Compares in both directions. The loop finds a row whose class is not registered or is registered
// differently; the size check at the end finds a registered class that has no row.
TEST(GameEventsTest, EveryClassIsFoundByItsFullNameAndKeyedByIt) {
  ev::EnsureEventTypesRegistered();
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  for (const Entry& entry : Catalogue()) {
    // Adds the class name to a failure message, since the checks below are the same lines for each
    // row.
    SCOPED_TRACE(entry.fullName);
    const platform::ClassInfo* cls = registry.FindClassByFullName(entry.fullName);
    // A missing class ends the whole test here, because the following lines dereference the
    // pointer. The EXPECT checks let the loop go on, so one run can report several wrong rows.
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->CppType(), std::type_index(*entry.type));
    ASSERT_NE(cls->Base(), nullptr);
    // Only the short name of the direct base is compared. ActionQueued must therefore name
    // ActionEventArgs, not KovantEventArgs further up.
    EXPECT_EQ(cls->Base()->Name(), entry.base);
    EXPECT_TRUE(cls->CanCreate());
    // The event bus derives its key from the C++ type, and that key has to be the same text as the
    // registry's full name.
    EXPECT_EQ(EventManager::KeyOf(*entry.type), entry.fullName);
  }
  EXPECT_EQ(ev::EventAssembly().size(), Catalogue().size());
}

TEST(GameEventsTest, FreshEventsCarryTheirDefaults) {
  const float inf = std::numeric_limits<float>::infinity();
  const EnableFPSCam cam;
  EXPECT_TRUE(cam.Enable);
  // Infinity compares equal to itself, so an exact comparison works here, unlike for the NaN
  // further down.
  EXPECT_EQ(cam.Offset.x, -inf);
  EXPECT_EQ(cam.Offset.y, -inf);
  EXPECT_FALSE(cam.LookTarget);
  // The literal is the lowest finite float. It is a different value from the minus infinity in
  // EnableFPSCam::Offset, so a check for one does not catch the other.
  EXPECT_EQ(ShowPathToDestination().DeactivateDistance, -3.4028235e38f);
  EXPECT_EQ(ShowPathToTarget().DeactivateDistance, -3.4028235e38f);
  // NaN is unequal to everything, itself included, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(GenericTrackingEvent().EventValue));
  // The name starts unset, which is not the same as an empty string.
  EXPECT_FALSE(GenericTrackingEvent().EventName.has_value());
  EXPECT_TRUE(ShowClickHintForID().Show);

  const PatientMenuArgs patientMenu;
  // These arguments name their own menu from the start, whereas the EndScenarioEventArgs below
  // start with Undefined.
  EXPECT_EQ(patientMenu.MenuName, MenuNames::PatientMenu);
  EXPECT_EQ(patientMenu.Category, CategoryNames::Anamnesis);
  EXPECT_EQ(patientMenu.PrevActiveMenu, MenuNames::Undefined);

  const ev::EndScenarioEventArgs end;
  // The menu arguments start with -1 stars and success, while the EndScenario event further down
  // starts with score 0 and no success. Code that turns the event into arguments has to copy both
  // fields rather than rely on matching defaults.
  EXPECT_EQ(end.Stars, -1);
  EXPECT_TRUE(end.Success);
  EXPECT_EQ(end.Text, "");
  EXPECT_EQ(end.Title, "");
  EXPECT_EQ(end.MenuName, MenuNames::Undefined);

  const EndScenario endEvent;
  EXPECT_EQ(endEvent.Score, 0);
  EXPECT_FALSE(endEvent.Success);

  auto args = std::make_shared<ev::ReceptionEventArgs>();
  const OpenMenu open(MenuNames::Reception, args);
  EXPECT_EQ(open.MenuName, MenuNames::Reception);
  // Compares the pointers: the event refers to the very object passed in, not to a copy of it.
  EXPECT_EQ(open.args, args);
  EXPECT_EQ(OpenMenu().MenuName, MenuNames::Undefined);
  EXPECT_EQ(OpenMenu().args, nullptr);

  const PatientMenuButtonsStatus buttons;
  // The flags are copied into a list, so a failure tells that one of them was set but not which.
  for (bool b : {buttons.CloseButton, buttons.CaseFileButton, buttons.AnamnesesButton, buttons.ExaminationButton,
                 buttons.DiagnosisButton, buttons.TreatmentButton, buttons.LabButton, buttons.TransferButton})
    EXPECT_FALSE(b);

  const MessageData message;
  EXPECT_EQ(message.TimeTillClose, 5);
  EXPECT_EQ(message.SenderUniqueID, std::string("SeniorPhysician"));
  EXPECT_TRUE(message.ShowInHistory);
  EXPECT_EQ(message.MessageType, MessageTypes::Message);
  EXPECT_EQ(message.Priority, MessagePriority::Normal);
  EXPECT_EQ(message.PressedButton, MessageButtons::None);
  EXPECT_EQ(message.State, MessageData::StateEnum::NotShown);
  EXPECT_EQ(message.Points, 0);
  EXPECT_FALSE(message.Text.has_value());
}

// Delivery goes by the exact class of the event. A listener for the base MenuEvent is registered
// along with one for each derived event, and must stay silent when the derived ones are raised.
TEST(GameEventsTest, AMenuEventListenerHearsNoneOfTheSixMenuEvents) {
  ev::EnsureEventTypesRegistered();
  std::vector<std::string> heard;
  // Makes a listener that writes down its own name and the menu it was told, such as
  // "OpenMenu:PatientMenu". The cast to MenuEvent holds for all seven registrations, as each is
  // for MenuEvent itself or a class derived from it.
  const auto note = [&heard](const char* who) {
    return BWKDelegate([&heard, who](BWKEventArgs& e) { heard.push_back(std::string(who) + ":" +
                                                                        MenuNameText(static_cast<MenuEvent&>(e).MenuName)); },
                       who);
  };
  EventManager::AddListener<MenuEvent>(note("MenuEvent"));
  EventManager::AddListener<OpenMenu>(note("OpenMenu"));
  EventManager::AddListener<CloseMenu>(note("CloseMenu"));
  EventManager::AddListener<OnMenuOpened>(note("OnMenuOpened"));
  EventManager::AddListener<OnMenuClosed>(note("OnMenuClosed"));
  EventManager::AddListener<OnMenuOpenAnimStarted>(note("OnMenuOpenAnimStarted"));
  EventManager::AddListener<OnMenuCloseAnimStarted>(note("OnMenuCloseAnimStarted"));

  // The auto parameter keeps the concrete class of the event. With a MenuEvent parameter the
  // object would be sliced to its base and raised as a plain MenuEvent.
  const auto raise = [](auto event, MenuNames name) {
    event.MenuName = name;
    EventManager::Raise(event);
  };
  // Each event gets a different menu, so the recorded text shows that a listener received its own
  // event and not just some event.
  raise(OpenMenu(), MenuNames::PatientMenu);
  raise(CloseMenu(), MenuNames::Notes);
  raise(OnMenuOpened(), MenuNames::CaseFile);
  raise(OnMenuClosed(), MenuNames::Options);
  raise(OnMenuOpenAnimStarted(), MenuNames::HelpMenu);
  raise(OnMenuCloseAnimStarted(), MenuNames::DeathPopup);
  // The comparison covers order and number too: a second delivery, or an entry starting with
  // "MenuEvent:", would make the lists differ.
  EXPECT_EQ(heard, (std::vector<std::string>{"OpenMenu:PatientMenu", "CloseMenu:Notes", "OnMenuOpened:CaseFile",
                                             "OnMenuClosed:Options", "OnMenuOpenAnimStarted:HelpMenu",
                                             "OnMenuCloseAnimStarted:DeathPopup"}));
}

// EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare addresses.
TEST(GameEventsTest, NamesOfMenusAndCategories) {
  EXPECT_STREQ(MenuNameText(MenuNames::Undefined), "Undefined");
  EXPECT_STREQ(MenuNameText(MenuNames::OKCancelDialogue), "OKCancelDialogue");
  EXPECT_STREQ(MenuNameText(MenuNames::Any), "Any");
  EXPECT_STREQ(MenuNameText(MenuNames::ScenarioFinished), "ScenarioFinished");
  // A value without a name is given as its decimal number, here 42 and, for the categories below,
  // -1, so the text functions have an answer for values outside the enum too.
  EXPECT_STREQ(MenuNameText(static_cast<MenuNames>(42)), "42");
  EXPECT_STREQ(CategoryNameText(CategoryNames::Ambulance), "Ambulance");
  EXPECT_STREQ(CategoryNameText(CategoryNames::EKG_Overview), "EKG_Overview");
  EXPECT_STREQ(CategoryNameText(CategoryNames::PatientOverview), "PatientOverview");
  EXPECT_STREQ(CategoryNameText(static_cast<CategoryNames>(-1)), "-1");
}

}  // namespace
