#pragma once

// The player's doctor of the headless player: the doctor character the
// player's orders are given by, known to the scene's doctor registry from
// its making.

#include "care/DoctorController.h"
#include "platform/engine/Handle.h"

namespace play {

// The character of the headless player's doctor: it stands at the bed the
// player's orders are given at and does nothing of its own. It is in the
// doctor registry from its making (the headless player gives orders before
// the next frame), so its start only marks it running.
class PlayDoctorCharacter : public DoctorController {
protected:
  // The doctor's start sequence, without registering a second time when
  // it is the registry's player already.
  void Start() override;
};

// The headless player's own doctor: a bare player's doctor on an object
// tagged "Player" (no model, no jobs), registered with the scene's
// DoctorManager from its making to the end of its owner. Main thread only.
class PlayDoctor {
public:
  // The tag of the player's doctor's object.
  static constexpr const char* kTag = "Player";
  // The doctor's name as the overview tab shows it.
  static constexpr const char* kName = "Dr. Berger";

  // Makes the character and registers it with the scene's DoctorManager
  // (one is made on demand) as the player's doctor.
  PlayDoctor();
  // Takes the character out of the doctor registry (an existing one; none
  // is made for it); the object stays until the scene ends.
  ~PlayDoctor();
  PlayDoctor(const PlayDoctor&) = delete;
  PlayDoctor& operator=(const PlayDoctor&) = delete;

  // The doctor as a game character; null once its object is gone.
  KOVANT_NPC* Character() const;

private:
  platform::engine::Handle<PlayDoctorCharacter> m_doctor;
};

}  // namespace play
