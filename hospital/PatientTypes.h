#pragma once

// Registration of the patient's classes for save games, the shipped patient
// template, and the hook through which other libraries dress every new
// patient with their components.

#include <cstddef>
#include <functional>
#include <string>

namespace platform::engine {
class AnimatorController;
class GameObject;
}  // namespace platform::engine

// Registers PatientController and the bed jobs (GoToBedJob,
// AssignPatientToRoom, GetIntoBed, GetOutOfBed) in the type registry, once
// per process.
void RegisterPatientTypes();

// The patient's animator controller asset, relative to the content folder.
inline constexpr const char* kPatientControllerAsset = "Characters/Patient.controller.json";

// Registers "Prefabs/Characters/Patient_Prefab" unless the template
// catalogue has it. The template's root carries an Animator with the
// patient controller, a NavMeshAgent (1.4 m/s, radius 0.3), a
// PathfindingController, a Move, a BoxCollider and the PatientController;
// then every hook registered with PatientTemplateHooks runs on the root in
// registration order. A controller that cannot be read is logged once and
// the animator stays without controller.
void RegisterPatientContent();

// The functions other libraries register to add their components to every
// patient made from the template (the action manager, the mood, the
// conversation...). They run while the template is built, after the
// patient's own components, so their components exist before the patient's
// creation callbacks. Main thread only.
class PatientTemplateHooks {
public:
  using Hook = std::function<void(platform::engine::GameObject& root)>;

  // Registers hook under name; a name registered already is replaced in its
  // place (so a library registering twice adds its components once). An
  // empty hook is refused with an error.
  static void Add(const std::string& name, Hook hook);
  // Removes the hook of name; false when there is none.
  static bool Remove(const std::string& name);
  // Runs every hook on root, in registration order. A hook that throws is
  // logged with its name and the others still run.
  static void Run(platform::engine::GameObject& root);
  static std::size_t Count();
  // Forgets every hook (tests).
  static void Reset();
};
