// Every test of the scenario run starts as a fresh process would: with the
// base library's fresh registries (baselib_testing) and no running scenario.

#include "game/core/ScenarioManager.h"
#include "platform/testing/TestSupport.h"

namespace {
const bool kRegistered = (platform::testing::AddResetHook([] { ScenarioManager::ResetStatics(); }), true);
}  // namespace
