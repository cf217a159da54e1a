// The author tools run as an author runs them: one error line and exit 1
// for bad input, the previous output kept when a step fails, nothing opened
// that is not a regular file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/archive/CasePacker.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// The exit of -1 stays when the fork or the wait fails; no test expects that value, so such a run
// can't pass for a result of the tool.
struct Finished {
  int exit = -1;
  std::string err;
};

// Runs the program with the arguments; its standard error is kept. A
// program that hangs is ended by an alarm after 30 s (exit 128 + SIGALRM).
Finished Tool(const char* program, const std::vector<std::string>& args, const platform::testing::TempFolder& folder) {
  // Each run in the same folder overwrites this file, so the text is read back into the result
  // before the next run.
  const std::string errFile = folder.Path("stderr.txt");
  // The pointers borrow from program and args, which outlive the call; execv needs the null entry
  // as the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(30);
    // The reopened stream takes the place of standard error, and the program started by execv
    // inherits it.
    FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    // _Exit leaves without flushing the stdio buffers copied from the parent, which could print
    // test output twice. 126 and 127 stay apart from the 0, 1 and 2 expected of the tools.
    if (!err) std::_Exit(126);
    ::execv(program, argv.data());
    std::_Exit(127);
  }
  Finished run;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = folder.Read("stderr.txt");
  return run;
}

Finished Pack(const std::vector<std::string>& args, const platform::testing::TempFolder& folder) {
  return Tool(KOVANT_PACK, args, folder);
}

std::string Shipped() { return (Assets() / "cases" / "Pneumonie").string(); }

class ToolTest : public ::testing::Test {
protected:
  // Built with the fixture, when the current test is already known, so each test here gets a
  // folder name of its own.
  platform::testing::TempFolder m_folder{std::string("tool_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace

TEST_F(ToolTest, KovantDataRefusesWhatIsNoRegularFileWithoutOpeningIt) {
  ASSERT_EQ(::mkfifo(m_folder.Path("Fall.kxc").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(m_folder.Path("case.dat").c_str(), 0600), 0);
  fs::create_directories(m_folder.Path("Ordner.kcf"));
  for (const char* name : {"Fall.kxc", "case.dat", "Ordner.kcf"}) {
    SCOPED_TRACE(name);
    // A read of a FIFO would wait for a writer until the alarm.
    const Finished run = Tool(KOVANT_DATA, {"check", m_folder.Path(name)}, m_folder);
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, m_folder.Path(name) + ": the file is not a regular file\n");
  }
  // The counterpart: a regular file passes, so the refusals above are not just a tool that fails
  // on every path.
  const Finished shipped = Tool(KOVANT_DATA, {"check", (Assets() / "CaseFiles" / "Pneumonie.kxc").string()}, m_folder);
  EXPECT_EQ(shipped.exit, 0) << shipped.err;
}

TEST_F(ToolTest, KovantPackRefusesWithOneLineAndKeepsThePreviousOutput) {
  const std::string out = m_folder.Path("Fall.kxc");
  m_folder.Write("Fall.kxc", "alt");
  const std::string src = m_folder.Path("Fall");
  // Deletes first, because fs::copy fails on files that already exist and the previous row's
  // damage must not carry over.
  const auto copyShipped = [&] {
    fs::remove_all(src);
    fs::copy(Shipped(), src, fs::copy_options::recursive);
  };
  const struct {
    const char* what;
    std::function<void()> spoil;
    // Only a start, since some messages go on with details that the test does not fix.
    std::string line;  // the start of the one error line
  } rows[] = {
      {"missing source folder", [&] { fs::remove_all(src); }, src + ": The case folder does not exist.\n"},
      {"truncated case.dat",
       [&] {
         copyShipped();
         fs::resize_file(src + "/case.dat", 900);
       },
       src + "/case.dat:"},
      {"FIFO as case.info",
       [&] {
         copyShipped();
         fs::remove(src + "/case.info");
         ASSERT_EQ(::mkfifo((src + "/case.info").c_str(), 0600), 0);
       },
       src + "/case.info: The file is not a regular file.\n"},
      {"the output's temporary cannot be made",
       [&] {
         copyShipped();
         // A directory under the temporary's name can't be opened as a file for writing.
         fs::create_directories(out + ".tmp");
       },
       out + ": cannot be written ("},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.spoil();
    const Finished run = Pack({src, out}, m_folder);
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.starts_with(r.line)) << run.err;
    // The first line break must be the last character: "abc\n" has it at 3, and 4 - 1 is 3. For an
    // empty text both sides would be npos, which the check before rules out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
    EXPECT_EQ(m_folder.Read("Fall.kxc"), "alt");
  }
  // The last row's directory would still block the good run.
  fs::remove(out + ".tmp");
  copyShipped();
  ASSERT_EQ(Pack({src, out}, m_folder).exit, 0);
  // Packed in this process from the shipped folder, not the copy, so equal bytes also show that
  // the source path does not get into the archive.
  const platform::ByteArray packed = content::PackCaseFolder(Shipped());
  EXPECT_EQ(m_folder.Read("Fall.kxc"), std::string(packed.begin(), packed.end()));
  EXPECT_FALSE(fs::exists(out + ".tmp"));
}

TEST_F(ToolTest, UnpackWritesIntoAFolderThatIsNotEmptyOnlyWhenForced) {
  const std::string kxc = (Assets() / "CaseFiles" / "Pneumonie.kxc").string();
  const std::string into = m_folder.Path("Fall");
  ASSERT_EQ(Pack({"--unpack", kxc, into}, m_folder).exit, 0);
  const std::string caseDat = m_folder.Read("Fall/case.dat");
  ASSERT_FALSE(caseDat.empty());
  // One file the archive also holds and one it does not: forcing must restore the first and leave
  // the second.
  m_folder.Write("Fall/case.dat", "geaendert");
  m_folder.Write("Fall/notizen.txt", "eigene");

  const Finished refused = Pack({"--unpack", kxc, into}, m_folder);
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(refused.err, into + ": the folder is not empty (--force writes the archive's files into it)\n");
  EXPECT_EQ(m_folder.Read("Fall/case.dat"), "geaendert");

  const Finished forced = Pack({"--unpack", "--force", kxc, into}, m_folder);
  EXPECT_EQ(forced.exit, 0) << forced.err;
  EXPECT_EQ(m_folder.Read("Fall/case.dat"), caseDat);
  EXPECT_EQ(m_folder.Read("Fall/notizen.txt"), "eigene");

  // A missing target, --force without --unpack, a misspelt option and one argument too many are
  // wrong calls, so they exit 2, not 1.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--unpack", kxc}, {"--force", kxc, into}, {"--unpack", "--forc", kxc, into}, {"--unpack", kxc, into, "x"}}) {
    EXPECT_EQ(Pack(wrong, m_folder).exit, 2);
  }
}

TEST_F(ToolTest, UnpackErrorsNameTheArchiveAndTheEntry) {
  // The good entry comes first, so the missing output folder below shows that nothing was written
  // before the bad name was found.
  const platform::ByteArray archive = Zip({{"case.dat", CaseXml()}, {"../outside", Bytes("x")}});
  m_folder.Write("outer.kxc", std::string(archive.begin(), archive.end()));
  const Finished run = Pack({"--unpack", m_folder.Path("outer.kxc"), m_folder.Path("out")}, m_folder);
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, m_folder.Path("outer.kxc") + "!../outside: The entry would be written outside the folder.\n");
  EXPECT_FALSE(fs::exists(m_folder.Path("out")));

  ASSERT_EQ(::mkfifo(m_folder.Path("fifo.kxc").c_str(), 0600), 0);
  const Finished fifo = Pack({"--unpack", m_folder.Path("fifo.kxc"), m_folder.Path("out")}, m_folder);
  EXPECT_EQ(fifo.exit, 1);
  EXPECT_EQ(fifo.err, m_folder.Path("fifo.kxc") + ": the file is not a regular file\n");
}
