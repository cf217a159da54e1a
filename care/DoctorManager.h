#pragma once

// DoctorManager: the registry of the doctors in the scene and of the
// player's doctor.

#include <vector>

#include "baselib/Manager.h"
#include "baselib/Tracked.h"
#include "care/DoctorController.h"
#include "game/core/DoctorService.h"

class KOVANT_NPC;

// The scene's registry of doctors: the colleague doctors and the player's
// doctor register themselves when they start. Everyone who needs the
// player's doctor (who ordered an action, who scores, who gets hints) asks
// it. It holds its doctors weakly: a doctor destroyed without unregistering
// reads as none, and leaves the list. Not saved (the doctors register again
// when they start). While it lives (from its initialisation, as the manager
// registry's DoctorManager, to its destruction) it is the game core's doctor
// service. Main thread only.
class DoctorManager : public Manager, public IDoctorManager {
public:
  // Appends the character to the doctors; when its object carries a
  // DoctorController, that becomes the player's doctor. A null character
  // logs an error and changes nothing.
  void Register(KOVANT_NPC* doctor);
  // Removes the character from the doctors (its first entry); when it is
  // the player's doctor, there is none any more. A character that is not
  // registered changes nothing.
  void Unregister(KOVANT_NPC* doctor);
  // The player's doctor; null until one registers, after it unregistered
  // and once it is destroyed.
  DoctorController* GetPlayer() const override;
  // The live doctors, in registration order.
  std::vector<KOVANT_NPC*> GetDoctors() const;

  // The registry's DoctorManager when one exists; never makes one (for
  // callers that are being destroyed).
  static DoctorManager* Existing();

  // Registers as a manager; the registry's DoctorManager also becomes the
  // doctor service.
  void Initialize() override;

protected:
  void Awake() override;
  // Leaves the doctor service (only when it is the registered one), then
  // the manager registry.
  void OnDestroy() override;

private:
  // Tracked, not plain handles: a doctor that unregisters from its own
  // destruction hook is already dead to a handle, but still found by its
  // token.
  std::vector<baselib::Tracked<KOVANT_NPC>> doctors;
  baselib::Tracked<DoctorController> doc;
};
