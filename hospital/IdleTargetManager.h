#pragma once

// IdleTargetManager: the scene's idle places (move targets carrying idle
// tags) by tag, and random places by tag for whoever wants to idle.

#include <map>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/BaseTypes.h"
#include "baselib/Manager.h"
#include "characters/CharacterRandom.h"
#include "characters/MoveTarget.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class BWKEventArgs;

// Collects the idle places of the scene: every move target raises
// RegisterIdleTarget when it starts, and the manager files it under each
// of its IdleTags (a target registered twice is listed twice). Visitors,
// nurses and the other idle characters ask it for a random place by tag.
// Nothing of it is saved; every scenario makes a new one.
class IdleTargetManager : public Manager {
public:
  // The start of the warning about a tag that no target carries; a double
  // quote, the tag, a double quote and kMissingTagEnd follow.
  static constexpr const char* kMissingTagStart = "No Idle Target with the Key: ";
  static constexpr const char* kMissingTagEnd = " in the scene.";

  // Per idle tag the targets carrying it, in registration order.
  std::map<std::string, std::vector<platform::engine::Handle<MoveTarget>>> targets;

  // Listens to RegisterIdleTarget, then the base initialisation.
  void Initialize() override;

  // Files target under each of its IdleTags (the tag's list is made when
  // missing). Null does nothing.
  void RegisterTarget(MoveTarget* target);

  // A random target of tag. No tag: a random known tag (none known: none).
  // A tag no target carries: the warning kMissingTagStart + "\"" + tag +
  // "\"" + kMissingTagEnd and none. With onlyFree, targets with an occupant
  // or a lock are left out; nothing left: none. Destroyed targets never
  // count.
  MoveTarget* GetRandomTarget(const Str& tag = std::nullopt, bool onlyFree = false) const;
  // A random target of a random tag of tags; an empty list stands for all
  // known tags.
  MoveTarget* GetRandomTarget(const std::vector<std::string>& tags, bool onlyFree = false) const;

  // A random target, over all tags, whose object carries a T (free ones only
  // with onlyFree). A target filed under several tags is gathered once per
  // tag, which raises its chance. None when nothing qualifies.
  template <class T>
  MoveTarget* GetRandomTargetWithComponent(bool onlyFree = false) const {
    std::vector<MoveTarget*> gathered;
    for (const auto& [tag, list] : targets) {
      for (const auto& handle : list) {
        MoveTarget* target = handle.Get();
        if (target == nullptr || (onlyFree && !target->Free())) continue;
        if (target->GetGameObject()->template GetComponent<T>() != nullptr) gathered.push_back(target);
      }
    }
    if (gathered.empty()) return nullptr;
    return gathered[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(gathered.size())))];
  }

  // True while the manager listens to RegisterIdleTarget.
  bool Listening() const { return m_listening; }

protected:
  // Stops listening, then the base's destruction.
  void OnDestroy() override;

private:
  BWKDelegate RegisterListener();
  void OnRegisterIdleTarget(BWKEventArgs& e);

  bool m_listening = false;
};
