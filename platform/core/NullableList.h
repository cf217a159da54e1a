#pragma once

// NullableList: a list or dictionary member that stays absent (null) until
// set, as the type registry writes, reads and copies it.

#include <optional>
#include <utility>

#include "platform/core/Exception.h"

namespace platform {

// A list (or dictionary) member that is null until set: either absent or a
// list of type L, which may be empty. The type registry knows it as a
// nullable list member:
//   - writing leaves an absent list out;
//   - reading `<X />` gives an empty list, `<X xsi:nil="true" />` and a
//     missing element give (or keep) an absent one;
//   - the full copy and the copy through XML keep an absent list absent.
// L is any list-like or dictionary-like type of the registry.
template <class L>
class NullableList {
public:
  using value_type = L;

  // Absent.
  NullableList() = default;
  NullableList(std::nullopt_t) {}
  // Present, holding the list.
  NullableList(L list) : m_list(std::move(list)) {}

  // Whether the list is present.
  bool HasValue() const { return m_list.has_value(); }
  explicit operator bool() const { return HasValue(); }

  // The list; an absent list fails with NullReferenceException.
  const L& Value() const {
    if (!m_list) throw NullReferenceException("The list is null.");
    return *m_list;
  }
  L& Value() {
    if (!m_list) throw NullReferenceException("The list is null.");
    return *m_list;
  }
  const L& operator*() const { return Value(); }
  L& operator*() { return Value(); }
  const L* operator->() const { return &Value(); }
  L* operator->() { return &Value(); }

  // Makes the list present (empty when it was absent) and returns it.
  L& Ensure() {
    if (!m_list) m_list.emplace();
    return *m_list;
  }
  // Makes the list absent.
  void Reset() { m_list.reset(); }

  // Equal when both are absent, or both present with equal lists (for list
  // types that compare their items).
  friend bool operator==(const NullableList& a, const NullableList& b)
    requires requires(const L& x) { x == x; }
  {
    return a.m_list == b.m_list;
  }

private:
  std::optional<L> m_list;
};

}  // namespace platform
