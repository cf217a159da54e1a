/*
 * Resolves the game's three base folders and handles path text. Each lookup tries the override
 * slot, then environment variables, then a default, and does so afresh on every call, so a new
 * override shows at the next lookup. The slots share one mutex and are handed out as copies, so no
 * lock is held while a path is built.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {
namespace {

struct Overrides {
  std::mutex mutex;
  std::optional<std::string> content, data, config;
};

Overrides& Over() {
  static Overrides o;
  return o;
}

// A variable set to an empty text counts as unset, so the lookup moves on to its next choice.
std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::string Home() { return Env("HOME").value_or("."); }

// The member pointer selects the slot to copy. Callers test only whether it is present, so an
// override holding an empty string still wins over the environment.
std::optional<std::string> Overridden(std::optional<std::string> Overrides::*slot) {
  std::lock_guard lock(Over().mutex);
  return Over().*slot;
}

}  // namespace

std::string Paths::ContentFolder() {
  if (auto o = Overridden(&Overrides::content)) return *o;
  if (auto e = Env("NOTAUFNAHME_CONTENT_DIR")) return *e;
  return NA_SOURCE_ASSETS;
}

std::string Paths::PersistentDataFolder() {
  if (auto o = Overridden(&Overrides::data)) return *o;
  if (auto e = Env("NOTAUFNAHME_DATA_DIR")) return *e;
  // This base is shared between programs, so a folder for the game is appended;
  // NOTAUFNAHME_DATA_DIR is taken as it stands.
  if (auto x = Env("XDG_DATA_HOME")) return Combine(*x, "notaufnahme");
  return Combine(Home(), ".local/share/notaufnahme");
}

std::string Paths::ApplicationDataFolder() {
  if (auto o = Overridden(&Overrides::config)) return *o;
  if (auto e = Env("NOTAUFNAHME_CONFIG_DIR")) return *e;
  if (auto x = Env("XDG_CONFIG_HOME")) return *x;
  return Combine(Home(), ".config");
}

void Paths::SetContentFolder(std::optional<std::string> folder) {
  std::lock_guard lock(Over().mutex);
  Over().content = std::move(folder);
}

void Paths::SetPersistentDataFolder(std::optional<std::string> folder) {
  std::lock_guard lock(Over().mutex);
  Over().data = std::move(folder);
}

void Paths::SetApplicationDataFolder(std::optional<std::string> folder) {
  std::lock_guard lock(Over().mutex);
  Over().config = std::move(folder);
}

void Paths::ResetOverrides() {
  std::lock_guard lock(Over().mutex);
  Over().content.reset();
  Over().data.reset();
  Over().config.reset();
}

std::string Paths::ContentRelative(std::string_view path) { return ContentRelative(path, ContentFolder()); }

std::string Paths::ContentRelative(std::string_view path, std::string_view contentFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::absolute(fs::path(path), ec);
  if (ec) return std::string(path);
  const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(contentFolder), ec), ec);
  if (ec) return std::string(path);
  // Both sides are resolved through symbolic links and ".." before they are compared, or a file
  // reached through a link could seem to lie elsewhere. The weak form also accepts trailing parts
  // that do not exist.
  const fs::path inside = fs::weakly_canonical(file, ec);
  if (ec) return std::string(path);
  const fs::path relative = inside.lexically_relative(folder);
  // Whole path elements are compared: against /a/assets, the file /a/assets2/x gives ../assets2/x
  // and counts as outside.
  if (relative.empty() || *relative.begin() == "..") return std::string(path);
  return relative.generic_string();
}

std::string Paths::Combine(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  // Trimming stops at one character to keep the root: "/" and "b" give "/b", while "a//" and "/b"
  // give "a/b".
  std::string out(a);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  if (out.back() != '/') out.push_back('/');
  out += b;
  return out;
}

}  // namespace platform
