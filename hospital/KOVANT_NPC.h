#pragma once

// KOVANT_NPC: the game's base of every character in the hospital (patients,
// staff, visitors and the player's doctor).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/ModelProperties.h"
#include "characters/NPC.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class GameObject;
class RenderTexture;
class Texture;
}  // namespace platform::engine

// The game's own character on the framework's NPC: the models it may wear,
// its display name, the model properties with the portrait, the dialogue
// ids of the conversation views, an overview icon, foot-step sounds, an
// outline around its model, hiding, and the game's animator parameter names
// that the framework saves of every character. DoSomething stays abstract:
// each concrete character chooses its own jobs.
class KOVANT_NPC : public NPC {
public:
  // The game's animator parameters, in the order the framework saves them
  // (every character controller carries them under these names).
  static const std::vector<std::string>& AnimatorTriggers();
  static const std::vector<std::string>& AnimatorFloats();
  static const std::vector<std::string>& AnimatorBools();

  // Model keys the character may be dressed in; the owner picks one for
  // LoadModel.
  std::vector<std::string> Models;
  // Editor aid; none before the first scene loads.
  static inline std::shared_ptr<platform::engine::Texture> gizmoBackground;
  // Game characters initialised since start (never decremented).
  static inline std::int32_t NPCCOUNT = 0;
  // Played on the walk animation's foot steps; either may be absent.
  platform::engine::Handle<platform::engine::AudioSource> LeftFootSound;
  platform::engine::Handle<platform::engine::AudioSource> RightFootSound;
  // The character's conversation in the dialogue database.
  std::string DialogueID;
  // The icon object of the overview monitor.
  platform::engine::Handle<platform::engine::GameObject> OverviewIcon;

  // The class-wide reset before the first scene loads: no gizmo
  // background, NPCCOUNT 0.
  static void Init();
  // Registers the class (a subclass of the framework's NPC, made by the
  // engine only) in the type registry, once.
  static void RegisterType();

  // The game's animator parameter names replace the framework's lists (so
  // every character leaves the same lists), NPCCOUNT grows by one, then the
  // framework's initialisation.
  void Initialize() override;

  // The ModelProperties of the loaded model; null until one is known.
  ModelProperties* Properties() const override { return properties.Get(); }
  // Stores value; properties of another class than ModelProperties are
  // refused with an error (the properties stay as they were).
  void SetProperties(ModelPropertiesBase* value) override;

  // The framework's LoadModel to its end, then the running flag: the
  // character asks for work only once its model is in place.
  platform::engine::Routine LoadModel(std::string modelPrefab,
                                      std::function<void(platform::engine::GameObject*)> onFinished) override;

  // The portrait of the model properties; null without a model.
  std::shared_ptr<platform::engine::RenderTexture> GetPortrait();

  // The display name.
  virtual std::string NPCName() const { return npcName; }
  virtual void SetNPCName(std::string value) { npcName = std::move(value); }

  // A conversation id that replaces DialogueID while it is not empty.
  const std::string& ReplaceConversationID() const { return m_replaceConversationID; }
  void SetReplaceConversationID(std::string value) { m_replaceConversationID = std::move(value); }

  // Hides (true) or shows (false) the character's body through the
  // object's DisableRenderer, added when missing.
  void Hide(bool hide);

  // Arrives as the message "OnTexturesLoaded" once the model's materials are
  // coloured: with an Outlinable on the character's object, every skinned
  // mesh renderer below the character becomes one of its outline targets
  // (once); without one nothing happens.
  virtual void OnTexturesLoaded();

  // The walk animations' foot-step events (messages "LeftFoot" and
  // "RightFoot"): each plays its sound when there is one.
  void LeftFoot();
  void RightFoot();

protected:
  // Registers the messages the model and the animations send.
  void Awake() override;

  platform::engine::Handle<ModelProperties> properties;
  std::string npcName;

private:
  std::string m_replaceConversationID;
};
