/*
 * Counts sweep requests and queues a boundary task that completes each one with 0.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

int g_sweeps = 0;

}  // namespace

std::shared_ptr<ContentOperation<int>> Resources::UnloadUnusedAssets() {
  // Counted at the request, so the count may run ahead of the completed sweeps.
  ++g_sweeps;
  auto operation = std::make_shared<ContentOperation<int>>();
  detail::World::Get().boundaryTasks.push_back([operation] { operation->Succeed(0); });
  return operation;
}

int Resources::UnloadUnusedAssetsCount() { return g_sweeps; }

void Resources::Reset() { g_sweeps = 0; }

}  // namespace platform::engine
