#pragma once

// The frame's animation phase, which steps every enabled animator.

namespace platform::engine::detail {

// The frame's animation phase: steps every enabled animator on an active
// object by the scaled frame time, in creation order (Animator::Step).
void RunAnimationPhase();

}  // namespace platform::engine::detail
