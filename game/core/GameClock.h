#pragma once

// The game clock's current second for code that must not create a clock.

#include <cstdint>
#include <optional>

// The game clock's current whole game second, when a game clock (the
// registered TimeManager) exists; none otherwise. Never creates a clock.
std::optional<std::int32_t> GameClockTimeStamp();
