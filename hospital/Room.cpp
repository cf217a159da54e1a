/*
 * Gives a room's object its collider and layer on waking and gathers its fixtures on
 * initialization, each before the identity base does its part.
 */
#include "hospital/Room.h"

#include "hospital/Fixture.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"

void Room::Awake() {
  RegisterRoomTypes();
  if (GetComponent<platform::engine::BoxCollider>() == nullptr) GetGameObject()->AddComponent<platform::engine::BoxCollider>();
  GetGameObject()->SetLayer(kRoomLayer);
  UniqueID::Awake();
}

void Room::Initialize() {
  // Clearing first keeps a repeated Initialize from listing fixtures twice.
  Fixtures.clear();
  for (Fixture* fixture : GetComponentsInChildren<Fixture>(true)) Fixtures.emplace_back(fixture->GetGameObject());
  UniqueID::Initialize();
}
