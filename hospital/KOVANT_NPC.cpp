/*
 * Fits the framework's NPC to the game by supplying animator parameter names, registering the
 * class and its message handlers, and answering the model's messages with outline targets and
 * foot-step sounds. Awake registers the type and the messages before the base's Awake, and
 * Initialize sets the name lists before the base initialisation. LoadModel works the other way
 * round: the base routine runs first and the running flag follows.
 */
#include "hospital/KOVANT_NPC.h"

#include <mutex>
#include <utility>

#include "baselib/ExtensionMethods.h"
#include "characters/CharactersTypes.h"
#include "game/core/DisableRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Texture.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Routine;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<std::string>& KOVANT_NPC::AnimatorTriggers() {
  static const std::vector<std::string> names = {
      "Sit", "Treat", "Dance", "LayDown", "TriggerLocomotion", "Talking1",
      "Talking2", "VendingMachine", "WashHands", "PushBed", "PullBed", "ActionFinished"};
  return names;
}

const std::vector<std::string>& KOVANT_NPC::AnimatorFloats() {
  static const std::vector<std::string> names = {"IdleLayingBlend", "AngularSpeed", "Speed"};
  return names;
}

const std::vector<std::string>& KOVANT_NPC::AnimatorBools() {
  static const std::vector<std::string> names = {"ApplyRootMotion", "Unconcious", "PushLeft", "PushRight",
                                                 "AnimatePush"};
  return names;
}

void KOVANT_NPC::Init() {
  gizmoBackground = nullptr;
  NPCCOUNT = 0;
}

void KOVANT_NPC::RegisterType() {
  // Awake calls this for each character; the flag keeps the module from being added more than
  // once, also when threads race.
  static std::once_flag once;
  std::call_once(once, [] {
    characters::Registry();
    platform::TypeRegistry::Global().AddModule("hospital_kovant_npc", [](platform::TypeModule& m) {
      m.Class<KOVANT_NPC>("KOVANT_NPC").NoFactory().Base<NPC>();
    });
  });
}

void KOVANT_NPC::Awake() {
  RegisterType();
  // Messages are found by these strings, which must match what the model and the animations send,
  // whatever the methods are called.
  RegisterMessage("OnTexturesLoaded", &KOVANT_NPC::OnTexturesLoaded);
  RegisterMessage("LeftFoot", &KOVANT_NPC::LeftFoot);
  RegisterMessage("RightFoot", &KOVANT_NPC::RightFoot);
  NPC::Awake();
}

void KOVANT_NPC::Initialize() {
  // Assigned, not appended: every character sets the same lists.
  Character::anim_trigger = AnimatorTriggers();
  Character::anim_float = AnimatorFloats();
  Character::anim_bool = AnimatorBools();
  ++NPCCOUNT;
  Character::Initialize();
}

void KOVANT_NPC::SetProperties(ModelPropertiesBase* value) {
  // The cast gives null both for a null value and for a wrong class. Only the wrong class is
  // refused; a null value goes through and clears the properties.
  auto* full = dynamic_cast<ModelProperties*>(value);
  if (value != nullptr && full == nullptr) {
    Log::Error("The model properties of " + value->Name() + " are no ModelProperties; " + ToString() +
               " keeps its properties");
    return;
  }
  properties = full;
}

// Both parameters are taken by value because the routine can be suspended after the caller's
// arguments are gone.
Routine KOVANT_NPC::LoadModel(std::string modelPrefab, std::function<void(GameObject*)> onFinished) {
  co_yield Character::LoadModel(std::move(modelPrefab), std::move(onFinished));
  StateMaschineRunning = true;
}

std::shared_ptr<platform::engine::RenderTexture> KOVANT_NPC::GetPortrait() {
  ModelProperties* model = Properties();
  return model != nullptr ? model->Portrait() : nullptr;
}

void KOVANT_NPC::Hide(bool hide) {
  // The first call adds the DisableRenderer even if it only asks to show the body.
  ExtensionMethods::AddMissingComponent<DisableRenderer>(GetGameObject())->Hide(hide);
}

void KOVANT_NPC::OnTexturesLoaded() {
  // The outline is looked for on the character's own object, the renderers also on the objects
  // below it.
  auto* outline = GetComponent<platform::engine::Outlinable>();
  if (outline == nullptr) return;
  // Sent again when the model is coloured anew: a renderer is listed once.
  for (auto* renderer : GetComponentsInChildren<platform::engine::SkinnedMeshRenderer>(true))
    if (!outline->HasTarget(renderer)) outline->AddTarget(renderer);
}

void KOVANT_NPC::LeftFoot() {
  if (auto* sound = LeftFootSound.Get()) sound->Play();
}

void KOVANT_NPC::RightFoot() {
  if (auto* sound = RightFootSound.Get()) sound->Play();
}
