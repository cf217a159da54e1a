#pragma once

// AudioMixerSnapshot: a stored mixer state that the mixer can blend to.

#include <memory>
#include <string>

namespace platform::engine {

class AudioMixer;

// A stored state of an audio mixer that the mixer can blend to. This stand-in
// makes no sound: it records the transitions on its mixer.
class AudioMixerSnapshot {
public:
  AudioMixerSnapshot(std::weak_ptr<AudioMixer> mixer, std::string name);

  const std::string& Name() const { return m_name; }
  // The mixer it belongs to; null once the mixer is gone.
  std::shared_ptr<AudioMixer> Mixer() const { return m_mixer.lock(); }
  // Blends the mixer to this snapshot over seconds (0: at once). Recorded on
  // the mixer; without a mixer it does nothing.
  void TransitionTo(float seconds);

private:
  std::weak_ptr<AudioMixer> m_mixer;
  std::string m_name;
};

}  // namespace platform::engine
