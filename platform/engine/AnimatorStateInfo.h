#pragma once

// AnimatorStateInfo: which state an animator layer plays and how far into it
// it is.

#include <string_view>

namespace platform::engine {

// What an animator layer plays: the state's hashes (Animator::StringToHash)
// and how far into the state it is (0 start, 1 end of the first play; it goes
// on counting past 1, in loops or standing at the end).
struct AnimatorStateInfo {
  int fullPathHash = 0;   // of "<layer name>.<state name>"; 0 for no state
  int shortNameHash = 0;  // of the state name alone
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds of one play (0 without a controller)
  float speed = 1.0f;
  bool loop = false;
  int tagHash = 0;

  // True when name is the state's short name or its full path.
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

}  // namespace platform::engine
