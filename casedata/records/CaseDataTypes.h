#pragma once

// Registration of the case records (catalogue, game data, actions, patient
// values, objectives, ...) with the type registry.

#include <string>

#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

namespace casedata {

// The namespace of the scenario records (level objectives).
inline constexpr const char* kScenarioNamespace = "Brindlewood.KovantCaseEditor.Data.Scenario";

// Registers every class and enumeration of this library in m. Each family
// of records describes itself (a static Describe beside the class); this
// calls them all.
void RegisterTypes(platform::TypeModule& m);

// Adds this library's module ("casedata") to the program's registry once,
// after the modules it builds on; later calls return at once.
void EnsureTypesRegistered();

// The program's registry with this library's module in it.
const platform::TypeRegistry& Types();

// The registered class name of the object's dynamic class; the C++ type
// name when the class is not registered.
std::string ClassNameOf(const platform::Reflectable& object);

}  // namespace casedata
