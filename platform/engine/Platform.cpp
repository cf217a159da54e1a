/*
 * Answers questions about the platform from an override when one is set, else from the build
 * settings or the operating system. The yes-or-no overrides are atomics holding an encoded int,
 * and the names share one mutex, so threads may ask while another sets them. An override stays
 * until it is replaced or reset.
 */
#include "platform/engine/Platform.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform::engine {
namespace {

// -1: no override; 0 / 1: the overriding answer. Atomic: worker threads may ask.
std::atomic<int> g_override{-1};
std::atomic<int> g_editor{-1};
std::atomic<int> g_debug{-1};

// The name overrides are texts, so they sit behind a lock.
std::mutex g_namesLock;
std::optional<std::string> g_userName;
std::optional<std::string> g_hostName;

// The answer of IsDesktopPlayer without an override; builds for systems other than Linux get
// false.
constexpr bool kDesktopBuild =
#if defined(__linux__)
    true;
#else
    false;
#endif

constexpr bool kDebugBuild =
#if defined(NDEBUG)
    false;
#else
    true;
#endif

int Encode(std::optional<bool> value) { return value ? (*value ? 1 : 0) : -1; }
// A stored 0 gives false even when fallback is true; only a negative value lets fallback through.
bool Decode(int value, bool fallback) { return value < 0 ? fallback : value == 1; }

std::string SystemUserName() {
  // An empty USER counts as unset and leads on to the account lookup.
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r can return 0 and still find no entry, so both are tested. An entry too large for
  // the buffer gives an error code and ends in "Unknown".
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0') {
    // The name points into the local buffer; the returned string copies it before the buffer goes
    // away.
    return found->pw_name;
  }
  return "Unknown";
}

std::string SystemHostName() {
  std::array<char, 256> buffer{};
  // Passing one byte less keeps the last zero in place, so a truncated name is still terminated.
  if (gethostname(buffer.data(), buffer.size() - 1) == 0 && buffer[0] != '\0') return buffer.data();
  return "localhost";
}

// The overriding name when one is set, else what the system says.
std::string OverrideOr(const std::optional<std::string>& name, std::string (*system)()) {
  {
    std::lock_guard lock(g_namesLock);
    // Returns a copy made under the lock, so a later SetName cannot change what the caller holds.
    // The slower system query runs after the lock is released.
    if (name) return *name;
  }
  return system();
}

void SetName(std::optional<std::string>& name, std::optional<std::string> value) {
  std::lock_guard lock(g_namesLock);
  name = std::move(value);
}

}  // namespace

bool Platform::IsDesktopPlayer() { return Decode(g_override.load(), kDesktopBuild); }

void Platform::SetDesktopPlayerOverride(std::optional<bool> value) { g_override.store(Encode(value)); }

bool Platform::IsEditor() { return Decode(g_editor.load(), false); }

void Platform::SetEditorOverride(std::optional<bool> value) { g_editor.store(Encode(value)); }

bool Platform::IsDebugBuild() { return Decode(g_debug.load(), kDebugBuild); }

void Platform::SetDebugBuildOverride(std::optional<bool> value) { g_debug.store(Encode(value)); }

std::string Platform::UserName() { return OverrideOr(g_userName, SystemUserName); }

void Platform::SetUserNameOverride(std::optional<std::string> value) { SetName(g_userName, std::move(value)); }

std::string Platform::HostName() { return OverrideOr(g_hostName, SystemHostName); }

void Platform::SetHostNameOverride(std::optional<std::string> value) { SetName(g_hostName, std::move(value)); }

// Follows the editor answer alone; the desktop override does not change it.
std::string Platform::PlatformName() { return IsEditor() ? "LinuxEditor" : "LinuxPlayer"; }

void Platform::ResetOverrides() {
  SetDesktopPlayerOverride(std::nullopt);
  SetEditorOverride(std::nullopt);
  SetDebugBuildOverride(std::nullopt);
  SetUserNameOverride(std::nullopt);
  SetHostNameOverride(std::nullopt);
}

}  // namespace platform::engine
