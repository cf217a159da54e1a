#pragma once

// AmbulanceBed: keeps the figure that accompanies a stretcher in its
// animation state across saves.

#include "baselib/UniqueID.h"
#include "platform/engine/Handle.h"

namespace platform::engine {
class GameObject;
}

// On a stretcher's object. At start the accompanying figure's animator gets
// "ApplyRootMotion" false; 0.1 engine seconds later the stretcher's own path
// follower is switched on. Saves "PleaseSaveMe" = "thx" and the figure's
// animator state as the sub-record "Animator".
class AmbulanceBed : public UniqueID {
public:
  static constexpr const char* kSaveMarkKey = "PleaseSaveMe";
  static constexpr const char* kSaveMarkValue = "thx";
  static constexpr const char* kAnimatorKey = "Animator";
  static constexpr const char* kRootMotionParameter = "ApplyRootMotion";
  static constexpr float kPathFollowerDelay = 0.1f;

  // The figure accompanying the stretcher (carries an Animator).
  platform::engine::Handle<platform::engine::GameObject> ExternNurse;

  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

protected:
  void Start() override;
};
