#include "casedata/base/ListCore.h"

#include <atomic>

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

std::uint64_t TakeChangeNumberBlock() {
  // Block 0 is never handed out, so that 0 stays free for "no collection".
  static std::atomic<std::uint64_t> blocks{1};
  return blocks.fetch_add(1, std::memory_order_relaxed) * kChangeNumberBlock;
}

int CheckedCount(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw platform::InvalidOperationException("The collection holds more items than a count can express.");
  return static_cast<int>(size);
}

}  // namespace casedata_detail
