// The conversions of values: to boolean, to text, to double and decimal, and
// to the comparison types of the operators.

#include <cmath>

#include "casedata/base/KovantException.h"
#include "platform/core/Ascii.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/ConversionRules.h"
#include "scripting/qsl/Operators.h"

namespace qsl {
namespace num = platform::num;

// ---- The raise point of the interpreter, operators and conversions ------

namespace detail {

// Every failure helper below ends here, so a failed conversion leaves the evaluation as a
// QSLException. The second argument is left empty.
void Fail(std::string message) { throw QSLException(std::move(message), std::string()); }

void FailCast(ValueKind from, const char* to) {
  Fail(platform::Concat("Invalid cast from '", TypeWord(from), "' to '", to, "'."));
}

// Callers pass the text as the script wrote it, not the trimmed form they parsed, so the message
// quotes any blanks too.
void FailFormat(std::string_view text) {
  Fail(platform::Concat("The input string '", text, "' was not in a correct format."));
}

// `type` carries its own article ("a long", "an int"), because the message adds none.
void FailRange(const char* type) {
  Fail(platform::Concat("Value was either too large or too small for ", type, "."));
}

void FailDivideByZero() { Fail("Attempted to divide by zero."); }

}  // namespace detail

using detail::Fail;
using detail::FailCast;
using detail::FailFormat;
using detail::FailRange;

namespace {

std::string_view TrimBlanks(std::string_view s) { return platform::TrimBlanks(s, platform::BlankSet::Number); }

// Only the two words count, in any ASCII case and with blanks around them. " TRUE " gives true,
// while "1", "yes" and an empty text fail.
bool TextToBoolean(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  if (platform::EqualsIgnoreAsciiCase(t, "true")) return true;
  if (platform::EqualsIgnoreAsciiCase(t, "false")) return false;
  Fail(platform::Concat("String '", text, "' was not recognized as a valid Boolean."));
}


}  // namespace

// ---- Conversions to the comparison types ---------------------------------

namespace detail {

// Reals and decimals round half to even, so 2.5 gives 2 and 3.5 gives 4. Null and DateTime fall to
// the default case and fail as casts.
std::int64_t ConvertInt64(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Int32: return v.AsInt32();
    case ValueKind::Int64: return v.AsInt64();
    case ValueKind::Boolean: return v.AsBool() ? 1 : 0;
    case ValueKind::Single:
    case ValueKind::Double: {
      std::int64_t out;
      // A single widens to double without loss, so one template serves both kinds. NaN and the
      // infinities come back false and fail as out of range.
      if (!RealToInt(v.Kind() == ValueKind::Single ? v.AsSingle() : v.AsDouble(), out)) FailRange("a long");
      return out;
    }
    case ValueKind::Decimal: {
      auto r = v.AsDecimal().ToInt64();
      if (!r) FailRange("a long");
      return *r;
    }
    case ValueKind::Text: {
      auto r = num::ParseInt64(v.AsText());
      // Overflow is tested before the general failure, so that a well-formed number that is too
      // large is reported as a range error and not as bad format.
      if (r.status == num::ParseStatus::Overflow) FailRange("a long");
      if (!r.ok()) FailFormat(v.AsText());
      return r.value;
    }
    default: FailCast(v.Kind(), "long");
  }
}

std::int32_t ConvertInt32(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Int32: return v.AsInt32();
    // Text is parsed as an int directly rather than through ConvertInt64, so that its failures
    // name "an int".
    case ValueKind::Text: {
      auto r = num::ParseInt32(v.AsText());
      if (r.status == num::ParseStatus::Overflow) FailRange("an int");
      if (!r.ok()) FailFormat(v.AsText());
      return r.value;
    }
    case ValueKind::DateTime:
    // Caught here because ConvertInt64 would name "long" as the target in its message.
    case ValueKind::Null: FailCast(v.Kind(), "int");
    default: {
      // The remaining kinds are rounded as 64-bit values first and then narrowed. A double of 3e9
      // passes as a long and fails the check below as "an int"; 1e19 already fails inside
      // ConvertInt64.
      const std::int64_t x = ConvertInt64(v);
      if (x < INT32_MIN || x > INT32_MAX) FailRange("an int");
      return static_cast<std::int32_t>(x);
    }
  }
}

float ConvertSingle(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Single: return v.AsSingle();
    case ValueKind::Text: {
      // Reading text straight into a single rounds once; a detour through double could round twice
      // and end on a neighbouring value.
      auto r = num::ParseXmlFloat(TrimBlanks(v.AsText()));
      if (!r.ok()) FailFormat(v.AsText());
      return r.value;
    }
    case ValueKind::DateTime:
    case ValueKind::Null: FailCast(v.Kind(), "float");
    default: return DoubleToSingle(ToDouble(v));
  }
}

// Integers and booleans always fit, since 64 bits are fewer than the 96 of a decimal. Reals can
// fail: NaN, the infinities and values that are too large have no decimal.
Decimal ConvertDecimal(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Decimal: return v.AsDecimal();
    case ValueKind::Int32: return Decimal::FromInt64(v.AsInt32());
    case ValueKind::Int64: return Decimal::FromInt64(v.AsInt64());
    case ValueKind::Boolean: return Decimal::FromInt64(v.AsBool() ? 1 : 0);
    case ValueKind::Single: {
      auto d = Decimal::FromSingle(v.AsSingle());
      if (!d) FailRange("a decimal");
      return *d;
    }
    case ValueKind::Double: {
      auto d = Decimal::FromDouble(v.AsDouble());
      if (!d) FailRange("a decimal");
      return *d;
    }
    // Text that is too large for a decimal fails as bad format here, because Decimal::Parse gives
    // nullopt for both cases.
    case ValueKind::Text: return ReadDecimal(v.AsText());
    default: FailCast(v.Kind(), "decimal");
  }
}

// Only dates and text convert. A number is not taken as ticks but fails as a cast.
DateTime ConvertDateTime(const Value& v) {
  if (v.Kind() == ValueKind::DateTime) return v.AsDateTime();
  if (v.Kind() == ValueKind::Text) {
    auto d = DateTime::Parse(v.AsText());
    if (!d) Fail(platform::Concat("String '", v.AsText(), "' was not recognized as a valid DateTime."));
    return *d;
  }
  FailCast(v.Kind(), "DateTime");
}

}  // namespace detail

// ---- Public conversions ---------------------------------------------------

bool ReadInvariantReal(std::string_view text, double& out) {
  // The infinities are matched first and exactly, so case counts. `out` is written only on
  // success; a false result leaves it as it was.
  const std::string_view t = TrimBlanks(text);
  if (t == "Infinity" || t == "+Infinity" || t == "\xE2\x88\x9E") {
    out = INFINITY;
    return true;
  }
  if (t == "-Infinity" || t == "-\xE2\x88\x9E") {
    out = -INFINITY;
    return true;
  }
  // The XML names of the infinities are no invariant text.
  if (t == "INF" || t == "+INF" || t == "-INF") return false;
  auto r = num::ParseXmlDouble(t);
  if (!r.ok()) return false;
  out = r.value;
  return true;
}

// Numbers are true when they differ from zero, which makes NaN true and negative zero false. Text
// goes by its word, not its number: "0" fails instead of giving false.
bool detail::ToBooleanGeneral(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Null: return false;
    case ValueKind::Boolean: return v.AsBool();
    case ValueKind::Int32: return v.AsInt32() != 0;
    case ValueKind::Int64: return v.AsInt64() != 0;
    case ValueKind::Single: return v.AsSingle() != 0;
    case ValueKind::Double: return v.AsDouble() != 0;
    case ValueKind::Decimal: return !v.AsDecimal().IsZero();
    case ValueKind::Text: return TextToBoolean(v.AsText());
    case ValueKind::DateTime: FailCast(v.Kind(), "bool");
  }
  return false;
}

// Null appends nothing, so it vanishes when values are joined into one text.
void AppendText(std::string& out, const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Null: return;
    case ValueKind::Boolean: out += v.AsBool() ? "True" : "False"; return;
    case ValueKind::Int32: out += num::FormatInt(v.AsInt32()); return;
    case ValueKind::Int64: out += num::FormatInt(v.AsInt64()); return;
    case ValueKind::Single: out += num::FormatGeneral(v.AsSingle()); return;
    case ValueKind::Double: out += num::FormatGeneral(v.AsDouble()); return;
    case ValueKind::Decimal: out += v.AsDecimal().ToString(); return;
    case ValueKind::Text: out += v.AsText(); return;
    case ValueKind::DateTime: out += v.AsDateTime().ToString(); return;
  }
}

std::string ToText(const Value& v) {
  // Text is copied in one step instead of being appended to an empty string.
  if (v.IsText()) return std::string(v.AsText());
  std::string out;
  AppendText(out, v);
  return out;
}

// False covers null, dates and unreadable text alike, and `out` may then be unset, so callers must
// test the result before they use it.
bool TryToDouble(const Value& v, double& out) {
  switch (v.Kind()) {
    case ValueKind::Boolean: out = v.AsBool() ? 1 : 0; return true;
    case ValueKind::Int32: out = v.AsInt32(); return true;
    // Beyond 2^53 a long may round to a neighbour: 9007199254740993 becomes 9007199254740992.
    case ValueKind::Int64: out = static_cast<double>(v.AsInt64()); return true;
    case ValueKind::Single: out = v.AsSingle(); return true;
    case ValueKind::Double: out = v.AsDouble(); return true;
    case ValueKind::Decimal: out = v.AsDecimal().ToDouble(); return true;
    case ValueKind::Text: return ReadInvariantReal(v.AsText(), out);
    default: return false;
  }
}

double ToDouble(const Value& v) {
  double out;
  if (TryToDouble(v, out)) return out;
  // TryToDouble does not say why it failed, so the kind decides: text was unreadable, while null
  // and dates have no conversion at all.
  if (v.IsText()) FailFormat(v.AsText());
  FailCast(v.Kind(), "double");
}

Decimal ReadDecimal(std::string_view text) {
  auto d = Decimal::Parse(text);
  if (!d) FailFormat(text);
  return *d;
}


}  // namespace qsl
