/*
 * Names ClickableState values through the global type registry, filling in the table on first use,
 * so ClickableStateName works without an earlier call to EnsureClickableStateRegistered.
 */
#include "game/core/ClickableState.h"

#include <cstdint>
#include <mutex>
#include <typeindex>

#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

void EnsureClickableStateRegistered() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::TypeRegistry::Global().AddModule("game_clickable_state", [](platform::TypeModule& m) {
      m.Enum<ClickableState>("ClickableState",
                             {{ClickableState::Enabled, "Enabled"}, {ClickableState::Disabled, "Disabled"}});
    });
  });
}

std::string ClickableStateName(ClickableState state) {
  EnsureClickableStateRegistered();
  const auto value = static_cast<std::int64_t>(state);
  const platform::EnumInfo* info = platform::TypeRegistry::Global().FindEnum(std::type_index(typeid(ClickableState)));
  if (info != nullptr)
    if (const std::string* name = info->NameOf(value)) return *name;
  // Reached when the registry has no name for the value: 1 comes out as "1".
  return std::to_string(value);
}
