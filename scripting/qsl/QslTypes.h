#pragma once

// Registration of the scripting library's stored records with the type
// registry: QSLCode, RuntimeFunction and Task.

#include "platform/core/TypeRegistry.h"

namespace qsl {

// The namespace of the scripting library's stored classes.
inline constexpr const char* kScriptNamespace = "Brindlewood.QSL";

// Registers RuntimeFunction, QSLCode and Task in m.
void RegisterTypes(platform::TypeModule& m);

// Adds this library's module ("qsl") to the program's registry, once (after
// the record base's module); every later call returns at once. Call it
// before the first use of the registry with these types.
void EnsureTypesRegistered();

}  // namespace qsl
