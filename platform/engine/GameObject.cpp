/*
 * Implements a scene object's own state, its message delivery and the searches by name, tag and
 * hierarchy. Creation, activation and attaching components are handed on to the shared World,
 * while the object keeps its flags and component list. The two Visit methods carry the hierarchy
 * searches, the header's templates among them, through callbacks that answer false to stop.
 * Components that are no longer alive can still sit in the list, so counting, indexing and
 * messaging test each one first.
 */
#include "platform/engine/GameObject.h"

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return detail::World::Get().CreateObject(std::move(name), parent);
}

GameObject::GameObject(std::string name) : m_name(std::move(name)) { m_sceneObject = true; }

// The explicit loop is needed because a vector does not promise the order in which it destroys its
// elements.
GameObject::~GameObject() {
  // Components go last first, so the transform outlives every other one.
  while (!m_components.empty()) m_components.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("layer", "A layer is a number from 0 to 31.");
  m_layer = layer;
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  detail::World::Get().RefreshActive(*this);
}

Scene GameObject::GetScene() const { return detail::World::MakeScene(m_scene); }

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  detail::World::Get().AttachComponent(*this, std::move(component));
}

bool GameObject::IsUsable(const Component& component) { return component.IsAlive(); }

std::size_t GameObject::ComponentCount() const {
  std::size_t count = 0;
  for (const auto& c : m_components) count += c->IsAlive() ? 1 : 0;
  return count;
}

// The index counts live components only: with slots live, dead, live, index 1 answers the third
// slot. An index past the last live one throws.
Component* GameObject::GetComponentAt(std::size_t index) const {
  for (const auto& c : m_components) {
    if (!c->IsAlive()) continue;
    if (index == 0) return c.get();
    --index;
  }
  throw ArgumentOutOfRangeException("index");
}

bool GameObject::SendMessage(std::string_view name, const std::any& arg, SendMessageOptions options) {
  bool received = false;
  // By index: a handler may add components to this object.
  for (std::size_t i = 0; i < m_components.size(); ++i) {
    // The raw pointer stays valid if a handler's new component makes the list reallocate; a
    // reference to the slot would not.
    Component* c = m_components[i].get();
    if (!c->IsAlive() || !c->ReceivesMessage(name)) continue;
    // Set before the call, so a handler that throws still counts as a receiver.
    received = true;
    detail::World::Guard("message " + std::string(name), c, [&] { c->ReceiveMessage(name, arg); });
  }
  if (!received && options == SendMessageOptions::RequireReceiver) {
    Log::Error("SendMessage " + std::string(name) + " has no receiver [" + m_name + "]");
  }
  return received;
}

bool GameObject::BroadcastMessage(std::string_view name, const std::any& arg, SendMessageOptions options) {
  // The receivers are fixed first: handlers may change the hierarchy.
  std::vector<Handle<GameObject>> targets;
  VisitHierarchy(true, [&targets](const GameObject& go) {
    targets.emplace_back(const_cast<GameObject*>(&go));
    return true;
  });
  bool received = false;
  for (const auto& target : targets) {
    // A target destroyed by an earlier handler reads as null and is skipped. Single objects never
    // demand a receiver here, so a broadcast that nobody receives logs one error below, not one
    // per object.
    if (GameObject* go = target.Get()) received |= go->SendMessage(name, arg, SendMessageOptions::DontRequireReceiver);
  }
  if (!received && options == SendMessageOptions::RequireReceiver) {
    Log::Error("BroadcastMessage " + std::string(name) + " has no receiver [" + m_name + "]");
  }
  return received;
}

GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  detail::World::Get().ForEachObject([&](GameObject& go) {
    if (go.m_activeInHierarchy && go.m_name == name) found = &go;
    return found == nullptr;
  });
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  detail::World::Get().ForEachObject([&](GameObject& go) {
    if (go.m_activeInHierarchy && go.m_tag == tag) found = &go;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> found;
  detail::World::Get().ForEachObject([&](GameObject& go) {
    if (go.m_activeInHierarchy && go.m_tag == tag) found.push_back(&go);
    return true;
  });
  return found;
}

bool GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
  // True means "carry on", not "visited": a skipped object drops its subtree, but its siblings are
  // still walked.
  if (!IsAlive() || (!includeInactive && !m_activeInHierarchy)) return true;
  if (!visit(*this)) return false;
  const auto& children = m_transform->m_children;
  for (std::size_t i = 0; i < children.size(); ++i) {
    // A false answer passes up through every level of the recursion and ends the whole walk.
    if (!children[i]->GetGameObject()->VisitHierarchy(includeInactive, visit)) return false;
  }
  return true;
}

bool GameObject::VisitAncestors(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
  for (const Transform* t = m_transform; t != nullptr; t = t->Parent()) {
    const GameObject& go = *t->GetGameObject();
    // Skipping moves on to the parent instead of ending the walk, since an inactive object can
    // have active ancestors.
    if (!go.IsAlive() || (!includeInactive && !go.m_activeInHierarchy)) continue;
    if (!visit(go)) return false;
  }
  return true;
}

}  // namespace platform::engine
