#pragma once

// MetrivonSdk: the second analytics SDK, a component that reports once its
// object is active.

#include "platform/engine/ScriptBehaviour.h"

namespace platform::sdk {

// The second analytics SDK, a component on its own scene object; it starts
// reporting when its object is activated. The stand-in appends
// {"event":"activated","object":<object name>} to "sdk2.jsonl" in the
// persistent data folder each time it becomes active and enabled.
class MetrivonSdk : public engine::ScriptBehaviour {
public:
  // How often it was activated.
  int ActivationCount() const { return m_activations; }

protected:
  void OnEnable() override;

private:
  int m_activations = 0;
};

}  // namespace platform::sdk
