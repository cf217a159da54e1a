#pragma once

// The templates of the care library's staff characters, and what the care
// library puts on every patient.

#include "care/MedicalDevicesData.h"

// The template of a ward nurse.
inline constexpr const char* kNurseTemplate = "Prefabs/Characters/Nurse_Prefab";
// The template of a specialist, spawned by the specialist manager.
inline constexpr const char* kSpecialistTemplate = "Prefabs/Characters/Specialist_Prefab";
// The child object of a staff template where the player's doctor stands to
// talk, and how far in front of the character it is.
inline constexpr const char* kStaffTalkPlace = "TalkTarget";
inline constexpr float kStaffTalkDistance = 0.8f;
// The models the ward nurses and the specialists choose from (template
// keys): bare grown-up bodies, registered by RegisterCareContent unless the
// template catalogue has them.
inline constexpr const char* kNurseModels[] = {"Models/Staff/Nurse_Female", "Models/Staff/Nurse_Male"};
inline constexpr const char* kSpecialistModels[] = {"Models/Staff/Specialist_Female", "Models/Staff/Specialist_Male"};
// The staff's animator controller asset, relative to the content folder.
inline constexpr const char* kStaffControllerAsset = "Characters/Character.controller.json";

namespace platform::engine {
class GameObject;
}

// The body every walking staff member shares: an animator of the staff
// controller, a navigation agent and path follower, a Move mover, the
// outline, a selection highlighter, a Clickable and the talk place
// kStaffTalkPlace (a child MoveTarget kStaffTalkDistance in front, facing
// the character, where the player's doctor stands to talk; the Clickable's
// MoveTarget).
void AddStaffBody(platform::engine::GameObject& root);

// The talk place kStaffTalkPlace alone, for a body that has its Clickable
// already (a pusher's body): the child MoveTarget kStaffTalkDistance in
// front, facing the character, which becomes the Clickable's MoveTarget
// (when there is one).
void AddStaffTalkPlace(platform::engine::GameObject& root);

// Registers "Prefabs/Characters/Nurse_Prefab" and
// "Prefabs/Characters/Specialist_Prefab" unless the template catalogue has
// them: a Nurse (or a Specialist) choosing from kNurseModels
// (kSpecialistModels) with an animator of the staff controller
// (triggers "Treat", "ActionFinished", "Sit"...), a navigation agent and
// path follower, a Move mover, the outline, a selection highlighter, a
// Clickable and the talk place kStaffTalkPlace (a child MoveTarget
// kStaffTalkDistance in front, facing the character; the Clickable's
// MoveTarget). Also registers the care library's types.
void RegisterCareContent();

// The name of the patient template hook AddCareToPatients registers.
inline constexpr const char* kCarePatientHook = "ActionManager";

// Registers the patient template hook kCarePatientHook: every patient made
// from the patient template gets an ActionManager and, with devices, the
// bedside devices (MedicalDevicesController::AddTo with the content; the
// device templates are registered here). Idempotent: a second call replaces
// the hook in its place.
void AddCareToPatients(const MedicalDevicesContent* devices);
