#include <gtest/gtest.h>

#include "platform/testing/TestSupport.h"

namespace {

// Resets the process-wide state before every test, so no test depends on
// what an earlier one left behind.
class ResetListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { platform::testing::RunResetHooks(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
  return RUN_ALL_TESTS();
}
