#pragma once

// Input: the keyboard's key-down query for the debug keys.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/engine/Time.h"

namespace platform::engine {

// The keys the game asks for.
enum class KeyCode { F8 = 0, Escape = 1 };

// The keyboard as the game reads it: whether a key went down this frame.
// The headless build has no keyboard; a press is made by PressKeyForFrame
// (tests, tools) and reads as down during the next frame only. Main thread
// only.
class Input {
public:
  // True during the frame in which the key went down.
  static bool GetKeyDown(KeyCode key) {
    const std::int64_t frame = Pressed()[Index(key)];
    return frame != 0 && frame == Time::FrameCount();
  }
  // Presses the key so that it reads as down during the next frame.
  static void PressKeyForFrame(KeyCode key) { Pressed()[Index(key)] = Time::FrameCount() + 1; }
  // Forgets every press (a reset of the engine's frame count makes old
  // presses meaningless).
  static void Reset() { Pressed().fill(0); }

private:
  static constexpr std::size_t kKeyCount = 2;
  static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
  static std::array<std::int64_t, kKeyCount>& Pressed() {
    static std::array<std::int64_t, kKeyCount> pressed{};
    return pressed;
  }
};

}  // namespace platform::engine
