#pragma once

// A listener of the event bus, known by its target and method, that goes dead
// with its target.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "baselib/BaseTypes.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Object.h"

class BWKEventArgs;
class ISavable;

// A listener of the event bus: a callback taking one BWKEventArgs. It is
// identified by its target object and its method, so the same method of the
// same object is found again for removal. A listener whose target has died
// (a destroyed engine object, a released shared object) reads as dead and is
// never called.
class BWKDelegate {
public:
  using Function = std::function<void(BWKEventArgs&)>;

  // No listener (refused by the bus).
  BWKDelegate() = default;
  BWKDelegate(std::nullptr_t) {}

  // A method of an engine object (a component): dead once the object is destroyed.
  template <class C, class M>
    requires std::is_base_of_v<platform::engine::Object, C>
  BWKDelegate(C* target, void (M::*method)(BWKEventArgs&), std::string methodName)
      : m_name(std::move(methodName)), m_target(target) {
    static_assert(std::is_base_of_v<M, C>);
    if (target == nullptr) return;
    m_call = [target, method](BWKEventArgs& e) { (target->*method)(e); };
    m_text = [target] { return target->Name(); };
    m_life = target->LifeToken();
    SetMethod(method);
    m_savable = AsSavable(target);
  }
  // A method of a shared plain object: dead once the last owner lets it go.
  template <class C, class M>
  BWKDelegate(const std::shared_ptr<C>& target, void (M::*method)(BWKEventArgs&), std::string methodName)
      : m_name(std::move(methodName)), m_target(target.get()) {
    static_assert(std::is_base_of_v<M, C>);
    if (!target) return;
    C* raw = target.get();
    m_call = [raw, method](BWKEventArgs& e) { (raw->*method)(e); };
    m_text = [raw] { return baselib::FullClassName(typeid(*raw)); };
    m_weak = target;
    m_hasWeak = true;
    if constexpr (std::is_base_of_v<platform::Reflectable, C>) m_reflectable = target;
    SetMethod(method);
    m_savable = AsSavable(raw);
  }
  // A free function or lambda; copies of this delegate are the same listener.
  // With an owner it is dead once the owner is destroyed.
  explicit BWKDelegate(Function function, std::string methodName = "<lambda>",
                       const platform::engine::Object* owner = nullptr)
      : m_name(std::move(methodName)), m_call(std::move(function)), m_token(std::make_shared<char>(0)) {
    if (!m_call) m_token.reset();
    if (owner != nullptr) m_life = owner->LifeToken();
  }

  explicit operator bool() const { return static_cast<bool>(m_call); }
  // The method's name, for logs and the save form.
  const std::string& MethodName() const { return m_name; }
  // The target as an ISavable (null when it is none or not one).
  ISavable* SavableTarget() const { return m_savable; }
  // A text naming the target (only while it is alive); empty without target.
  std::string TargetText() const { return m_text && Alive() ? m_text() : std::string(); }
  // A shared target that the type registry describes (null otherwise or once released).
  std::shared_ptr<platform::Reflectable> SharedTarget() const { return m_reflectable.lock(); }
  // The target's address (null for a free function), for messages.
  const void* Target() const { return m_target; }
  // False once the target (or owner) has died.
  bool Alive() const {
    if (!m_call) return false;
    if (m_life && !m_life->alive) return false;
    if (m_hasWeak && m_weak.expired()) return false;
    return true;
  }
  void operator()(BWKEventArgs& e) const { m_call(e); }

  // A hash of the listener's identity: listeners that compare equal give
  // the same value (delegates of shared objects hash by their method alone,
  // since their owner has no address to hash).
  std::size_t IdentityHash() const {
    if (m_token) return std::hash<const void*>()(m_token.get());
    if (!m_call) return 0;
    std::size_t h = m_methodType.hash_code();
    for (unsigned char byte : m_method) h = h * 1099511628211u + byte;
    if (m_life) h ^= std::hash<const void*>()(m_life.get()) + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
    return h;
  }

  friend bool operator==(const BWKDelegate& a, const BWKDelegate& b) {
    if (a.m_token || b.m_token) return a.m_token == b.m_token;
    if (!a.m_call || !b.m_call) return !a.m_call && !b.m_call;
    if (a.m_methodType != b.m_methodType || a.m_method != b.m_method) return false;
    if (a.m_life || b.m_life) return a.m_life == b.m_life;
    return !a.m_weak.owner_before(b.m_weak) && !b.m_weak.owner_before(a.m_weak);
  }

private:
  template <class P>
  void SetMethod(P method) {
    static_assert(sizeof(P) <= sizeof(m_method), "member function pointers fit the identity");
    std::memcpy(m_method.data(), &method, sizeof(P));
    m_methodType = std::type_index(typeid(P));
  }
  template <class C>
  static ISavable* AsSavable(C* target) {
    if constexpr (std::is_polymorphic_v<C>) return dynamic_cast<ISavable*>(target);
    else return nullptr;
  }

  std::string m_name;
  Function m_call;
  std::function<std::string()> m_text;
  const void* m_target = nullptr;
  ISavable* m_savable = nullptr;
  std::shared_ptr<platform::engine::detail::ObjectLife> m_life;
  std::weak_ptr<void> m_weak;
  std::weak_ptr<platform::Reflectable> m_reflectable;
  bool m_hasWeak = false;
  std::shared_ptr<char> m_token;
  std::array<unsigned char, 2 * sizeof(void*)> m_method{};
  std::type_index m_methodType = std::type_index(typeid(void));
};
