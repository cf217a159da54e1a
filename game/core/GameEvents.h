#pragma once

// The catalogue of the game's bus events (patients, actions, quests, menus,
// messages) and their registration.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKEventArgs.h"
#include "game/core/CategoryNames.h"
#include "game/core/MenuNames.h"
#include "game/core/MessageData.h"
#include "platform/core/Ptr.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

// The game's bus events. The bus keys every event by its class's full name
// (namespace included), so the C++ namespaces below spell the stored
// namespaces ("Brindlewood.KOVANT.Events.MenuEvents.OpenMenu") and every
// class is registered under that name (RegisterEventTypes).
//
// Fields that hold an object of a later part of the game refer to it weakly
// (a scene component, through a Handle) or by shared reference (a plain
// record), so this catalogue needs none of their definitions.

class ActionData;        // a medical action of the catalogue (case data)
class PatientController; // the patient component
class KOVANT_NPC;        // a non-player character component
class Quest;             // a running quest
class ConversationData;  // the record of one conversation
class DialogueTree;      // a dialogue graph asset
class SpawnCase;         // one case of a spawn request (the spawner names it PatientSpawnManager::SpawnCase)

namespace Brindlewood::KOVANT::Events {

// A plane vector (camera rotations and offsets).
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
};

namespace KovantEvents {

// Base of the events about one patient.
class KovantEventArgs : public BWKEventArgs {
public:
  platform::engine::Handle<PatientController> Patient;
};

// Base of the events about one medical action; also the argument of the
// action manager's plain callbacks for a finished and an aborted action.
class ActionEventArgs : public KovantEventArgs {
public:
  ActionEventArgs() = default;
  explicit ActionEventArgs(Ptr<ActionData> action) : Action(std::move(action)) {}
  Ptr<ActionData> Action;
};

// Base of the quest events.
class QuestEvent : public BWKEventArgs {
public:
  std::shared_ptr<Quest> Entry;
};

class QuestStarted : public QuestEvent {};
class QuestPending : public QuestEvent {};
class UpdateQuest : public QuestEvent {};

class QuestCompleted : public BWKEventArgs {
public:
  std::shared_ptr<Quest> Entry;
  bool ShowPointsOnTouchLocation = false;
};

class PatientSpawned : public BWKEventArgs {
public:
  platform::engine::Handle<PatientController> Patient;
  std::shared_ptr<SpawnCase> SpawnInfo;
};

class MedicalHistoryReady : public KovantEventArgs {};

class PatientActionStateChanged : public KovantEventArgs {
public:
  Ptr<ActionData> Action;
};

class BeginPatientInteraction : public KovantEventArgs {};
class EndPatientInteraction : public KovantEventArgs {};

class EnableFPSCam : public KovantEventArgs {
public:
  platform::engine::Handle<platform::engine::Transform> LookTarget;
  bool Enable = true;
  Vector2 Offset{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
};

class PatientAssignedToBed : public KovantEventArgs {};
class PatientEnteredBed : public KovantEventArgs {};
class Resuscitation : public KovantEventArgs {};
class PatientEnteredWaitingArea : public KovantEventArgs {};
class AmbulancePatientInWaitingArea : public KovantEventArgs {};
class PatientLeftHospital : public KovantEventArgs {};

class CameraRotationChanged : public BWKEventArgs {
public:
  Vector2 Rotation;
};

class ActionQueued : public ActionEventArgs {
public:
  using ActionEventArgs::ActionEventArgs;
};

class StartDocAction : public KovantEventArgs {
public:
  Ptr<ActionData> Action;
};

class ShowPathToDestination : public BWKEventArgs {
public:
  platform::engine::Vector3 Destination;
  platform::engine::Handle<platform::engine::GameObject> DestinationMarker;
  float DeactivateDistance = std::numeric_limits<float>::lowest();
};

class ShowPathToTarget : public BWKEventArgs {
public:
  platform::engine::Handle<platform::engine::Transform> Target;
  platform::engine::Handle<platform::engine::GameObject> DestinationMarker;
  float DeactivateDistance = std::numeric_limits<float>::lowest();
};

class HidePathToDestination : public BWKEventArgs {};
class PathDestinationReached : public BWKEventArgs {};

class GenericTrackingEvent : public BWKEventArgs {
public:
  platform::Str EventName;
  float EventValue = std::numeric_limits<float>::quiet_NaN();
};

class EnableTracking : public BWKEventArgs {};

}  // namespace KovantEvents

namespace KovantEngineEvents {

// A scene starts to load; SenderData holds "Name" with the scene's name.
class LoadingScene : public BWKEventArgs {};

class StartStressManager : public BWKEventArgs {
public:
  std::vector<std::string> cases;
};

class StartGame : public BWKEventArgs {};

class EndScenario : public BWKEventArgs {
public:
  std::int32_t Score = 0;  // the stars
  platform::Str Title;
  platform::Str Text;
  bool Success = false;
};

class LoadScenario : public BWKEventArgs {};

}  // namespace KovantEngineEvents

// The argument record handed inside OpenMenu and CloseMenu.
class MenuEventArgs : public KovantEvents::KovantEventArgs {
public:
  MenuNames MenuName = MenuNames::Undefined;
  MenuNames PrevActiveMenu = MenuNames::Undefined;
};

class ConversationEventArgs : public MenuEventArgs {
public:
  std::shared_ptr<::ConversationData> ConversationData;
};

class ActionUIEventArgs : public MenuEventArgs {
public:
  Ptr<ActionData> Action;
};

class ReceptionEventArgs : public MenuEventArgs {
public:
  bool ShowArchiveOnly = false;
  std::function<void()> OnClose;
};

class DialogueEventArgs : public MenuEventArgs {
public:
  platform::engine::Handle<platform::engine::GameObject> Instigator;
  platform::engine::Handle<platform::engine::GameObject> ActorB;
  std::shared_ptr<DialogueTree> Dialogue;
};

class EndScenarioEventArgs : public MenuEventArgs {
public:
  std::string Text;
  std::string Title;
  std::int32_t Stars = -1;
  bool Success = true;
};

namespace MenuEvents {

// Base of the events about one menu.
class MenuEvent : public KovantEvents::KovantEventArgs {
public:
  MenuNames MenuName = MenuNames::Undefined;
};

class OpenMenu : public MenuEvent {
public:
  OpenMenu() = default;
  OpenMenu(MenuNames menuName, Ptr<MenuEventArgs> arguments) : args(std::move(arguments)) { MenuName = menuName; }
  Ptr<MenuEventArgs> args;
};

class CloseMenu : public MenuEvent {
public:
  CloseMenu() = default;
  CloseMenu(MenuNames menuName, Ptr<MenuEventArgs> arguments) : args(std::move(arguments)) { MenuName = menuName; }
  Ptr<MenuEventArgs> args;
};

class OnMenuOpened : public MenuEvent {};
class OnMenuClosed : public MenuEvent {};
class OnMenuOpenAnimStarted : public MenuEvent {};
class OnMenuCloseAnimStarted : public MenuEvent {};

class PatientMenuArgs : public MenuEventArgs {
public:
  PatientMenuArgs() { MenuName = MenuNames::PatientMenu; }
  CategoryNames Category = CategoryNames::Anamnesis;
  platform::Str Title;
};

class EnableHUD : public BWKEventArgs {};
class DisableHUD : public BWKEventArgs {};

class OngoingActionMenuAborted : public KovantEvents::ActionEventArgs {
public:
  using ActionEventArgs::ActionEventArgs;
};

class MessageTextFinished : public BWKEventArgs {
public:
  platform::Str Text;
  platform::Str MsgID;
  platform::Str SenderName;
};

class ShowMessage : public BWKEventArgs {
public:
  std::shared_ptr<MessageData> Data;
};

class MessageFinished : public BWKEventArgs {
public:
  std::shared_ptr<MessageData> Data;
};

class OnMessagesClosed : public BWKEventArgs {};
class CloseAmbulanceGUI : public BWKEventArgs {};

class ShowDialogueBubble : public BWKEventArgs {
public:
  platform::engine::Handle<KOVANT_NPC> Character;
  platform::engine::Handle<platform::engine::Transform> Target;
};

class HideDialogueBubble : public BWKEventArgs {
public:
  platform::engine::Handle<KOVANT_NPC> Character;
};

class ShowClickHintForID : public BWKEventArgs {
public:
  platform::Str ID;
  bool Show = true;
};

class PatientMenuButtonsStatus : public BWKEventArgs {
public:
  bool CloseButton = false;
  bool CaseFileButton = false;
  bool AnamnesesButton = false;
  bool ExaminationButton = false;
  bool DiagnosisButton = false;
  bool TreatmentButton = false;
  bool LabButton = false;
  bool TransferButton = false;
};

}  // namespace MenuEvents

namespace CategoryEvents {

// Base of the events about one patient-menu category.
class CategoryEventArgs : public BWKEventArgs {
public:
  CategoryNames CategoryName = CategoryNames::Ambulance;
};

class OnCategoryOpened : public CategoryEventArgs {};
class OnCategoryClosed : public CategoryEventArgs {};

class SetAnamnesisDialogueTree : public BWKEventArgs {
public:
  std::shared_ptr<DialogueTree> Tree;
};

class HideMenuEntry : public BWKEventArgs {
public:
  std::vector<std::string> IDs;
  bool hide = false;
};

class ChangeIDName : public BWKEventArgs {
public:
  platform::Str ID;
  platform::Str NewName;
};

}  // namespace CategoryEvents

namespace Demo {
class SimpleMode : public BWKEventArgs {};
}  // namespace Demo

// The root namespace of the catalogue.
inline constexpr const char* kEventsNamespace = "Brindlewood.KOVANT.Events";

// Registers every event class of the catalogue under its full name (the
// base library's types first). Runs once; call it before the first listener
// is added, so that the bus keys are the registered names.
void EnsureEventTypesRegistered();

// The event classes of the catalogue, in registration order (the module
// "game_events"); registers them first when needed.
const std::vector<const platform::ClassInfo*>& EventAssembly();

}  // namespace Brindlewood::KOVANT::Events
