#pragma once

// Registration of the base library's types with the type registry.

#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace baselib {

// The namespace the base library's classes carry in stored type names.
inline constexpr const char* kBaseNamespace = "Brindlewood.Base";

// Registers the saved-state records, the run levels and the library events in m.
void RegisterTypes(platform::TypeModule& m);

// Adds this library's module ("baselib") to the program's registry once.
void EnsureTypesRegistered();

}  // namespace baselib
