/*
 * Ties six bus subscriptions to the manager's life: Initialize adds them, OnDestroy removes them,
 * and both go through Subscribe so the two lists cannot drift apart. EnableTracking is the event
 * that has an effect here; the other five end in an empty handler.
 */
#include "game/core/TrackingManager.h"

#include <type_traits>

#include "baselib/EventManager.h"
#include "game/core/GameEvents.h"

namespace ev = Brindlewood::KOVANT::Events;

void TrackingManager::Initialize() {
  // The event types are registered before the first listener is added for them.
  ev::EnsureEventTypesRegistered();
  Subscribe(true);
  Manager::Initialize();
}

void TrackingManager::OnDestroy() {
  Subscribe(false);
  Manager::OnDestroy();
}

void TrackingManager::Subscribe(bool add) {
  // The event argument is a null pointer that only carries the type for deduction; it is never
  // dereferenced. Removal passes newly built delegates with the same object, method and name.
  const auto one = [add](auto* event, const BWKDelegate& listener) {
    using Event = std::remove_pointer_t<decltype(event)>;
    if (add) EventManager::AddListener<Event>(listener);
    else EventManager::RemoveListener<Event>(listener);
  };
  const BWKDelegate heard(this, &TrackingManager::OnHeardOnly, "OnHeardOnly");
  one(static_cast<ev::MenuEvents::OnMenuOpened*>(nullptr), heard);
  one(static_cast<ev::CategoryEvents::OnCategoryOpened*>(nullptr), heard);
  one(static_cast<ev::KovantEvents::PatientSpawned*>(nullptr), heard);
  one(static_cast<ev::KovantEvents::GenericTrackingEvent*>(nullptr), heard);
  one(static_cast<ev::KovantEvents::PatientLeftHospital*>(nullptr), heard);
  one(static_cast<ev::KovantEvents::EnableTracking*>(nullptr),
      BWKDelegate(this, &TrackingManager::OnEnableTracking, "OnEnableTracking"));
}

void TrackingManager::OnEnableTracking(BWKEventArgs&) {
  // Without a configured or living object the event has no effect.
  if (platform::engine::GameObject* sdk = MetrivonObject.Get()) sdk->SetActive(true);
}

// The menu, category and patient-interaction reports these events could
// carry are not sent: the game reports its decisions through Tracking.
void TrackingManager::OnHeardOnly(BWKEventArgs&) {}
