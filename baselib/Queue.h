#pragma once

// Lets std::deque members be lists for the type registry, so the reflection
// saver stores them as queues.

#include <cstddef>
#include <deque>
#include <utility>

#include "platform/core/TypeInfo.h"

// A first-in first-out queue member (std::deque) is a list for the type
// registry: items in queue order, added at the back (enqueue). The
// reflection saver stores it with the kind "Queue".
template <class T, class A>
struct platform::ListTraits<std::deque<T, A>> {
  using Item = T;
  static constexpr bool kCreatable = true;
  static std::size_t Count(const std::deque<T, A>& q) { return q.size(); }
  static const Item& At(const std::deque<T, A>& q, std::size_t i) { return q[i]; }
  static void Clear(std::deque<T, A>& q) { q.clear(); }
  static void Add(std::deque<T, A>& q, Item&& item) { q.push_back(std::move(item)); }
};
