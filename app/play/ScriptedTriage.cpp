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

ScriptedTriage::ScriptedTriage(PatientManager& registry, const HospitalLevel& level, int interval)
    : m_registry(registry), m_level(level), m_interval(std::max(interval, 1)) {}

BedParking* ScriptedTriage::FreeSpot(TreatmentRoom** room) const {
  const std::vector<Ptr<PatientManager::AssignmentEntry>> assignments = m_registry.BedAssignements();
  for (const auto& handle : m_level.treatmentRooms) {
    TreatmentRoom* candidate = handle.Get();
    if (candidate == nullptr) continue;
    for (BedParking* spot : candidate->GetReadyAndEmptyBeds()) {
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
  for (PatientController* patient : m_registry.WaitingRoom.Items()) {
    const bool seated = std::any_of(m_level.seats.begin(), m_level.seats.end(), [&](const auto& seat) {
      return seat && seat->Occupant() == patient->GetGameObject();
    });
    if (seated) return patient;
  }
  return nullptr;
}

std::optional<TriageAssignment> ScriptedTriage::Tick(int now) {
  if (m_nextLook >= 0 && now < m_nextLook) return std::nullopt;
  m_nextLook = now + m_interval;
  PatientController* patient = NextSeatedPatient();
  if (patient == nullptr) return std::nullopt;
  TreatmentRoom* room = nullptr;
  BedParking* spot = FreeSpot(&room);
  if (spot == nullptr) return std::nullopt;
  m_registry.AssignToBed(patient, room, spot->BedName);
  return TriageAssignment{patient, room, spot};
}

}  // namespace play
