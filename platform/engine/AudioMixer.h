#pragma once

// AudioMixer: an audio mixer asset with its snapshots, recording the
// transitions asked of it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AudioMixerSnapshot.h"

namespace platform::engine {

// An audio mixer asset with its snapshots. This stand-in records which
// snapshot each transition went to and over how long, so tests and later
// audio code can read it; it mixes nothing.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
  // One recorded call of AudioMixerSnapshot::TransitionTo.
  struct Transition {
    std::string snapshot;
    float seconds = 0.0f;
  };

  // Mixers are shared: snapshots refer back to theirs.
  static std::shared_ptr<AudioMixer> Create(std::string name);

  const std::string& Name() const { return m_name; }
  // Adds a snapshot (or answers the existing one of that name).
  std::shared_ptr<AudioMixerSnapshot> AddSnapshot(std::string name);
  // The snapshot of that name; null when none.
  std::shared_ptr<AudioMixerSnapshot> FindSnapshot(std::string_view name) const;

  // The snapshot of the last transition; empty before the first.
  const std::string& CurrentSnapshot() const { return m_current; }
  // Every transition so far, in order.
  const std::vector<Transition>& Transitions() const { return m_transitions; }

private:
  friend class AudioMixerSnapshot;
  explicit AudioMixer(std::string name) : m_name(std::move(name)) {}
  void Record(const AudioMixerSnapshot& snapshot, float seconds);

  std::string m_name;
  std::vector<std::shared_ptr<AudioMixerSnapshot>> m_snapshots;
  std::string m_current;
  std::vector<Transition> m_transitions;
};

}  // namespace platform::engine
