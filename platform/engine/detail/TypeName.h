#pragma once

// The readable name of a C++ type, for log texts.

#include <string>
#include <typeinfo>

namespace platform::engine::detail {

// The demangled name of type ("platform::engine::Renderer"); the raw name
// when it cannot be demangled.
std::string TypeName(const std::type_info& type);

}  // namespace platform::engine::detail
