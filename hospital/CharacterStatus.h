#pragma once

// CharacterStatus: a character's mood between 0 and 1.

#include "platform/engine/ScriptBehaviour.h"

// A character's mood between 0 (upset) and 1 (content), with the rate the
// nurses add to it once per game second while the game runs.
class CharacterStatus : public platform::engine::ScriptBehaviour {
public:
  // Added to the mood once per game second by the nurse (set in the
  // template).
  float MoodRate = 0.0f;

  // Clamped to [0, 1]; a value that is no number is refused with an error
  // and the mood stays.
  virtual void SetMood(float value);
  virtual float Mood() const { return mood; }

protected:
  float mood = 1.0f;
};
