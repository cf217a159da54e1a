#include <gtest/gtest.h>

#include <cstdlib>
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

namespace {

namespace fs = std::filesystem;
using wardscene::Packed;
using wardscene::ReadFile;
using wardscene::WriteFile;

class SaveGameToolTest : public basetest::BaseLibTest {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kovant-save-tool-XXXXXX";
    m_dir = mkdtemp(pattern);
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
  void TearDown() override {
    fs::remove_all(m_dir);
    basetest::BaseLibTest::TearDown();
  }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  int Run(std::vector<std::string> args) {
    m_out.str("");
    m_err.str("");
    return baselib::RunSaveGameTool(args, m_out, m_err);
  }

  std::string m_dir, m_text;
  std::ostringstream m_out, m_err;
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
  EXPECT_EQ(UniqueIDManager::DecompressString(ReadFile(Path("neu.kxg"))), m_text);
  EXPECT_EQ(Run({"unpack", Path("neu.kxg"), Path("zurück.ksg")}), 0);
  EXPECT_EQ(ReadFile(Path("zurück.ksg")), m_text);
}

TEST_F(SaveGameToolTest, BrokenFilesGiveOneErrorLine) {
  const std::string gzip = platform::GzipCompress(m_text);
  const auto n = static_cast<std::uint32_t>(m_text.size());
  std::string corrupt = gzip;
  corrupt[gzip.size() / 2] ^= 0x5A;
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    std::string command;
    std::string error;  // the start of the line after "<path>"
  };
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
  fs::create_directories(Path("ordner.ksg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.file);
    if (!c.content.empty()) WriteFile(path, c.content);
    std::vector<std::string> args = {c.command, path};
    if (c.command == "pack") args.push_back(Path("out.kxg"));
    if (c.command == "unpack") args.push_back(Path("out.ksg"));
    EXPECT_EQ(Run(args), 1);
    const std::string err = m_err.str();
    EXPECT_EQ(err.rfind(path + c.error, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(m_out.str(), "");
    EXPECT_FALSE(fs::exists(Path("out.kxg")) || fs::exists(Path("out.ksg")));
  }
}

TEST_F(SaveGameToolTest, WrongCallsShowTheUsage) {
  const std::vector<std::vector<std::string>> calls = {
      {},
      {"show"},
      {"zeige", Path("visite.ksg")},
      {"check", Path("visite.ksg"), "mehr"},
      {"pack", Path("visite.kxg"), Path("out.ksg")},
      {"unpack", Path("visite.kxg")},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.empty() ? "nothing" : call[0]);
    EXPECT_EQ(Run(call), 2);
    EXPECT_EQ(m_err.str().rfind("usage: kovant-save", 0), 0u);
  }
}

}  // namespace
