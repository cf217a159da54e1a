/*
 * Applies the script operators to values whose kinds are known only at run time. Apply picks the
 * function for an operator. Arithmetic brings both operands to the wider numeric kind or to
 * decimal, while Order picks one common kind for a comparison and yields a sign that
 * CompareGeneral turns into true or false. The bitwise functions read their operands as unsigned
 * 16-bit numbers and return 32-bit integers. Nothing is kept between calls, and operands that do
 * not fit end in an exception.
 */
#include "scripting/qsl/Operators.h"

#include <cmath>

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/ConversionRules.h"

namespace qsl {
namespace num = platform::num;

using detail::ConvertDateTime;
using detail::ConvertDecimal;
using detail::ConvertInt32;
using detail::ConvertInt64;
using detail::ConvertSingle;
using detail::Fail;
using detail::FailCast;
using detail::FailDivideByZero;
using detail::FailFormat;
using detail::FailRange;
using detail::RealToInt;

namespace {

// The total order of reals: NaN equals NaN and lies below every number.
template <class F>
int RealOrder(F a, F b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  // NaN has to be settled first, as both < and > are false for it. NaN against 1.0 gives -1, and
  // 1.0 against NaN gives 1.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  return detail::ThreeWay(a, b);
}

// ---- Arithmetic -------------------------------------------------------------

// Rank of the widening order; -1 for kinds that take no part in it.
int NumericRank(ValueKind k) {
  switch (k) {
    case ValueKind::Int32: return 0;
    case ValueKind::Int64: return 1;
    case ValueKind::Single: return 2;
    case ValueKind::Double: return 3;
    default: return -1;
  }
}

// Takes just the four kinds that have a numeric rank; whatever is not one of the first three is
// read as a double. 64-bit integers beyond 2^53 may lose their last digits.
double AsDoubleNumber(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Int32: return v.AsInt32();
    case ValueKind::Int64: return static_cast<double>(v.AsInt64());
    case ValueKind::Single: return v.AsSingle();
    default: return v.AsDouble();
  }
}

// Used when the wider kind is single, so a double cannot arrive here. Integers beyond 2^24 may be
// rounded: 16777217 becomes 16777216.
float AsSingleNumber(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Int32: return static_cast<float>(v.AsInt32());
    case ValueKind::Int64: return static_cast<float>(v.AsInt64());
    default: return v.AsSingle();
  }
}

// The operand must be one of the two integer kinds.
std::int64_t AsInt64Number(const Value& v) {
  return v.Kind() == ValueKind::Int32 ? v.AsInt32() : v.AsInt64();
}

// Wrapping integer arithmetic, computed on unsigned values (defined for every
// input).
template <class Int>
Int WrapOp(BinaryOp op, Int a, Int b) {
  using U = std::make_unsigned_t<Int>;
  // Signed overflow would be undefined, unsigned wraps: as 32-bit integers 2147483647 + 1 gives
  // -2147483648.
  const U x = static_cast<U>(a), y = static_cast<U>(b);
  switch (op) {
    case BinaryOp::Add: return static_cast<Int>(static_cast<U>(x + y));
    case BinaryOp::Subtract: return static_cast<Int>(static_cast<U>(x - y));
    case BinaryOp::Multiply: return static_cast<Int>(static_cast<U>(x * y));
    // Divide does not get here, because Arithmetic computes the quotient of integers as doubles.
    // The remainder takes the sign of a: -7 % 3 is -1.
    default: {  // Remainder
      if (b == 0) FailDivideByZero();
      // The most negative value % -1 would trap on the hardware; it is 0.
      if (b == -1) return 0;
      return static_cast<Int>(a % b);
    }
  }
}

template <class F>
F RealOp(BinaryOp op, F a, F b) {
  // Reals have no zero check: with IEEE arithmetic 1.0 / 0.0 is infinity and the remainder by zero
  // is NaN, where the integer remainder fails.
  switch (op) {
    case BinaryOp::Add: return a + b;
    case BinaryOp::Subtract: return a - b;
    case BinaryOp::Multiply: return a * b;
    case BinaryOp::Divide: return a / b;
    default: return std::fmod(a, b);
  }
}

Value DecimalOp(BinaryOp op, const Decimal& a, const Decimal& b) {
  Decimal out;
  Decimal::Status s = Decimal::Status::Ok;
  switch (op) {
    case BinaryOp::Add: s = Decimal::Add(a, b, out); break;
    case BinaryOp::Subtract: s = Decimal::Subtract(a, b, out); break;
    case BinaryOp::Multiply: s = Decimal::Multiply(a, b, out); break;
    case BinaryOp::Divide: s = Decimal::Divide(a, b, out); break;
    default: s = Decimal::Remainder(a, b, out); break;
  }
  // The status must be looked at before out is used; a failed operation becomes a script error
  // here.
  if (s == Decimal::Status::DivideByZero) FailDivideByZero();
  if (s == Decimal::Status::Overflow) Fail("Value was either too large or too small for a Decimal.");
  return out;
}

// Computes with the wider of the two numeric ranks, or as decimals when one operand is a decimal
// or a text. Add hands over to this function only when its left operand is no text.
Value Arithmetic(BinaryOp op, const Value& a0, const Value& b0) {
  const ValueKind ka0 = a0.Kind(), kb0 = b0.Kind();
  // Fast path: two of 32-bit integer, single, double.
  const int fa = NumericRank(ka0), fb = NumericRank(kb0);
  // Rank 1 is left out, so pairs with a 64-bit integer take the general way below.
  if (fa >= 0 && fb >= 0 && fa != 1 && fb != 1) {
    const int rank = fa > fb ? fa : fb;
    if (rank == 0) {
      // Integers divide as doubles here too: 7 / 2 is 3.5, and 1 / 0 is infinity instead of an
      // error.
      if (op == BinaryOp::Divide) return static_cast<double>(a0.AsInt32()) / static_cast<double>(b0.AsInt32());
      return WrapOp<std::int32_t>(op, a0.AsInt32(), b0.AsInt32());
    }
    // A 32-bit integer with a single is computed in single precision, not in double.
    if (rank == 2) return RealOp<float>(op, AsSingleNumber(a0), AsSingleNumber(b0));
    return RealOp<double>(op, AsDoubleNumber(a0), AsDoubleNumber(b0));
  }
  // A text operand is read as a decimal first.
  Value ta, tb;
  // The pointers avoid copying the operands; they move to ta or tb only when a text had to be
  // read.
  const Value* a = &a0;
  const Value* b = &b0;
  if (ka0 == ValueKind::Text) {
    ta = ReadDecimal(a0.AsText());
    a = &ta;
  }
  if (kb0 == ValueKind::Text) {
    tb = ReadDecimal(b0.AsText());
    b = &tb;
  }
  // The kinds are taken again after the reading, so an operator error names a decimal where the
  // script had a text.
  const ValueKind ka = a->Kind(), kb = b->Kind();
  const char* opText = OperatorText(op);
  const int ra = NumericRank(ka), rb = NumericRank(kb);
  if (ra >= 0 && rb >= 0) {
    // A 64-bit 9 and a 32-bit 2 have rank 1; their product is a 64-bit 18, while their quotient
    // moves to rank 3 and is 4.5.
    int rank = ra > rb ? ra : rb;
    // Integers divide as doubles.
    if (op == BinaryOp::Divide && rank <= 1) rank = 3;
    switch (rank) {
      case 0: return WrapOp<std::int32_t>(op, a->AsInt32(), b->AsInt32());
      case 1: return WrapOp<std::int64_t>(op, AsInt64Number(*a), AsInt64Number(*b));
      case 2: return RealOp<float>(op, AsSingleNumber(*a), AsSingleNumber(*b));
      default: return RealOp<double>(op, AsDoubleNumber(*a), AsDoubleNumber(*b));
    }
  }
  // A decimal combines with integers and with another decimal ("%" of two
  // decimals excepted); with a real, a boolean or anything else it fails.
  const bool da = ka == ValueKind::Decimal, db = kb == ValueKind::Decimal;
  const bool ia = ra == 0 || ra == 1, ib = rb == 0 || rb == 1;
  // As texts count as decimals by now, '7' % 2 is computed but '7' % '2' fails, and so does '2' *
  // 1.5, where a decimal meets a real.
  const bool decimalPair = (da && db && op != BinaryOp::Remainder) || (da && ib) || (ia && db);
  if (decimalPair) return DecimalOp(op, ConvertDecimal(*a), ConvertDecimal(*b));
  ThrowOperatorError(opText, ka, kb);
}

// ---- Bitwise ----------------------------------------------------------------

std::uint16_t ToUInt16(const Value& v) {
  // x is wide enough for every source kind. Failed conversions set it to -1, so that the one range
  // check at the end reports them together with values that are really out of range.
  std::int64_t x = 0;
  switch (v.Kind()) {
    case ValueKind::Int32: x = v.AsInt32(); break;
    case ValueKind::Int64: x = v.AsInt64(); break;
    case ValueKind::Boolean: x = v.AsBool() ? 1 : 0; break;
    case ValueKind::Single:
    case ValueKind::Double: {
      std::int32_t r;
      if (!RealToInt(v.Kind() == ValueKind::Single ? v.AsSingle() : v.AsDouble(), r)) x = -1;
      else x = r;
      break;
    }
    case ValueKind::Decimal: {
      auto r = v.AsDecimal().ToInt64();
      x = r ? *r : -1;
      break;
    }
    case ValueKind::Text: {
      auto r = num::ParseUInt16(v.AsText());
      // A text that is no number gets the format error; a number that does not fit goes on to the
      // range error.
      if (r.status == num::ParseStatus::Format) FailFormat(v.AsText());
      x = r.ok() ? r.value : -1;
      break;
    }
    // Null and dates have no conversion to a bit pattern.
    default: FailCast(v.Kind(), "ushort");
  }
  if (x < 0 || x > 65535) FailRange("an unsigned 16-bit integer (0 to 65535)");
  return static_cast<std::uint16_t>(x);
}

}  // namespace

// ---- Public functions -----------------------------------------------------

const char* OperatorText(BinaryOp op) {
  switch (op) {
    case BinaryOp::BitOr: return "|";
    case BinaryOp::BitXor: return "^";
    case BinaryOp::BitAnd: return "&";
    case BinaryOp::Equal: return "==";
    case BinaryOp::NotEqual: return "!=";
    case BinaryOp::Less: return "<";
    case BinaryOp::LessEqual: return "<=";
    case BinaryOp::Greater: return ">";
    case BinaryOp::GreaterEqual: return ">=";
    case BinaryOp::ShiftLeft: return "<<";
    case BinaryOp::ShiftRight: return ">>";
    case BinaryOp::Add: return "+";
    case BinaryOp::Subtract: return "-";
    case BinaryOp::Multiply: return "*";
    case BinaryOp::Divide: return "/";
    case BinaryOp::Remainder: return "%";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

void ThrowOperatorError(const char* opText, ValueKind a, ValueKind b) {
  Fail(platform::Concat("Operator '", opText, "' can't be applied to operands of types '", TypeWord(a), "' and '",
                        TypeWord(b), "'"));
}

// The left operand decides: '1' + 2 joins to the text 12, whereas 1 + '2' reads the text as a
// decimal and gives 3.
Value Add(const Value& a, const Value& b) {
  if (a.IsText()) {
    std::string s(a.AsText());
    AppendText(s, b);
    return Value(s);
  }
  return Arithmetic(BinaryOp::Add, a, b);
}
Value Subtract(const Value& a, const Value& b) { return Arithmetic(BinaryOp::Subtract, a, b); }
Value Multiply(const Value& a, const Value& b) { return Arithmetic(BinaryOp::Multiply, a, b); }
Value Divide(const Value& a, const Value& b) { return Arithmetic(BinaryOp::Divide, a, b); }
Value Remainder(const Value& a, const Value& b) { return Arithmetic(BinaryOp::Remainder, a, b); }
// Computed as 0 - a, so the rules of subtraction hold: a text is read as a decimal, a boolean
// fails, and the 32-bit -2147483648 wraps to itself.
Value Negate(const Value& a) { return Arithmetic(BinaryOp::Subtract, Value(0), a); }

// Returns a negative number, zero or a positive number. Both operands are converted to one common
// kind, chosen by the chain of tests below; opText serves only the error message.
int Order(const Value& a, const Value& b, const char* opText) {
  const ValueKind ka = a.Kind(), kb = b.Kind();
  // Fast paths: patient values (singles) against number literals.
  if (ka == kb) {
    switch (ka) {
      case ValueKind::Int32: return detail::ThreeWay(a.AsInt32(), b.AsInt32());
      case ValueKind::Single: return RealOrder(a.AsSingle(), b.AsSingle());
      case ValueKind::Double: return RealOrder(a.AsDouble(), b.AsDouble());
      default: break;
    }
  }
  // Null has no order, not even against another null.
  if (ka == ValueKind::Null || kb == ValueKind::Null) ThrowOperatorError(opText, ka, kb);
  auto has = [&](ValueKind k) { return ka == k || kb == k; };
  const bool integerA = a.IsInteger(), integerB = b.IsInteger();
  const bool realA = a.IsReal(), realB = b.IsReal();
  ValueKind type;
  // The order of these tests is part of the rules: the pairs named first would otherwise fall to
  // one of the general tests. A 64-bit integer against a double, for one, would be compared as
  // integers.
  if ((integerA && realB) || (realA && integerB)) {
    type = ValueKind::Double;
  } else if ((integerA && kb == ValueKind::Decimal) || (ka == ValueKind::Decimal && integerB)) {
    type = ValueKind::Decimal;
  } else if ((ka == ValueKind::Single && kb == ValueKind::Double) ||
             (ka == ValueKind::Double && kb == ValueKind::Single)) {
    // The narrower kind is used on purpose of equality: the single 0.1 equals the literal 0.1 only
    // when the double is rounded to single as well.
    type = ValueKind::Single;
  } else if (has(ValueKind::Int64)) {
    // This also covers a 64-bit integer against a text, so 64-bit 10 and '9' compare as numbers. A
    // 32-bit 10 and '9' get as far as the text test and compare as texts.
    type = ValueKind::Int64;
  } else if (has(ValueKind::Double)) {
    type = ValueKind::Double;
  } else if (has(ValueKind::Boolean)) {
    // A boolean against a 32-bit integer, a single, a text, a decimal or a date turns the other
    // side into a boolean.
    type = ValueKind::Boolean;
  } else if (has(ValueKind::Text)) {
    type = ValueKind::Text;
  } else if (has(ValueKind::Decimal)) {
    type = ValueKind::Decimal;
  } else {
    // Left are two dates, or a date with a 32-bit integer or a single; then the kind of the left
    // operand counts.
    type = ka;
  }
  switch (type) {
    case ValueKind::Int32: return detail::ThreeWay(ConvertInt32(a), ConvertInt32(b));
    case ValueKind::Int64: return detail::ThreeWay(ConvertInt64(a), ConvertInt64(b));
    case ValueKind::Single: return RealOrder(ConvertSingle(a), ConvertSingle(b));
    case ValueKind::Double: return RealOrder(ToDouble(a), ToDouble(b));
    case ValueKind::Boolean: return detail::ThreeWay(ToBoolean(a), ToBoolean(b));
    case ValueKind::Decimal: return Decimal::Compare(ConvertDecimal(a), ConvertDecimal(b));
    case ValueKind::DateTime: return detail::ThreeWay(ConvertDateTime(a).Ticks(), ConvertDateTime(b).Ticks());
    case ValueKind::Text: {
      // Two texts are compared in place, without the conversion needed for a mixed pair.
      if (ka == ValueKind::Text && kb == ValueKind::Text) return CompareText(a.AsText(), b.AsText());
      return CompareText(ToText(a), ToText(b));
    }
    case ValueKind::Null: break;
  }
  ThrowOperatorError(opText, ka, kb);
}

// For two different texts and "!=", the expression below is false == false, which gives true.
// Other pairs go through Order, whose errors then name the operator.
bool detail::CompareGeneral(BinaryOp op, const Value& a, const Value& b) {
  // Equality of two texts needs no collation: equal only when identical.
  if ((op == BinaryOp::Equal || op == BinaryOp::NotEqual) && a.IsText() && b.IsText())
    return (a.AsText() == b.AsText()) == (op == BinaryOp::Equal);
  return Decide(op, Order(a, b, OperatorText(op)));
}

// Both operands must lie in 0 to 65535, so the result of "&", "|" and "^" does too; a negative
// operand is a range error.
Value BitAnd(const Value& a, const Value& b) {
  return static_cast<std::int32_t>(ToUInt16(a) & ToUInt16(b));
}
Value BitOr(const Value& a, const Value& b) { return static_cast<std::int32_t>(ToUInt16(a) | ToUInt16(b)); }
Value BitXor(const Value& a, const Value& b) { return static_cast<std::int32_t>(ToUInt16(a) ^ ToUInt16(b)); }
Value ShiftLeft(const Value& a, const Value& b) {
  const std::uint32_t x = ToUInt16(a);
  // Only the low five bits of the count are used, which keeps the shift defined: 33 shifts by 1.
  const std::uint32_t n = ToUInt16(b) & 31u;
  // The shift works on 32 bits, so the result may pass 65535 or turn negative: 65535 << 16 is
  // -65536.
  return static_cast<std::int32_t>(x << n);
}
Value ShiftRight(const Value& a, const Value& b) {
  const std::uint32_t x = ToUInt16(a);
  const std::uint32_t n = ToUInt16(b) & 31u;
  // The value has 16 bits, so counts from 16 to 31 give 0.
  return static_cast<std::int32_t>(x >> n);
}
// All 32 bits are inverted, so the result is negative: ~5 is -6. It is therefore out of range as
// an operand of another bitwise operator.
Value BitNot(const Value& a) { return static_cast<std::int32_t>(~static_cast<std::uint32_t>(ToUInt16(a))); }

Value Apply(BinaryOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinaryOp::BitOr: return BitOr(a, b);
    case BinaryOp::BitXor: return BitXor(a, b);
    case BinaryOp::BitAnd: return BitAnd(a, b);
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual: return Compare(op, a, b);
    case BinaryOp::ShiftLeft: return ShiftLeft(a, b);
    case BinaryOp::ShiftRight: return ShiftRight(a, b);
    // Add needs its own function because of the joining of texts; the remaining operators go
    // straight to Arithmetic.
    case BinaryOp::Add: return Add(a, b);
    default: return Arithmetic(op, a, b);
  }
}

}  // namespace qsl
