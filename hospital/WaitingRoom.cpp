#include "hospital/WaitingRoom.h"

#include <memory>

#include "casedata/records/FixedIds.h"
#include "characters/CharacterRandom.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/Exit.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientController.h"
#include "hospital/Seat.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;
using platform::engine::GameObject;

namespace {

// The exit's place: the MoveTarget on the object of the Exit tagged
// "Rooms/Exit"; none (with an error) when the scene has no such object, it
// is no exit or it carries no place.
MoveTarget* ExitPlace() {
  GameObject* object = GameObject::FindWithTag(WaitingRoom::kExitTag);
  if (object == nullptr) {
    Log::Error(std::string("No object tagged [") + WaitingRoom::kExitTag + "] is found");
    return nullptr;
  }
  if (object->GetComponent<Exit>() == nullptr) {
    Log::Error("The object [" + object->Name() + "] tagged [" + WaitingRoom::kExitTag + "] is no Exit");
    return nullptr;
  }
  auto* place = object->GetComponent<MoveTarget>();
  if (place == nullptr) Log::Error("The exit [" + object->Name() + "] has no MoveTarget");
  return place;
}

}  // namespace

void WaitingRoom::Start() {
  WaitingRoomSeats.clear();
  for (MoveTarget* place : GetComponentsInChildren<MoveTarget>()) {
    if (place->GetComponent<Seat>() != nullptr) WaitingRoomSeats.emplace_back(place);
  }
}

std::vector<PatientController*> WaitingRoom::WaitingPatients() const {
  std::vector<PatientController*> patients;
  for (const auto& seat : WaitingRoomSeats) {
    MoveTarget* place = seat.Get();
    if (place == nullptr) continue;
    // Occupant() falls back to the locker: a patient still walking to its
    // seat is waiting already.
    GameObject* occupant = place->Occupant();
    if (occupant == nullptr) continue;
    if (auto* patient = occupant->GetComponent<PatientController>()) patients.push_back(patient);
  }
  return patients;
}

MoveTarget* WaitingRoom::GetFreeSeat() const {
  std::vector<MoveTarget*> free;
  for (const auto& seat : WaitingRoomSeats) {
    if (MoveTarget* place = seat.Get(); place != nullptr && place->Free()) free.push_back(place);
  }
  if (free.empty()) return nullptr;
  return free[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(free.size())))];
}

bool WaitingRoom::IsFull() const {
  for (const auto& seat : WaitingRoomSeats) {
    if (MoveTarget* place = seat.Get(); place != nullptr && place->Free()) return false;
  }
  return true;
}

bool WaitingRoom::AddCharacter(KOVANT_NPC* character) {
  if (character == nullptr) {
    Log::Error("WaitingRoom [" + Name() + "] was given no character");
    return false;
  }
  if (MoveTarget* seat = GetFreeSeat()) {
    // The walk locks the seat, so nobody else is sent to it meanwhile; the
    // seat's begin actions sit the patient down.
    character->SetJobAndCancelCurrent(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
        std::make_shared<MoveAction>(seat, true), std::make_shared<MTBeginJob>(seat)}));
    return true;
  }
  Log::Warning(kFullWarning);
  if (MoveTarget* exit = ExitPlace()) character->SetJobAndCancelCurrent(std::make_shared<MoveAction>(exit, false));
  return false;
}

std::string WaitingRoom::CanAddPatient(PatientController*) {
  return IsFull() ? kFullRefusal : StaticStrings::CanAddPatient;
}
