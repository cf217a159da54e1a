#pragma once

// ScriptedTriage: the headless programs' stand-in for the triage nurse:
// walk-ins waiting on their seats are assigned to free bed spots in the
// order they arrived.

#include <optional>

struct HospitalLevel;
class BedParking;
class PatientController;
class PatientManager;
class TreatmentRoom;

namespace play {

// One assignment the triage made.
struct TriageAssignment {
  PatientController* patient = nullptr;
  TreatmentRoom* room = nullptr;
  BedParking* spot = nullptr;
};

// Every `interval` game seconds the triage looks at the registry's waiting
// list (arrival order) and assigns the first patient that sits on a seat of
// the level's waiting room to the first free spot of the treatment rooms
// (level order, then spot order): a spot that is Ready with an empty bed and
// holds no assignment. One assignment per look, through
// PatientManager::AssignToBed, so the patients are taken one by one as a
// nurse would. Nothing happens while no spot is free; the patients wait.
class ScriptedTriage {
public:
  static constexpr int kDefaultInterval = 10;

  ScriptedTriage(PatientManager& registry, const HospitalLevel& level, int interval = kDefaultInterval);

  // Looks at the ward when a look is due at game second `now` (the first
  // look at the first call); answers the assignment made, if any.
  std::optional<TriageAssignment> Tick(int now);

  // The first free spot, or none.
  BedParking* FreeSpot(TreatmentRoom** room) const;
  // The first waiting patient that sits, or none.
  PatientController* NextSeatedPatient() const;

private:
  PatientManager& m_registry;
  const HospitalLevel& m_level;
  int m_interval;
  int m_nextLook = -1;
};

}  // namespace play
