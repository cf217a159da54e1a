#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimatorStateInfo.h"
#include "platform/engine/Behaviour.h"

namespace platform::engine {

// A character animator with layers and states. This stand-in animates
// nothing: Play and CrossFade set a layer's current or next state as asked,
// triggers stay set until reset, and every call is recorded in order, so
// the code that drives it can be tested and a later animation system can
// take its place.
class Animator final : public Behaviour {
public:
  // One recorded call.
  struct Call {
    enum class Kind { Play, CrossFade, SetTrigger, ResetTrigger };
    Kind kind = Kind::Play;
    std::string name;   // state or trigger name; empty when called by hash
    int stateHash = 0;  // the state's hash as passed or computed (0 for triggers)
    int layer = 0;
    float value = 0.0f;  // normalized time (Play) or duration (CrossFade)
  };

  // The 32-bit hash of a state, parameter or path name (FNV-1a of its UTF-8
  // bytes); the same text always gives the same number.
  static int StringToHash(std::string_view name);

  // Starts with one layer, "Base Layer".
  Animator();

  int LayerCount() const { return static_cast<int>(m_layers.size()); }
  // Adds a layer; answers its index.
  int AddLayer(std::string name);
  // The layer's name; an index out of range raises ArgumentOutOfRangeException.
  const std::string& GetLayerName(int layer) const;

  // The state the layer plays, and the state a running transition leads to
  // (all zero when none runs). Out of range raises ArgumentOutOfRangeException.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // Makes the state the layer's current one at normalizedTime and ends a
  // running transition. Layer -1 means layer 0. A layer out of range is
  // recorded and logged as a warning, and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
  // Starts a transition to the state: it becomes the layer's next state.
  void CrossFade(std::string_view stateName, float duration, int layer = -1);
  void CrossFade(int stateHash, float duration, int layer = -1);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // Every call so far, in order.
  const std::vector<Call>& Calls() const { return m_calls; }

private:
  struct Layer {
    std::string name;
    AnimatorStateInfo current;
    AnimatorStateInfo next;
  };

  AnimatorStateInfo StateOf(int layer, std::string_view stateName) const;
  Layer* LayerFor(int& layer, std::string_view what);
  const Layer& LayerAt(int layer) const;

  std::vector<Layer> m_layers;
  std::set<std::string, std::less<>> m_triggers;
  std::vector<Call> m_calls;
};

}  // namespace platform::engine
