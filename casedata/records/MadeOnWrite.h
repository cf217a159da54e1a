#pragma once

// MadeOnWrite<T>: a record's member that most records leave empty, held
// by a pointer and made on its first write; shared blocks of members that
// a record copies before its first write.

#include <atomic>
#include <memory>
#include <utility>

#include "casedata/base/RecordEquality.h"

namespace casedata_detail {

// A member value that most records never fill (a result's images, a
// question's keywords): while it was never written it takes one pointer and
// reads as a shared empty T; the first mutable access makes the record's
// own. A copy copies the value (made or not). The shared empty value is
// never written: only Read hands it out, as a const reference.
template <class T>
class MadeOnWrite {
public:
  MadeOnWrite() = default;
  MadeOnWrite(const MadeOnWrite& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
  MadeOnWrite(MadeOnWrite&&) noexcept = default;
  MadeOnWrite& operator=(const MadeOnWrite& other) {
    if (this != &other) m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
    return *this;
  }
  MadeOnWrite& operator=(MadeOnWrite&&) noexcept = default;
  ~MadeOnWrite() = default;

  // The value, or the shared empty one while none was made.
  const T& Read() const { return m_value ? *m_value : Empty(); }
  // The record's own value, made empty on the first call.
  T& Write() {
    if (!m_value) m_value = std::make_unique<T>();
    return *m_value;
  }
  // Assigns value to the own value; while none was made, an empty value
  // (isEmpty true) leaves it unmade, since it would read the same.
  void Assign(T&& value, bool isEmpty) {
    if (m_value) *m_value = std::move(value);
    else if (!isEmpty) m_value = std::make_unique<T>(std::move(value));
  }
  // True once the record has a value of its own.
  bool Made() const { return m_value != nullptr; }

private:
  // Made once and never freed, so that records destroyed late at exit can
  // still read it.
  static const T& Empty() {
    static const T* const empty = new T();
    return *empty;
  }

  std::unique_ptr<T> m_value;
};

// The block of a record's members that nothing was written into yet, shared
// by every record of the type; made once and never freed.
template <class Block>
const std::shared_ptr<const Block>& EmptyBlock() {
  static const auto* const empty = new std::shared_ptr<const Block>(std::make_shared<const Block>());
  return *empty;
}

// The block to write into: the record's own, copied first from the one it
// reads while another record (or the empty block) holds that. The fence
// orders the write after the reads of holders that let go of the block on
// other threads.
template <class Block>
Block& OwnBlock(std::shared_ptr<const Block>& block) {
  if (block.use_count() == 1 && block != EmptyBlock<Block>()) {
    std::atomic_thread_fence(std::memory_order_acquire);
    return const_cast<Block&>(*block);
  }
  auto own = std::make_shared<Block>(*block);
  Block& out = *own;
  block = std::move(own);
  return out;
}

// The write of one member of a record's block: an equal value changes
// nothing; otherwise the value goes into the record's own block (see
// OwnBlock). Answers whether the member changed, for the record's notice.
template <class Block, class Field>
bool WriteMember(std::shared_ptr<const Block>& block, Field Block::*member, Field value) {
  if (RecordEquals((*block).*member, value)) return false;
  OwnBlock(block).*member = std::move(value);
  return true;
}

}  // namespace casedata_detail
