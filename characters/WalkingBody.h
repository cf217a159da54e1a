#pragma once

// The components every walking character's template starts with.

#include <memory>

namespace platform::engine {
class AnimatorController;
class GameObject;
}  // namespace platform::engine

// Adds to the template's root what makes it walk: an animator playing the
// controller (none: the animator stays without one) on the root's own
// transform, a navigation agent (1.4 m/s, the given radius) and a path
// follower (stuck after 2 s, running at 1.6 times the speed). The mover and
// the character class are the caller's.
void AddWalkingBody(platform::engine::GameObject& root,
                    std::shared_ptr<const platform::engine::AnimatorController> controller, float agentRadius);
