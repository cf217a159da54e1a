/*
 * Raises the errors behind the list helpers' position, copy and enumeration checks, and narrows a
 * container size to int. The inline checks and iterators call these functions when a test fails
 * and rely on them never returning.
 */
#include "casedata/base/ListCore.h"

namespace casedata_detail {

void ThrowCollectionModified() {
  throw platform::InvalidOperationException("Collection was modified; enumeration operation may not execute.");
}

void ThrowIndexOutOfRange() {
  throw platform::ArgumentOutOfRangeException(
      "index", "Index was out of range. Must be non-negative and less than the size of the collection.");
}

void ThrowInsertOutOfRange() {
  throw platform::ArgumentOutOfRangeException("index", "Index must be within the bounds of the List.");
}

void ThrowCopyOutOfRange() {
  throw platform::ArgumentOutOfRangeException(
      "arrayIndex",
      "Destination array was not long enough. Check the destination index, length, and the array's lower bounds.");
}

int CheckedCount(std::size_t size) {
  // The test precedes the cast because a larger size would not fit: with a 32-bit int, 2147483647
  // is returned and 2147483648 throws.
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw platform::InvalidOperationException("The collection holds more items than a count can express.");
  return static_cast<int>(size);
}

}  // namespace casedata_detail
