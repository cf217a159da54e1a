#pragma once

// Tracked<T>: a weak reference to an engine object that still recognises the
// object while it is being destroyed.

#include <memory>

#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace baselib {

// A weak reference to an engine object that still knows which object it
// named after that object died: the engine marks an object dead before its
// destruction callbacks run, so a registry entry must be matched to the dying
// object by its life token, not through the (now null) handle.
template <class T>
class Tracked {
public:
  Tracked() = default;
  Tracked(T* object) : m_handle(object) {
    if (object != nullptr) m_token = static_cast<const platform::engine::Object*>(object)->LifeToken();
  }
  // The object while it lives; null once destroyed.
  T* Get() const { return m_handle.Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when this names exactly that object (alive or dying).
  bool Is(const platform::engine::Object* object) const {
    return object != nullptr && m_token != nullptr && object->LifeToken() == m_token;
  }

private:
  platform::engine::Handle<T> m_handle;
  std::shared_ptr<platform::engine::detail::ObjectLife> m_token;
};

}  // namespace baselib
