/*
 * Checks the captures that collect log and trace lines while they are alive. Log captures nest,
 * with the inner one receiving the lines, and trace lines do not show up in a log capture.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(LogTest, CaptureCollectsLinesByLevelAndNests) {
  LogCapture outer;
  Log::Info("start");
  {
    LogCapture inner;
    Log::Warning("[Bed_1] occupied");
    Log::Error("boom");
    EXPECT_TRUE(inner.Contains(LogLevel::Warning, "[Bed_1] occupied"));
    EXPECT_FALSE(inner.Contains(LogLevel::Error, "[Bed_1] occupied"));
    EXPECT_TRUE(inner.ContainsPart(LogLevel::Error, "oo"));
    EXPECT_EQ(inner.Entries().size(), 2u);
  }
  // The inner capture is gone, so lines reach the outer one again. It has no warning, since the
  // inner capture takes lines over and does not pass them on.
  Log::Info("end");
  EXPECT_EQ(outer.Texts(LogLevel::Information), (std::vector<std::string>{"start", "end"}));
  EXPECT_TRUE(outer.Texts(LogLevel::Warning).empty());
}

TEST(LogTest, TraceIsSeparateFromTheLog) {
  LogCapture log;
  TraceCapture trace;
  Trace::Write("detail");
  EXPECT_TRUE(Trace::Enabled());
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"detail"}));
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
