#pragma once

// Value: one script value (null, boolean, integer, real, decimal, text,
// date), with its kinds.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "scripting/qsl/DateTime.h"
#include "scripting/qsl/Decimal.h"

namespace qsl {

// The kinds of script values.
enum class ValueKind : std::uint8_t { Null, Boolean, Int32, Int64, Single, Double, Decimal, Text, DateTime };

// The word for a kind in operator messages: "null", "bool", "int", "long",
// "float", "double", "decimal", "string", "DateTime".
const char* TypeWord(ValueKind kind);

namespace detail {
// An immutable, shared text buffer. The count is atomic because parsed
// statements (and the texts of their literals) are shared between threads.
struct TextBuffer {
  std::atomic<std::uint32_t> refs;
  std::uint32_t size;
  // std::hash of the text, made on first use (0: not made yet); names that
  // scripts pass as texts are looked up by it.
  mutable std::atomic<std::size_t> hash;
  const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
  static TextBuffer* Make(std::string_view text);
  static void Release(TextBuffer* t) noexcept;
};
}  // namespace detail

// One script value: null, a boolean, a 32- or 64-bit integer, a single or
// double, a decimal, a text or a date and time. Numbers and booleans are held
// inline, so making, copying and dropping them never allocates; texts share
// one immutable buffer between copies.
class Value {
public:
  // Null.
  Value() noexcept {}
  Value(std::nullptr_t) noexcept {}
  Value(bool v) noexcept : m_kind(ValueKind::Boolean) { m_bool = v; }
  Value(std::int32_t v) noexcept : m_kind(ValueKind::Int32) { m_int32 = v; }
  Value(std::int64_t v) noexcept : m_kind(ValueKind::Int64) { m_int64 = v; }
  Value(float v) noexcept : m_kind(ValueKind::Single) { m_single = v; }
  Value(double v) noexcept : m_kind(ValueKind::Double) { m_double = v; }
  Value(const Decimal& v) noexcept : m_kind(ValueKind::Decimal) { new (&m_decimal) Decimal(v); }
  Value(DateTime v) noexcept : m_kind(ValueKind::DateTime) { new (&m_date) DateTime(v); }
  // Texts: the characters are copied into a new shared buffer (the only
  // constructors that allocate).
  Value(std::string_view text) : m_kind(ValueKind::Text) { m_text = detail::TextBuffer::Make(text); }
  Value(const std::string& text) : Value(std::string_view(text)) {}
  Value(const char* text) : Value(std::string_view(text)) {}
  // No other pointer silently becomes a boolean.
  template <class T>
    requires std::is_pointer_v<T>
  Value(T) = delete;

  // A copy of a text shares its buffer (a count is raised, nothing copied).
  Value(const Value& o) noexcept : m_kind(o.m_kind) {
    CopyPayload(o);
    Retain();
  }
  // Moving leaves the source null (for every kind, not only texts).
  Value(Value&& o) noexcept : m_kind(o.m_kind) {
    CopyPayload(o);
    o.m_kind = ValueKind::Null;
  }
  Value& operator=(const Value& o) noexcept {
    if (this != &o) {
      // Counted before this value's own text is dropped, which may be the
      // same buffer.
      o.Retain();
      Drop();
      m_kind = o.m_kind;
      CopyPayload(o);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Drop();
      m_kind = o.m_kind;
      CopyPayload(o);
      o.m_kind = ValueKind::Null;
    }
    return *this;
  }
  ~Value() { Drop(); }

  ValueKind Kind() const { return m_kind; }
  bool IsNull() const { return m_kind == ValueKind::Null; }
  bool IsText() const { return m_kind == ValueKind::Text; }
  // True for the integer kinds.
  bool IsInteger() const { return m_kind == ValueKind::Int32 || m_kind == ValueKind::Int64; }
  // True for single and double.
  bool IsReal() const { return m_kind == ValueKind::Single || m_kind == ValueKind::Double; }

  // The payload; only valid for the matching kind: nothing is converted or
  // checked, and the accessor of another kind reads undefined bits
  // (AsText of a non-text crashes). Use the conversions of Operators.h to
  // convert.
  bool AsBool() const { return m_bool; }
  std::int32_t AsInt32() const { return m_int32; }
  std::int64_t AsInt64() const { return m_int64; }
  float AsSingle() const { return m_single; }
  double AsDouble() const { return m_double; }
  const Decimal& AsDecimal() const { return m_decimal; }
  DateTime AsDateTime() const { return m_date; }
  std::string_view AsText() const { return {m_text->Data(), m_text->size}; }
  // std::hash of AsText(), kept with the text so that the copies of a text
  // (and the literal of a statement) hash it once; only for texts.
  std::size_t TextHash() const {
    const std::size_t h = m_text->hash.load(std::memory_order_relaxed);
    return h != 0 ? h : HashText();
  }

  // Same kind and same payload (texts byte for byte, decimals by value and
  // scale); for tests and tables, not the script's "==".
  bool SameAs(const Value& o) const;

  // Exchanges kind and payload; never allocates or touches text counts.
  void Swap(Value& o) noexcept {
    Value tmp(std::move(o));
    o.m_kind = m_kind;
    o.CopyPayload(*this);
    m_kind = tmp.m_kind;
    CopyPayload(tmp);
    tmp.m_kind = ValueKind::Null;
  }

private:
  friend class CallArguments;
  // A copy that shares a text's buffer without counting it, for arguments
  // read in place from a tree that outlives the call; such a copy is given
  // left without being destroyed.
  struct Borrow {};
  Value(Borrow, const Value& o) noexcept : m_kind(o.m_kind) { CopyPayload(o); }

  std::size_t HashText() const;
  void CopyPayload(const Value& o) noexcept { std::memcpy(&m_raw, &o.m_raw, sizeof(Raw)); }
  // One more holder of a text's buffer; Drop lets go of it.
  void Retain() const noexcept {
    if (m_kind == ValueKind::Text) m_text->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void Drop() noexcept {
    if (m_kind == ValueKind::Text) detail::TextBuffer::Release(m_text);
  }

  struct Raw {
    std::uint64_t a, b;
  };
  union {
    bool m_bool;
    std::int32_t m_int32;
    std::int64_t m_int64;
    float m_single;
    double m_double;
    Decimal m_decimal;
    DateTime m_date;
    detail::TextBuffer* m_text;
    Raw m_raw{0, 0};
  };
  ValueKind m_kind = ValueKind::Null;
};

static_assert(sizeof(Decimal) == 16, "the decimal payload is two words");
static_assert(sizeof(Value) <= 24, "a value is three words");

}  // namespace qsl
