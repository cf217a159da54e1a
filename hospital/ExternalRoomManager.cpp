/*
 * Gathers the scene's tagged rooms into externalRooms on one GameRunning event, and from then on
 * answers lookups by action id from that list. m_listening mirrors the subscription, so Initialize
 * and StopListening can be repeated without adding or removing the listener twice. A lookup made
 * before the event finds the list empty and ends in the logged error.
 */
#include "hospital/ExternalRoomManager.h"

#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "casedata/records/ActionData.h"
#include "hospital/ExternalRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;

// Adding and removing both build their delegate here, so that the two describe the same object,
// method and name.
BWKDelegate ExternalRoomManager::GameRunningListener() {
  return BWKDelegate(this, &ExternalRoomManager::OnGameRunning, "OnGameRunning");
}

void ExternalRoomManager::Initialize() {
  if (!m_listening) {
    EventManager::AddListener<GameRunning>(GameRunningListener());
    m_listening = true;
  }
  Manager::Initialize();
}

void ExternalRoomManager::StopListening() {
  if (!m_listening) return;
  EventManager::RemoveListener<GameRunning>(GameRunningListener());
  m_listening = false;
}

void ExternalRoomManager::OnDestroy() {
  StopListening();
  Manager::OnDestroy();
}

void ExternalRoomManager::OnGameRunning(BWKEventArgs&) {
  // The rooms are collected once; a later GameRunning (after a load) must
  // not append them again.
  StopListening();
  for (platform::engine::GameObject* go : platform::engine::GameObject::FindGameObjectsWithTag(ExternalRoom::kTag)) {
    // Other objects share the tag (where new beds come from); only rooms count.
    ExternalRoom* room = go->GetComponent<ExternalRoom>();
    if (room == nullptr) continue;
    Log::Info(kAddingLog + go->Name());
    externalRooms.emplace_back(room);
  }
}

ExternalRoom* ExternalRoomManager::GetExternalRoomForAction(const platform::Ptr<ActionData>& action) const {
  return GetExternalRoomForAction(action ? action->ID().value_or("") : std::string());
}

ExternalRoom* ExternalRoomManager::GetExternalRoomForAction(const std::string& actionId) const {
  for (const auto& handle : externalRooms) {
    ExternalRoom* room = handle.Get();
    // Handles whose room no longer resolves are skipped. When two rooms serve the same id the one
    // collected first wins, even while it is occupied, as isUsedBy is not consulted.
    if (room != nullptr && room->Serves(actionId)) return room;
  }
  Log::Error("No External Room for action: " + actionId + " could be found");
  return nullptr;
}
