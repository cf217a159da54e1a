#include "casedata/base/NotifyingRecord.h"

PropertyChangedToken NotifyingRecord::SubscribePropertyChanged(PropertyChangedHandler handler) {
  return m_propertyChanged.Subscribe(std::move(handler));
}

bool NotifyingRecord::UnsubscribePropertyChanged(PropertyChangedToken token) {
  return m_propertyChanged.Unsubscribe(token);
}

void NotifyingRecord::InnerOnPropertyChanged(std::string_view propertyName) {
  if (m_propertyChanged.HasSubscribers()) m_propertyChanged.Raise(*this, propertyName);
}

void NotifyingRecord::OnPropertyChanged(std::string_view propertyName) {
  PropertyChangedNotificationInterceptor::Intercept(
      this, [this, propertyName] { InnerOnPropertyChanged(propertyName); }, propertyName);
}
