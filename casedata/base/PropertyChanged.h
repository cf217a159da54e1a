#pragma once

// Change notification: the handler and token types, the notifying interface
// and one object's subscriber list.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class INotifyPropertyChanged;

// A change handler: receives the object that changed and the name of what
// changed (a property name such as "ID", or a list's change name). The name
// is only valid during the call; copy it to keep it.
using PropertyChangedHandler = std::function<void(INotifyPropertyChanged& sender, std::string_view propertyName)>;

// Identifies one subscription; 0 is never handed out.
using PropertyChangedToken = std::uint64_t;

// Interface of every object that reports changes: change-notified records
// and NotifierList<T>. Handlers are called in the order of subscription.
class INotifyPropertyChanged {
public:
  virtual ~INotifyPropertyChanged() = default;
  // Adds a handler at the end of the subscriber list and returns the token
  // that removes it again. An empty handler subscribes nothing (token 0).
  virtual PropertyChangedToken SubscribePropertyChanged(PropertyChangedHandler handler) = 0;
  // Removes the subscription of the token; false when it is not (or no
  // longer) subscribed.
  virtual bool UnsubscribePropertyChanged(PropertyChangedToken token) = 0;
};

// The subscriber list of one object's change event.
//
// The list is not part of the object's state: copying or moving the owner
// gives the new object an empty list, and assigning leaves the target's own
// subscribers in place. Subscribing and unsubscribing replace the whole list
// atomically (compare-and-swap, retried), so they are safe from several
// threads; raising calls a snapshot, so a handler may unsubscribe itself or
// subscribe others (those take part from the next change on).
class PropertyChangedEvent {
public:
  PropertyChangedEvent() = default;
  PropertyChangedEvent(const PropertyChangedEvent&) noexcept {}
  PropertyChangedEvent(PropertyChangedEvent&&) noexcept {}
  PropertyChangedEvent& operator=(const PropertyChangedEvent&) noexcept { return *this; }
  PropertyChangedEvent& operator=(PropertyChangedEvent&&) noexcept { return *this; }
  ~PropertyChangedEvent() = default;

  // See INotifyPropertyChanged.
  PropertyChangedToken Subscribe(PropertyChangedHandler handler);
  bool Unsubscribe(PropertyChangedToken token);
  // True when at least one handler is subscribed.
  bool HasSubscribers() const;
  // Calls every subscribed handler in subscription order. A handler that
  // throws stops the call; the error reaches the caller.
  void Raise(INotifyPropertyChanged& sender, std::string_view propertyName) const;

private:
  struct Entry {
    PropertyChangedToken token;
    PropertyChangedHandler handler;
  };
  using List = std::vector<Entry>;

  // Null while nobody is subscribed, so an unobserved record costs nothing.
  std::atomic<std::shared_ptr<const List>> m_handlers;
};
