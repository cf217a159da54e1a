/*
 * Checks the replacement of files through temporary files beside the target: the new text goes to
 * a temporary name, which is then renamed over the target, so a failure leaves the previous file
 * as it was. Failures come back as an optional that is empty on success and otherwise names the
 * step, Write or Rename. The fixture also serves the tests for reading whole files and for the
 * writer that takes data in blocks and replaces its target on Commit.
 */
#include "platform/core/FileReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using platform::FileReplaceFailure;
using platform::FileReplacement;
using platform::MissingFolders;

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return m_folder.Path(name); }
  std::string Read(const std::string& name) const { return m_folder.Read(name); }

  // GoogleTest builds a new fixture object for each test, so this member is constructed anew each
  // time.
  platform::testing::TempFolder m_folder{"replace"};
};

TEST_F(FileReplaceTest, FilesAreReplacedTogetherOrNotAtAll) {
  // The folders a/b do not exist yet, so this call also shows that Create makes nested folders.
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
  // The temporary file of one.txt could be written, yet its target keeps the old text: no target
  // may be renamed until the temporaries of all files are complete.
  EXPECT_EQ(Read("a/b/one.txt"), "eins\n");
  EXPECT_EQ(Read("a/b/two.txt"), "zwei\n");
  // The temporary that was made before the failure has to be cleaned up as well.
  EXPECT_FALSE(fs::exists(Path("a/b/one.txt.tmp")));

  fs::remove(Path("a/b/two.txt.tmp"));
  EXPECT_FALSE(platform::ReplaceFile(Path("a/b/two.txt"), "drei\n", MissingFolders::Create).has_value());
  EXPECT_EQ(Read("a/b/two.txt"), "drei\n");
}

TEST_F(FileReplaceTest, MissingFoldersAreMadeOnlyWhenAsked) {
  const std::optional<FileReplaceFailure> refused = platform::ReplaceFile(Path("x/y.txt"), "a", MissingFolders::Fail);
  ASSERT_TRUE(refused.has_value());
  // The temporary file belongs in the same folder as the target, so a missing folder already stops
  // the Write step.
  EXPECT_EQ(refused->step, FileReplaceFailure::Step::Write);
  EXPECT_FALSE(fs::exists(Path("x")));

  EXPECT_FALSE(platform::ReplaceFile(Path("x/y.txt"), "a", MissingFolders::Create).has_value());
  EXPECT_EQ(Read("x/y.txt"), "a");
}

TEST_F(FileReplaceTest, AFailedRenameIsReportedAsSuchAndLeavesNoTemporaryFile) {
  // A folder in the target's place cannot be renamed over.
  fs::create_directories(Path("taken/inner"));
  // The temporary taken.tmp lies beside the folder, not in it, so writing succeeds and the rename
  // is the first step to fail.
  const std::optional<FileReplaceFailure> failure = platform::ReplaceFile(Path("taken"), "a", MissingFolders::Fail);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->step, FileReplaceFailure::Step::Rename);
  EXPECT_FALSE(fs::exists(Path("taken.tmp")));
  EXPECT_TRUE(fs::is_directory(Path("taken/inner")));
}

}  // namespace

TEST_F(FileReplaceTest, WholeFilesAreReadOrTheFailureIsNamed) {
  using platform::FileReadFailure;
  // Larger than one read block, with every byte value.
  std::string big;
  // The pattern contains zero bytes and line ends, so a read that stops at a zero or translates
  // line ends would be noticed.
  for (int i = 0; i < 40000; ++i) big += static_cast<char>(i % 256);
  ASSERT_FALSE(platform::ReplaceFile(Path("big.bin"), big, MissingFolders::Fail).has_value());
  ASSERT_FALSE(platform::ReplaceFile(Path("empty.txt"), "", MissingFolders::Fail).has_value());
  fs::create_directories(Path("ordner.ksg"));

  struct Case {
    std::string path;
    std::optional<FileReadFailure> failure;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Path("big.bin"), std::nullopt, big},
      {Path("empty.txt"), std::nullopt, ""},
      {Path("fehlt.txt"), FileReadFailure::NotFound, ""},
      {"", FileReadFailure::NotFound, ""},
      // A folder: a stream iterator would throw from its first read.
      {Path("ordner.ksg"), FileReadFailure::NotAFile, ""},
  };
  for (const Case& c : cases) {
    // Both buffers start with old content. The comparisons below thus also show that a read
    // replaces it instead of appending, and that a failed read leaves the buffer empty.
    std::string text = "alt";
    std::vector<std::uint8_t> bytes = {1, 2};
    EXPECT_EQ(platform::ReadWholeFile(c.path, text), c.failure) << c.path;
    EXPECT_EQ(platform::ReadWholeFile(c.path, bytes), c.failure) << c.path;
    EXPECT_EQ(text, c.text) << c.path;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text) << c.path;
  }
  EXPECT_EQ(platform::FileReadFailureText(FileReadFailure::NotAFile), "Not a file");

  // A device or a pipe is read as a stream (what a shell hands a program),
  // unless only plain files are asked for.
  std::string text = "alt";
  // /dev/null is a device that ends at once, so reading it succeeds with an empty text that
  // replaces "alt".
  EXPECT_EQ(platform::ReadWholeFile("/dev/null", text), std::nullopt);
  EXPECT_EQ(text, "");
  EXPECT_EQ(platform::ReadWholeFile("/dev/null", text, platform::FileKinds::PlainOnly), FileReadFailure::NotAFile);
  EXPECT_EQ(platform::ReadWholeFile(Path("big.bin"), text, platform::FileKinds::PlainOnly), std::nullopt);
  EXPECT_EQ(text, big);
  EXPECT_EQ(platform::ReadWholeFile(Path("ordner.ksg"), text, platform::FileKinds::PlainOnly),
            FileReadFailure::NotAFile);
}

TEST_F(FileReplaceTest, AStreamedReplacementShowsOnlyWhenCommitted) {
  using platform::FileReplaceWriter;
  m_folder.Write("out.bin", "alt");
  m_folder.Write("out.bin.tmp", "fremd");  // a file of someone else's under the first temporary name
  std::string expected;
  {
    FileReplaceWriter file;
    ASSERT_FALSE(file.Open(Path("out.bin"), MissingFolders::Fail).has_value());
    // The name out.bin.tmp is taken, so the writer goes on to a numbered name and leaves the
    // existing file alone.
    EXPECT_EQ(file.TemporaryPath(), Path("out.bin.1.tmp"));
    // Each block has its own letter, so a lost, repeated or swapped block would change the result.
    for (int block = 0; block < 5; ++block) {
      const std::string text(10000, static_cast<char>('a' + block));
      ASSERT_FALSE(file.Write(text.data(), text.size()).has_value());
      expected += text;
    }
    ASSERT_FALSE(file.Close().has_value());
    EXPECT_EQ(Read("out.bin"), "alt");  // closed, not yet committed
    ASSERT_FALSE(file.Commit().has_value());
    // The rename has used up the temporary file, so the writer no longer names one.
    EXPECT_EQ(file.TemporaryPath(), "");
  }
  EXPECT_EQ(Read("out.bin"), expected);
  EXPECT_EQ(Read("out.bin.tmp"), "fremd");
  EXPECT_FALSE(fs::exists(Path("out.bin.1.tmp")));

  // A writer that goes without its commit (an unpack that failed midway)
  // leaves the previous file and no temporary behind; so does one moved from.
  {
    FileReplaceWriter file;
    ASSERT_FALSE(file.Open(Path("out.bin"), MissingFolders::Fail).has_value());
    ASSERT_FALSE(file.Write("neu", 3).has_value());
    // The move hands over the temporary file together with the duty to remove it. The writer moved
    // from reports an empty path, so that only one of the two objects deals with the file when
    // both are destroyed.
    FileReplaceWriter moved = std::move(file);
    EXPECT_EQ(file.TemporaryPath(), "");
    EXPECT_EQ(moved.TemporaryPath(), Path("out.bin.1.tmp"));
  }
  EXPECT_EQ(Read("out.bin"), expected);
  EXPECT_FALSE(fs::exists(Path("out.bin.1.tmp")));
}

TEST_F(FileReplaceTest, AStreamedReplacementThatFailsNamesItsStepAndRemovesItsTemporary) {
  using platform::FileReplaceWriter;
  using Step = FileReplaceFailure::Step;
  FileReplaceWriter missing;
  const auto noFolder = missing.Open(Path("x/y.bin"), MissingFolders::Fail);
  ASSERT_TRUE(noFolder.has_value());
  EXPECT_EQ(noFolder->step, Step::Write);
  // Writing after a failed Open reports a failure again, so the data is not lost silently.
  EXPECT_TRUE(missing.Write("a", 1).has_value());
  EXPECT_FALSE(fs::exists(Path("x")));

  FileReplaceWriter made;
  ASSERT_FALSE(made.Open(Path("x/y.bin"), MissingFolders::Create).has_value());
  // Commit needs neither a Write nor a Close before it: a writer that was merely opened yields an
  // empty file.
  ASSERT_FALSE(made.Commit().has_value());
  EXPECT_EQ(Read("x/y.bin"), "");

  // A folder in the target's place cannot be renamed over.
  fs::create_directories(Path("taken/inner"));
  FileReplaceWriter taken;
  ASSERT_FALSE(taken.Open(Path("taken"), MissingFolders::Fail).has_value());
  // Open and Write touch only the temporary file, so the folder in the way is not noticed until
  // Commit.
  ASSERT_FALSE(taken.Write("a", 1).has_value());
  const auto rename = taken.Commit();
  ASSERT_TRUE(rename.has_value());
  EXPECT_EQ(rename->step, Step::Rename);
  // The writer is still alive here, so it is the failed Commit that removes the temporary file,
  // not the destructor.
  EXPECT_FALSE(fs::exists(Path("taken.tmp")));
  EXPECT_TRUE(fs::is_directory(Path("taken/inner")));
}
