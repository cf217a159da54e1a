/*
 * Turns a JSON value into one line of text. Write starts the recursive Append, which lays out
 * objects and arrays itself so that nested fractions reach FormatFloat too; a non-finite number
 * stops the recursion and Write discards the partial text.
 */
#include "game/core/JsonText.h"

#include <charconv>
#include <cmath>

namespace json_text {

std::optional<std::string> FormatFloat(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // The value -80 comes out as "-80" and gets ".0", so it reads back as a floating-point number,
  // while "1e+20" stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

namespace {

bool Append(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ':';
        if (!Append(member, out)) return false;
      }
      out += '}';
      return true;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        if (!Append(item, out)) return false;
      }
      out += ']';
      return true;
    }
    case Json::value_t::number_float: {
      // Narrowed to float first: 0.1f held as a double would otherwise be written as
      // 0.10000000149011612.
      const auto text = FormatFloat(static_cast<float>(value.get<double>()));
      if (!text || !std::isfinite(value.get<double>())) return false;
      out += *text;
      return true;
    }
    default:
      // Integers take this path and so keep all their digits.
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return true;
  }
}

}  // namespace

std::optional<std::string> Write(const Json& value) {
  std::string out;
  if (!Append(value, out)) return std::nullopt;
  return out;
}

}  // namespace json_text
