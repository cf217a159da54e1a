/*
 * Keeps a mood set through SetMood between 0 and 1.
 */
#include "hospital/CharacterStatus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

void CharacterStatus::SetMood(float value) {
  // Tested before the clamp, since comparisons with NaN are false and std::clamp would hand it
  // through.
  if (std::isnan(value)) {
    platform::Log::Error("CharacterStatus [" + Name() + "]: a mood that is no number is refused");
    return;
  }
  mood = std::clamp(value, 0.0f, 1.0f);
}
