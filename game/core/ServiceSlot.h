#pragma once

// The one place where a later part of the game registers the service it
// implements for the game core.

#include <string>

#include "platform/core/Log.h"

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
  // The registered service; with none, logs the error "No [<name>] is
  // registered: <outcome>" (what the caller answers instead) and gives null.
  static T* CurrentOrLog(const char* name, const std::string& outcome) {
    T* service = Slot();
    if (service == nullptr) platform::Log::Error(std::string("No [") + name + "] is registered: " + outcome);
    return service;
  }
  // Forgets the service.
  static void Reset() { Slot() = nullptr; }

private:
  static T*& Slot() {
    static T* service = nullptr;
    return service;
  }
};
