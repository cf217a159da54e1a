#pragma once

// The situations a patient can be tested for (PatientController::IsInState).

#include <cstdint>

enum class PatientStates : std::int32_t {
  InWaitingRoom = 0,
  IsInHospital = 1,
  ReadyForTreatment = 2,
  Extern = 3,
  WaitingForTreatment = 4,
  PractitionerOnBed = 5,
  ReadyForTransfer = 6,
  ReadyForTransfer_IgnoreDocTarget = 7,
  ReadyForExtern = 8,
  UnadmittedPatient = 9,
  UnadmittedEmergencyPatient = 10,
};

// The enumeration name of the value ("InWaitingRoom" ...); "" for a value
// outside the enumeration.
const char* PatientStatesName(PatientStates state);
