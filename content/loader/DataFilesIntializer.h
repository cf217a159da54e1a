#pragma once

// The boot scene's component that waits for the content loader and then loads
// the next scene.

#include <string>

#include "platform/engine/ScriptBehaviour.h"

// The boot scene's component: waits until the content loader is initialized
// (the first check creates the loader), then loads the scene SceneToLoad
// additively, once.
class DataFilesIntializer : public platform::engine::ScriptBehaviour {
public:
  std::string SceneToLoad;

protected:
  void Start() override;

private:
  platform::engine::Routine WaitForData();
};
