#include "platform/engine/Animator.h"

#include <cstdint>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace platform::engine {

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

int Animator::StringToHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

Animator::Animator() { m_layers.push_back(Layer{"Base Layer", {}, {}}); }

int Animator::AddLayer(std::string name) {
  m_layers.push_back(Layer{std::move(name), {}, {}});
  return LayerCount() - 1;
}

const Animator::Layer& Animator::LayerAt(int layer) const {
  if (layer < 0 || layer >= LayerCount()) throw ArgumentOutOfRangeException("layer");
  return m_layers[static_cast<std::size_t>(layer)];
}

const std::string& Animator::GetLayerName(int layer) const { return LayerAt(layer).name; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const { return LayerAt(layer).current; }

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const { return LayerAt(layer).next; }

bool Animator::IsInTransition(int layer) const { return LayerAt(layer).next.fullPathHash != 0; }

Animator::Layer* Animator::LayerFor(int& layer, std::string_view what) {
  if (layer == -1) layer = 0;
  if (layer < 0 || layer >= LayerCount()) {
    Log::Warning("Animator." + std::string(what) + ": invalid layer index " + std::to_string(layer) + " [" +
                 (GetGameObject() != nullptr ? Name() : std::string()) + "]");
    return nullptr;
  }
  return &m_layers[static_cast<std::size_t>(layer)];
}

AnimatorStateInfo Animator::StateOf(int layer, std::string_view stateName) const {
  // "Layer.State" is a full path already; a bare name lives on the layer.
  AnimatorStateInfo info;
  const auto dot = stateName.rfind('.');
  if (dot != std::string_view::npos) {
    info.fullPathHash = StringToHash(stateName);
    info.shortNameHash = StringToHash(stateName.substr(dot + 1));
  } else {
    info.fullPathHash = StringToHash(m_layers[static_cast<std::size_t>(layer)].name + "." + std::string(stateName));
    info.shortNameHash = StringToHash(stateName);
  }
  return info;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  Layer* target = LayerFor(layer, "Play");
  AnimatorStateInfo info = target != nullptr ? StateOf(layer, stateName) : AnimatorStateInfo{};
  m_calls.push_back(Call{Call::Kind::Play, std::string(stateName), info.fullPathHash, layer, normalizedTime});
  if (target == nullptr) return;
  info.normalizedTime = normalizedTime;
  target->current = info;
  target->next = {};
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  Layer* target = LayerFor(layer, "Play");
  m_calls.push_back(Call{Call::Kind::Play, {}, stateHash, layer, normalizedTime});
  if (target == nullptr) return;
  // A hash stands for the state whichever name it was made from.
  target->current = AnimatorStateInfo{stateHash, stateHash, normalizedTime};
  target->next = {};
}

void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
  Layer* target = LayerFor(layer, "CrossFade");
  const AnimatorStateInfo info = target != nullptr ? StateOf(layer, stateName) : AnimatorStateInfo{};
  m_calls.push_back(Call{Call::Kind::CrossFade, std::string(stateName), info.fullPathHash, layer, duration});
  if (target != nullptr) target->next = info;
}

void Animator::CrossFade(int stateHash, float duration, int layer) {
  Layer* target = LayerFor(layer, "CrossFade");
  m_calls.push_back(Call{Call::Kind::CrossFade, {}, stateHash, layer, duration});
  if (target != nullptr) target->next = AnimatorStateInfo{stateHash, stateHash, 0.0f};
}

void Animator::SetTrigger(std::string_view name) {
  m_calls.push_back(Call{Call::Kind::SetTrigger, std::string(name), 0, 0, 0.0f});
  m_triggers.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
  m_calls.push_back(Call{Call::Kind::ResetTrigger, std::string(name), 0, 0, 0.0f});
  if (auto it = m_triggers.find(name); it != m_triggers.end()) m_triggers.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const { return m_triggers.find(name) != m_triggers.end(); }

}  // namespace platform::engine
