// The game's boot in front of the headless player: the shipped case played
// from its archive after the start-up load runs as it runs from its sources.
#include "app/boot/BootPlayer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/Paths.h"

namespace {

class BootPlayerTest : public ::testing::Test {
protected:
  BootPlayerTest() { platform::Paths::SetContentFolder(std::string(NA_SOURCE_ASSETS)); }
  ~BootPlayerTest() override { platform::Paths::SetContentFolder(std::nullopt); }

  static play::PlayOptions Options(const std::string& caseName) {
    play::PlayOptions options;
    options.contentFolder = NA_SOURCE_ASSETS;
    options.caseName = caseName;
    options.seconds = 1200;
    return options;
  }
};

TEST_F(BootPlayerTest, BootsTheShippedContentAndPlaysTheFirstListedCase) {
  // That the course equals the one played from the case's sources is
  // checked by running both programs (the CTest boot_plays_as_sources_play):
  // the catalogue's random sources are seeded once per process.
  std::ostringstream booted, bootErrors;
  ASSERT_EQ(boot::BootAndPlay(Options(""), {}, booted, bootErrors), 0) << bootErrors.str();
  EXPECT_EQ(bootErrors.str(), "") << "the shipped content boots without a warning";
  const std::string course = booted.str();
  // The case's course (courses/Pneumonie.txt) counts from the patient's
  // entering its bed at second 4 and ends with the transfer; its orders
  // take their catalogue durations.
  for (const char* line : {"Case \"Pneumonie\", 1200 game seconds, 16 orders, seed 1",
                           "[   0] state    Pneumonie_Hypoxie -> Sättigung beobachten  (start)",
                           "[ 179] order    exam EX_ROE_THORAX \"Röntgen Thorax\"",
                           "[1116] action   Patient_1 finished EX_ROE_THORAX \"Röntgen Thorax\" #2",
                           "state    Main -> Unter Antibiose stabil",
                           "[1184] departure \"Normalstation\", Correct", "score entries 8, points 80, ledger 324\n"})
    EXPECT_NE(course.find(line), std::string::npos) << line;
}

TEST_F(BootPlayerTest, ACaseThatNoSourceHoldsEndsTheRunWithAnError) {
  std::ostringstream out, err;
  boot::BootOptions options;
  options.maxFrames = 600;
  EXPECT_EQ(boot::BootAndPlay(Options("Unbekannt"), options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("Unbekannt could not be loaded from Parvane OR Sollerby"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("notaufnahme: cannot load the case \"Unbekannt\""), std::string::npos) << err.str();
}

}  // namespace
