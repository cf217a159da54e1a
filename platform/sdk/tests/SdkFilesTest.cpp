#include "platform/sdk/FileWrite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;

namespace {

class SdkFilesTest : public ::testing::Test {
protected:
  SdkFilesTest() {
    platform::Paths::SetPersistentDataFolder(m_folder.Path());
    platform::sdk::ResetAppendFailures();
  }
  ~SdkFilesTest() override { platform::Paths::SetPersistentDataFolder(std::nullopt); }
  std::string Path(const std::string& name) const { return m_folder.Path(name); }
  std::string Read(const std::string& name) const { return m_folder.Read(name); }

  // Made before the constructor's body runs, removed after the destructor's.
  platform::testing::TempFolder m_folder{"sdk"};
};

TEST_F(SdkFilesTest, JsonLinesAreAppendedAndAFailureIsReportedOncePerFile) {
  nlohmann::ordered_json line;
  line["call"] = "Init";
  line["text"] = "Grüße";
  EXPECT_TRUE(platform::sdk::AppendJsonLine("calls.jsonl", line));
  EXPECT_TRUE(platform::sdk::AppendJsonLine("calls.jsonl", line));
  EXPECT_EQ(Read("calls.jsonl"), "{\"call\":\"Init\",\"text\":\"Grüße\"}\n{\"call\":\"Init\",\"text\":\"Grüße\"}\n");

  fs::create_directories(Path("blocked.jsonl"));
  LogCapture log;
  EXPECT_FALSE(platform::sdk::AppendJsonLine("blocked.jsonl", line));
  EXPECT_FALSE(platform::sdk::AppendJsonLine("blocked.jsonl", line));
  const std::vector<std::string> errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Could not append to blocked.jsonl: ")) << errors[0];
}

}  // namespace
