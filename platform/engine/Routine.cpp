#include "platform/engine/Routine.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace platform::engine {
namespace {

// Routine frames are made and freed far more often than most objects, and a
// pass resumes them one after the other: a pool per size class hands them
// out from large blocks, so the frames of routines started together lie side
// by side instead of among the other allocations of their time. Freed
// frames are reused, last freed first. Sanitizer builds take each frame from
// the ordinary heap, so overruns and leaks of frames stay visible there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif

class FramePool {
public:
  static constexpr std::size_t kGrain = 64;
  static constexpr std::size_t kClasses = 16;  // frames up to 1 kB
  static constexpr std::size_t kBlock = 64 * 1024;

  static bool Pooled(std::size_t size) { return kPoolFrames && size <= kGrain * kClasses; }
  static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

  void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (Free* f = m_free[c]) {
      m_free[c] = f->next;
      return f;
    }
    const std::size_t bytes = (c + 1) * kGrain;
    if (m_left < bytes) {
      // The rest of the old block is too small for this class: it stays unused.
      m_blocks.push_back(::operator new(kBlock));
      m_next = static_cast<char*>(m_blocks.back());
      m_left = kBlock;
    }
    void* frame = m_next;
    m_next += bytes;
    m_left -= bytes;
    return frame;
  }

  void Release(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto* f = ::new (frame) Free{m_free[c]};
    m_free[c] = f;
  }

private:
  struct Free {
    Free* next;
  };
  std::mutex m_mutex;
  std::array<Free*, kClasses> m_free{};
  std::vector<void*> m_blocks;  // kept for the whole run: frames may outlive every static
  char* m_next = nullptr;
  std::size_t m_left = 0;
};

// Never destroyed: routine frames may be freed by destructors of statics
// and threads at exit, in any order.
FramePool& Pool() {
  static FramePool* pool = new FramePool();
  return *pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  return FramePool::Pooled(size) ? Pool().Allocate(size) : ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (FramePool::Pooled(size)) {
    Pool().Release(frame, size);
  } else {
    ::operator delete(frame);
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = std::exchange(other.m_handle, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

bool Routine::MoveNext() {
  if (IsDone()) return false;
  return Step(m_handle);
}

const YieldInstruction& Routine::None() {
  static const YieldInstruction kNone;
  return kNone;
}

YieldInstruction Routine::TakeCurrent() {
  if (!m_handle) return YieldInstruction();
  return std::move(m_handle.promise().current);
}

}  // namespace platform::engine
