#pragma once

// Bounds-checked positions and change-checked iterators shared by the case
// records' lists and dictionaries.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Exception.h"

// Building blocks shared by the case records' list types (NotifierList,
// ChildItemCollection) and SerializableDictionary: bounds-checked positions
// and enumeration that fails, instead of misbehaving, once the collection
// has been changed.
namespace casedata_detail {

// Raised when a collection changed while it was being enumerated.
[[noreturn]] void ThrowCollectionModified();
// Raised for a read/write/remove position outside [0, count).
[[noreturn]] void ThrowIndexOutOfRange();
// Raised for an insert position outside [0, count].
[[noreturn]] void ThrowInsertOutOfRange();
// Raised by CopyTo for a negative start or a destination that is too short.
[[noreturn]] void ThrowCopyOutOfRange();

// Counts as a 32-bit list size (the case records count items as int); a
// list that outgrows it fails instead of reporting a wrapped count.
int CheckedCount(std::size_t size);

// A position in [0, size) as an index into the vector, or the out-of-range
// error.
inline std::size_t CheckIndex(int index, std::size_t size) {
  if (index < 0 || static_cast<std::size_t>(index) >= size) ThrowIndexOutOfRange();
  return static_cast<std::size_t>(index);
}
// A position in [0, size] (insert before it), or the out-of-range error.
inline std::size_t CheckInsertIndex(int index, std::size_t size) {
  if (index < 0 || static_cast<std::size_t>(index) > size) ThrowInsertOutOfRange();
  return static_cast<std::size_t>(index);
}

// Copies all items into destination from position arrayIndex on.
template <class T>
void CopyItems(const std::vector<T>& items, std::span<T> destination, int arrayIndex) {
  if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) > destination.size() ||
      destination.size() - static_cast<std::size_t>(arrayIndex) < items.size())
    ThrowCopyOutOfRange();
  std::copy(items.begin(), items.end(), destination.begin() + arrayIndex);
}

// A read-only random-access iterator over a vector owned by a collection
// that counts its changes. It holds the collection, a position and the
// change count it started with, never a pointer into the vector's storage:
// advancing or reading after the collection changed raises the
// "Collection was modified" error, and reading a position the vector no
// longer has raises the out-of-range error (the vector may have been
// changed behind the collection's back, through GetList()).
template <class T>
class CheckedIterator {
public:
  using iterator_concept = std::random_access_iterator_tag;
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using reference = const T&;
  using pointer = const T*;

  CheckedIterator() = default;
  CheckedIterator(const std::vector<T>* items, const std::uint64_t* version, std::size_t position)
      : m_items(items), m_version(version), m_start(version ? *version : 0), m_position(position) {}

  reference operator*() const { return At(m_position); }
  pointer operator->() const { return &At(m_position); }
  reference operator[](difference_type n) const { return At(Offset(n)); }

  CheckedIterator& operator++() {
    Check();
    ++m_position;
    return *this;
  }
  CheckedIterator operator++(int) {
    auto old = *this;
    ++*this;
    return old;
  }
  CheckedIterator& operator--() {
    Check();
    --m_position;
    return *this;
  }
  CheckedIterator operator--(int) {
    auto old = *this;
    --*this;
    return old;
  }
  CheckedIterator& operator+=(difference_type n) {
    Check();
    m_position = Offset(n);
    return *this;
  }
  CheckedIterator& operator-=(difference_type n) { return *this += -n; }
  friend CheckedIterator operator+(CheckedIterator it, difference_type n) { return it += n; }
  friend CheckedIterator operator+(difference_type n, CheckedIterator it) { return it += n; }
  friend CheckedIterator operator-(CheckedIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const CheckedIterator& a, const CheckedIterator& b) {
    return static_cast<difference_type>(a.m_position) - static_cast<difference_type>(b.m_position);
  }
  friend bool operator==(const CheckedIterator& a, const CheckedIterator& b) { return a.m_position == b.m_position; }
  friend std::strong_ordering operator<=>(const CheckedIterator& a, const CheckedIterator& b) {
    return a.m_position <=> b.m_position;
  }

private:
  void Check() const {
    if (m_version != nullptr && *m_version != m_start) ThrowCollectionModified();
  }
  std::size_t Offset(difference_type n) const {
    return static_cast<std::size_t>(static_cast<difference_type>(m_position) + n);
  }
  reference At(std::size_t position) const {
    Check();
    if (m_items == nullptr || position >= m_items->size()) ThrowIndexOutOfRange();
    return (*m_items)[position];
  }

  const std::vector<T>* m_items = nullptr;
  const std::uint64_t* m_version = nullptr;
  std::uint64_t m_start = 0;
  std::size_t m_position = 0;
};

}  // namespace casedata_detail
