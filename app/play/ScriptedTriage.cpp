/*
 * Plays the triage for a patient waiting alone, driven by the caller's game second. Each Tick
 * first updates who is alone and since when, and only then decides whether a look is due. A look
 * that finds the patience served takes the first unassigned ready spot and books it in the
 * registry.
 */
#include "app/play/ScriptedTriage.h"

#include <algorithm>
#include <vector>

#include "characters/MoveTarget.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedParkingState.h"
#include "hospital/HospitalLevel.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/TreatmentRoom.h"
#include "platform/engine/GameObject.h"

namespace play {

ScriptedTriage::ScriptedTriage(PatientManager& registry, const HospitalLevel& level, int interval, int patience)
    : m_registry(registry), m_level(level), m_interval(std::max(interval, 1)), m_patience(std::max(patience, 0)) {}

BedParking* ScriptedTriage::FreeSpot(TreatmentRoom** room) const {
  const std::vector<Ptr<PatientManager::AssignmentEntry>> assignments = m_registry.BedAssignements();
  for (const auto& handle : m_level.treatmentRooms) {
    TreatmentRoom* candidate = handle.Get();
    if (candidate == nullptr) continue;
    for (BedParking* spot : candidate->GetReadyAndEmptyBeds()) {
      // A spot listed as ready and empty may already be promised to a patient, so the assignments
      // decide too. Room and bed name must both match.
      const bool taken = std::any_of(assignments.begin(), assignments.end(), [&](const auto& entry) {
        return entry && entry->Room.Get() == candidate && entry->Bed == spot->BedName;
      });
      if (taken) continue;
      if (room != nullptr) *room = candidate;
      return spot;
    }
  }
  return nullptr;
}

PatientController* ScriptedTriage::NextSeatedPatient() const {
  // The order of the waiting list decides, not that of the seats.
  for (PatientController* patient : m_registry.WaitingRoom.Items()) {
    const bool seated = std::any_of(m_level.seats.begin(), m_level.seats.end(), [&](const auto& seat) {
      return seat && seat->Occupant() == patient->GetGameObject();
    });
    if (seated) return patient;
  }
  return nullptr;
}

PatientController* ScriptedTriage::LonePatient() const {
  // Counts everyone waiting, seated or not, so a second patient still standing also ends the time
  // alone.
  if (m_registry.WaitingRoom.Items().size() != 1) return nullptr;
  return NextSeatedPatient();
}

std::optional<TriageAssignment> ScriptedTriage::Tick(int now) {
  // The time alone is counted every frame: a second walk-in ends it, and a
  // patient left alone again (the other one admitted) starts it anew.
  PatientController* patient = LonePatient();
  // Runs before the look check below, so a change between two looks restarts the time. The stored
  // pointer is only compared, never dereferenced.
  if (patient != m_alone) {
    m_alone = patient;
    m_aloneSince = now;
  }
  if (m_nextLook >= 0 && now < m_nextLook) return std::nullopt;
  // Moves on even when nothing is assigned, so patience is tested only at looks: with interval 10,
  // patience 15, a first look at 0 and a patient alone from 3, the look at 10 finds 7 and the one
  // at 20 finds 17 and assigns.
  m_nextLook = now + m_interval;
  if (patient == nullptr || now - m_aloneSince < m_patience) return std::nullopt;
  TreatmentRoom* room = nullptr;
  BedParking* spot = FreeSpot(&room);
  if (spot == nullptr) return std::nullopt;
  m_registry.AssignToBed(patient, room, spot->BedName);
  return TriageAssignment{patient, room, spot};
}

}  // namespace play
