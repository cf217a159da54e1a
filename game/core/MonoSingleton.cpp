/*
 * Turns a runtime type into its bare class name, falling back to the raw type name when demangling
 * fails.
 */
#include "game/core/MonoSingleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace game_detail {

std::string SimpleTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
  // Drop template arguments, then every enclosing namespace or class.
  if (const auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  // Needs the template arguments gone first, as they may contain "::" too.
  if (const auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

}  // namespace game_detail
