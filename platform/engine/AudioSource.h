#pragma once

// AudioSource: a sound emitter on a scene object, counting the plays asked of
// it.

#include "platform/engine/Behaviour.h"

namespace platform::engine {

// A sound emitter on a scene object. This stand-in plays nothing: it counts
// its Play calls, so callers can be checked.
class AudioSource : public Behaviour {
public:
  void Play() { ++m_plays; }
  int PlayCount() const { return m_plays; }

private:
  int m_plays = 0;
};

}  // namespace platform::engine
