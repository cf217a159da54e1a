#include "platform/sdk/FileWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;

namespace {

class SdkFilesTest : public ::testing::Test {
protected:
  SdkFilesTest() : m_folder(fs::temp_directory_path() / ("na-sdk-" + std::to_string(::getpid()))) {
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    platform::Paths::SetPersistentDataFolder(m_folder.string());
    platform::sdk::ResetAppendFailures();
  }
  ~SdkFilesTest() override {
    platform::Paths::SetPersistentDataFolder(std::nullopt);
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }
  std::string Path(const std::string& name) const { return (m_folder / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path m_folder;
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
