#include "content/archive/CasePacker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "casedata/base/KovantException.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "platform/core/FileRead.h"
#include "platform/testing/TempFolder.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

platform::ByteArray ReadAll(const fs::path& p) {
  platform::ByteArray bytes;
  EXPECT_FALSE(platform::ReadWholeFile(p.string(), bytes)) << p;
  return bytes;
}

// A fresh folder for one test, removed afterwards.
class CasePackerTest : public ::testing::Test {
protected:
  platform::testing::TempFolder m_folder{std::string("pack_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const fs::path m_dir = m_folder.Path();
};

}  // namespace

TEST_F(CasePackerTest, TheShippedArchiveIsWhatItsSourcesPackTo) {
  const platform::ByteArray shipped = ReadAll(Assets() / "CaseFiles" / "Pneumonie.kxc");
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(content::PackCaseFolder(Assets() / "cases" / "Pneumonie") == shipped)
      << "assets/CaseFiles/Pneumonie.kxc drifted from assets/cases/Pneumonie; pack it again with kovant-pack";
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(shipped);
  std::vector<std::string> names;
  for (const auto& e : zip.Entries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"case.dat", "case.info", "Pneumonie_Haupt.kcf", "Pneumonie_Hypoxie.kcf"}));
  // Unpacked and packed again, the archive comes back byte for byte.
  content::UnpackCaseArchive(shipped, m_dir / "Pneumonie");
  EXPECT_TRUE(fs::is_regular_file(m_dir / "Pneumonie" / "Pneumonie_Haupt.kcf" / "Images" / "Roe_Thorax_Pneumonie.raw"));
  EXPECT_TRUE(content::PackCaseFolder(m_dir / "Pneumonie") == shipped);
}

TEST_F(CasePackerTest, EntryOrderIsFixedWhateverTheFolderLists) {
  const fs::path c = m_dir / "Fall";
  for (const char* f : {"Images/b", "Images/a.raw", "z.kcf/data.kcd", "z.kcf/Images/x", "a.kcf/data.kcd",
                        "case.info", "case.dat", "notes/readme.txt", ".hidden", "z.kcf/.swap"}) {
    fs::create_directories((c / f).parent_path());
    std::ofstream(c / f) << f;
  }
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(content::PackCaseFolder(c));
  std::vector<std::string> names;
  for (const auto& e : zip.Entries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"case.dat", "case.info", "Images/a.raw", "Images/b", "a.kcf",
                                             "notes/readme.txt", "z.kcf"}));
  const platform::ZipArchive nested = platform::ZipArchive::OpenBytes(zip.Read(*zip.Find("z.kcf", false)));
  ASSERT_EQ(nested.Entries().size(), 2u);
  EXPECT_EQ(nested.Entries()[0].name, "data.kcd");
  EXPECT_EQ(nested.Entries()[1].name, "Images/x");
}

TEST_F(CasePackerTest, BadFoldersAndArchivesAreRefused) {
  EXPECT_THROW(content::PackCaseFolder(m_dir), KovantFileException);  // no case.dat
  const struct {
    const char* entry;
  } rows[] = {{"../outside"}, {"Images/../../outside"}, {"/etc/x"}, {"..\\outside"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.entry);
    const auto archive = Zip({{"case.dat", CaseXml()}, {r.entry, Bytes("x")}});
    EXPECT_THROW(content::UnpackCaseArchive(archive, m_dir / "out"), KovantFileException);
    EXPECT_FALSE(fs::exists(m_dir / "out" / "case.dat"));  // nothing written
    EXPECT_FALSE(fs::exists(m_dir / "outside"));
  }
}
