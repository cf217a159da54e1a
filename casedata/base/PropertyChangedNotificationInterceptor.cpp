#include "casedata/base/PropertyChangedNotificationInterceptor.h"

#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace {

// The observer is swapped as a whole, so a pass on another thread sees
// either the old or the new one, never a half-written function.
std::atomic<std::shared_ptr<const PropertyChangedNotificationInterceptor::PassObserver>> g_observer;

}  // namespace

void PropertyChangedNotificationInterceptor::SetEnabled(bool value) {
  platform::Trace::Write(std::string(":::::::::::::::::::::::::::::::::::::PROPERTYCHANGEDNOTIFICATIONS enabled =: ") +
                         (value ? "True" : "False") + ":::::::::::::::::::::::::::::::::");
  s_enabled = value;
}

PropertyChangedNotificationInterceptor::PassObserver PropertyChangedNotificationInterceptor::SetPassObserver(
    PassObserver observer) {
  std::shared_ptr<const PassObserver> next;
  if (observer) next = std::make_shared<const PassObserver>(std::move(observer));
  auto previous = g_observer.exchange(std::move(next));
  return previous ? *previous : PassObserver();
}

void PropertyChangedNotificationInterceptor::NotePass(INotifyPropertyChanged* target, std::string_view propertyName) {
  if (auto observer = g_observer.load()) (*observer)(target, propertyName);
}
