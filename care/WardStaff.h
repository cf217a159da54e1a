#pragma once

// The ward's staff of a level: the NurseManager with the ward pool and its
// nurses, the triage nurse at the reception, the specialist manager, the
// colleague doctors and the janitor.

#include <vector>

#include "platform/engine/Handle.h"

class Doctor;
class Janitor;
class NurseManager;
class NurseManagerLogic;
class Nurse;
class SpecialistManager;
class Triage;
struct LevelStaffInfo;

// What BuildWardStaff made.
struct WardStaff {
  // The ward pool and the scene's NurseManager holding it (one object,
  // named "NurseManager").
  platform::engine::Handle<::NurseManagerLogic> pool;
  platform::engine::Handle<::NurseManager> manager;
  // The nurses in the description's order, bound to the pool.
  std::vector<platform::engine::Handle<::Nurse>> nurses;
  // The triage nurse, linked to the ward pool; none when the description
  // has none.
  platform::engine::Handle<::Triage> triage;
  // The specialist manager (object "SpecialistManager"); none when the
  // description has none.
  platform::engine::Handle<::SpecialistManager> specialists;
  // The colleague doctors in the description's order.
  std::vector<platform::engine::Handle<::Doctor>> doctors;
  // The janitor; none when the description has none.
  platform::engine::Handle<::Janitor> janitor;
};

// Makes the ward's staff of the description: the object "NurseManager" with
// a NurseManagerLogic (persistent id nurseManagerId) and a NurseManager
// whose NurseManagerLogic is that pool; every nurse from the nurse template
// (kNurseTemplate) at its place with its persistent id, its pool set to the
// ward pool and bound to it; when the description names one, the triage
// nurse from the triage template (kTriageTemplate, RegisterTriageContent)
// at its place with its persistent id and NurseManagers = {the ward pool};
// and, when the description names one, the object "SpecialistManager" with
// a SpecialistManager (persistent id specialistManagerId) whose SpawnPos is
// a child transform at the specialists' spawn place; every colleague
// doctor from the colleague doctor's template (kDoctorTemplate) and the
// janitor from the janitor's template (kJanitorTemplate), each at its place
// with its persistent id. Needs the identity registry and the care content
// (RegisterCareContent); the objects start with the next frame. A template
// that cannot be made is logged with its id and that member is left out.
WardStaff BuildWardStaff(const LevelStaffInfo& info);
