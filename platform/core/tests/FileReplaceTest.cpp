#include "platform/core/FileReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileReplaceFailure;
using platform::FileReplacement;
using platform::MissingFolders;

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
  FileReplaceTest() : m_folder(fs::temp_directory_path() / ("na-replace-" + std::to_string(::getpid()))) {
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  ~FileReplaceTest() override {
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

TEST_F(FileReplaceTest, FilesAreReplacedTogetherOrNotAtAll) {
  const std::vector<FileReplacement> first = {{Path("a/b/one.txt"), "eins\n"}, {Path("a/b/two.txt"), "zwei\n"}};
  EXPECT_FALSE(platform::ReplaceFiles(first, MissingFolders::Create).has_value());
  EXPECT_EQ(Read("a/b/one.txt"), "eins\n");
  EXPECT_EQ(Read("a/b/two.txt"), "zwei\n");

  // The second file's temporary file cannot be made: both keep their text.
  fs::create_directories(Path("a/b/two.txt.tmp"));
  const std::vector<FileReplacement> second = {{Path("a/b/one.txt"), "neu\n"}, {Path("a/b/two.txt"), "neu\n"}};
  const std::optional<FileReplaceFailure> failure = platform::ReplaceFiles(second, MissingFolders::Create);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->step, FileReplaceFailure::Step::Write);
  EXPECT_EQ(Read("a/b/one.txt"), "eins\n");
  EXPECT_EQ(Read("a/b/two.txt"), "zwei\n");
  EXPECT_FALSE(fs::exists(Path("a/b/one.txt.tmp")));

  fs::remove(Path("a/b/two.txt.tmp"));
  EXPECT_FALSE(platform::ReplaceFile(Path("a/b/two.txt"), "drei\n", MissingFolders::Create).has_value());
  EXPECT_EQ(Read("a/b/two.txt"), "drei\n");
}

TEST_F(FileReplaceTest, MissingFoldersAreMadeOnlyWhenAsked) {
  const std::optional<FileReplaceFailure> refused = platform::ReplaceFile(Path("x/y.txt"), "a", MissingFolders::Fail);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->step, FileReplaceFailure::Step::Write);
  EXPECT_FALSE(fs::exists(Path("x")));

  EXPECT_FALSE(platform::ReplaceFile(Path("x/y.txt"), "a", MissingFolders::Create).has_value());
  EXPECT_EQ(Read("x/y.txt"), "a");
}

TEST_F(FileReplaceTest, AFailedRenameIsReportedAsSuchAndLeavesNoTemporaryFile) {
  // A folder in the target's place cannot be renamed over.
  fs::create_directories(Path("taken/inner"));
  const std::optional<FileReplaceFailure> failure = platform::ReplaceFile(Path("taken"), "a", MissingFolders::Fail);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->step, FileReplaceFailure::Step::Rename);
  EXPECT_FALSE(fs::exists(Path("taken.tmp")));
  EXPECT_TRUE(fs::is_directory(Path("taken/inner")));
}

}  // namespace
