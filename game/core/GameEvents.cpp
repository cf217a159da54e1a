/*
 * Registers the game's event classes with the type registry and hands out their class records as
 * one list. EventAssembly drives it: on its first call it has the base library's types registered,
 * adds the module whose callback is RegisterTypes, and then looks up the class record of each type
 * noted on the way. Add does both halves of a row, the registration and the note, so the list
 * follows the order of the table. Later calls return the finished list.
 */
#include "game/core/GameEvents.h"

#include <mutex>
#include <typeindex>

#include "baselib/BaseLibTypes.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace Brindlewood::KOVANT::Events {

namespace {

// Shared by Add, which appends, and EventAssembly, which reads it once registration is done.
std::vector<std::type_index>& RegisteredTypes() {
  static std::vector<std::type_index> types;
  return types;
}

// Registers T under the name in the namespace with its registered base B.
template <class T, class B>
void Add(platform::TypeModule& m, const char* name, const std::string& ns) {
  // The base is stated by hand and must match the C++ declaration. The word template is required
  // because the type of the expression before it depends on T; without it the < would be read as a
  // comparison.
  m.Class<T>(name).Namespace(ns).template Base<B>();
  RegisteredTypes().emplace_back(typeid(T));
}

void RegisterTypes(platform::TypeModule& m) {
  // Starting from an empty list keeps a repeated run from noting the types twice.
  RegisteredTypes().clear();
  const std::string root = kEventsNamespace;
  const std::string engine = root + ".KovantEngineEvents";
  const std::string kovant = root + ".KovantEvents";
  // Stored names use dots where C++ writes two colons. A row with this prefix and the name
  // OpenMenu stands for "Brindlewood.KOVANT.Events.MenuEvents.OpenMenu".
  const std::string menu = root + ".MenuEvents";
  const std::string category = root + ".CategoryEvents";
  const std::string demo = root + ".Demo";

  using namespace KovantEvents;
  // Base rows stand before the rows that name them, here and in the groups below; keep that order
  // when adding a class.
  Add<KovantEventArgs, BWKEventArgs>(m, "KovantEventArgs", kovant);
  Add<ActionEventArgs, KovantEventArgs>(m, "ActionEventArgs", kovant);
  Add<QuestEvent, BWKEventArgs>(m, "QuestEvent", kovant);
  Add<QuestStarted, QuestEvent>(m, "QuestStarted", kovant);
  Add<QuestPending, QuestEvent>(m, "QuestPending", kovant);
  Add<UpdateQuest, QuestEvent>(m, "UpdateQuest", kovant);
  // Carries a quest like the three rows above but derives straight from BWKEventArgs, so code that
  // handles a QuestEvent does not cover it.
  Add<QuestCompleted, BWKEventArgs>(m, "QuestCompleted", kovant);
  Add<PatientSpawned, BWKEventArgs>(m, "PatientSpawned", kovant);
  Add<MedicalHistoryReady, KovantEventArgs>(m, "MedicalHistoryReady", kovant);
  Add<PatientActionStateChanged, KovantEventArgs>(m, "PatientActionStateChanged", kovant);
  Add<BeginPatientInteraction, KovantEventArgs>(m, "BeginPatientInteraction", kovant);
  Add<EndPatientInteraction, KovantEventArgs>(m, "EndPatientInteraction", kovant);
  Add<EnableFPSCam, KovantEventArgs>(m, "EnableFPSCam", kovant);
  Add<PatientAssignedToBed, KovantEventArgs>(m, "PatientAssignedToBed", kovant);
  Add<PatientEnteredBed, KovantEventArgs>(m, "PatientEnteredBed", kovant);
  Add<Resuscitation, KovantEventArgs>(m, "Resuscitation", kovant);
  Add<PatientEnteredWaitingArea, KovantEventArgs>(m, "PatientEnteredWaitingArea", kovant);
  Add<AmbulancePatientInWaitingArea, KovantEventArgs>(m, "AmbulancePatientInWaitingArea", kovant);
  Add<PatientLeftHospital, KovantEventArgs>(m, "PatientLeftHospital", kovant);
  Add<CameraRotationChanged, BWKEventArgs>(m, "CameraRotationChanged", kovant);
  Add<ActionQueued, ActionEventArgs>(m, "ActionQueued", kovant);
  Add<StartDocAction, KovantEventArgs>(m, "StartDocAction", kovant);
  Add<ShowPathToDestination, BWKEventArgs>(m, "ShowPathToDestination", kovant);
  Add<ShowPathToTarget, BWKEventArgs>(m, "ShowPathToTarget", kovant);
  Add<HidePathToDestination, BWKEventArgs>(m, "HidePathToDestination", kovant);
  Add<PathDestinationReached, BWKEventArgs>(m, "PathDestinationReached", kovant);
  Add<GenericTrackingEvent, BWKEventArgs>(m, "GenericTrackingEvent", kovant);
  Add<EnableTracking, BWKEventArgs>(m, "EnableTracking", kovant);

  using namespace KovantEngineEvents;
  Add<LoadingScene, BWKEventArgs>(m, "LoadingScene", engine);
  Add<StartStressManager, BWKEventArgs>(m, "StartStressManager", engine);
  Add<StartGame, BWKEventArgs>(m, "StartGame", engine);
  Add<EndScenario, BWKEventArgs>(m, "EndScenario", engine);
  Add<LoadScenario, BWKEventArgs>(m, "LoadScenario", engine);

  // These argument records are declared directly in the Events namespace, hence the root prefix.
  // They travel inside OpenMenu and CloseMenu as args and are a separate branch from MenuEvent
  // below.
  Add<MenuEventArgs, KovantEventArgs>(m, "MenuEventArgs", root);
  Add<ConversationEventArgs, MenuEventArgs>(m, "ConversationEventArgs", root);
  Add<ActionUIEventArgs, MenuEventArgs>(m, "ActionUIEventArgs", root);
  Add<ReceptionEventArgs, MenuEventArgs>(m, "ReceptionEventArgs", root);
  Add<DialogueEventArgs, MenuEventArgs>(m, "DialogueEventArgs", root);
  Add<EndScenarioEventArgs, MenuEventArgs>(m, "EndScenarioEventArgs", root);

  using namespace MenuEvents;
  Add<MenuEvent, KovantEventArgs>(m, "MenuEvent", menu);
  Add<OpenMenu, MenuEvent>(m, "OpenMenu", menu);
  Add<CloseMenu, MenuEvent>(m, "CloseMenu", menu);
  Add<OnMenuOpened, MenuEvent>(m, "OnMenuOpened", menu);
  Add<OnMenuClosed, MenuEvent>(m, "OnMenuClosed", menu);
  Add<OnMenuOpenAnimStarted, MenuEvent>(m, "OnMenuOpenAnimStarted", menu);
  Add<OnMenuCloseAnimStarted, MenuEvent>(m, "OnMenuCloseAnimStarted", menu);
  // Unlike the other argument records, this one is declared inside MenuEvents and so takes the
  // menu prefix. The prefix follows the place of declaration, not the base class.
  Add<PatientMenuArgs, MenuEventArgs>(m, "PatientMenuArgs", menu);
  Add<EnableHUD, BWKEventArgs>(m, "EnableHUD", menu);
  Add<DisableHUD, BWKEventArgs>(m, "DisableHUD", menu);
  // Its base comes from KovantEvents; the bare name resolves because the using directives above
  // stay in force to the end of the function.
  Add<OngoingActionMenuAborted, ActionEventArgs>(m, "OngoingActionMenuAborted", menu);
  Add<MessageTextFinished, BWKEventArgs>(m, "MessageTextFinished", menu);
  Add<ShowMessage, BWKEventArgs>(m, "ShowMessage", menu);
  Add<MessageFinished, BWKEventArgs>(m, "MessageFinished", menu);
  Add<OnMessagesClosed, BWKEventArgs>(m, "OnMessagesClosed", menu);
  Add<CloseAmbulanceGUI, BWKEventArgs>(m, "CloseAmbulanceGUI", menu);
  Add<ShowDialogueBubble, BWKEventArgs>(m, "ShowDialogueBubble", menu);
  Add<HideDialogueBubble, BWKEventArgs>(m, "HideDialogueBubble", menu);
  Add<ShowClickHintForID, BWKEventArgs>(m, "ShowClickHintForID", menu);
  Add<PatientMenuButtonsStatus, BWKEventArgs>(m, "PatientMenuButtonsStatus", menu);

  using namespace CategoryEvents;
  Add<CategoryEventArgs, BWKEventArgs>(m, "CategoryEventArgs", category);
  Add<OnCategoryOpened, CategoryEventArgs>(m, "OnCategoryOpened", category);
  Add<OnCategoryClosed, CategoryEventArgs>(m, "OnCategoryClosed", category);
  Add<SetAnamnesisDialogueTree, BWKEventArgs>(m, "SetAnamnesisDialogueTree", category);
  Add<HideMenuEntry, BWKEventArgs>(m, "HideMenuEntry", category);
  Add<ChangeIDName, BWKEventArgs>(m, "ChangeIDName", category);

  Add<Demo::SimpleMode, BWKEventArgs>(m, "SimpleMode", demo);
}

}  // namespace

// Only the registration is wanted here, so the list is dropped.
void EnsureEventTypesRegistered() { (void)EventAssembly(); }

const std::vector<const platform::ClassInfo*>& EventAssembly() {
  static std::once_flag once;
  static std::vector<const platform::ClassInfo*> classes;
  // Threads that arrive during the first call wait until the list is filled, so none of them sees
  // it half built.
  std::call_once(once, [] {
    // Must precede the module, whose rows name BWKEventArgs as a base.
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry& registry = platform::TypeRegistry::Global();
    registry.AddModule("game_events", &RegisterTypes);
    // Relies on RegisterTypes having run within AddModule; before that the list of types is empty.
    // The pointers refer to records held by the global registry and are not owned here.
    for (const std::type_index& type : RegisteredTypes()) classes.push_back(&registry.ClassOf(type));
  });
  return classes;
}

}  // namespace Brindlewood::KOVANT::Events
