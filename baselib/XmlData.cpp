/*
 * Keeps values as text in a tree of keyed nodes and turns them back into numbers and flags on
 * reading. The Add overloads here build a node and end in the one that takes a node, which stores
 * it in Sub. The typed getters look up the child in Sub and pass its Data to the matching Parse
 * function. Missing values and bad text are treated differently: an absent key or Data gives a
 * default, while text that can't be parsed throws.
 */
#include "baselib/XmlData.h"

#include <limits>

#include "platform/core/Exception.h"
#include "platform/core/Numbers.h"

namespace {

// Blanks that the number and flag texts may carry around them.
std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // The result is a view into the caller's text, so it must not outlive that text.
  return s;
}

// Being noreturn lets ParseBool end with this call and no return value. Callers pass the untrimmed
// text, so the message shows exactly what was stored.
[[noreturn]] void BadFormat(std::string_view what, std::string_view text) {
  throw platform::FormatException(platform::Concat("The text '", text, "' is not a valid ", what, "."));
}

// The special values as the number text writes them, in any letter case.
bool SpecialValue(std::string_view t, double& out) {
  // Leaves out untouched when it returns false, so the caller can go on to parse a plain number. A
  // signed NaN isn't among the accepted spellings.
  if (platform::AsciiEqualsIgnoreCase(t, "Infinity") || platform::AsciiEqualsIgnoreCase(t, "+Infinity")) out = std::numeric_limits<double>::infinity();
  else if (platform::AsciiEqualsIgnoreCase(t, "-Infinity")) out = -std::numeric_limits<double>::infinity();
  else if (platform::AsciiEqualsIgnoreCase(t, "NaN")) out = std::numeric_limits<double>::quiet_NaN();
  else return false;
  return true;
}

}  // namespace

XmlData::XmlData(const std::function<void(XmlData&)>& init) {
  if (init) init(*this);
}

Ptr<XmlData> XmlData::Add(const std::string& key) { return Add(key, std::make_shared<XmlData>()); }

Ptr<XmlData> XmlData::Add(const std::string& key, Str text) {
  return Add(key, std::make_shared<XmlData>(std::move(text)));
}

Ptr<XmlData> XmlData::Add(const std::string& key, std::int32_t value) { return Add(key, Str(NumberText(value))); }

Ptr<XmlData> XmlData::Add(const std::string& key, float value) { return Add(key, Str(NumberText(value))); }

Ptr<XmlData> XmlData::Add(const std::string& key, Ptr<XmlData> node) {
  // Set gets a copy of the pointer because node is still returned. The caller holds the very node
  // in the tree and can go on filling it after it was attached.
  Sub.Set(key, node);
  return node;
}

// Null comes back both for an absent key and for a key stored without node. The callback tells
// them apart: it runs, with null, just in the second case.
Ptr<XmlData> XmlData::GetXmlData(const std::string& key,
                                 const std::function<void(const Ptr<XmlData>&)>& callback) const {
  const Ptr<XmlData>* child = Sub.Find(key);
  if (child == nullptr) return nullptr;
  if (callback) callback(*child);
  return *child;
}

// Unlike the number and flag getters, this one calls the callback for an existing key even if
// there is no text to give.
Str XmlData::GetStr(const std::string& key, const std::function<void(const Str&)>& callback) const {
  const Ptr<XmlData>* child = Sub.Find(key);
  if (child == nullptr) return std::nullopt;
  // A key stored without node reads as absent text.
  Str data = *child ? (*child)->Data : std::nullopt;
  if (callback) callback(data);
  return data;
}

std::int32_t XmlData::GetInt(const std::string& key, const std::function<void(std::int32_t)>& callback) const {
  const Ptr<XmlData>* child = Sub.Find(key);
  // A stored "0" also returns 0, but it reaches the callback, so a caller can tell it from a
  // missing value.
  if (child == nullptr || !*child || !(*child)->Data) return 0;
  // Parsing comes before the callback, so bad text throws without the callback having run.
  const std::int32_t value = ParseInt(*(*child)->Data);
  if (callback) callback(value);
  return value;
}

float XmlData::GetFloat(const std::string& key, const std::function<void(float)>& callback) const {
  const Ptr<XmlData>* child = Sub.Find(key);
  if (child == nullptr || !*child || !(*child)->Data) return 0.0f;
  const float value = ParseFloat(*(*child)->Data);
  if (callback) callback(value);
  return value;
}

bool XmlData::GetBool(const std::string& key, const std::function<void(bool)>& callback) const {
  const Ptr<XmlData>* child = Sub.Find(key);
  if (child == nullptr || !*child) return false;
  // The child's own overload handles absent Data and the parsing, so both forms follow the same
  // rules.
  return (*child)->GetBool(callback);
}

bool XmlData::GetBool(const std::function<void(bool)>& callback) const {
  if (!Data) return false;
  const bool value = ParseBool(*Data);
  if (callback) callback(value);
  return value;
}

// Searches from 0 on each call, so a gap is filled first: with prefix "p" and keys p0 and p2
// present, the node goes under p1. An absent node takes up a number too.
void XmlData::AddToArray(std::string_view prefix, Ptr<XmlData> node) {
  for (std::int64_t n = 0;; ++n) {
    std::string key = platform::Concat(prefix, platform::num::FormatInt(n));
    if (!Sub.ContainsKey(key)) {
      Sub.Set(key, std::move(node));
      return;
    }
  }
}

void XmlData::ForEachInArray(std::string_view prefix,
                             const std::function<void(const Ptr<XmlData>&)>& callback) const {
  for (std::int64_t n = 0;; ++n) {
    const Ptr<XmlData>* child = Sub.Find(platform::Concat(prefix, platform::num::FormatInt(n)));
    // A gap ends the walk: with p0 and p2 stored, just p0 is visited. A key stored without node
    // doesn't end it; its callback receives null.
    if (child == nullptr) return;
    if (callback) callback(*child);
  }
}

// indent "Data: " data, then indent "{", then per child indent "Key: " key and
// indent followed by the child's own text one level deeper, then indent "}".
// An absent child shows as "null" one level deeper.
std::string XmlData::ToString(int depth) const {
  // A negative depth counts as 0, as it would otherwise become a huge string length.
  const std::string indent(static_cast<std::size_t>(depth < 0 ? 0 : depth), ' ');
  std::string out = platform::Concat(indent, "Data: ", Data, "\n", indent, "{\n");
  for (const auto& [key, child] : Sub) {
    // The trailing indent stands in front of the child's first line, which brings its own. Under a
    // node at depth 1, the child's "Data: " line therefore starts after 1 + 2 = 3 blanks, and its
    // braces after 2.
    out += platform::Concat(indent, "Key: ", key, "\n", indent);
    if (child) out += child->ToString(depth + 1);
    else out += platform::Concat(std::string(indent.size() + 1, ' '), "null\n");
  }
  out += platform::Concat(indent, "}\n");
  return out;
}

std::string XmlData::NumberText(std::int32_t value) { return platform::num::FormatInt(value); }

std::string XmlData::NumberText(float value) { return platform::num::FormatGeneral(value); }

std::int32_t XmlData::ParseInt(std::string_view text) {
  auto r = platform::num::ParseInt32(text);
  // Overflow is checked before the general failure so that a whole number too big for 32 bits,
  // such as 3000000000, gets its own exception type.
  if (r.status == platform::num::ParseStatus::Overflow)
    throw platform::OverflowException(platform::Concat("The number '", text, "' is out of range."));
  if (!r.ok()) BadFormat("integer", text);
  return r.value;
}

float XmlData::ParseFloat(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  double special = 0.0;
  // Infinity and NaN keep their meaning when narrowed from double to float.
  if (SpecialValue(t, special)) return static_cast<float>(special);
  auto r = platform::num::ParseXmlFloat(t);
  // Words for special values were handled above, so a text that still has one of these letters,
  // such as "inf", is refused even if the number parser accepts it. An exponent such as "1e5" has
  // none of them. The test must stay after SpecialValue, or "Infinity" would fail as well.
  if (!r.ok() || t.find_first_of("NIni") != std::string_view::npos) BadFormat("number", text);
  return r.value;
}

// Follows the same steps as ParseFloat, but without narrowing the result.
double XmlData::ParseDouble(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  double special = 0.0;
  if (SpecialValue(t, special)) return special;
  auto r = platform::num::ParseXmlDouble(t);
  if (!r.ok() || t.find_first_of("NIni") != std::string_view::npos) BadFormat("number", text);
  return r.value;
}

// Just the two words count: " true " gives true, while "1" or an empty text throws.
bool XmlData::ParseBool(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  if (platform::AsciiEqualsIgnoreCase(t, "True")) return true;
  if (platform::AsciiEqualsIgnoreCase(t, "False")) return false;
  BadFormat("flag", text);
}
