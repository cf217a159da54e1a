#pragma once

// The templates of the janitor and of the porter, both Janitor characters.

namespace platform::engine {
class GameObject;
}

// The template of the janitor who repairs broken fixtures.
inline constexpr const char* kJanitorTemplate = "Prefabs/Characters/Janitor";

// What the porter template ("Prefabs/Characters/Bed_Nurse", built by the
// hospital on the pusher's body) gets from the care library: a Janitor
// choosing from the nurse models and the staff talk place (a child
// MoveTarget "TalkTarget" in front of the character, facing it; the
// Clickable's MoveTarget). The porter keeps the porter's animator
// controller with its push triggers.
void AddJanitorToPorter(platform::engine::GameObject& root);

// Registers the care library's types; makes AddJanitorToPorter the porter's
// character (SetPorterCharacter), so every porter made from
// "Prefabs/Characters/Bed_Nurse" is a Janitor whichever library registered
// that template; registers the porter template (RegisterPorterContent)
// unless the catalogue has it, and kJanitorTemplate unless the catalogue
// has it: the staff body (AddStaffBody: the staff controller, whose
// "WashHands" the repair plays) and a Janitor choosing from the nurse
// models. The nurse models are those RegisterCareContent registers.
void RegisterJanitorContent();
