#pragma once

// Fixed ids that the case records and the game share.

// The ids of the vital signs among a patient's values.
struct MedDataIDs {
  static constexpr const char* HeartRate = "HeartRate";
  static constexpr const char* BloodpressureSys = "BloodpressureSys";
  static constexpr const char* BloodpressureDia = "BloodpressureDia";
  static constexpr const char* OxygenSaturation = "OxygenSaturation";
  static constexpr const char* Temperature = "Temperature";
  static constexpr const char* BreathingRate = "BreathingRate";
};

// Arrival types, consciousness changes, transfer targets and other ids that
// the game itself sets or tests.
struct StaticStrings {
  // Arrival types; the patient walks in by default.
  static constexpr const char* AT_Unassisted = "AT_Unassisted";
  static constexpr const char* AT_Ambulance = "AT_Ambulance";
  static constexpr const char* AT_EmergencyDoctor = "AT_EmergencyDoctor";
  // Consciousness changes.
  static constexpr const char* Consciousness_Regain = "Regain";
  static constexpr const char* Consciousness_PassOut = "PassOut";
  static constexpr const char* MoveBack = "MoveBack";
  // The answer of a room's admission test that lets the patient in; any other
  // answer is the reason why not.
  static constexpr const char* CanAddPatient = "CanAddPatient";
  // Transfer targets.
  static constexpr const char* IntensiveCareUnit = "Intensivstation";
  static constexpr const char* Release = "Release";
  static constexpr const char* OP = "OP";
  static constexpr const char* NormalStation = "Normalstation";
  static constexpr const char* IntermediateCare = "IMC";
  static constexpr const char* Morgue = "Morgue";
  static constexpr const char* Resuscitation = "Resuscitation";
  static constexpr const char* DifferentHospital = "Release_DifHospital";
  // The group name of the urine strip values.
  static constexpr const char* LabGroupUrin = "Urin";
};
