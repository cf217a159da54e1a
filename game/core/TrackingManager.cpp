#include "game/core/TrackingManager.h"

#include "baselib/EventManager.h"
#include "game/core/GameEvents.h"

namespace ev = Brindlewood::KOVANT::Events;

void TrackingManager::Initialize() {
  ev::EnsureEventTypesRegistered();
  const BWKDelegate heard(this, &TrackingManager::OnHeardOnly, "OnHeardOnly");
  EventManager::AddListener<ev::MenuEvents::OnMenuOpened>(heard);
  EventManager::AddListener<ev::CategoryEvents::OnCategoryOpened>(heard);
  EventManager::AddListener<ev::KovantEvents::PatientSpawned>(heard);
  EventManager::AddListener<ev::KovantEvents::GenericTrackingEvent>(heard);
  EventManager::AddListener<ev::KovantEvents::PatientLeftHospital>(heard);
  EventManager::AddListener<ev::KovantEvents::EnableTracking>(
      BWKDelegate(this, &TrackingManager::OnEnableTracking, "OnEnableTracking"));
  Manager::Initialize();
}

void TrackingManager::OnDestroy() {
  const BWKDelegate heard(this, &TrackingManager::OnHeardOnly, "OnHeardOnly");
  EventManager::RemoveListener<ev::MenuEvents::OnMenuOpened>(heard);
  EventManager::RemoveListener<ev::CategoryEvents::OnCategoryOpened>(heard);
  EventManager::RemoveListener<ev::KovantEvents::PatientSpawned>(heard);
  EventManager::RemoveListener<ev::KovantEvents::GenericTrackingEvent>(heard);
  EventManager::RemoveListener<ev::KovantEvents::PatientLeftHospital>(heard);
  EventManager::RemoveListener<ev::KovantEvents::EnableTracking>(
      BWKDelegate(this, &TrackingManager::OnEnableTracking, "OnEnableTracking"));
  Manager::OnDestroy();
}

void TrackingManager::OnEnableTracking(BWKEventArgs&) {
  if (platform::engine::GameObject* sdk = MetrivonObject.Get()) sdk->SetActive(true);
}

// The menu, category and patient-interaction reports these events could
// carry are not sent: the game reports its decisions through Tracking.
void TrackingManager::OnHeardOnly(BWKEventArgs&) {}
