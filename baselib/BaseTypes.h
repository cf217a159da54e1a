#pragma once

// Ptr and Str for the base library, and the class names of C++ types as logs
// and generated ids show them.

#include <string>
#include <typeinfo>

#include "platform/core/Ptr.h"
#include "platform/core/Text.h"

// The shapes the base library shares with the rest of the game: records held
// by Ptr<T>, texts that may be null as Str.
using platform::Ptr;
using platform::Str;

namespace baselib {

// The class name of a C++ type as log texts and generated ids show it.
// Full: namespaces joined with "." ("Hospital.BedManager"); short: the last
// part without namespaces or template arguments ("BedManager").
std::string FullClassName(const std::type_info& type);
std::string ShortClassName(const std::type_info& type);

// The readable C++ name of a mangled type name ("std::deque<int, ...>").
std::string DemangledName(const char* mangled);

template <class T>
std::string FullClassName() {
  return FullClassName(typeid(T));
}

}  // namespace baselib
