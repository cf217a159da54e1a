#pragma once

// ERDoc: the emergency doctor who comes with an ambulance patient.

#include "care/Nurse.h"

// A nurse of the ward pool that arrives with an ambulance patient (its
// ambulance job comes through the pool) and takes pending ward jobs; with
// none left it walks to the exit and leaves the game. It has no name, no
// mood timer and is not listed in the ward pool's AssignedNurses.
class ERDoc : public Nurse {
public:
  // The exit's tag.
  static constexpr const char* kExitTag = "Rooms/Exit";

  // Whether a random model is still to be chosen (saved): at creation and
  // after loading, a true flag dresses the doctor and turns false.
  bool createModel = true;

  // The framework character load, then the model (see createModel).
  void Load(const Ptr<LoadGameData>& data) override;
  // A job of the pool becomes the current action (AllowJobAbortion false).
  // Without one (AllowJobAbortion true) a ChainJob that may be cancelled,
  // so a job arriving on the way out is taken: a walk without lock to the
  // MoveTarget of the exit tagged "Rooms/Exit", then DestroyNPCAction. No
  // such exit: an error, and the doctor leaves where it stands.
  void DoSomething() override;
  // Instead of the nurse's: only the model (see createModel).
  platform::engine::Routine Create() override;

  // Registers the class.
  static void Describe(platform::TypeModule& m);

private:
  // The dressing of createModel.
  platform::engine::Routine Dress();
};
