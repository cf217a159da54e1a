#pragma once

// Registration of the character framework's types with the type registry.

#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace characters {

// The namespace the framework's classes carry in stored type names.
inline constexpr const char* kCharactersNamespace = "Brindlewood.Characters";

// Registers the model records, the colour asset, the enumerations and the
// saved members of the components in m.
void RegisterTypes(platform::TypeModule& m);

// The program's registry with this library's module ("characters") and the
// base library's added once.
const platform::TypeRegistry& Registry();

}  // namespace characters
