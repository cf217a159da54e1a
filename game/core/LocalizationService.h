#pragma once

// LocalizationService: the texts of the localization keys in the current
// language, from the content folder.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/MonoSingleton.h"

// The texts of the game's localization keys ("GUI_...", "Code_...") in the
// current language, read from the content folder's key table
// "Localization/<language>.json" (one JSON object of key to text) when the
// service wakes. A scene component that exists once.
class LocalizationService : public MonoSingleton<LocalizationService> {
public:
  // The language whose table the service reads.
  static constexpr const char* kDefaultLanguage = "de_de";

  // The text of a key. A key without text answers itself, with one warning
  // the first time it is asked for.
  std::string GetTextByKey(std::string_view key);
  // The same with "{0}", "{1}", ... replaced by the values ("{{" and "}}"
  // write one brace; a placeholder without value stays as it is).
  std::string GetTextByKey(std::string_view key, const std::vector<std::string>& values);

  const std::string& Language() const { return m_language; }
  // Reads the table of another language from the content folder.
  void SetLanguage(std::string language);
  // Reads a key table from JSON text; the name stands in log lines. A table
  // that is not a JSON object of texts is logged and leaves the table empty;
  // a single value that is not a text is logged and left out.
  void LoadTable(std::string_view json, std::string_view name);
  std::size_t KeyCount() const { return m_texts.size(); }

  // Fills placeholders as GetTextByKey does.
  static std::string Format(std::string_view text, const std::vector<std::string>& values);

protected:
  void Awake() override;

private:
  std::string m_language = kDefaultLanguage;
  std::map<std::string, std::string, std::less<>> m_texts;
  std::set<std::string, std::less<>> m_missingReported;
};
