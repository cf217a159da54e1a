#pragma once

// Tests over sequences that the game's classes share.

#include <functional>
#include <iterator>
#include <type_traits>

#include "platform/core/Exception.h"

// Tests over sequences that the game's classes share.
class LinqExt {
public:
  // True when the sequence has no element. A null sequence fails with
  // ArgumentNullException naming "source".
  template <class Sequence>
  static bool None(const Sequence* source) {
    if (source == nullptr) throw platform::ArgumentNullException("source");
    return std::begin(*source) == std::end(*source);
  }
  template <class Sequence>
  static bool None(const Sequence& source) {
    return None(&source);
  }

  // True when no element satisfies the predicate; the sequence is read only
  // up to the first element that does. A null sequence fails naming
  // "source" (checked first), a null predicate (an empty std::function or a
  // null function pointer) naming "predicate".
  template <class Sequence, class Predicate>
  static bool None(const Sequence* source, const Predicate& predicate) {
    if (source == nullptr) throw platform::ArgumentNullException("source");
    if constexpr (IsNullable<Predicate>::value) {
      if (!predicate) throw platform::ArgumentNullException("predicate");
    }
    for (const auto& element : *source)
      if (std::invoke(predicate, element)) return false;
    return true;
  }
  template <class Sequence, class Predicate>
  static bool None(const Sequence& source, const Predicate& predicate) {
    return None(&source, predicate);
  }

private:
  // Predicates that can be null: std::function and plain pointers.
  template <class P>
  struct IsNullable : std::is_pointer<P> {};
  template <class R, class... A>
  struct IsNullable<std::function<R(A...)>> : std::true_type {};
};
