#include "platform/core/ChangeNumber.h"

#include <atomic>

namespace platform {

std::uint64_t TakeChangeNumberBlock() {
  // Block 0 is never handed out, so that 0 stays free for "none".
  static std::atomic<std::uint64_t> blocks{1};
  return blocks.fetch_add(1, std::memory_order_relaxed) * kChangeNumberBlock;
}

}  // namespace platform
