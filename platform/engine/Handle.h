#pragma once

// Handle<T>: a weak reference to an engine object that reads as null once the
// object is destroyed.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/Exception.h"
#include "platform/engine/Object.h"

namespace platform::engine {

// A weak reference to an engine object. It reads as null once the object has
// been destroyed, so it can be kept across frames where a raw pointer would
// dangle. Copying is cheap (one shared counter).
template <class T>
class Handle {
public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : m_object(object) {
    if (object != nullptr) m_life = static_cast<const Object*>(object)->LifeToken();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  // The object, or null when it was never set or has been destroyed.
  T* Get() const { return m_life && m_life->alive ? m_object : nullptr; }
  // The object; a null or destroyed one raises NullReferenceException.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }

  void Reset() {
    m_object = nullptr;
    m_life.reset();
  }

  // Two handles are equal when they lead to the same live object, or are both null.
  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
  T* Checked() const {
    T* object = Get();
    if (object == nullptr) throw NullReferenceException("The object has been destroyed or was never set.");
    return object;
  }

  T* m_object = nullptr;
  std::shared_ptr<detail::ObjectLife> m_life;
};

}  // namespace platform::engine
