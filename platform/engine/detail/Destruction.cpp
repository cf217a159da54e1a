// Deferred destruction: requests during the frame, callbacks children first
// at its end, then freeing.
#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/ScriptKind.h"
#include "platform/engine/detail/World.h"

namespace platform::engine::detail {
namespace {

// Descendants before their parents, children in order.
void CollectPostOrder(GameObject& object, std::vector<GameObject*>& out) {
  Transform* t = object.GetTransform();
  for (std::size_t i = 0; i < t->ChildCount(); ++i) CollectPostOrder(*t->GetChild(i)->GetGameObject(), out);
  out.push_back(&object);
}

// The maximum number of destruction rounds per frame: destruction callbacks
// that keep requesting new destructions are cut off there.
constexpr int kMaxDestroyRounds = 64;

}  // namespace

void World::SetObjectRequested(GameObject& object, bool requested) {
  ++ObjectLife::changes;
  object.m_destroyRequested = requested;
  for (auto& component : object.m_components) {
    component->m_objectDestroyRequested = requested;
    NoteLiveness(*component);
  }
}

void World::RefreshRequested(GameObject& object) {
  const Transform* parent = object.m_transform->m_parent;
  SetObjectRequested(object,
                     object.m_destroySelf || (parent != nullptr && parent->GetGameObject()->m_destroyRequested));
  for (Transform* child : object.m_transform->m_children) RefreshRequested(*child->GetGameObject());
}

void World::RequestDestroy(Object& object) {
  if (!object.IsAlive() || object.IsDestroyRequested()) return;
  if (object.IsSceneObject()) {
    auto& go = static_cast<GameObject&>(object);
    go.m_destroySelf = true;
    RefreshRequested(go);
  } else {
    if (auto* transform = dynamic_cast<Transform*>(&object)) {
      Log::Error("A transform cannot be destroyed on its own; destroy its object instead [" + transform->Name() +
                 "]");
      return;
    }
    ++ObjectLife::changes;
    object.m_destroyRequested = true;
    NoteLiveness(object);
  }
  m_destroyQueue.emplace_back(object);
}

void World::RunRequestedDestroys() {
  for (int round = 0; !m_destroyQueue.empty(); ++round) {
    if (round == kMaxDestroyRounds) {
      Log::Error("Destruction callbacks keep destroying objects; the rest waits for the next frame");
      return;
    }
    auto requests = std::move(m_destroyQueue);
    m_destroyQueue.clear();
    DestroyNow(requests);
  }
}

void World::DestroyNow(const std::vector<Tracked>& requests) {
  // 1. Collect the victims and mark them dead at once, so that handles read
  //    null for every one of them while the callbacks below run.
  std::vector<GameObject*> objects;
  std::vector<Component*> components;
  for (const Tracked& request : requests) {
    if (!request.Alive()) continue;
    if (request.object->IsSceneObject()) {
      std::vector<GameObject*> subtree;
      CollectPostOrder(*static_cast<GameObject*>(request.object), subtree);
      for (GameObject* victim : subtree) {
        if (!victim->IsAlive()) continue;
        victim->m_destroySelf = true;
        SetObjectRequested(*victim, true);
        victim->MarkDead();
        for (auto& c : victim->m_components) c->MarkDead();
        objects.push_back(victim);
      }
    } else {
      auto* component = static_cast<Component*>(request.object);
      ++ObjectLife::changes;
      component->m_destroyRequested = true;
      component->MarkDead();
      NoteLiveness(*component);
      components.push_back(component);
    }
  }

  // 2. Callbacks, children first: OnDisable (and the end of every routine)
  //    for what was enabled, OnDestroy for what had woken.
  auto farewell = [this](Component& c) {
    ScriptBehaviour* script = AsScript(c);
    if (script == nullptr) return;
    Disable(*script);
    // m_awoken is cleared so a component reached twice says farewell once.
    if (std::exchange(script->m_awoken, false)) Guard("OnDestroy", script, [script] { script->OnDestroy(); });
    // A routine started by a destruction callback dies here too.
    if (script->m_routineCount > 0) routines.StopAll(*script);
  };
  for (GameObject* go : objects) {
    for (std::size_t i = 0; i < go->m_components.size(); ++i) farewell(*go->m_components[i]);
  }
  for (Component* c : components) farewell(*c);

  // 3. Free. Single components first: their objects may die in this round too.
  for (Component* c : components) {
    GameObject& owner = *c->m_gameObject;
    if (!owner.IsAlive()) continue;  // freed with its object below
    FreeComponent(*c);
  }
  for (GameObject* go : objects) FreeObject(*go);
}

void World::FreeComponent(Component& component) {
  if (ScriptBehaviour* script = AsScript(component)) UnlistBehaviour(script->m_behaviourIndex);
  m_freedSlots = true;
  auto& list = component.m_gameObject->m_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) list.erase(it);
}

void World::FreeObject(GameObject& object) {
  Transform& t = *object.m_transform;
  // Children that a destruction callback attached meanwhile survive as
  // roots and die in the next round.
  for (Transform* child : std::vector<Transform*>(t.m_children)) {
    if (!child->IsAlive()) continue;
    child->DetachFromParent();
    GameObject& orphan = *child->GetGameObject();
    orphan.m_destroySelf = true;
    RefreshRequested(orphan);
    m_destroyQueue.emplace_back(orphan);
  }
  t.DetachFromParent();
  for (auto& c : object.m_components) {
    if (ScriptBehaviour* script = AsScript(*c)) UnlistBehaviour(script->m_behaviourIndex);
  }
  m_objects[object.m_worldIndex].reset();
  m_freedSlots = true;
}

}  // namespace platform::engine::detail
