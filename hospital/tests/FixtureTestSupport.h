#pragma once

// Fixtures for the tests of the hospital's furniture: a fixture of any class
// on an object with its place, characters that occupy or lock it, and a
// player's doctor registry that names one character.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelProperties.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "characters/testing/MoveContent.h"
#include "characters/tests/CharacterTestSupport.h"
#include "game/core/Clickable.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/KOVANT_NPC.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Avatar.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"

namespace hosptest {

// One message shown to the player: sender, type and text.
struct ShownMessage {
  std::string sender;
  MessageTypes type = MessageTypes::Message;
  std::string text;
};

// Records the messages shown to the player once Listen has run (the bus
// forgets the listener with the engine's reset).
class MessageRecorder {
public:
  std::vector<ShownMessage> shown;
  void Listen() {
    EventManager::AddListener<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>(BWKDelegate(
        [this](BWKEventArgs& e) {
          const auto& data = static_cast<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage&>(e).Data;
          if (data == nullptr) return;
          shown.push_back({data->SenderUniqueID.value_or("<none>"), data->MessageType, data->Text.value_or("")});
        },
        "shown messages"));
  }
};

// A game character that asks for no work.
class Sitter : public KOVANT_NPC {
public:
  void DoSomething() override {}
};

// A registry of the player's doctor that names the character it is given.
class OneDoctor : public IDoctorManager {
public:
  NPC* player = nullptr;
  NPC* GetPlayer() const override { return player; }
};

class FurnitureFixture : public chartest::CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    chartest::RegisterMoveContent();
  }
  void TearDown() override {
    DoctorService::Reset();
    CharacterFixture::TearDown();
  }

  // A fixture of class T on the object name, whose place (a MoveTarget) sits
  // on the same object facing along +z; with tapping, the object carries a
  // Clickable and its highlighter. One frame runs, so T has started.
  template <class T>
  static T* MakeFixture(const std::string& name, bool tappable = true, bool withPlace = true) {
    platform::engine::GameObject* go = platform::engine::GameObject::Create(name);
    if (withPlace) go->AddComponent<MoveTarget>()->Target = go->GetTransform();
    if (tappable) {
      go->AddComponent<platform::engine::Outlinable>();
      go->AddComponent<SelectionHighlighter>();
      go->AddComponent<Clickable>();
    }
    T* fixture = go->AddComponent<T>();
    Frames(1);
    return fixture;
  }

  // A game character name: an animator with the shipped controller (root
  // motion on), a navigation agent, a humanoid avatar of avatarName whose body sits 0.9
  // above the root, a mover, and a child "Model" with the skinned mesh,
  // the model definition of gender and build and the model properties.
  static Sitter* MakeSitter(const std::string& name, Models::Genders gender = Models::Genders::Male,
                            BodyTypes build = BodyTypes::Normal, const std::string& avatarName = "AdultAvatar") {
    platform::engine::GameObject* go = platform::engine::GameObject::Create(name);
    auto* animator = go->AddComponent<platform::engine::Animator>();
    animator->SetRuntimeAnimatorController(chartest::Controller());
    animator->SetApplyRootMotion(true);
    animator->SetHasTransformHierarchy(false);
    auto* agent = go->AddComponent<platform::nav::NavMeshAgent>();
    agent->SetSpeed(1.4f);
    agent->SetRadius(0.3f);
    auto avatar = std::make_shared<platform::engine::Avatar>();
    avatar->name = avatarName;
    avatar->isHuman = true;
    avatar->targetOffsets[static_cast<std::size_t>(platform::engine::AvatarTarget::Body)] = {0.0f, 0.9f, 0.0f};
    animator->SetAvatar(avatar);
    go->AddComponent<Move>();
    platform::engine::GameObject* model = platform::engine::GameObject::Create("Model", go->GetTransform());
    model->AddComponent<platform::engine::SkinnedMeshRenderer>();
    auto* definition = model->AddComponent<ModelDefintion>();
    definition->Gender = gender;
    definition->BodyType = build;
    auto* properties = model->AddComponent<ModelProperties>();
    auto* sitter = go->AddComponent<Sitter>();
    sitter->SetProperties(properties);
    return sitter;
  }

  // An object with a mover (a MoveTargetLocker), named name.
  static Move* MakeMover(const std::string& name) {
    return platform::engine::GameObject::Create(name)->AddComponent<Move>();
  }
};

}  // namespace hosptest
