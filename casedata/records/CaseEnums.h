#pragma once

// The enumerations of cases and states: difficulty, consciousness, skin
// colour and help-text keys.

#include "platform/core/TypeRegistry.h"

// The enumerations of the case records and the state records (stored by
// name). The living state of a patient is PatientData::AliveState.

// Difficulty of a case or scenario.
enum class Difficulties { Easy = 0, Medium = 1, Hard = 2 };

// The change of consciousness that entering a state causes.
enum class Consciousness { Unchanged = 0, PassOut = 1, Regain = 2 };

// A patient's skin colour and the colour a state sets.
enum class SkinColors { Unchanged = 0, Normal = 1, Pale = 2, Icteric = 3 };

// Keys of a state's help texts.
enum class TextEntries { HelpTextBeginner = 0, HelpTextProfessional = 1 };

// The name of a difficulty ("Easy", "Medium", "Hard"); the number for any
// other value.
const char* DifficultyName(Difficulties value);

namespace casedata_detail {
// Registers the four enumerations.
void DescribeCaseEnums(platform::TypeModule& m);
}  // namespace casedata_detail
