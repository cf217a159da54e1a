/*
 * Answers questions about the player's doctor. The public functions share one helper that looks
 * the registry up anew on each call, so a missing registry and a registry without a player both
 * arrive as null and need one check.
 */
#include "game/core/DoctorService.h"

#include <string>

#include "characters/NPC.h"

namespace {
// The registered player's doctor; with no registry it logs what the
// question answers instead and gives null.
NPC* PlayerOrLog(const std::string& fallback) {
  IDoctorManager* registry = DoctorService::CurrentOrLog("DoctorManager", fallback);
  return registry != nullptr ? registry->GetPlayer() : nullptr;
}
}  // namespace

NPC* DoctorService::doc() { return PlayerOrLog("doc reads none"); }

bool DoctorService::IsPlayerDoctor(const NPC* character) {
  const NPC* player = PlayerOrLog("IsPlayerDoctor answers false");
  return player != nullptr && player == character;
}

bool DoctorService::IsPlayerDoctor(const platform::engine::GameObject* object) {
  const NPC* player = PlayerOrLog("IsPlayerDoctor answers false");
  // Objects are compared by identity, so a child object of the doctor does not match.
  return player != nullptr && object != nullptr && player->GetGameObject() == object;
}

std::string DoctorService::PlayerID() {
  const NPC* player = PlayerOrLog("PlayerID reads empty");
  return player == nullptr ? std::string() : player->ID;
}
