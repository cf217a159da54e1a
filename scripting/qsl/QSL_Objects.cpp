// The codecs of script objects: references, typed values, encoded
// dictionaries and their cache.

#include "scripting/qsl/QSL_Objects.h"

#include <limits>
#include <mutex>
#include <vector>

#include "casedata/base/KovantException.h"
#include "platform/core/Ascii.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/LruCache.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/RaisePoint.h"

using qsl::Value;
using qsl::ValueKind;

namespace {

constexpr std::string_view kOwnerPrefix = "interpreter=";
// Starts with the same sign as kSection, by which GetObjectInterpreter finds the end of the owner
// ID, so the two must change together.
constexpr std::string_view kTypeMark = "\xC2\xA7type=";  // "§type="
constexpr std::string_view kSection = "\xC2\xA7";         // "§"

using qsl::detail::Fail;

// Callers go on to use the position they searched for without a second test, so this must not
// return.
[[noreturn]] void NoReference(std::string_view text) {
  Fail(platform::Concat("This string [", text, "] does not look like a reference"));
}

[[noreturn]] void Malformed(std::string_view text) {
  Fail(platform::Concat("The dictionary text [", text, "] is malformed"));
}

// The remembered dictionaries, by their encoded text.
struct DictionaryCache {
  // Held for every use of `cache` in the functions below.
  std::mutex mutex;
  qsl::LruCache<QSL_Objects::Dictionary> cache{QSL_Objects::kCacheEntries, QSL_Objects::kCacheBytes};
};
DictionaryCache& Cache() {
  // The language makes a local static once, at the first call, even when several threads arrive
  // together.
  static DictionaryCache cache;
  return cache;
}

// Rough heap size of a dictionary beyond its encoded text.
std::size_t DictionaryBytes(const QSL_Objects::Dictionary& d, std::size_t textBytes) {
  // An estimate handed to the cache with the entry: 3 entries in 40 bytes of text weigh 40 + 3 *
  // 96 = 328.
  return textBytes + static_cast<std::size_t>(d.Count()) * 96;
}

// A whole number of 0 or more, digits only.
bool ReadCount(std::string_view text, std::size_t& out) {
  // At most nine digits, so the largest result is 999999999 and the sum below cannot overflow.
  // `out` is left untouched on failure.
  if (text.empty() || text.size() > 9) return false;
  std::size_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  out = v;
  return true;
}

// The byte length of the first `units` UTF-16 code units of text, or npos
// when the text is shorter or the count ends inside a character.
std::size_t BytesOfUnits(std::string_view text, std::size_t units) {
  std::size_t pos = 0;
  std::size_t counted = 0;
  while (counted < units) {
    if (pos >= text.size()) return std::string_view::npos;
    const std::size_t start = pos;
    const char32_t c = platform::DecodeUtf8(text, pos);
    if (pos == start) ++pos;  // never stall on a broken byte
    counted += c >= 0x10000 ? 2 : 1;
  }
  // A character from U+10000 on counts as two units, so the count can overshoot. For U+1F600
  // followed by "b", 3 units give 5 bytes, while 1 unit counts to 2 and gives npos.
  return counted == units ? pos : std::string_view::npos;
}

std::string RealText(double v) { return platform::num::FormatGeneral(v); }
std::string RealText(float v) { return platform::num::FormatGeneral(v); }


}  // namespace

// ---- references -------------------------------------------------------------

std::string QSL_Objects::CreateObject(std::string_view ownerId, std::string_view type, std::string_view data) {
  // Owner "7", type "Door" and data "k1" give "interpreter=7§type=Door§@k1". Quotes and line
  // breaks in the data are refused before anything is built.
  if (data.find('\'') != std::string_view::npos)
    Fail(platform::Concat("The data field does not allow the character [']! data: ", data));
  if (data.find('\n') != std::string_view::npos)
    Fail(platform::Concat("The data field does not allow the character [\n]! data: ", data));
  if (data.find('\r') != std::string_view::npos)
    Fail(platform::Concat("The data field does not allow the character [\r]! data: ", data));
  return platform::Concat(kOwnerPrefix, ownerId, kTypeMark, type, kSection, "@", data);
}

std::string QSL_Objects::CreateObject(std::string_view ownerId, std::string_view type, const Dictionary& data) {
  // The encoded text passes the same checks, so a quote or line break in a key or value fails
  // here, after DicToString has already remembered the dictionary.
  return CreateObject(ownerId, type, DicToString(data));
}

void QSL_Objects::CheckReference(const Value& value) {
  if (value.IsNull()) Fail("References cannot be null!");
  if (!value.IsText())
    Fail(platform::Concat("Only strings can be used as reference. The provided type is ", FullTypeName(value)));
  // Only the prefix is tested: "interpreter=" alone passes here, and GetObjectData then refuses it
  // for want of an "@".
  if (value.AsText().substr(0, kOwnerPrefix.size()) != kOwnerPrefix) NoReference(value.AsText());
}

std::string_view QSL_Objects::GetObjectData(std::string_view reference) {
  const std::size_t at = reference.find('@');
  if (at == std::string_view::npos) NoReference(reference);
  // Only the first "@" separates, so data "x@y" comes back whole. The result is a view into
  // `reference` and must not outlive its text.
  return reference.substr(at + 1);
}

std::string_view QSL_Objects::CheckedObjectData(const Value& reference) {
  CheckReference(reference);
  return GetObjectData(reference.AsText());
}

std::string QSL_Objects::GetObjectType(std::string_view reference) {
  // The text before the first "@", split at "=": the third piece, every
  // "§" removed.
  const std::size_t at = reference.find('@');
  if (at == std::string_view::npos) NoReference(reference);
  const std::string_view head = reference.substr(0, at);
  const std::size_t first = head.find('=');
  // A missing first "=" is carried over as npos, so the one test below covers both.
  const std::size_t second = first == std::string_view::npos ? first : head.find('=', first + 1);
  if (second == std::string_view::npos) NoReference(reference);
  // For "interpreter=7§type=Door§@k1" the head ends before the "@", this piece is "Door§", and
  // dropping the sign leaves "Door".
  std::string_view piece = head.substr(second + 1);
  piece = piece.substr(0, piece.find('='));
  std::string type;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece.substr(i, kSection.size()) == kSection) {
      // The sign is two bytes long: this skips one and the loop's own step the other.
      i += kSection.size() - 1;
      continue;
    }
    type.push_back(piece[i]);
  }
  return type;
}

std::string QSL_Objects::GetObjectInterpreter(std::string_view reference) {
  // The text before the first "§", split at "=": the second piece.
  const std::size_t section = reference.find(kSection);
  if (section == std::string_view::npos) NoReference(reference);
  const std::string_view head = reference.substr(0, section);
  const std::size_t first = head.find('=');
  if (first == std::string_view::npos) NoReference(reference);
  // From "interpreter=7§type=Door§@k1" the head is "interpreter=7" and the result "7".
  std::string_view piece = head.substr(first + 1);
  return std::string(piece.substr(0, piece.find('=')));
}

// ---- dictionaries -----------------------------------------------------------

std::string QSL_Objects::DicToString(const Dictionary& dictionary) {
  // The text is the count, then all the lengths, then the entries joined without a separator. The
  // entries a=bc and k= (an empty value) give "2:4:2:a:bck:", and an empty dictionary gives "0:".
  std::string lengths;
  std::string entries;
  for (const auto& [key, value] : dictionary) {
    // Counted in UTF-16 units, not bytes, with 1 for the colon between key and value: "é" and "x"
    // make 3, though they take four bytes. StringToDic cuts by the same measure.
    const std::size_t length = Utf16Length(key) + 1 + Utf16Length(value);
    lengths += platform::num::FormatUInt(length);
    lengths.push_back(':');
    entries += key;
    entries.push_back(':');
    entries += value;
  }
  std::string text = platform::num::FormatInt(dictionary.Count());
  text.push_back(':');
  text += lengths;
  text += entries;
  DictionaryCache& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  // Remembered under its own encoding, so reading this text back needs no decoding while the entry
  // stays in the cache.
  c.cache.Add(text, dictionary, DictionaryBytes(dictionary, text.size()));
  return text;
}

QSL_Objects::Dictionary QSL_Objects::StringToDic(std::string_view text) {
  {
    DictionaryCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The copy is made while the lock is still held, as another thread could otherwise change the
    // cache under the pointer. The lock ends with this block, so decoding runs without it.
    if (const Dictionary* found = c.cache.Find(text)) return *found;
  }
  const std::size_t colon = text.find(':');
  std::size_t count = 0;
  if (colon == std::string_view::npos || !ReadCount(text.substr(0, colon), count))
    Fail(platform::Concat("Could not extract the dictionary size from [", text, "]"));
  // The count lengths, each followed by ":"; what follows is the joined
  // entries. Every length takes at least two characters of the text, so a
  // count beyond the text fails here before anything is made.
  std::size_t pos = colon + 1;
  std::vector<std::size_t> lengths;
  if (count > (text.size() - pos) / 2) Malformed(text);
  lengths.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t end = text.find(':', pos);
    std::size_t length = 0;
    if (end == std::string_view::npos || !ReadCount(text.substr(pos, end - pos), length)) Malformed(text);
    lengths.push_back(length);
    pos = end + 1;
  }
  Dictionary dictionary;
  std::string_view rest = text.substr(pos);
  for (std::size_t length : lengths) {
    // The lengths 4 and 2 cut "a:bck:" into "a:bc" and "k:". A length that runs past the text or
    // ends inside a character makes the whole text malformed.
    const std::size_t bytes = BytesOfUnits(rest, length);
    if (bytes == std::string_view::npos) Malformed(text);
    const std::string_view entry = rest.substr(0, bytes);
    rest = rest.substr(bytes);
    // The first colon splits, so a value may hold colons of its own. A length of 0 gives an entry
    // without a colon, which fails here.
    const std::size_t split = entry.find(':');
    if (split == std::string_view::npos) Malformed(text);
    // A repeated key fails the whole text instead of replacing the earlier value.
    if (!dictionary.TryAdd(std::string(entry.substr(0, split)), std::string(entry.substr(split + 1))))
      Malformed(text);
  }
  // Reached only when every entry was read, so a malformed text is never remembered and fails
  // again at the next call.
  DictionaryCache& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.cache.Add(text, dictionary, DictionaryBytes(dictionary, text.size()));
  return dictionary;
}

// ---- typed values -----------------------------------------------------------

std::string QSL_Objects::SerializeQSLType(const Value& value) {
  switch (value.Kind()) {
    case ValueKind::Text: return platform::Concat("s:", value.AsText());
    case ValueKind::Int32: return "i:" + platform::num::FormatInt(value.AsInt32());
    case ValueKind::Double: return "d:" + RealText(value.AsDouble());
    case ValueKind::Single: return "f:" + RealText(value.AsSingle());
    case ValueKind::Boolean: return value.AsBool() ? "b:true" : "b:false";
    // Null, 64-bit integers, decimals and dates have no tag and end here.
    default: Fail(platform::Concat("Unknown type: ", FullTypeName(value)));
  }
}

Value QSL_Objects::DeserializeQSLType(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    Fail(platform::Concat("The string [", text, "] does not look like an qsl type"));  // sic: "an qsl"
  const std::string_view tag = text.substr(0, colon);
  const std::string_view rest = text.substr(colon + 1);
  // All that follows the first colon is the text, untrimmed: "s:a:b" gives "a:b" and "s:" an empty
  // text.
  if (tag == "s") return Value(rest);
  if (tag == "i") {
    const auto r = platform::num::ParseInt32(rest);
    // A number that does not parse falls through to the failure at the end, as an unknown tag
    // does.
    if (r.ok()) return Value(r.value);
  } else if (tag == "d") {
    double d = 0;
    if (qsl::ReadInvariantReal(rest, d)) return Value(d);
  } else if (tag == "f") {
    double d = 0;
    if (qsl::ReadInvariantReal(rest, d)) {
      // The text was written from a single, so it reads back directly as
      // the nearest single.
      const auto f = platform::num::ParseXmlFloat(platform::TrimBlanks(rest, platform::BlankSet::Number));
      return Value(f.ok() ? f.value : static_cast<float>(d));
    }
  } else if (tag == "b") {
    const std::string_view t = platform::TrimBlanks(rest, platform::BlankSet::Number);
    if (platform::EqualsIgnoreAsciiCase(t, "true")) return Value(true);
    if (platform::EqualsIgnoreAsciiCase(t, "false")) return Value(false);
  }
  Fail(platform::Concat("Unknown type or malformed string: ", text));
}

// ---- helpers -----------------------------------------------------------------

const char* QSL_Objects::FullTypeName(const Value& value) {
  switch (value.Kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Boolean: return "System.Boolean";
    case ValueKind::Int32: return "System.Int32";
    case ValueKind::Int64: return "System.Int64";
    case ValueKind::Single: return "System.Single";
    case ValueKind::Double: return "System.Double";
    case ValueKind::Decimal: return "System.Decimal";
    case ValueKind::Text: return "System.String";
    case ValueKind::DateTime: return "System.DateTime";
  }
  return "?";
}

std::size_t QSL_Objects::Utf16Length(std::string_view text) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = platform::DecodeUtf8(text, pos);
    // Steps over a byte that the decoder did not consume, which would otherwise loop forever. It
    // counts as BytesOfUnits does; if the two differed, written lengths would cut entries in the
    // wrong place.
    if (pos == start) ++pos;
    units += c >= 0x10000 ? 2 : 1;
  }
  return units;
}

void QSL_Objects::ClearCaches() {
  DictionaryCache& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  // Costs only time: a text met again is decoded and remembered anew.
  c.cache.Clear();
}

std::size_t QSL_Objects::CachedDictionaries() {
  DictionaryCache& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.cache.Count();
}
