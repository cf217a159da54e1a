/*
 * Remembers the most recently started desk in a static handle and answers from it whether the
 * player's doctor occupies its place.
 */
#include "hospital/Reception.h"

#include "game/core/DoctorService.h"

platform::engine::Handle<Reception> Reception::instance;

void Reception::Start() {
  instance = this;
  ScreenFixture::Start();
}

bool Reception::PlayerAtReception() {
  const Reception* desk = instance.Get();
  // A missing desk, place or occupant is passed on as null, and any of them ends in false.
  const MoveTarget* place = desk != nullptr ? desk->moveTarget.Get() : nullptr;
  const platform::engine::GameObject* occupant = place != nullptr ? place->Occupant() : nullptr;
  return occupant != nullptr && DoctorService::IsPlayerDoctor(occupant);
}
