#pragma once

// L: the shortcut to the text of a localization key in the current language.

#include <string>
#include <string_view>
#include <vector>

// The localization shortcut: the text of a key in the current language.
class L {
public:
  // Forwards to the localization service: without placeholders the plain
  // text of the key, with them the text with "{0}", "{1}", ... filled in.
  static std::string _(std::string_view key, const std::vector<std::string>& placeholders = {});
};
