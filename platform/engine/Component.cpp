/*
 * Keeps message handlers in a list searched by exact name, and raises the owning object's version
 * when a handler is registered or the component dies.
 */
#include "platform/engine/Component.h"

#include <typeinfo>

#include "platform/engine/detail/TypeName.h"

namespace platform::engine {

Component::~Component() {
  // Look-ups kept over the object's list see that it changed.
  if (m_gameObject != nullptr) ++m_gameObject->m_componentsVersion;
}

bool Component::ReceivesMessage(std::string_view name) const {
  for (const auto& [key, handler] : m_messages) {
    if (key == name) return true;
  }
  return false;
}

std::shared_ptr<const Component::MessageHandler> Component::FindMessageHandler(std::string_view name) const {
  for (const auto& [key, handler] : m_messages) {
    if (key == name) return handler;
  }
  return nullptr;
}

bool Component::ReceiveMessage(std::string_view name, const std::any& arg) {
  for (const auto& [key, handler] : m_messages) {
    if (key != name) continue;
    // Held while it runs: the handler may register or replace messages.
    const std::shared_ptr<const Handler> call = handler;
    (*call)(arg);
    // Leaves the loop at once: a handler that registered a message may have reallocated the list,
    // so key and handler may dangle.
    return true;
  }
  return false;
}

void Component::RegisterMessage(std::string name, std::function<void(const std::any&)> handler) {
  // A component registering in its constructor has no object yet, so there is no version to raise.
  if (m_gameObject != nullptr) ++m_gameObject->m_componentsVersion;
  auto shared = std::make_shared<const Handler>(std::move(handler));
  for (auto& [key, existing] : m_messages) {
    if (key == name) {
      // Keeps names unique; a running call holds the old handler itself.
      existing = std::move(shared);
      return;
    }
  }
  m_messages.emplace_back(std::move(name), std::move(shared));
}

std::string Component::TypeName() const { return detail::TypeName(typeid(*this)); }

}  // namespace platform::engine
