/*
 * Turns mangled type names into readable ones, then rewrites or cuts the C++ text for logs and
 * ids.
 */
#include "baselib/BaseTypes.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace baselib {
std::string DemangledName(const char* mangled) {
  int status = 0;
  // The demangler allocates with malloc, so the buffer is released with std::free, also when
  // building the string throws.
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // A name that can't be demangled comes back as it was given.
  return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

std::string FullClassName(const std::type_info& type) {
  std::string name = DemangledName(type.name());
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out.push_back('.');
      ++i;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

std::string ShortClassName(const std::type_info& type) {
  const std::string name = DemangledName(type.name());
  // Cut the template arguments, then everything up to the last "::" outside
  // them ("(anonymous namespace)::Bed" and "game::Bed" both give "Bed").
  std::size_t end = name.size();
  int depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') {
      // Only a '<' at depth 0 moves end: "game::Bed<x::Y>" gives end 9 and start 6, so the result
      // is "Bed" and the "::" inside the brackets is not looked at.
      if (depth++ == 0) end = i;
    } else if (name[i] == '>') {
      --depth;
    }
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start, end - start);
}

}  // namespace baselib
