#pragma once

// TutorialNurse: the seated nurse of the tutorial.

#include <string>

#include "hospital/Staff.h"

// A staff member that sits at its seat for good. Selected, it gets up and
// waits; deselected, it sits down again.
class TutorialNurse : public Staff {
public:
  // The animation of the seat.
  static constexpr const char* kSit = "Sit";

  // The id of the seat's MoveTarget (set in the scene).
  std::string seatMoveTargetID;

  // When the object registered under seatMoveTargetID is a MoveTarget, a
  // framework IdleJob there with the animation "Sit" for 2147483647 game
  // seconds; otherwise nothing.
  void DoSomething() override;
  // SetJobAndCancelCurrent with a wait of 2147483647 game seconds.
  void OnSelected() override;
  // The selection's wait is dropped; any other action runs on.
  void OnDeselected() override;

  // Registers the class.
  static void Describe(platform::TypeModule& m);

protected:
  // A random model on a first run.
  void Start() override;
};
