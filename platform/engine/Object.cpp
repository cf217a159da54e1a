/*
 * Gives each object its instance id and life token, and checks requests to destroy or keep objects
 * before handing them to the World, which carries them out. It also walks components for the typed
 * searches in the header.
 */
#include "platform/engine/Object.h"

#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

Object::Object()
    : m_instanceId(detail::World::Get().NewInstanceId()), m_life(std::make_shared<detail::ObjectLife>()) {}

// Handles share ownership of the token, so it outlives the object and still tells them that it is
// gone.
Object::~Object() { MarkDead(); }

void Object::Destroy(Object* object) {
  if (object == nullptr) return;
  detail::World::Get().RequestDestroy(*object);
}

void Object::DestroyImmediate(Object* object) {
  if (object == nullptr || !object->IsAlive()) return;
  // The two casts filter out what may not be destroyed this way, so only components other than
  // transforms reach DestroyNow.
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    Log::Error("DestroyImmediate destroys components only; use Destroy for the object [" + go->Name() + "]");
    return;
  }
  if (auto* transform = dynamic_cast<Transform*>(object)) {
    Log::Error("A transform cannot be destroyed on its own; destroy its object instead [" + transform->Name() + "]");
    return;
  }
  detail::World::Get().DestroyNow({detail::Tracked(*object)});
}

void Object::DontDestroyOnLoad(Object* object) {
  // A dynamic_cast of null gives null, so a null argument falls through both casts to the return
  // below.
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (go == nullptr) {
    if (auto* component = dynamic_cast<Component*>(object)) go = component->GetGameObject();
  }
  if (go == nullptr || !go->IsAlive()) return;
  if (go->GetTransform()->Parent() != nullptr) {
    Log::Warning("DontDestroyOnLoad only works for root objects [" + go->Name() + "]");
    return;
  }
  auto& world = detail::World::Get();
  world.AssignScene(*go, world.EnsurePersistentScene());
}

namespace detail {

void ForEachComponent(bool includeInactive, const std::function<bool(Component&)>& visit) {
  // Shared by both loops: a false from visit ends the component loop and is then passed on to end
  // the object walk.
  bool go_on = true;
  World::Get().ForEachObject([&](GameObject& object) {
    if (!includeInactive && !object.ActiveInHierarchy()) return true;
    for (std::size_t i = 0; i < object.ComponentCount() && go_on; ++i) go_on = visit(*object.GetComponentAt(i));
    return go_on;
  });
}

}  // namespace detail
}  // namespace platform::engine
