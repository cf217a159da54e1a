#include "platform/testing/TestSupport.h"

#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/Random.h"

namespace platform::testing {
namespace {

std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

}  // namespace

void AddResetHook(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void RunResetHooks() {
  Paths::ResetOverrides();
  Random::SetSeedSource(kTestSeed);
  for (auto& hook : Hooks()) hook();
}

}  // namespace platform::testing
