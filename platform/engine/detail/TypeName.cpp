/*
 * Asks the C++ ABI for a type's readable name and falls back on the raw one.
 */
#include "platform/engine/detail/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform::engine::detail {

std::string TypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  // The demangler allocates its result with malloc, so free must release it.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace platform::engine::detail
