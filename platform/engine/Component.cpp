#include "platform/engine/Component.h"

#include <typeinfo>

#include "platform/engine/detail/TypeName.h"

namespace platform::engine {

Component::~Component() = default;

bool Component::ReceivesMessage(std::string_view name) const {
  for (const auto& [key, handler] : m_messages) {
    if (key == name) return true;
  }
  return false;
}

bool Component::ReceiveMessage(std::string_view name, const std::any& arg) {
  for (const auto& [key, handler] : m_messages) {
    if (key != name) continue;
    // A copy: the handler may register or replace messages.
    auto call = handler;
    call(arg);
    return true;
  }
  return false;
}

void Component::RegisterMessage(std::string name, std::function<void(const std::any&)> handler) {
  for (auto& [key, existing] : m_messages) {
    if (key == name) {
      existing = std::move(handler);
      return;
    }
  }
  m_messages.emplace_back(std::move(name), std::move(handler));
}

std::string Component::TypeName() const { return detail::TypeName(typeid(*this)); }

}  // namespace platform::engine
