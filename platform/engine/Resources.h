#pragma once

// Resources: the engine's asset housekeeping (the sweep of unused assets).

#include <memory>

#include "platform/engine/ContentOperation.h"

namespace platform::engine {

// The engine's asset housekeeping.
class Resources {
public:
  // Frees the assets that nothing references any more. Our assets are
  // reference counted and go with their last holder, so the sweep has
  // nothing left to free: it completes at the next frame boundary with the
  // number of assets freed (0) and is counted, so tests can see it was asked.
  static std::shared_ptr<ContentOperation<int>> UnloadUnusedAssets();
  // The number of sweeps asked for since the engine started.
  static int UnloadUnusedAssetsCount();

  // Forgets the count (Engine::Reset).
  static void Reset();
};

}  // namespace platform::engine
