#pragma once

// The one place where a later part of the game registers the service it
// implements for the game core.

// Holds the registered service of interface T: Register sets it (null: none),
// Unregister only clears it when it is the one set, so a service that
// unregisters late cannot remove its successor. Main thread only.
template <class T>
class ServiceSlot {
public:
  static void Register(T* service) { Slot() = service; }
  static void Unregister(T* service) {
    if (Slot() == service) Slot() = nullptr;
  }
  static T* Current() { return Slot(); }
  // Forgets the service.
  static void Reset() { Slot() = nullptr; }

private:
  static T*& Slot() {
    static T* service = nullptr;
    return service;
  }
};
