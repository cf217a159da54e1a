#pragma once

// The player's doctor of a scenario run: the character the scenario
// manager makes from its doctor template, registered as the player's.

#include "game/core/DoctorService.h"
#include "hospital/KOVANT_NPC.h"

namespace play {

// The template of the player's doctor.
inline constexpr const char* kPlayerDoctorTemplate = "Prefabs/Characters/PlayerDoctor";

// Stands in for the player's doctor and the doctor registry until the
// staff subsystem and the front end exist: a game character doing nothing
// of its own that the doctor seam answers as the player's doctor from its
// creation to its destruction (a registry registered since stays).
class PlayerDoctor : public KOVANT_NPC, public IDoctorManager {
public:
  // The fixed persistent ID of the player's doctor.
  static constexpr const char* kID = "PlayerDoctor";

  void DoSomething() override {}
  NPC* GetPlayer() const override;
  // The doctor as a game character.
  NPC* Character();

  // The living player's doctor; null when there is none.
  static PlayerDoctor* Current();

protected:
  void Awake() override;
  void OnDestroy() override;
};

// Registers the doctor's type and the template kPlayerDoctorTemplate (an
// object tagged "Player" carrying a PlayerDoctor named "Dr. Berger") unless
// the catalogue has it.
void RegisterPlayerDoctorTemplate();

}  // namespace play
