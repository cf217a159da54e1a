#pragma once

// A constructed value of a registered type, scoped, that the reflection saver
// reads members into.

#include <cstddef>
#include <memory>

#include "platform/core/TypeInfo.h"

namespace baselib::detail {

// A constructed value of a registered type in storage of its own, destroyed
// with the scope: what the reflection saver reads members into and builds
// loaded values in.
class ScratchValue {
public:
  explicit ScratchValue(const platform::TypeInfo& type) : m_type(type) {
    // Most member values fit the inline buffer; larger ones go to the heap.
    if (type.Size() <= sizeof(m_inline) && type.Alignment() <= alignof(std::max_align_t)) {
      m_at = m_inline;
    } else {
      m_storage.reset(new unsigned char[type.Size() + type.Alignment()]);
      void* p = m_storage.get();
      std::size_t space = type.Size() + type.Alignment();
      m_at = std::align(type.Alignment(), type.Size(), p, space);
    }
    m_type.Construct(m_at);
  }
  ~ScratchValue() { m_type.Destroy(m_at); }
  ScratchValue(const ScratchValue&) = delete;
  ScratchValue& operator=(const ScratchValue&) = delete;
  void* Get() const { return m_at; }

private:
  const platform::TypeInfo& m_type;
  alignas(std::max_align_t) unsigned char m_inline[96];
  std::unique_ptr<unsigned char[]> m_storage;
  void* m_at = nullptr;
};

}  // namespace baselib::detail
