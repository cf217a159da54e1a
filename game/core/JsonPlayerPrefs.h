#pragma once

// JsonPlayerPrefs: the game's store of persistent settings and progress, kept
// as JSON in "SafeFile.json".

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/JsonText.h"
#include "platform/core/Text.h"

// How one value type is stored in the key-value store: its JSON text, its
// reading back, its default and the name that parse errors show. Each type
// that the store keeps specialises it (records beside their own class).
template <class T>
struct JsonPrefValue;

// The game's one store of persistent settings and progress: key/value
// entries in insertion order, each value held as its JSON text, written as
// the single line of JSON "SafeFile.json" in the persistent data folder.
// A process-wide store made on first use; main thread only.
class JsonPlayerPrefs {
public:
  static constexpr const char* kFileName = "SafeFile.json";

  // One entry: the key and the JSON text of its value.
  struct PlayerPref {
    std::string key;
    std::string value;
  };

  // The shared store, read from the file on first use. A file that does not
  // parse is moved aside ("SafeFile.json.corrupt", then ".corrupt.1", ...),
  // the error logged, and the store starts empty. A file that cannot be read
  // at all fails with platform::IOException; the next call tries again.
  static JsonPlayerPrefs& Instance();
  // Reads the store again from the file at the same path; changes that were
  // not saved are dropped. The shared store keeps its identity.
  static void ForceRelaod();
  // Forgets the shared store without saving; the next Instance reads the
  // file of the persistent data folder then in use.
  static void DropInstance();

  // The value of the first entry with this key as a T; T's default when
  // there is none. A value text that does not read as a T logs
  // "Error while parsing the json string \n<text>\nto type <T>" and gives the
  // default; the entry stays.
  template <class T>
  T GetValue(std::string_view key) const {
    const PlayerPref* entry = Find(key);
    if (entry == nullptr) return JsonPrefValue<T>::Default();
    try {
      return JsonPrefValue<T>::FromJson(json_text::Json::parse(entry->value));
    } catch (const std::exception&) {
      LogParseError(entry->value, JsonPrefValue<T>::kTypeName);
      return JsonPrefValue<T>::Default();
    }
  }

  // Stores the value's JSON text under the key (SetString) and, with
  // autoSave, writes the file. A value without JSON form (a NaN or infinite
  // float, also inside a record) is refused with a logged error and changes
  // nothing. Errors of writing pass to the caller.
  template <class T>
  void SetValue(std::string_view key, const T& value, bool autoSave) {
    std::optional<std::string> text = json_text::Write(JsonPrefValue<T>::ToJson(value));
    if (!text) {
      LogUnstorable(key);
      return;
    }
    SetString(key, std::move(*text));
    if (autoSave) Save();
  }

  // Stores a ready JSON text: replaces the first entry with the key, else
  // appends one. Does not save.
  void SetString(std::string_view key, std::string value);
  bool HasKey(std::string_view key) const { return Find(key) != nullptr; }
  // Removes every entry with the key. Does not save.
  void DeleteKey(std::string_view key);
  // Empties the store and deletes the file. Does not save.
  void DeleteAll();
  // Writes the whole store: the folder is made when missing, the text goes
  // to a temporary file beside the store that then replaces it, so a failed
  // save keeps the previous file. Fails with platform::IOException.
  void Save();
  // The first entry with the key.
  bool TryGetPlayerPref(std::string_view key, PlayerPref& entry) const;

  const std::vector<PlayerPref>& PlayerPrefs() const { return m_playerPrefs; }
  const std::string& SavePath() const { return m_savePath; }

  // The file's text for these entries: one line and a line feed.
  static std::string FileText(const std::vector<PlayerPref>& entries);

private:
  explicit JsonPlayerPrefs(std::string savePath);
  static std::unique_ptr<JsonPlayerPrefs> Load(const std::string& savePath);

  const PlayerPref* Find(std::string_view key) const;
  static void LogParseError(const std::string& value, const char* typeName);
  static void LogUnstorable(std::string_view key);

  std::vector<PlayerPref> m_playerPrefs;
  std::string m_savePath;
};

template <>
struct JsonPrefValue<bool> {
  static constexpr const char* kTypeName = "bool";
  static bool Default() { return false; }
  static json_text::Json ToJson(bool v) { return v; }
  static bool FromJson(const json_text::Json& j) { return j.get<bool>(); }
};

template <>
struct JsonPrefValue<float> {
  static constexpr const char* kTypeName = "float";
  static float Default() { return 0.0f; }
  static json_text::Json ToJson(float v) { return static_cast<double>(v); }
  static float FromJson(const json_text::Json& j) {
    if (!j.is_number()) throw std::invalid_argument("not a number");
    return j.get<float>();
  }
};

template <>
struct JsonPrefValue<std::int32_t> {
  static constexpr const char* kTypeName = "int";
  static std::int32_t Default() { return 0; }
  static json_text::Json ToJson(std::int32_t v) { return v; }
  static std::int32_t FromJson(const json_text::Json& j) {
    if (!j.is_number_integer()) throw std::invalid_argument("not a whole number");
    return j.get<std::int32_t>();
  }
};

// A text that may be absent: a missing key or a stored null gives none.
template <>
struct JsonPrefValue<platform::Str> {
  static constexpr const char* kTypeName = "string";
  static platform::Str Default() { return std::nullopt; }
  static json_text::Json ToJson(const platform::Str& v) { return v ? json_text::Json(*v) : json_text::Json(); }
  static platform::Str FromJson(const json_text::Json& j) {
    if (j.is_null()) return std::nullopt;
    return j.get<std::string>();
  }
};
