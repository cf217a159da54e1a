/*
 * Looks the handle up in the world's scene records on each query, so a Scene holds no state that
 * could go stale; handle 0 skips the lookup.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

bool Scene::IsValid() const { return m_handle != 0 && detail::World::Get().FindScene(m_handle) != nullptr; }

std::string Scene::Name() const {
  const detail::SceneRecord* record = m_handle != 0 ? detail::World::Get().FindScene(m_handle) : nullptr;
  // Returns a copy, so the text outlives the record.
  return record != nullptr ? record->name : std::string();
}

bool Scene::IsPersistent() const {
  const detail::SceneRecord* record = m_handle != 0 ? detail::World::Get().FindScene(m_handle) : nullptr;
  return record != nullptr && record->persistent;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  if (!IsValid()) return roots;
  // The scene test compares handles alone; the check above has settled that this one is still
  // loaded.
  detail::World::Get().ForEachObject([&](GameObject& object) {
    if (object.GetTransform()->Parent() == nullptr && object.GetScene() == *this) roots.push_back(&object);
    return true;
  });
  return roots;
}

}  // namespace platform::engine
