#pragma once

// The template of the colleague doctor.

// The template of a colleague doctor.
inline constexpr const char* kDoctorTemplate = "Prefabs/Characters/Doctor_Prefab";

// Registers kDoctorTemplate unless the template catalogue has it: the staff
// body (AddStaffBody) and a Doctor choosing from the specialist models
// (kSpecialistModels, registered by RegisterCareContent). Also registers
// the care library's types.
void RegisterDoctorContent();
