#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/TypeInfo.h"

namespace baselib::detail {

// A constructed value of a registered type in storage of its own, destroyed
// with the scope: what the reflection saver reads members into and builds
// loaded values in.
class ScratchValue {
public:
  explicit ScratchValue(const platform::TypeInfo& type)
      : m_type(type), m_storage(new unsigned char[type.Size() + type.Alignment()]) {
    void* p = m_storage.get();
    std::size_t space = type.Size() + type.Alignment();
    m_at = std::align(type.Alignment(), type.Size(), p, space);
    m_type.Construct(m_at);
  }
  ~ScratchValue() { m_type.Destroy(m_at); }
  ScratchValue(const ScratchValue&) = delete;
  ScratchValue& operator=(const ScratchValue&) = delete;
  void* Get() const { return m_at; }

private:
  const platform::TypeInfo& m_type;
  std::unique_ptr<unsigned char[]> m_storage;
  void* m_at = nullptr;
};

}  // namespace baselib::detail
