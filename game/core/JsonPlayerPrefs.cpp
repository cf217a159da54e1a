/*
 * Loads, looks up, changes and writes the key/value entries of the settings store. One shared
 * object, made on first use, holds them in a vector that lookups scan from the front, so with
 * duplicate keys the first entry wins. Changes stay in memory until Save turns the whole vector
 * into text and replaces the file; DeleteAll also removes the file at once. A file that cannot be
 * read is reported by exception, while one that does not parse is moved aside and gives an empty
 * store.
 */
#include "game/core/JsonPlayerPrefs.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/FileReplace.h"

namespace fs = std::filesystem;
using json_text::Json;

namespace {

std::unique_ptr<JsonPlayerPrefs>& Shared() {
  static std::unique_ptr<JsonPlayerPrefs> instance;
  return instance;
}

std::string DefaultPath() {
  return platform::Paths::Combine(platform::Paths::PersistentDataFolder(), JsonPlayerPrefs::kFileName);
}

// The text of a string member of an entry: absent or null reads as empty.
std::string EntryText(const Json& entry, const char* member) {
  auto it = entry.find(member);
  if (it == entry.end() || it->is_null()) return {};
  // One member of the wrong type rejects the whole file, which Load then moves aside.
  if (!it->is_string()) throw std::invalid_argument(std::string("\"") + member + "\" of an entry is not a string");
  return it->get<std::string>();
}

// The entries of the store's text; fails when it is not a store object.
std::vector<JsonPlayerPrefs::PlayerPref> ParseStore(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const Json root = Json::parse(text.begin(), text.end());
  if (!root.is_object()) throw std::invalid_argument("the file does not hold a JSON object");
  std::vector<JsonPlayerPrefs::PlayerPref> entries;
  auto list = root.find("playerPrefs");
  if (list == root.end() || list->is_null()) return entries;
  if (!list->is_array()) throw std::invalid_argument("\"playerPrefs\" is not an array");
  for (const Json& entry : *list) {
    if (entry.is_null()) continue;
    if (!entry.is_object()) throw std::invalid_argument("an entry of \"playerPrefs\" is not an object");
    entries.push_back({EntryText(entry, "key"), EntryText(entry, "value")});
  }
  return entries;
}

// Moves a file that does not parse out of the way under the first free name
// "<file>.corrupt", "<file>.corrupt.1", ...; answers that name, or empty when
// it could not be moved.
std::string MoveAside(const std::string& path) {
  std::error_code error;
  for (int n = 0; n < 1000; ++n) {
    const std::string target = path + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
    if (fs::exists(target, error)) continue;
    fs::rename(path, target, error);
    return error ? std::string() : fs::path(target).filename().string();
  }
  return {};
}

}  // namespace

JsonPlayerPrefs::JsonPlayerPrefs(std::string savePath) : m_savePath(std::move(savePath)) {}

std::unique_ptr<JsonPlayerPrefs> JsonPlayerPrefs::Load(const std::string& savePath) {
  std::unique_ptr<JsonPlayerPrefs> store(new JsonPlayerPrefs(savePath));
  std::error_code error;
  if (!fs::exists(savePath, error)) return store;
  std::string text;
  if (platform::ReadWholeFile(savePath, text))
    throw platform::IOException(std::string("Could not read the settings file ") + kFileName + ".");
  try {
    // Assigned only once the whole text has parsed, so a failure half way leaves the store empty
    // rather than partly filled.
    store->m_playerPrefs = ParseStore(text);
  } catch (const std::exception& e) {
    const std::string aside = MoveAside(savePath);
    platform::Log::Error(std::string("Could not read the settings file ") + kFileName + ": " + e.what() +
                         (aside.empty() ? std::string(" It could not be moved aside and will be replaced on the next save.")
                                        : " It was moved aside as " + aside + ".") +
                         " The settings start empty.");
  }
  return store;
}

JsonPlayerPrefs& JsonPlayerPrefs::Instance() {
  auto& shared = Shared();
  if (!shared) shared = Load(DefaultPath());
  return *shared;
}

void JsonPlayerPrefs::ForceRelaod() {
  auto& shared = Shared();
  const std::string path = shared ? shared->m_savePath : DefaultPath();
  // Loads before touching the shared store, so a read failure leaves the current entries as they
  // were.
  auto fresh = Load(path);
  // Moving into the existing object keeps references from Instance valid; pointers to its former
  // entries must not be used afterwards.
  if (shared) *shared = std::move(*fresh);
  else shared = std::move(fresh);
}

void JsonPlayerPrefs::DropInstance() { Shared().reset(); }

const JsonPlayerPrefs::PlayerPref* JsonPlayerPrefs::Find(std::string_view key) const {
  for (const auto& entry : m_playerPrefs)
    if (entry.key == key) return &entry;
  return nullptr;
}

bool JsonPlayerPrefs::TryGetPlayerPref(std::string_view key, PlayerPref& entry) const {
  const PlayerPref* found = Find(key);
  if (found == nullptr) return false;
  entry = *found;
  return true;
}

void JsonPlayerPrefs::SetString(std::string_view key, std::string value) {
  // Changes the same entry that Find returns; later duplicates stay in the list but hidden from
  // lookups.
  for (auto& entry : m_playerPrefs) {
    if (entry.key == key) {
      entry.value = std::move(value);
      return;
    }
  }
  m_playerPrefs.push_back({std::string(key), std::move(value)});
}

void JsonPlayerPrefs::DeleteKey(std::string_view key) {
  // Runs from the back because erase shifts later entries down: with keys a, b, a, deleting a
  // removes index 2 and then 0, and no entry is skipped. An empty list ends at the first test.
  for (auto i = m_playerPrefs.size(); i-- > 0;)
    if (m_playerPrefs[i].key == key) m_playerPrefs.erase(m_playerPrefs.begin() + static_cast<std::ptrdiff_t>(i));
}

void JsonPlayerPrefs::DeleteAll() {
  // Memory is cleared first, so a failed removal throws with the entries already gone. A file that
  // does not exist is no error here.
  m_playerPrefs.clear();
  std::error_code error;
  fs::remove(m_savePath, error);
  if (error) throw platform::IOException(std::string("Could not delete the settings file ") + kFileName + ": " + error.message());
}

std::string JsonPlayerPrefs::FileText(const std::vector<PlayerPref>& entries) {
  Json list = Json::array();
  // The value is JSON text kept inside a JSON string, so its quotes are escaped: the number 0.5 is
  // written as "0.5", the text hi as "\"hi\"".
  for (const auto& entry : entries) list.push_back(Json{{"key", entry.key}, {"value", entry.value}});
  Json root;
  root["playerPrefs"] = std::move(list);
  // Bad UTF-8 is replaced because the default handler would throw and make the save fail.
  return root.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void JsonPlayerPrefs::Save() {
  const fs::path path(m_savePath);
  const auto fail = [](const std::string& why) {
    throw platform::IOException(std::string("Could not write the settings file ") + kFileName + ": " + why);
  };
  if (const std::optional<platform::FileReplaceFailure> failure =
          platform::ReplaceFile(path.string(), FileText(m_playerPrefs), platform::MissingFolders::Create))
    fail(failure->reason);
}

void JsonPlayerPrefs::LogParseError(const std::string& value, const char* typeName) {
  platform::Log::Error("Error while parsing the json string \n" + value + "\nto type " + typeName);
}

void JsonPlayerPrefs::LogUnstorable(std::string_view key) {
  platform::Log::Error("Could not store the value of the key [" + std::string(key) +
                       "]: NaN and infinite numbers have no JSON form; the stored value stays as it was");
}
