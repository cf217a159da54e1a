/*
 * Holds the out-of-line parts of a script value: the kind words, the counted text buffer, the
 * cached text hash and the strict comparison. A buffer starts with one holder, and the release
 * that takes its count to zero frees it.
 */
#include "scripting/qsl/Value.h"

#include <cstdlib>
#include <functional>
#include <new>

namespace qsl {

const char* TypeWord(ValueKind kind) {
  switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Boolean: return "bool";
    case ValueKind::Int32: return "int";
    case ValueKind::Int64: return "long";
    case ValueKind::Single: return "float";
    case ValueKind::Double: return "double";
    case ValueKind::Decimal: return "decimal";
    case ValueKind::Text: return "string";
    case ValueKind::DateTime: return "DateTime";
  }
  return "?";
}

namespace detail {

TextBuffer* TextBuffer::Make(std::string_view text) {
  // The length is stored in 32 bits; this limit keeps the cast below from cutting it.
  if (text.size() > UINT32_MAX - sizeof(TextBuffer)) throw std::bad_alloc();
  void* memory = ::operator new(sizeof(TextBuffer) + text.size());
  auto* t = new (memory) TextBuffer{{1}, static_cast<std::uint32_t>(text.size()), {0}};
  // The characters sit right behind the header, without a terminating null. An empty view may hold
  // a null pointer, which memcpy must not get.
  if (!text.empty()) std::memcpy(const_cast<char*>(t->Data()), text.data(), text.size());
  return t;
}

void TextBuffer::Release(TextBuffer* t) noexcept {
  // fetch_sub gives the count before the subtraction, so 1 means the last holder.
  if (t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    t->~TextBuffer();
    ::operator delete(t);
  }
}

}  // namespace detail

std::size_t Value::HashText() const {
  const std::size_t h = std::hash<std::string_view>()(AsText());
  // Threads racing here store the same number, so relaxed order is enough.
  m_text->hash.store(h, std::memory_order_relaxed);
  return h;
}

bool Value::SameAs(const Value& o) const {
  if (m_kind != o.m_kind) return false;
  switch (m_kind) {
    case ValueKind::Null: return true;
    case ValueKind::Boolean: return m_bool == o.m_bool;
    case ValueKind::Int32: return m_int32 == o.m_int32;
    case ValueKind::Int64: return m_int64 == o.m_int64;
    // Compared by bits: 0.0 and -0.0 differ, while a NaN matches one with identical bits.
    case ValueKind::Single: return std::memcmp(&m_single, &o.m_single, sizeof(float)) == 0;
    case ValueKind::Double: return std::memcmp(&m_double, &o.m_double, sizeof(double)) == 0;
    case ValueKind::Decimal:
      return m_decimal.Scale() == o.m_decimal.Scale() && Decimal::Compare(m_decimal, o.m_decimal) == 0;
    case ValueKind::Text: return AsText() == o.AsText();
    case ValueKind::DateTime: return m_date == o.m_date;
  }
  return false;
}

}  // namespace qsl
