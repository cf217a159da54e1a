/*
 * Runs the save game tool inside the test process and checks three things: the returned code, the
 * text on the two streams and the files left on disk. The fixture writes one save in two forms,
 * XML text (.ksg) and packed (.kxg), and keeps the text in m_text as the expected result. Each
 * test passes argument lists to Run, which empties both streams first, so a check sees the last
 * call alone. The codes form a contract: 0 for success, 1 for a file that cannot be read, accepted
 * or written, 2 for a call that is wrong in itself.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/SaveGame.h"
#include "baselib/SaveGameTool.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "baselib/tests/SaveGameFixture.h"
#include "platform/core/Base64.h"
#include "platform/core/Gzip.h"
#include "platform/testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using wardscene::Packed;
using wardscene::ReadFile;
using wardscene::WriteFile;

class SaveGameToolTest : public basetest::BaseLibTest {
protected:
  // Both files come from the same m_text, so show on either form and unpack can be compared with
  // that one string, byte for byte. Changing the record here changes the expected text with it.
  void SetUp() override {
    UniqueIDManager::GSMData data;
    data.ID_Counter = 3;
    auto record = std::make_shared<SaveGameData>();
    record->Name = "Bett 1";
    record->Tag = "Schockraum";
    record->XmlData->Add("Puls", 112);
    data.saveGameData.Set("Bed1", record);
    m_text = UniqueIDManager::WriteDataToString(data, true);
    WriteFile(Path("visite.ksg"), m_text);
    WriteFile(Path("visite.kxg"), UniqueIDManager::CompressString(m_text));
  }
  std::string Path(const std::string& name) const { return m_temp.Path(name); }
  // Returns the tool's code and leaves its output in m_out and m_err. Copy either text before the
  // next Run if it is still needed, because that call clears them.
  int Run(std::vector<std::string> args) {
    m_out.str("");
    m_err.str("");
    return baselib::RunSaveGameTool(args, m_out, m_err);
  }

  // gtest builds a new fixture object for each test, so files written by one test are not expected
  // by another.
  platform::testing::TempFolder m_temp{"kovant-save-tool"};
  std::string m_text;
  std::ostringstream m_out, m_err;
};

// While it lives, a write that would make a file longer than the limit
// fails (as on a full disk) instead of ending the process.
class FileSizeLimit {
public:
  // The signal is ignored before the limit drops: by default SIGXFSZ ends the process, while an
  // ignored one lets the write fail with an error. Only the soft limit is lowered, since a process
  // without privileges could not raise a lowered hard limit again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse order, so the low limit is never in force together with the default signal
  // action.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  // A copy would restore the limit and the handler a second time, perhaps while another guard is
  // still active.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit m_old{};
  void (*m_handler)(int) = nullptr;
};

TEST_F(SaveGameToolTest, ShowCheckPackAndUnpackBothForms) {
  for (const char* file : {"visite.ksg", "visite.kxg"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Run({"show", Path(file)}), 0);
    EXPECT_EQ(m_out.str(), m_text);
    EXPECT_EQ(Run({"check", Path(file)}), 0);
    EXPECT_EQ(m_out.str() + m_err.str(), "");
  }
  EXPECT_EQ(Run({"pack", Path("visite.ksg"), Path("neu.kxg")}), 0);
  // Compares the unpacked text and not the compressed bytes, so the test doesn't depend on how the
  // compressor encodes its output.
  EXPECT_EQ(UniqueIDManager::DecompressString(ReadFile(Path("neu.kxg"))), m_text);
  EXPECT_EQ(Run({"unpack", Path("neu.kxg"), Path("zurück.ksg")}), 0);
  EXPECT_EQ(ReadFile(Path("zurück.ksg")), m_text);
}

TEST_F(SaveGameToolTest, BrokenFilesGiveOneErrorLine) {
  const std::string gzip = platform::GzipCompress(m_text);
  const auto n = static_cast<std::uint32_t>(m_text.size());
  std::string corrupt = gzip;
  // XOR with a nonzero value is certain to change the byte, while the stated length n and the
  // stream's size stay right.
  corrupt[gzip.size() / 2] ^= 0x5A;
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    std::string command;
    std::string error;  // the start of the line after "<path>"
  };
  // Packed joins a stated length with a stream, so each can be wrong alone: n + 10 goes with an
  // intact stream, and a halved stream with the right n. For XML the error carries the line
  // number: the bad counter stands after one line break, hence ":2:".
  const Case cases[] = {
      {"bad Base64", "a.kxg", "%%%%", "show", ": The compressed save game is not valid Base64 text"},
      {"length beyond the cap", "b.kxg", Packed(0x7FFFFFFF, gzip), "check", ": The compressed save game states a length of 2147483647"},
      {"length that disagrees", "c.kxg", Packed(n + 10, gzip), "show", ": The compressed save game is broken: "},
      {"truncated stream", "d.kxg", Packed(n, gzip.substr(0, gzip.size() / 2)), "check", ": The compressed save game is broken: "},
      {"corrupt stream", "e.kxg", Packed(n, corrupt), "unpack", ": The compressed save game is broken: "},
      {"not XML", "f.ksg", "<GSMData><ID_Counter>1</GSMData>", "check", ":1:"},
      {"a counter that is no number", "g.ksg", "<GSMData>\n  <ID_Counter>drei</ID_Counter>\n</GSMData>", "check", ":2:"},
      {"another root", "h.ksg", "<CaseData />", "pack", ":1:"},
      {"a missing file", "fehlt.ksg", "", "check", ": cannot be read"},
      // Read through a stream iterator, a folder threw from the first read.
      {"a folder", "ordner.ksg", "", "check", ": cannot be read"},
  };
  // The folder's name ends in .ksg, so its suffix gives no reason to refuse it.
  fs::create_directories(Path("ordner.ksg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.file);
    // Empty content means that nothing is written, which keeps fehlt.ksg missing and ordner.ksg a
    // folder.
    if (!c.content.empty()) WriteFile(path, c.content);
    std::vector<std::string> args = {c.command, path};
    if (c.command == "pack") args.push_back(Path("out.kxg"));
    if (c.command == "unpack") args.push_back(Path("out.ksg"));
    EXPECT_EQ(Run(args), 1);
    const std::string err = m_err.str();
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // message is left open.
    EXPECT_EQ(err.rfind(path + c.error, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(m_out.str(), "");
    // A failed run must leave neither the output nor the temporary file beside it.
    for (const char* left : {"out.kxg", "out.ksg", "out.kxg.tmp", "out.ksg.tmp"}) EXPECT_FALSE(fs::exists(Path(left))) << left;
  }
}

TEST_F(SaveGameToolTest, WrongCallsShowTheUsage) {
  // Covers no command, an unknown one, and too few or too many paths: check takes one path, pack
  // and unpack take two.
  const std::vector<std::vector<std::string>> calls = {
      {},
      {"show"},
      {"zeige", Path("visite.ksg")},
      {"check", Path("visite.ksg"), "mehr"},
      {"unpack", Path("visite.kxg")},
      {"pack", Path("visite.ksg"), Path("out.kxg"), Path("mehr.kxg")},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.empty() ? "nothing" : call[0]);
    EXPECT_EQ(Run(call), 2);
    EXPECT_EQ(m_err.str().rfind("usage: kovant-save", 0), 0u);
  }
}

TEST_F(SaveGameToolTest, AFileOfTheWrongKindIsNamedInOneLine) {
  struct Case {
    std::vector<std::string> call;
    std::string line;
  };
  // The line names the path with the wrong ending, which is the input in two cases and the output
  // in the other two.
  const Case cases[] = {
      {{"pack", Path("visite.kxg"), Path("out.kxg")}, Path("visite.kxg") + ": the input of pack must end in .ksg"},
      {{"pack", Path("visite.ksg"), Path("out.ksg")}, Path("out.ksg") + ": the output of pack must end in .kxg"},
      {{"unpack", Path("visite.ksg"), Path("out.ksg")}, Path("visite.ksg") + ": the input of unpack must end in .kxg"},
      {{"unpack", Path("visite.kxg"), Path("out.xml")}, Path("out.xml") + ": the output of unpack must end in .ksg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(c.call), 2);
    EXPECT_EQ(m_err.str(), c.line + "\n");
    EXPECT_FALSE(fs::exists(c.call[2]));
  }
}

TEST_F(SaveGameToolTest, AFileThatIsNoSaveGameSaysSo) {
  const std::string archive = ReadFile("assets/CaseFiles/Pneumonie.kxc");
  // The path is relative, so the test needs a working directory that holds assets. Stopping here
  // keeps an empty string from standing in for the archive below.
  ASSERT_FALSE(archive.empty()) << "assets/CaseFiles/Pneumonie.kxc is missing";
  const std::string packed = UniqueIDManager::CompressString(m_text);
  struct Case {
    const char* file;
    std::string content;
    const char* command;
    const char* error;  // the line after "<path>"
  };
  // The content decides the message: the same archive gets the same answer under .kxc, .ksg and
  // .kxg. A wrong ending given to check yields 1, not the 2 that pack and unpack return for
  // theirs. The explicit length 5 keeps the zero bytes, which would otherwise end the string after
  // three.
  const Case cases[] = {
      {"Pneumonie.kxc", archive, "check", ": not a save game (a zip archive; kovant-data check reads case archives)"},
      {"fall.ksg", archive, "show", ": not a save game (a zip archive; kovant-data check reads case archives)"},
      {"fall.kxg", archive, "unpack", ": not a save game (a zip archive; kovant-data check reads case archives)"},
      {"gepackt.ksg", packed, "check", ": not an XML save game (the packed form; a packed save game ends in .kxg)"},
      {"offen.kxg", m_text, "check", ": not a packed save game (XML text; an XML save game ends in .ksg)"},
      {"binär.ksg", std::string("\x1F\x8B\x08\x00\x00", 5), "pack", ": not a save game (no XML text)"},
      {"leer.ksg", "", "check", ": not a save game (no XML text)"},
      {"visite.xml", m_text, "check", ": not a save game (a save game ends in .ksg or .kxg)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Path(c.file);
    // Written even when the content is empty, because leer.ksg has to exist as an empty file.
    WriteFile(path, c.content);
    std::vector<std::string> args = {c.command, path};
    if (std::string(c.command) == "pack") args.push_back(Path("out.kxg"));
    if (std::string(c.command) == "unpack") args.push_back(Path("out.ksg"));
    EXPECT_EQ(Run(args), 1);
    EXPECT_EQ(m_err.str(), path + c.error + "\n");
    EXPECT_EQ(m_out.str(), "");
    EXPECT_FALSE(fs::exists(Path("out.kxg")) || fs::exists(Path("out.ksg")));
  }
  // A byte-order mark before the XML text still makes a save.
  WriteFile(Path("bom.ksg"), "\xEF\xBB\xBF" + m_text);
  EXPECT_EQ(Run({"check", Path("bom.ksg")}), 0) << m_err.str();
}

TEST_F(SaveGameToolTest, AFailedWriteKeepsTheOlderOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> call;
    bool temporaryInTheWay;  // else the write is cut short midway
  };
  const Case cases[] = {
      {"pack cut short", {"pack", Path("visite.ksg"), Path("alt.kxg")}, false},
      {"unpack cut short", {"unpack", Path("visite.kxg"), Path("alt.ksg")}, false},
      {"pack without room for its temporary file", {"pack", Path("visite.ksg"), Path("alt.kxg")}, true},
      {"unpack without room for its temporary file", {"unpack", Path("visite.kxg"), Path("alt.ksg")}, true},
  };
  const std::string older = "der alte Stand";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& output = c.call[2];
    const std::string temporary = output + ".tmp";
    // Clears what an earlier case may have left under this name, such as a folder, before the
    // fault is set up.
    fs::remove_all(temporary);
    WriteFile(output, older);
    int code = 0;
    if (c.temporaryInTheWay) {
      // A folder under the temporary name can't be opened as a file for writing, so the run fails
      // before any output is written.
      fs::create_directories(temporary);
      code = Run(c.call);
    } else {
      // The older text has 14 bytes, so the limit is 16 and the new output breaks off after its
      // first bytes. The limit holds for the whole process; the guard ends with this block, before
      // the checks below can write messages to a log file.
      const FileSizeLimit limit(older.size() + 2);
      code = Run(c.call);
    }
    EXPECT_EQ(code, 1);
    const std::string err = m_err.str();
    EXPECT_EQ(err.rfind(output + ": cannot be written (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The older save must survive both faults unchanged.
    EXPECT_EQ(ReadFile(output), older);
    // In the other cases the folder made by the test itself stands under that name.
    if (!c.temporaryInTheWay) {
      EXPECT_FALSE(fs::exists(temporary));
    }
  }
  // Without the fault the same call replaces the file.
  fs::remove_all(Path("alt.kxg.tmp"));
  // The third case put a folder at alt.kxg.tmp, which would block this run too if it were not
  // removed first.
  EXPECT_EQ(Run({"pack", Path("visite.ksg"), Path("alt.kxg")}), 0) << m_err.str();
  EXPECT_EQ(UniqueIDManager::DecompressString(ReadFile(Path("alt.kxg"))), m_text);
}

}  // namespace
