#pragma once

// The language's evaluation rules: conversions to boolean, text and numbers,
// arithmetic and comparisons.

#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/qsl/Value.h"

// The evaluation rules of the expression language as pure functions over
// values: conversion to boolean and to text, arithmetic with widening,
// comparisons, and the bitwise operators. Every failure is a QSLException
// with an empty script text.
namespace qsl {

// The binary operators of the language (the short-circuit ones aside).
enum class BinaryOp : std::uint8_t {
  BitOr,
  BitXor,
  BitAnd,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  ShiftLeft,
  ShiftRight,
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
};

// The operator as scripts write it: "|", "==", "+" ...
const char* OperatorText(BinaryOp op);

// ---- Conversions ----------------------------------------------------------

// Null is false, a boolean is itself, a number is true when not zero (NaN
// included), a text must read "true" or "false" in any letter case (blanks
// around allowed); anything else fails.
inline bool ToBoolean(const Value& v);

// The text form in the invariant culture: null "", booleans "True" and
// "False", numbers with "." as decimal mark (the shortest text that reads back
// for singles and doubles), decimals with their scale, dates as
// "MM/dd/yyyy HH:mm:ss".
std::string ToText(const Value& v);
// Appends the text form.
void AppendText(std::string& out, const Value& v);

// A number, a boolean (1 or 0) or a text read as an invariant number, as a
// double; null and dates fail.
double ToDouble(const Value& v);
// The same without failing: false when the value has no double.
bool TryToDouble(const Value& v, double& out);

// A text read as a real number of the invariant culture, as texts are read
// wherever scripts turn them into reals (ToDouble, the "d:" and "f:" value
// codecs): blanks (space, tab to carriage return) around, digits with "."
// and an exponent, "NaN", "Infinity", "+Infinity", "-Infinity", "\u221E" and
// "-\u221E"; false for anything else (the XML "INF" forms included).
bool ReadInvariantReal(std::string_view text, double& out);

// A double as the nearest single; values beyond the single range become
// infinities of their sign (defined for every input).
inline float DoubleToSingle(double v);

// A text read as a decimal number (for arithmetic on texts); a text that is
// no number fails.
Decimal ReadDecimal(std::string_view text);

// ---- Operators --------------------------------------------------------------

// "+": text on the left joins the two text forms; otherwise arithmetic.
Value Add(const Value& a, const Value& b);
// Arithmetic: a text operand is first read as a decimal; the operands are
// widened to the wider of 32-bit integer, 64-bit integer, single, double; a
// decimal combines with integers only. Integer results wrap around.
Value Subtract(const Value& a, const Value& b);
Value Multiply(const Value& a, const Value& b);
// Integers divide as doubles (7 / 2 is 3.5, 7 / 0 is infinity).
Value Divide(const Value& a, const Value& b);
// Integer remainder by zero fails; the most negative integer % -1 is 0.
Value Remainder(const Value& a, const Value& b);
// Unary "-": 0 minus the operand.
Value Negate(const Value& a);

// The comparisons. Both operands are converted to one type: the first of
// 64-bit integer, double, boolean, text, decimal that either operand has,
// else the left operand's type; with these exceptions, so that numbers
// compare by value:
//  - an integer against a single or double compares as doubles
//    (38 == 38.4 as a single is false);
//  - an integer against a decimal compares as decimals;
//  - a single against a double compares as singles, so a patient value read
//    as the single 38.4 equals the literal 38.4.
// A null operand fails. Texts order by the invariant collation (letters
// before case, lower case first), equal only when identical.
inline bool Compare(BinaryOp op, const Value& a, const Value& b);
// The three-way order used by Compare: -1, 0, 1.
int Order(const Value& a, const Value& b, const char* opText);

// Bitwise "&", "|", "^", "<<", ">>": the operands are converted to unsigned
// 16-bit integers (reals rounded, halves to even; other values fail) and the
// result is a 32-bit integer. Shift counts use their low five bits.
Value BitAnd(const Value& a, const Value& b);
Value BitOr(const Value& a, const Value& b);
Value BitXor(const Value& a, const Value& b);
Value ShiftLeft(const Value& a, const Value& b);
Value ShiftRight(const Value& a, const Value& b);
// Unary "~": ~0 is -1.
Value BitNot(const Value& a);

// Any binary operator by its tag.
Value Apply(BinaryOp op, const Value& a, const Value& b);

// The three-way order of texts in the invariant collation.
int CompareText(std::string_view a, std::string_view b);

// "Operator '<op>' can't be applied to operands of types '<a>' and '<b>'".
[[noreturn]] void ThrowOperatorError(const char* opText, ValueKind a, ValueKind b);

// ---- Inline fast paths ------------------------------------------------------
// The common cases of transition conditions (singles against number
// literals, booleans) are decided here; everything else goes to the general
// functions.

namespace detail {
bool ToBooleanGeneral(const Value& v);
bool CompareGeneral(BinaryOp op, const Value& a, const Value& b);

inline bool Decide(BinaryOp op, int c) {
  switch (op) {
    case BinaryOp::Equal: return c == 0;
    case BinaryOp::NotEqual: return c != 0;
    case BinaryOp::Less: return c < 0;
    case BinaryOp::LessEqual: return c <= 0;
    case BinaryOp::Greater: return c > 0;
    default: return c >= 0;
  }
}
template <class T>
inline int ThreeWay(T a, T b) {
  return (a > b) - (a < b);
}
}  // namespace detail

inline float DoubleToSingle(double v) {
  constexpr double kMax = 3.4028234663852886e38;  // the largest single
  // From halfway to the next power of two a double rounds to infinity.
  constexpr double kHalfway = 3.4028235677973366e38;
  if (v > kMax) return v >= kHalfway ? __builtin_inff() : 3.4028234663852886e38f;
  if (v < -kMax) return v <= -kHalfway ? -__builtin_inff() : -3.4028234663852886e38f;
  return static_cast<float>(v);
}

namespace detail {
// "+", "-", "*", "/" of two reals of one precision; the rest by the general
// rules.
template <class F>
inline Value RealArithmetic(BinaryOp op, F x, F y, const Value& a, const Value& b) {
  switch (op) {
    case BinaryOp::Add: return Value(x + y);
    case BinaryOp::Subtract: return Value(x - y);
    case BinaryOp::Multiply: return Value(x * y);
    case BinaryOp::Divide: return Value(x / y);
    default: return Apply(op, a, b);
  }
}
}  // namespace detail

// Arithmetic ("+" "-" "*" "/" "%") with the common pairs of 32-bit integer,
// single and double decided inline; the same results as Apply.
[[gnu::always_inline]] inline Value ApplyArithmetic(BinaryOp op, const Value& a, const Value& b) {
  const ValueKind ka = a.Kind(), kb = b.Kind();
  const bool ia = ka == ValueKind::Int32, ib = kb == ValueKind::Int32;
  const bool sa = ka == ValueKind::Single, sb = kb == ValueKind::Single;
  const bool da = ka == ValueKind::Double, db = kb == ValueKind::Double;
  if (ia && ib) {
    // Wrapping, computed on unsigned values; integers divide as doubles.
    const auto x = static_cast<std::uint32_t>(a.AsInt32()), y = static_cast<std::uint32_t>(b.AsInt32());
    switch (op) {
      case BinaryOp::Add: return Value(static_cast<std::int32_t>(x + y));
      case BinaryOp::Subtract: return Value(static_cast<std::int32_t>(x - y));
      case BinaryOp::Multiply: return Value(static_cast<std::int32_t>(x * y));
      case BinaryOp::Divide: return Value(static_cast<double>(a.AsInt32()) / static_cast<double>(b.AsInt32()));
      default: return Apply(op, a, b);
    }
  }
  if (!(ia || sa || da) || !(ib || sb || db)) return Apply(op, a, b);
  if (!da && !db) {
    const float x = ia ? static_cast<float>(a.AsInt32()) : a.AsSingle();
    const float y = ib ? static_cast<float>(b.AsInt32()) : b.AsSingle();
    return detail::RealArithmetic(op, x, y, a, b);
  }
  const double x = ia ? a.AsInt32() : (sa ? a.AsSingle() : a.AsDouble());
  const double y = ib ? b.AsInt32() : (sb ? b.AsSingle() : b.AsDouble());
  return detail::RealArithmetic(op, x, y, a, b);
}

inline bool ToBoolean(const Value& v) {
  return v.Kind() == ValueKind::Boolean ? v.AsBool() : detail::ToBooleanGeneral(v);
}

[[gnu::always_inline]] inline bool Compare(BinaryOp op, const Value& a, const Value& b) {
  const ValueKind ka = a.Kind(), kb = b.Kind();
  if (ka == ValueKind::Int32 && kb == ValueKind::Int32) return detail::Decide(op, detail::ThreeWay(a.AsInt32(), b.AsInt32()));
  if (ka == ValueKind::Single && (kb == ValueKind::Single || kb == ValueKind::Double)) {
    const float x = a.AsSingle(), y = kb == ValueKind::Single ? b.AsSingle() : DoubleToSingle(b.AsDouble());
    if (x == x && y == y) return detail::Decide(op, detail::ThreeWay(x, y));
  } else if ((ka == ValueKind::Single || ka == ValueKind::Double || ka == ValueKind::Int32) &&
             (kb == ValueKind::Single || kb == ValueKind::Double || kb == ValueKind::Int32) &&
             !(ka == ValueKind::Double && kb == ValueKind::Single)) {
    // Integers against reals and doubles against doubles compare as doubles.
    const double x = ka == ValueKind::Int32 ? a.AsInt32() : (ka == ValueKind::Single ? a.AsSingle() : a.AsDouble());
    const double y = kb == ValueKind::Int32 ? b.AsInt32() : (kb == ValueKind::Single ? b.AsSingle() : b.AsDouble());
    if (x == x && y == y) return detail::Decide(op, detail::ThreeWay(x, y));
  }
  return detail::CompareGeneral(op, a, b);
}

}  // namespace qsl
