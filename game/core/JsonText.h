#pragma once

// The JSON text forms the game's key-value store writes.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace json_text {

using Json = nlohmann::ordered_json;

// The shortest text that reads back as the same 32-bit float, with ".0"
// when it has no point or exponent ("-80.0", "0.1", "1e+20"). None for NaN
// and the infinities, which have no JSON form.
std::optional<std::string> FormatFloat(float value);

// One line of JSON without blanks, members in their stored order; numbers
// with a fraction are written as 32-bit floats (FormatFloat). None when the
// value holds NaN or an infinity. Texts that are not UTF-8 are written with
// the replacement character in place of the bad bytes.
std::optional<std::string> Write(const Json& value);

}  // namespace json_text
