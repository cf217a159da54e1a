#pragma once

// MadNurses: the incident of an overloaded nurse.

#include <vector>

#include "hospital/Incident.h"

class Staff;

// Announces an overloaded nurse and sets one nurse's mood to 0. Not ready
// while no nurse pool has a nurse.
class MadNurses : public Incident {
public:
  static constexpr const char* kMessageKey = "Code_NurseOverloaded";
  static constexpr const char* kSender = "Nurse";

  // True while some nurse pool of the identity registry has a nurse.
  bool Ready() override;
  // The localized text of kMessageKey from "Nurse"; then the Mood of one
  // nurse, chosen uniformly from all pools' nurses, becomes 0.
  void StartIncident() override;

  // The AssignedNurses of every registered pool, pool after pool in registry
  // order.
  static std::vector<Staff*> AllNurses();
};
