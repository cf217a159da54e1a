#pragma once

// The registration of the care library's classes in the type registry.

// Registers the budget manager, the doctor registry, the player's doctor
// (after the game character it derives from) and the action manager with
// its saved members, the staff characters (staff, nurse, specialist) and
// the practitioner action, once per process. Their objects are made by the engine
// only (no factory).
void RegisterCareTypes();
