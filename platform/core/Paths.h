#pragma once

// The folders the game reads and writes (content, persistent data,
// application data), and how paths are joined and named in errors.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folders the game reads and writes. Each is chosen, first match wins, by
// an override set in code (tests), by an environment variable, or by default:
//
// - content folder (read-only shipped content): NOTAUFNAHME_CONTENT_DIR, else
//   the source tree's assets/ folder;
// - persistent data folder (settings and progress): NOTAUFNAHME_DATA_DIR, else
//   $XDG_DATA_HOME/notaufnahme, else ~/.local/share/notaufnahme;
// - application-data folder (save games live below it): NOTAUFNAHME_CONFIG_DIR,
//   else $XDG_CONFIG_HOME, else ~/.config.
//
// Paths are joined with "/". Nothing here creates a folder.
class Paths {
public:
  static std::string ContentFolder();
  static std::string PersistentDataFolder();
  static std::string ApplicationDataFolder();

  // Overrides a folder for this process (nullopt removes the override).
  static void SetContentFolder(std::optional<std::string> folder);
  static void SetPersistentDataFolder(std::optional<std::string> folder);
  static void SetApplicationDataFolder(std::optional<std::string> folder);
  // Removes every override.
  static void ResetOverrides();

  // How an error names a file: its path relative to the content folder when
  // the file lies inside it ("cases/Fall/case.dat"; a relative path counts
  // from the working folder), else the path as given.
  static std::string ContentRelative(std::string_view path);
  // The same against another content folder.
  static std::string ContentRelative(std::string_view path, std::string_view contentFolder);

  // Joins two path parts with exactly one "/" between them; an empty part
  // adds nothing.
  static std::string Combine(std::string_view a, std::string_view b);
};

}  // namespace platform
