#pragma once

// Component: the base of everything attached to a scene object, living and
// dying with its object.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace platform::engine {

// Something attached to a scene object: the transform, behaviours, the
// stand-ins for animation and navigation, and the game's own classes (which
// derive from ScriptBehaviour). A component lives on exactly one object and
// dies with it. The engine creates it (GameObject::AddComponent); during the
// constructor it is not attached yet, so set-up that needs the object
// belongs in Awake.
class Component : public Object {
public:
  ~Component() override;

  // The object this component is attached to.
  GameObject* GetGameObject() const { return m_gameObject; }
  Transform* GetTransform() const { return m_gameObject->GetTransform(); }

  // The name of the component's object; setting it renames the object.
  const std::string& Name() const override { return m_gameObject->Name(); }
  void SetName(std::string name) override { m_gameObject->SetName(std::move(name)); }
  const std::string& Tag() const { return m_gameObject->Tag(); }
  bool CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

  // Component look-ups on this component's object (see GameObject).
  template <class T>
  T* GetComponent() const {
    return m_gameObject->GetComponent<T>();
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    return m_gameObject->GetComponents<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    return m_gameObject->GetComponentsInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    return m_gameObject->GetComponentInParent<T>(includeInactive);
  }
  bool SendMessage(std::string_view name, const std::any& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver) {
    return m_gameObject->SendMessage(name, arg, options);
  }

  using MessageHandler = std::function<void(const std::any&)>;
  // True when a handler is registered under name.
  bool ReceivesMessage(std::string_view name) const;
  // The handler registered under name, or null. Held, it stays callable
  // after a new registration replaces it; each registration counts as a
  // change of the object's ComponentsVersion, so a caller that keeps it
  // knows when to look again.
  std::shared_ptr<const MessageHandler> FindMessageHandler(std::string_view name) const;
  // Runs the handler registered under name with arg; false when there is
  // none. Exceptions of the handler pass to the caller.
  bool ReceiveMessage(std::string_view name, const std::any& arg);

  // Final, so the frame driver's checks on every component each frame are
  // direct reads of the component itself.
  bool IsDestroyRequested() const final { return Object::IsDestroyRequested() || m_objectDestroyRequested; }

  // True when the component is a ScriptBehaviour (of that class or one
  // derived from it). Set when it is attached (World::AttachComponent), so
  // the destruction pass tells without a cast.
  bool IsScriptBehaviour() const { return m_scriptBehaviour; }

  // The class name of this component, for log texts.
  std::string TypeName() const;

protected:
  Component() = default;

  // Makes a method callable by name (SendMessage, BroadcastMessage). A
  // second registration under the same name replaces the first.
  void RegisterMessage(std::string name, std::function<void(const std::any&)> handler);
  // A method without argument: the message's argument is ignored.
  template <class C>
  void RegisterMessage(std::string name, void (C::*method)()) {
    static_assert(std::is_base_of_v<Component, C>);
    C* self = static_cast<C*>(this);
    RegisterMessage(std::move(name), [self, method](const std::any&) { (self->*method)(); });
  }
  // A method with one argument: the message must carry exactly that type
  // (std::bad_any_cast otherwise, which the sender logs).
  template <class C, class A>
  void RegisterMessage(std::string name, void (C::*method)(A)) {
    static_assert(std::is_base_of_v<Component, C>);
    C* self = static_cast<C*>(this);
    RegisterMessage(std::move(name), [self, method](const std::any& arg) {
      (self->*method)(std::any_cast<const std::remove_cvref_t<A>&>(arg));
    });
  }

private:
  friend class GameObject;
  friend class detail::World;

  GameObject* m_gameObject = nullptr;
  bool m_awoken = false;
  // The destroy-requested mark of m_gameObject, kept beside the component's
  // own (World::SetObjectRequested writes both).
  bool m_objectDestroyRequested = false;
  bool m_scriptBehaviour = false;  // see IsScriptBehaviour
  using Handler = MessageHandler;
  // Shared, so that a handler that replaces itself lives until it returns.
  std::vector<std::pair<std::string, std::shared_ptr<const Handler>>> m_messages;
};

}  // namespace platform::engine
