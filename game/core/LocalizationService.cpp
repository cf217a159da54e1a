/*
 * Keeps one JSON table of key to text in memory and answers lookups from it. SetLanguage reads the
 * table's file and hands its content to LoadTable, which refills m_texts; GetTextByKey then reads
 * that map, and its overload with values sends the text on through Format. Failures to read or
 * parse are logged, not thrown, so a lookup still answers with a string, if need be the key
 * itself. L::_ is the shortcut to these lookups through the singleton.
 */
#include "game/core/LocalizationService.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/L.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

void LocalizationService::Awake() { SetLanguage(m_language); }

void LocalizationService::SetLanguage(std::string language) {
  // The new language is kept even when its table cannot be read.
  m_language = std::move(language);
  const std::string name = "Localization/" + m_language + ".json";
  const std::string path = platform::Paths::Combine(platform::Paths::ContentFolder(), name);
  std::string text;
  if (const auto failure = platform::ReadWholeFile(path, text)) {
    // Drops the former language's texts, so a failed switch shows keys, not stale texts.
    m_texts.clear();
    if (*failure == platform::FileReadFailure::NotFound)
      platform::Log::Error(
          platform::Concat("Localization: the key table [", name, "] is missing; keys stand for their texts"));
    else
      platform::Log::Error(platform::Concat("Localization: the key table [", name, "] could not be read: ",
                                            platform::FileReadFailureText(*failure), "; keys stand for their texts"));
    return;
  }
  LoadTable(text, name);
}

void LocalizationService::LoadTable(std::string_view json, std::string_view name) {
  m_texts.clear();
  // Another table may lack other keys, so each missing key may be reported once more.
  m_missingReported.clear();
  nlohmann::json table;
  try {
    table = nlohmann::json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::exception& e) {
    platform::Log::Error(platform::Concat("Localization: the key table [", name, "] could not be read: ", e.what()));
    return;
  }
  if (!table.is_object()) {
    platform::Log::Error(platform::Concat("Localization: the key table [", name, "] is not an object of texts"));
    return;
  }
  for (const auto& [key, value] : table.items()) {
    if (!value.is_string()) {
      platform::Log::Warning(platform::Concat("Localization: the key [", key, "] in [", name, "] has no text"));
      continue;
    }
    m_texts.emplace(key, value.get<std::string>());
  }
}

std::string LocalizationService::GetTextByKey(std::string_view key) {
  if (auto it = m_texts.find(key); it != m_texts.end()) return it->second;
  // emplace reports true only on the first insertion, which limits the warning to one per key
  // until LoadTable clears the set.
  if (m_missingReported.emplace(key).second)
    platform::Log::Warning(platform::Concat("Localization: no text for the key [", key, "] in ", m_language));
  return std::string(key);
}

std::string LocalizationService::GetTextByKey(std::string_view key, const std::vector<std::string>& values) {
  return Format(GetTextByKey(key), values);
}

std::string LocalizationService::Format(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Doubled braces are tested before placeholders, so "{{0}}" gives the literal "{0}".
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      std::size_t end = i + 1;
      std::size_t index = 0;
      // Takes at most four digits, so index stays at 9999 or below and cannot overflow.
      while (end < text.size() && end - i <= 4 && text[end] >= '0' && text[end] <= '9')
        index = index * 10 + static_cast<std::size_t>(text[end++] - '0');
      // Rejects "{}", an unclosed brace and an index without a value; these fall through and are
      // copied as written. With the values "5" and "3", "{1} of {0}" gives "3 of 5". Setting i to
      // end lets the loop's increment step past the closing brace.
      if (end > i + 1 && end < text.size() && text[end] == '}' && index < values.size()) {
        out += values[index];
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string L::_(std::string_view key, const std::vector<std::string>& placeholders) {
  LocalizationService* service = LocalizationService::Instance();
  // Without placeholders the text skips Format, so doubled braces stay doubled.
  return placeholders.empty() ? service->GetTextByKey(key) : service->GetTextByKey(key, placeholders);
}
