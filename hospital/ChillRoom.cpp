/*
 * Accepts characters without recording them, turns patients away with a fixed text and names its
 * own object.
 */
#include "hospital/ChillRoom.h"

bool ChillRoom::AddCharacter(KOVANT_NPC*) { return true; }

std::string ChillRoom::CanAddPatient(PatientController*) { return kRefusal; }

void ChillRoom::Start() { GetGameObject()->SetName(kObjectName); }
