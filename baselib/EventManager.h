#pragma once

// The program's event bus: listeners per event class, called in registration
// order on each raise.

#include <memory>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/BWKEventArgs.h"
#include "baselib/ISavable.h"
#include "baselib/SerializableDictionary.h"

// The program's type-keyed event bus. A listener registers for one event
// class; raising an event calls, in registration order, every listener
// registered for exactly the raised object's run-time class (not its bases).
// The dispatch walks a snapshot: listeners added meanwhile are first called
// at the next raise; listeners that call RemoveFromEventManager are removed
// once the dispatch is over. A failing listener is not caught: it ends the
// dispatch (removals noted so far are dropped). Main thread only.
//
// One bus lives for the whole run (Instance); scene loads do not touch it.
class EventManager : public ISavable {
public:
  // The listeners of one event class in registration order, indexed by
  // their identity so that removing one does not search the list.
  class ListenerList;
  // One bus entry: the listeners of one event class in registration order.
  // Shared with running dispatches (copied before it changes while one runs).
  struct EventInfo {
    EventInfo();
    explicit EventInfo(BWKDelegate first);
    std::shared_ptr<ListenerList> Listeners;
  };

  // Logs every raise and every listener call.
  bool LogMessages = false;

  // The single bus, made empty on first access.
  static EventManager& Instance();

  // Appends the listener to T's entry; a missing callback logs
  // "Can't add null callback!". The same listener added twice is called twice.
  template <class T>
  static void AddListener(BWKDelegate callback) {
    Instance().Add(KeyOf(typeid(T)), std::move(callback));
  }
  // Removes the latest registration of the listener from T's entry (the entry
  // stays, even empty); a class without entry logs "Unknown event to remove: ".
  template <class T>
  static void RemoveListener(const BWKDelegate& callback) {
    Instance().RemoveOne(KeyOf(typeid(T)), callback);
  }
  // Raises the event under its run-time class's key; an absent event is a
  // plain BWKEventArgs raised under T's key.
  template <class T>
  static void Raise(const std::shared_ptr<T>& event) {
    if (event) Instance().Dispatch(KeyOf(typeid(*event)), *event);
    else Raise<T>();
  }
  template <class T>
    requires std::is_base_of_v<BWKEventArgs, T>
  static void Raise(T& event) {
    Instance().Dispatch(KeyOf(typeid(event)), event);
  }
  template <class T>
  static void Raise() {
    BWKEventArgs plain;
    Instance().Dispatch(KeyOf(typeid(T)), plain);
  }

  // Removes every entry.
  static void Reset();
  // Drops the bus; the next Instance makes a new, empty one.
  static void ResetOnLoad();

  // The key of an event class: its full name as the type registry knows it
  // (else namespaces joined with "."); registration and raising share it.
  static const std::string& KeyOf(const std::type_info& type);

  // The number of listeners under key (0 without entry) and whether an entry exists.
  std::size_t ListenerCount(const std::string& key) const;
  bool HasEntry(const std::string& key) const { return m_listeners.ContainsKey(key); }

  // Restores nothing: listeners are added again by their owners.
  void Load(const Ptr<XmlData>&) override {}
  // One child per event key, in entry order: "listener 1", "listener 2" ...
  // each with "method" and, for a shared ISavable target, "target" (its
  // reference); then "numListener". Other targets are logged as errors
  // ("... does not implement ISavable"); free functions have no target.
  Ptr<XmlData> Save() override;

private:
  EventManager() = default;
  void Add(const std::string& key, BWKDelegate callback);
  void RemoveOne(const std::string& key, const BWKDelegate& callback);
  void Dispatch(const std::string& key, BWKEventArgs& event);

  Serialization::SerializableDictionary<std::string, EventInfo> m_listeners;
  static inline std::unique_ptr<EventManager> s_instance;
};
