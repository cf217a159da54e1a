#pragma once

// The player's doctor of the headless player: a character standing in for
// the player, registered through the doctor seam while it lives.

#include "game/core/DoctorService.h"
#include "hospital/KOVANT_NPC.h"
#include "platform/engine/Handle.h"

namespace play {

// The character of the headless player's doctor: it stands at the bed the
// player's orders are given at and does nothing of its own.
class PlayDoctorCharacter : public KOVANT_NPC {
public:
  void DoSomething() override {}
};

// The headless player's own doctor: a bare game character on an object
// tagged "Player" (no model, no jobs), which the doctor seam answers as the
// player's doctor from its making to its end. Main thread only.
class PlayDoctor : public IDoctorManager {
public:
  // The tag of the player's doctor's object.
  static constexpr const char* kTag = "Player";
  // The doctor's name as the overview tab shows it.
  static constexpr const char* kName = "Dr. Berger";

  // Makes the character and registers it as the player's doctor.
  PlayDoctor();
  // Unregisters (a successor registered since stays).
  ~PlayDoctor() override;
  PlayDoctor(const PlayDoctor&) = delete;
  PlayDoctor& operator=(const PlayDoctor&) = delete;

  NPC* GetPlayer() const override;
  // The doctor as a game character; null once its object is gone.
  KOVANT_NPC* Character() const;

private:
  platform::engine::Handle<PlayDoctorCharacter> m_doctor;
};

}  // namespace play
