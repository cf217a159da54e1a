#pragma once

// NotifyingRecord: the base of change-notified records, with the one-call
// setter that reports a real change.

#include <string_view>
#include <type_traits>
#include <utility>

#include "casedata/base/PropertyChanged.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/RecordEquality.h"
#include "platform/core/Reflectable.h"

// Base of the change-notified records.
//
// A change-notified setter is one call, SetAndNotify(m_x, value, "X"): when
// the new value equals the stored one (RecordEquality) nothing happens, so
// an equal but distinct object passed in is not stored; otherwise the value
// is assigned and OnPropertyChanged("X") runs. That hands the change to
// PropertyChangedNotificationInterceptor, which (only when enabled) calls
// InnerOnPropertyChanged, which raises PropertyChanged to the subscribers.
//
// The subscriber list is not part of the record: copies start without
// subscribers, and neither the XML form nor a deep copy carries them (it is
// not a registered member).
class NotifyingRecord : public platform::Reflectable, public virtual INotifyPropertyChanged {
public:
  ~NotifyingRecord() override = default;

  // Subscribe to / unsubscribe from the record's PropertyChanged event.
  PropertyChangedToken SubscribePropertyChanged(PropertyChangedHandler handler) override;
  bool UnsubscribePropertyChanged(PropertyChangedToken token) override;

  // Raises PropertyChanged with this record as sender when at least one
  // handler is subscribed; does nothing otherwise.
  virtual void InnerOnPropertyChanged(std::string_view propertyName);
  // Passes the change to the interceptor with an action that calls
  // InnerOnPropertyChanged(propertyName).
  virtual void OnPropertyChanged(std::string_view propertyName);

protected:
  NotifyingRecord() = default;
  NotifyingRecord(const NotifyingRecord&) = default;
  NotifyingRecord(NotifyingRecord&&) = default;
  NotifyingRecord& operator=(const NotifyingRecord&) = default;
  NotifyingRecord& operator=(NotifyingRecord&&) = default;

  // The change-notified assignment; true when the value was different and
  // has been stored.
  template <class Field>
  bool SetAndNotify(Field& field, std::type_identity_t<Field> value, std::string_view propertyName) {
    if (RecordEquals(field, value)) return false;
    field = std::move(value);
    OnPropertyChanged(propertyName);
    return true;
  }

private:
  PropertyChangedEvent m_propertyChanged;
};
