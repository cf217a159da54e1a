/*
 * Raises a configured event from a graph step and picks out the types lying directly in one
 * namespace.
 */
#include "game/core/GraphEventSteps.h"

namespace Brindlewood::KOVANT::Graph {

void SendBWKEvent::OnExecute() {
  Events::EnsureEventTypesRegistered();
  // A null instance, or one that is no BWKEventArgs, casts to null and takes the argument-free
  // Raise.
  if (auto event = std::dynamic_pointer_cast<BWKEventArgs>(eventInstance)) EventManager::Raise<BWKEventArgs>(event);
  else EventManager::Raise<BWKEventArgs>();
  EndAction(true);
}

std::vector<const platform::ClassInfo*> SendBWKEvent::GetTypesInNamespace(
    std::span<const platform::ClassInfo* const> assembly, std::string_view ns) {
  std::vector<const platform::ClassInfo*> found;
  for (const platform::ClassInfo* type : assembly) {
    // The full name is the namespace, ".", the name.
    const std::string& full = type->FullName();
    const std::string& name = type->Name();
    // Keeps the unsigned subtraction below from wrapping. For "A.B.C" named "C" the prefix is
    // "A.B", so asking for "A" does not match.
    if (full.size() < name.size() + 1) continue;
    const std::string_view space(full.data(), full.size() - name.size() - 1);
    if (full.compare(full.size() - name.size(), name.size(), name) == 0 && full[space.size()] == '.' && space == ns)
      found.push_back(type);
  }
  return found;
}

}  // namespace Brindlewood::KOVANT::Graph
