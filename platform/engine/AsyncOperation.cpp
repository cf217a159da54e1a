#include "platform/engine/AsyncOperation.h"

#include <algorithm>
#include <utility>

#include "platform/engine/detail/World.h"

namespace platform::engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
  if (!callback) return;
  if (m_done) {
    detail::World::Guard("operation callback", nullptr, [&] { callback(*this); });
    return;
  }
  m_callbacks.push_back(std::move(callback));
}

void AsyncOperation::SetProgress(float progress) {
  m_progress = std::max(m_progress, std::clamp(progress, 0.0f, 1.0f));
}

void AsyncOperation::Complete() {
  if (m_done) return;
  m_done = true;
  m_progress = 1.0f;
  auto callbacks = std::move(m_callbacks);
  m_callbacks.clear();
  for (auto& callback : callbacks) detail::World::Guard("operation callback", nullptr, [&] { callback(*this); });
}

}  // namespace platform::engine
