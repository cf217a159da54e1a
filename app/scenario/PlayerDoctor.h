#pragma once

// The player's doctor of a scenario run: the template the scenario manager
// makes the player's doctor from.

namespace play {

// The template of the player's doctor.
inline constexpr const char* kPlayerDoctorTemplate = "Prefabs/Characters/PlayerDoctor";
// The fixed persistent ID of the player's doctor.
inline constexpr const char* kPlayerDoctorID = "PlayerDoctor";

// Registers the template kPlayerDoctorTemplate unless the catalogue has it:
// an object tagged "Player" carrying a DoctorController named "Dr. Berger"
// with the ID kPlayerDoctorID. The doctor made from it joins the scene's
// DoctorManager at its first frame and leaves it when it is destroyed; until
// the front end exists it does nothing but what the run orders.
void RegisterPlayerDoctorTemplate();

}  // namespace play
