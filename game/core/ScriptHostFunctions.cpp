// The global interpreter's host functions that are not about patients,
// rooms or spawning: logging, the debug switch, messages, scene objects,
// the scenario's end, budget, points, game time, quests and the welcome
// message.
//
// Every failure a binding raises (a type error of an argument, an unknown
// registry id, a missing catalogue) goes to the interpreter, which reports
// it as a script error with the script text; the caller of the script
// decides what follows.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "baselib/CoroutineRunner.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/MedicalData.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "content/loader/DataLoader.h"
#include "game/core/BudgetService.h"
#include "game/core/GameEvents.h"
#include "game/core/GameStateManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MessageData.h"
#include "game/core/QuestService.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScoreManager.h"
#include "game/core/ScriptHostArguments.h"
#include "game/core/ScriptHostBindings.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSLFunction.h"
#include "scripting/qsl/QSL_Objects.h"

namespace {

namespace engine = platform::engine;
namespace engineEvents = Brindlewood::KOVANT::Events::KovantEngineEvents;
namespace menuEvents = Brindlewood::KOVANT::Events::MenuEvents;
using Args = std::span<const qsl::Value>;

// The registry id of the character whose messages the help texts are.
constexpr const char* kSeniorPhysicianID = "SeniorPhysician";

using scripthost::FlagArgument;
using scripthost::IntegerArgument;
using scripthost::TextArgument;

void Add(Interpreter& interpreter, const char* name, int parameters, QSLFunction::HostCallback callback) {
  interpreter.AddFunction(QSLFunction(name, parameters, std::move(callback)));
}

// The registered component of that id; an unknown id is a script error.
UniqueID& RegisteredObject(const platform::Str& id, const char* function) {
  UniqueID* found = UniqueIDManager::Required().GetObjectByUniqueID(id);
  if (found == nullptr)
    throw QSLException(std::string(function) + ": there is no registered object with the ID [" + id.value_or("") + "]",
                       std::string(function));
  return *found;
}

// The message record of a script: a plain message of that text.
std::shared_ptr<MessageData> ScriptMessage(platform::Str text) {
  auto message = std::make_shared<MessageData>();
  message->Text = std::move(text);
  message->MessageType = MessageTypes::Message;
  return message;
}

void RaiseMessage(std::shared_ptr<MessageData> message) {
  auto event = std::make_shared<menuEvents::ShowMessage>();
  event->Data = std::move(message);
  EventManager::Raise(event);
}

// Loads the template under the content key across frames and places one
// instance of it in the scene.
engine::Routine LoadStateMachine(std::string key) {
  platform::Log::Info("Trying to load StateMachine FSM with the Parvane id: " + key);
  const std::shared_ptr<engine::TemplateRequest> request = engine::TemplateCatalogue::LoadAsync(key);
  while (!request->IsDone()) {
    platform::Log::Info("Loading FSM: " + key + " done: " + platform::num::FormatGeneral(request->Progress()));
    co_yield nullptr;
  }
  if (const engine::Template* loaded = request->Result()) {
    engine::Object::Instantiate(*loaded);
  } else {
    platform::Log::Error("Error occurd during loading of fsm: " + key + " from parvane");
  }
}

}  // namespace

// "Log"(any): the text forms of the arguments joined without separator, to
// the information log and back as the answer. A null argument is an error.
void AddLog(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "Log", -1, [](Args args) -> qsl::Value {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].IsNull())
        throw QSLException("Log: argument " + std::to_string(i + 1) + " has no value", std::string("Log"));
      qsl::AppendText(text, args[i]);
    }
    platform::Log::Info(text);
    return qsl::Value(text);
  });
}

// "Debug"(flag): the current context's debug switch.
void AddDebug(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "Debug", 1, [](Args args) -> qsl::Value {
    const bool debug = FlagArgument(args[0], "Debug");
    GlobalVariables::Instance()->Debug = debug;
    return nullptr;
  });
}

// "ShowHelpDoc"(text, help-button text): a message with a help button, sent
// by the senior physician's character when the registry holds one.
void AddShowHelpDoc(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "ShowHelpDoc", 2, [](Args args) -> qsl::Value {
    std::shared_ptr<MessageData> message = ScriptMessage(TextArgument(args[0]));
    message->HelpButtonText = TextArgument(args[1]);
    if (UniqueIDManager* registry = UniqueIDManager::Existing()) {
      if (UniqueID* physician = registry->GetObjectByUniqueID(std::string(kSeniorPhysicianID))) {
        if (NPC* character = physician->GetGameObject()->GetComponent<NPC>()) message->SenderUniqueID = character->ID;
      }
    }
    RaiseMessage(std::move(message));
    return nullptr;
  });
}

// "Instantiate"(template path [, move-target id]): a runtime object of the
// registry, at the move target's target position when exactly two
// arguments name one.
void AddInstantiate(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "Instantiate", -1, [](Args args) -> qsl::Value {
    if (args.empty()) throw QSLException("At least one parameter is required", std::string("Instantiate"));
    const std::string path = TextArgument(args[0]).value_or("");
    const platform::Str targetID = args.size() == 2 ? TextArgument(args[1]) : std::nullopt;
    UniqueIDManager& registry = UniqueIDManager::Required();
    if (platform::IsNullOrEmpty(targetID)) {
      registry.Instantiate(path);
      return nullptr;
    }
    auto* target = dynamic_cast<MoveTarget*>(&RegisteredObject(targetID, "Instantiate"));
    if (target == nullptr)
      throw QSLException("Instantiate: the object with the ID [" + *targetID + "] is no MoveTarget",
                         std::string("Instantiate"));
    // A target that has not started yet stands on its own transform.
    const engine::Transform* place = target->GetMoveTarget() ? target->GetMoveTarget() : target->GetTransform();
    registry.Instantiate(path, place->Position(), engine::Quaternion::Identity(), nullptr);
    return nullptr;
  });
}

// "StressManager"(): starts the stress manager without cases.
void AddStressManager(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "StressManager", 0, [](Args) -> qsl::Value {
    EventManager::Raise(std::make_shared<engineEvents::StartStressManager>());
    return nullptr;
  });
}

// "EndScenario"(): the default star score; (stars, text [, title]): the
// given ones. One argument or more than three read nothing and end with
// -1 stars and empty texts.
void AddEndScenario(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "EndScenario", -1, [](Args args) -> qsl::Value {
    if (args.empty()) {
      EventManager::Raise(GameStateManager::GetDefaultScenarioScore());
      return nullptr;
    }
    Brindlewood::KOVANT::Events::EndScenarioEventArgs given;
    if (args.size() == 2 || args.size() == 3) {
      given.Stars = IntegerArgument(args[0], "EndScenario");
      given.Text = TextArgument(args[1]).value_or("");
      if (args.size() == 3) given.Title = TextArgument(args[2]).value_or("");
    }
    auto event = std::make_shared<engineEvents::EndScenario>();
    event->Text = given.Text;
    event->Score = given.Stars;
    event->Title = given.Title;
    EventManager::Raise(event);
    return nullptr;
  });
}

// "StartFSM"(content key): loads and places the state machine's template
// across the next frames; the call itself answers at once.
void AddStartFSM(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "StartFSM", -1, [](Args args) -> qsl::Value {
    if (args.empty()) {
      platform::Log::Error("No Name for the FSM provided!");
      return nullptr;
    }
    CoroutineRunner::Instance()->StartCoroutine(LoadStateMachine(TextArgument(args[0]).value_or("")));
    return nullptr;
  });
}

// "GetNameForID"(id): the display name in the current medical catalogue;
// none when it has none. A catalogue that was not loaded is an error.
void AddGetNameForID(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "GetNameForID", 1, [](Args args) -> qsl::Value {
    const platform::Str name = DataLoader::GetMedicalData()->GetName(TextArgument(args[0]));
    if (!name) return nullptr;
    return qsl::Value(*name);
  });
}

// "BlockMoveTarget"(object id): blocks the move target on the registered
// object's scene object; an object without one is left alone.
void AddBlockMoveTarget(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "BlockMoveTarget", 1, [](Args args) -> qsl::Value {
    const platform::Str id = TextArgument(args[0]);
    UniqueID& found = RegisteredObject(id, "BlockMoveTarget");
    if (MoveTarget* target = found.GetGameObject()->GetComponent<MoveTarget>()) {
      target->Block();
      platform::Log::Info("MoveTarget blocked: " + id.value_or(""));
    }
    return nullptr;
  });
}

// "Budget"(): the current budget (0 with an error when no budget manager
// is registered).
void AddBudget(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "Budget", 0, [](Args) -> qsl::Value { return qsl::Value(BudgetService::budget()); });
}

// "Points"(): the sum of the score ledger's entries, not clamped.
void AddPoints(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "Points", 0, [](Args) -> qsl::Value {
    const ScoreManager* ledger = Manager::GetManager<ScoreManager>();
    return qsl::Value(ledger != nullptr ? ledger->GetPoints() : std::int32_t{0});
  });
}

// "TimeStamp"(): whole game seconds since the clock start.
void AddTimeStamp(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "TimeStamp", 0, [](Args) -> qsl::Value {
    const TimeManager* clock = Manager::GetManager<TimeManager>();
    return qsl::Value(clock != nullptr ? clock->TimeStamp() : std::int32_t{0});
  });
}

// "Message"(priority code, title, text): a plain message, a priority one
// exactly for the code 2. The title is not read.
void AddMessage(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "Message", 3, [](Args args) -> qsl::Value {
    const std::int32_t priority = IntegerArgument(args[0], "Message");
    std::shared_ptr<MessageData> message = ScriptMessage(TextArgument(args[2]));
    message->Priority = priority == 2 ? MessagePriority::High : MessagePriority::Normal;
    RaiseMessage(std::move(message));
    return nullptr;
  });
}

// "AutospawnQuests"(flag): switches the timed quest spawning. Without a
// quest manager the service logs its one error and nothing is set.
void AddAutospawnQuests(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "AutospawnQuests", 1, [](Args args) -> qsl::Value {
    const bool autospawn = FlagArgument(args[0], "AutospawnQuests");
    const bool registered = QuestService::Current() != nullptr;
    QuestService::SetAutospawn(autospawn);
    if (registered)
      platform::Log::Info(std::string("QSL: Setting QuestManager.AutoSpawn to: ") + (autospawn ? "True" : "False"));
    return nullptr;
  });
}

// "QuestSpawnFrequency"(seconds): the seconds between two timed quests.
void AddQuestSpawnFrequency(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "QuestSpawnFrequency", 1, [](Args args) -> qsl::Value {
    const std::int32_t seconds = IntegerArgument(args[0], "QuestSpawnFrequency");
    const bool registered = QuestService::Current() != nullptr;
    QuestService::SetSpawnFrequency(seconds);
    if (registered)
      platform::Log::Info("QSL: Setting QuestManager.SpawnFrequency to: " + std::to_string(seconds) + " seconds");
    return nullptr;
  });
}

// "SetWelcomeMessage"(text or none): the running scenario's welcome
// message; any other value is a type error. Without a scenario manager it
// logs an error and sets nothing.
void AddSetWelcomeMessage(GlobalVariables&, Interpreter& interpreter) {
  Add(interpreter, "SetWelcomeMessage", 1, [](Args args) -> qsl::Value {
    if (!args[0].IsNull() && !args[0].IsText())
      throw QSLException("SetWelcomeMessage expects a string, not " + std::string(QSL_Objects::FullTypeName(args[0])),
                         std::string("SetWelcomeMessage"));
    ScenarioManager* scenario = ScenarioManager::Current();
    if (scenario == nullptr) {
      platform::Log::Error("No [ScenarioManager] is registered: SetWelcomeMessage is skipped");
      return nullptr;
    }
    scenario->SetWelcomeMessage(TextArgument(args[0]));
    return nullptr;
  });
}
