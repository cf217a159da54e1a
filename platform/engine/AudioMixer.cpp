#include "platform/engine/AudioMixer.h"

#include <algorithm>

namespace platform::engine {

AudioMixerSnapshot::AudioMixerSnapshot(std::weak_ptr<AudioMixer> mixer, std::string name)
    : m_mixer(std::move(mixer)), m_name(std::move(name)) {}

void AudioMixerSnapshot::TransitionTo(float seconds) {
  if (auto mixer = m_mixer.lock()) mixer->Record(*this, std::max(seconds, 0.0f));
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::AddSnapshot(std::string name) {
  if (auto existing = FindSnapshot(name)) return existing;
  auto snapshot = std::make_shared<AudioMixerSnapshot>(weak_from_this(), std::move(name));
  m_snapshots.push_back(snapshot);
  return snapshot;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::FindSnapshot(std::string_view name) const {
  for (const auto& snapshot : m_snapshots) {
    if (snapshot->Name() == name) return snapshot;
  }
  return nullptr;
}

void AudioMixer::Record(const AudioMixerSnapshot& snapshot, float seconds) {
  m_current = snapshot.Name();
  m_transitions.push_back(Transition{snapshot.Name(), seconds});
}

}  // namespace platform::engine
