#pragma once

// The base of the game's service singletons: at most one per class, found or
// created under the manager root.

#include <optional>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/Tracked.h"
#include "baselib/UniqueID.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

// The base of the game's service singletons. A process-wide registry holds
// at most one manager per exact class; Manager::GetManager<T> finds the
// registered one, or one placed under the manager root, or creates one there.
class Manager : public UniqueID {
public:
  // The T to use: the first registered manager that is a T, else a T found
  // under the manager root, else a new object named with T's full class
  // name under the root. Before any manager has initialized: null and a
  // warning; nothing is created.
  template <class T>
  static T* GetManager() {
    if (!s_managers) {
      platform::Log::Warning(platform::Concat("Trying to Load Manager of Type: ", baselib::FullClassName<T>(),
                                              " while no Manager has been initialized. Check your Scene Loading order!"));
      return nullptr;
    }
    PurgeDestroyed();
    for (const auto& handle : *s_managers) {
      if (T* found = dynamic_cast<T*>(handle.Get())) return found;
    }
    CreateManagerRootTransform();
    platform::engine::Transform* root = s_managerRootTransform.Get();
    if (T* found = root->GetGameObject()->GetComponentInChildren<T>()) return found;
    auto* go = platform::engine::GameObject::Create(baselib::FullClassName<T>(), root);
    return go->template AddComponent<T>();
  }

  // Registers this manager (the first one also decides the root). Every
  // override calls it.
  void Initialize() override;

  // Forgets the registry and the root, as in a fresh process.
  static void ResetOnLoad();

  // The registered managers, in registration order (empty before the first).
  static std::vector<Manager*> RegisteredManagers();
  // The root under which managers made on demand are placed; null when unset
  // or destroyed.
  static platform::engine::Transform* ManagerRoot() { return s_managerRootTransform.Get(); }

protected:
  // Leaves the registry, then unregisters the id. Every override calls it.
  void OnDestroy() override;

private:
  static void CreateManagerRootTransform();
  // Drops entries whose object is gone without its destruction hook.
  static void PurgeDestroyed();

  static inline std::optional<std::vector<baselib::Tracked<Manager>>> s_managers;
  static inline platform::engine::Handle<platform::engine::Transform> s_managerRootTransform;
};
