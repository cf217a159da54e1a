/*
 * Turns the dynamic type of a task into readable text: ShortTypeName demangles the RTTI name,
 * WithoutNamespaces strips the qualifiers, and Summary passes the result on unless a subclass
 * overrides it.
 */
#include "platform/graph/Task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace platform::graph {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Drops every "name::" qualifier: "a::B<c::D>" becomes "B<D>".
std::string WithoutNamespaces(const std::string& name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    if (!IsNameChar(name[i])) {
      out += name[i++];
      continue;
    }
    std::size_t end = i;
    while (end < name.size() && IsNameChar(name[end])) ++end;
    // At the end of the name, compare sees an empty rest and reports no qualifier, so the last
    // word is kept.
    const bool qualifier = name.compare(end, 2, "::") == 0;
    if (!qualifier) out.append(name, i, end - i);
    i = qualifier ? end + 2 : end;
  }
  return out;
}

}  // namespace

std::string Task::Summary() const { return ShortTypeName(); }

std::string Task::ShortTypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return WithoutNamespaces(status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled));
}

}  // namespace platform::graph
