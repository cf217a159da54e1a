#pragma once

// The codecs of script objects: object references, typed values and the
// encoded dictionaries of arrays.

#include <cstddef>
#include <string>
#include <string_view>

#include "casedata/base/SerializableDictionary.h"
#include "scripting/qsl/Value.h"

class Interpreter;

// The codecs of script objects: object references, typed values and the
// encoded dictionaries that arrays are made of.
//
// Object reference (a text): "interpreter=" + owner id + "§type=" + type +
// "§@" + data. The owner id names the interpreter that runs the type's
// members, the type selects the members (type + "_" + member), the data
// identifies the object. The data may not contain "'", a line feed or a
// carriage return; owner ids and types must not contain "=", "§" or "@".
//
// Typed value: "s:" text, "i:" 32-bit integer, "d:" double, "f:" single,
// "b:" "true" or "false".
//
// Encoded dictionary: the entry count, ":", for every entry the length of
// key + ":" + value followed by ":", then all those key + ":" + value texts
// joined; {0: i:5, 1: s:ab} is "2:5:6:0:i:51:s:ab", an empty one "0:".
// Lengths count UTF-16 code units, as the stored texts have always counted
// characters. A key must not contain ":"; a value may.
//
// Every QSLException here carries an empty script text. The decoded
// dictionaries are remembered in a bounded cache (least recently used
// dropped first); reference parts are read directly from the text's
// prefix, which is cheaper than looking the whole text up.
class QSL_Objects {
public:
  // Text keys to text values, in the order they were added.
  using Dictionary = SerializableDictionary<std::string, std::string>;

  // Bounds of the dictionary cache.
  static constexpr std::size_t kCacheEntries = 1024;
  static constexpr std::size_t kCacheBytes = 8u << 20;

  // The reference text. Data containing "'", a line feed or a carriage
  // return fails (tested in this order) with "The data field does not allow
  // the character [<c>]! data: " + data.
  static std::string CreateObject(std::string_view ownerId, std::string_view type, std::string_view data);
  static std::string CreateObject(std::string_view ownerId, std::string_view type, const Dictionary& data);

  // Null: "References cannot be null!"; a text not beginning with
  // "interpreter=": "This string [<text>] does not look like a reference";
  // no text: "Only strings can be used as reference. The provided type is "
  // + the type's full name.
  static void CheckReference(const qsl::Value& value);

  // The parts of a reference: everything after the first "@"; the type
  // (between "§type=" and "§@"); the owner id (between "interpreter=" and
  // the first "§"). A text without these parts fails with "This string
  // [<text>] does not look like a reference".
  static std::string_view GetObjectData(std::string_view reference);
  static std::string GetObjectType(std::string_view reference);
  static std::string GetObjectInterpreter(std::string_view reference);
  // The data of a value that CheckReference accepts.
  static std::string_view CheckedObjectData(const qsl::Value& reference);

  // The encoded text; the dictionary is remembered under it (first wins).
  static std::string DicToString(const Dictionary& dictionary);
  // The dictionary of an encoded text (a copy of a remembered one). A count
  // that is no whole number of 0 or more fails with "Could not extract the
  // dictionary size from [<text>]"; lengths that are no numbers, that reach
  // past the text or split a character, entries without ":" and keys listed
  // twice fail with "The dictionary text [<text>] is malformed".
  static Dictionary StringToDic(std::string_view text);

  // The typed text; another type (null included) fails with "Unknown type:
  // " + the type's full name.
  static std::string SerializeQSLType(const qsl::Value& value);
  // The value of a typed text: no ":" fails with "The string [<text>] does
  // not look like an qsl type"; a tag other than s, i, d, f, b or a value
  // that does not read as its type fails with "Unknown type or malformed
  // string: " + text.
  static qsl::Value DeserializeQSLType(std::string_view text);

  // Registers the array family in the interpreter.
  static void Array(Interpreter& interpreter);

  // The full name of a value's type ("System.Int64", "System.Decimal" ...),
  // as the messages name it.
  static const char* FullTypeName(const qsl::Value& value);
  // The number of UTF-16 code units of a UTF-8 text.
  static std::size_t Utf16Length(std::string_view text);

  // Forgets every remembered dictionary (for tests).
  static void ClearCaches();
  static std::size_t CachedDictionaries();
};
