#pragma once

// The frame's tween phase, which advances every running tween.

#include "platform/engine/Tween.h"

namespace platform::engine::detail {

// Advances every running tween by this frame's time (scaled or unscaled, as
// each tween asks), in the order they were made, and drops the ended ones.
// Tweens made during the phase wait for the next frame.
void RunTweenPhase();
// Drops every tween without completing it and restores the default time
// mode (the engine's reset).
void ResetTweens();

}  // namespace platform::engine::detail
