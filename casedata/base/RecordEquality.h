#pragma once

// RecordEquality<T>: when the case records count two values as equal, in
// setters and inside lists.

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/core/NullableList.h"

// The equality the case records use for one type of value: in change-notified
// setters (is the new value different from the stored one?) and inside their
// lists (Contains, IndexOf, Remove).
//
// - numbers, booleans, enumerations: by value (a NaN equals a NaN, and 0
//   equals -0, so neither counts as a change);
// - texts (Str): ordinally, byte for byte; null equals only null;
// - optional values and lists that may be absent (NullableList): both
//   empty, or both present and equal (so a present list is compared by
//   identity, as below);
// - records, lists and dictionaries (Ptr<T>, raw pointers): by identity,
//   unless the class opts in to value equality by declaring
//   `static constexpr bool kEqualsByValue = true;` and a static
//   `Equal(const T*, const T*)` that handles null (VersionData does);
// - lists and dictionaries held as values (NotifierList, SerializableDictionary,
//   std::vector, which declare or get `kEqualsByIdentity`): by identity, that
//   is by address, so a list handed to a setter is always a new list and
//   always counts as a change.
//
// Comparing Ptr<T> needs T complete, so that a class's opt-in is never missed
// in a file that only declared the class.
template <class T>
struct RecordEquality {
  static bool Equal(const T& a, const T& b) {
    if constexpr (requires { requires T::kEqualsByIdentity; })
      return &a == &b;
    else if constexpr (std::is_floating_point_v<T>)
      return a == b || (a != a && b != b);
    else
      return a == b;
  }
};

template <class T>
struct RecordEquality<std::optional<T>> {
  static bool Equal(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || RecordEquality<T>::Equal(*a, *b);
  }
};

template <class L>
struct RecordEquality<platform::NullableList<L>> {
  static bool Equal(const platform::NullableList<L>& a, const platform::NullableList<L>& b) {
    if (a.HasValue() != b.HasValue()) return false;
    return !a.HasValue() || RecordEquality<L>::Equal(*a, *b);
  }
};

template <class T>
struct RecordEquality<std::shared_ptr<T>> {
  static bool Equal(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    using C = std::remove_cv_t<T>;
    static_assert(sizeof(C) > 0, "include the class's header before comparing pointers to it");
    if constexpr (requires { requires C::kEqualsByValue; })
      return C::Equal(a.get(), b.get());
    else
      return a.get() == b.get();
  }
};

template <class T, class A>
struct RecordEquality<std::vector<T, A>> {
  static bool Equal(const std::vector<T, A>& a, const std::vector<T, A>& b) { return &a == &b; }
};

template <class T>
struct RecordEquality<T*> {
  static bool Equal(T* a, T* b) { return a == b; }
};

// RecordEquality<T>::Equal(a, b).
template <class T>
bool RecordEquals(const T& a, const T& b) {
  return RecordEquality<T>::Equal(a, b);
}
