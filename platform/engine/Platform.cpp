#include "platform/engine/Platform.h"

#include <atomic>

namespace platform::engine {
namespace {

// -1: no override; 0 / 1: the overriding answer. Atomic: worker threads may ask.
std::atomic<int> g_override{-1};

constexpr bool kDesktopBuild =
#if defined(__linux__)
    true;
#else
    false;
#endif

}  // namespace

bool Platform::IsDesktopPlayer() {
  const int value = g_override.load();
  return value < 0 ? kDesktopBuild : value == 1;
}

void Platform::SetDesktopPlayerOverride(std::optional<bool> value) {
  g_override.store(value ? (*value ? 1 : 0) : -1);
}

}  // namespace platform::engine
