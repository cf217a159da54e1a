#pragma once

// GameObject: a scene object with its name, tag, layer, active flags,
// transform and components.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace platform::engine {

class Component;
class Transform;

// What SendMessage does when no component of the object receives the message.
enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// A scene object: a name, a tag, a layer, an active flag, a transform (its
// place in the hierarchy and in space) and an ordered list of components.
//
// Active flags: ActiveSelf is the object's own flag; ActiveInHierarchy is
// true when the object and all its ancestors are active. Only objects active
// in the hierarchy receive creation and frame callbacks.
class GameObject final : public Object {
public:
  // Creates an empty, active object with a transform. It is a root of the
  // scene being built (during a scene load) or of the active scene, or the
  // last child of parent when given. Outside a template or scene build its
  // components' creation callbacks run inside AddComponent.
  static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);

  ~GameObject() override;

  const std::string& Name() const override { return m_name; }
  void SetName(std::string name) override { m_name = std::move(name); }
  // A free label that finds objects ("Untagged" when none was set).
  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }
  // A number from 0 to 31 that cameras and queries filter by.
  int Layer() const { return m_layer; }
  // Values outside 0..31 raise ArgumentOutOfRangeException.
  void SetLayer(int layer);

  bool ActiveSelf() const { return m_activeSelf; }
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  // Changes the own active flag. An object that becomes active in the
  // hierarchy wakes its components (Awake the first time, then OnEnable);
  // one that becomes inactive disables them (OnDisable) and stops their
  // routines. Descendants follow.
  void SetActive(bool active);

  // The transform; every object has exactly one, for its whole life.
  Transform* GetTransform() const { return m_transform; }
  // The scene the object belongs to (the scene of its root).
  Scene GetScene() const;

  // Adds a new component of class T, made from args. On an object that is
  // active in the hierarchy its Awake and then (when enabled) OnEnable run
  // before this returns, unless a template or scene is being built, in which
  // case they run once the build is complete.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component class");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
  }

  // The first live component of class T (or derived) on this object; null when none.
  template <class T>
  T* GetComponent() const {
    for (std::size_t i = 0; i < m_components.size(); ++i) {
      if (auto* t = dynamic_cast<T*>(m_components[i].get()); t != nullptr && IsUsable(*m_components[i])) return t;
    }
    return nullptr;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  // Every live component of class T on this object, in order.
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    AppendComponents(found);
    return found;
  }
  // The first T on this object or a descendant, depth first with the object
  // itself first and children in order. Objects inactive in the hierarchy
  // (and so their subtrees) are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitHierarchy(includeInactive, [&found](const GameObject& go) {
      found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    // Each object appends to the one list: no list of its own to make and free.
    VisitHierarchy(includeInactive, [&found](const GameObject& go) {
      go.AppendComponents(found);
      return true;
    });
    return found;
  }
  // The first T on this object or an ancestor, nearest first. Inactive
  // objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    T* found = nullptr;
    VisitAncestors(includeInactive, [&found](const GameObject& go) {
      found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> found;
    VisitAncestors(includeInactive, [&found](const GameObject& go) {
      for (T* t : go.GetComponents<T>()) found.push_back(t);
      return true;
    });
    return found;
  }

  // The number of live components (the transform included) and one by index.
  std::size_t ComponentCount() const;
  // A number that changes whenever a component of this object is freed or
  // registers a message handler. Components are only ever appended, so a
  // look-up kept together with this number and the list's length (see
  // ComponentSlots) stays right while both are unchanged.
  std::uint32_t ComponentsVersion() const { return m_componentsVersion; }
  // Every component in the object's list, live or not, in order (the
  // slots GetComponentAt counts the live ones of).
  const std::vector<std::unique_ptr<Component>>& ComponentSlots() const { return m_components; }
  Component* GetComponentAt(std::size_t index) const;

  // Calls the handler registered under name (Component::RegisterMessage) on
  // every live component of this object, in component order, with arg. With
  // RequireReceiver, no receiver at all logs an error. A handler that
  // throws is logged and the others still run. Answers whether any
  // component received it.
  bool SendMessage(std::string_view name, const std::any& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);
  // The same for this object and then every descendant, depth first.
  bool BroadcastMessage(std::string_view name, const std::any& arg = {},
                        SendMessageOptions options = SendMessageOptions::RequireReceiver);

  // The first live object with this name that is active in the hierarchy,
  // in creation order; null when none.
  static GameObject* Find(std::string_view name);
  // The first live, active object with this tag; null when none.
  static GameObject* FindWithTag(std::string_view tag);
  // Every live, active object with this tag, in creation order.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Visits this object and its descendants depth first (self first, children
  // in order), skipping objects inactive in the hierarchy and their subtrees
  // unless includeInactive. Stops when visit answers false; answers whether
  // the walk ran to the end.
  bool VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;
  // Visits this object and then its ancestors, nearest first.
  bool VisitAncestors(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;

private:
  friend class detail::World;
  friend class Transform;
  friend class Component;

  explicit GameObject(std::string name);
  void AttachComponent(std::unique_ptr<Component> component);
  static bool IsUsable(const Component& component);
  // Appends this object's usable components that are a T, in order (what
  // GetComponents<T> answers).
  template <class T>
  void AppendComponents(std::vector<T*>& found) const {
    for (const auto& c : m_components) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && IsUsable(*c)) found.push_back(t);
    }
  }

  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_destroySelf = false;  // Destroy was called for this very object
  int m_scene = 0;
  std::size_t m_worldIndex = 0;
  Transform* m_transform = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
  std::uint32_t m_componentsVersion = 0;
};

}  // namespace platform::engine
