#include "casedata/base/PropertyChanged.h"

#include <algorithm>

namespace {

std::atomic<PropertyChangedToken> g_nextToken{1};

}  // namespace

PropertyChangedToken PropertyChangedEvent::Subscribe(PropertyChangedHandler handler) {
  if (!handler) return 0;
  const PropertyChangedToken token = g_nextToken.fetch_add(1, std::memory_order_relaxed);
  auto current = m_handlers.load();
  for (;;) {
    auto next = std::make_shared<List>(current ? *current : List());
    next->push_back(Entry{token, handler});
    if (m_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return token;
  }
}

bool PropertyChangedEvent::Unsubscribe(PropertyChangedToken token) {
  auto current = m_handlers.load();
  for (;;) {
    if (!current) return false;
    auto it = std::find_if(current->begin(), current->end(), [token](const Entry& e) { return e.token == token; });
    if (it == current->end()) return false;
    std::shared_ptr<const List> next;
    if (current->size() > 1) {
      auto rest = std::make_shared<List>();
      rest->reserve(current->size() - 1);
      for (const auto& e : *current)
        if (e.token != token) rest->push_back(e);
      next = std::move(rest);
    }
    if (m_handlers.compare_exchange_weak(current, next)) return true;
  }
}

bool PropertyChangedEvent::HasSubscribers() const {
  auto current = m_handlers.load();
  return current && !current->empty();
}

void PropertyChangedEvent::Raise(INotifyPropertyChanged& sender, std::string_view propertyName) const {
  const auto snapshot = m_handlers.load();
  if (!snapshot) return;
  for (const auto& e : *snapshot) e.handler(sender, propertyName);
}
