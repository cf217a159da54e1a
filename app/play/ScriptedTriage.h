#pragma once

// ScriptedTriage: the player's part of the triage in the headless programs,
// as the waiting-area window would play it: a walk-in left waiting alone on
// its seat is assigned to a free bed spot. From two waiting patients on the
// triage nurse admits them.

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
// list: when exactly one patient waits, sits on a seat of the level's
// waiting room and has waited so alone for at least `patience` game seconds
// (counted from the frame it was first seen alone and seated), it is
// assigned to the first free spot of the treatment rooms (level order, then
// spot order): a spot that is Ready with an empty bed and holds no
// assignment, through PatientManager::AssignToBed. With two or more waiting
// nothing is assigned: the triage nurse admits them (its admission ends in
// its own bed assignment). Nothing happens while no spot is free; the
// patient waits. Tick is called every frame, so that the time alone is
// counted from the frame it begins.
class ScriptedTriage {
public:
  static constexpr int kDefaultInterval = 10;

  ScriptedTriage(PatientManager& registry, const HospitalLevel& level, int interval = kDefaultInterval,
                 int patience = 0);

  // Looks at the ward when a look is due at game second `now` (the first
  // look at the first call); answers the assignment made, if any.
  std::optional<TriageAssignment> Tick(int now);

  // The first free spot, or none.
  BedParking* FreeSpot(TreatmentRoom** room) const;
  // The first waiting patient that sits, or none.
  PatientController* NextSeatedPatient() const;
  // The patient waiting alone on a seat, or none (nobody, or two or more
  // waiting).
  PatientController* LonePatient() const;

private:
  PatientManager& m_registry;
  const HospitalLevel& m_level;
  int m_interval;
  int m_patience;
  int m_nextLook = -1;
  // The patient seen waiting alone, and since when.
  const PatientController* m_alone = nullptr;
  int m_aloneSince = 0;
};

}  // namespace play
