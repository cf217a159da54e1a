/*
 * Exercises packing a folder of case sources into one archive and unpacking it again, with real
 * files in a temporary folder for each test. Packing is checked through entry names, their order
 * and byte equality. Failures are checked through the file, line and message the exception
 * carries. Inside archives, a file is named by joining the archive and entry names with "!", so
 * nested state machines can be located too. The unpacking tests also compare the target folder
 * before and after a failure, including one run in a child process with little memory.
 */
#include "content/archive/CasePacker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <fstream>
#include <functional>

#include "casedata/base/KovantException.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "platform/core/FileRead.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/ZipBomb.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// ReadWholeFile returns something that tests true on failure, hence EXPECT_FALSE. A failed read
// marks the test as failed but still returns, so a caller that needs the content has to check it,
// as the first test does with ASSERT_FALSE.
platform::ByteArray ReadAll(const fs::path& p) {
  platform::ByteArray bytes;
  EXPECT_FALSE(platform::ReadWholeFile(p.string(), bytes)) << p;
  return bytes;
}

// A fresh folder for one test, removed afterwards.
class CasePackerTest : public ::testing::Test {
protected:
  // Must stay declared above m_dir, which is initialised from its path. The folder lives as long
  // as the fixture object.
  platform::testing::TempFolder m_folder{std::string("pack_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const fs::path m_dir = m_folder.Path();
};

}  // namespace

TEST_F(CasePackerTest, TheShippedArchiveIsWhatItsSourcesPackTo) {
  const platform::ByteArray shipped = ReadAll(Assets() / "CaseFiles" / "Pneumonie.kxc");
  ASSERT_FALSE(shipped.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch down to the hint below; EXPECT_EQ would print
  // both byte arrays.
  EXPECT_TRUE(content::PackCaseFolder(Assets() / "cases" / "Pneumonie") == shipped)
      << "assets/CaseFiles/Pneumonie.kxc drifted from assets/cases/Pneumonie; pack it again with kovant-pack";
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(shipped);
  std::vector<std::string> names;
  for (const auto& e : zip.Entries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"case.dat", "case.info", "Pneumonie_Haupt.kcf", "Pneumonie_Hypoxie.kcf"}));
  // Unpacked and packed again, the archive comes back byte for byte.
  content::UnpackCaseArchive(shipped, m_dir / "Pneumonie");
  // A .kcf entry is an archive inside the archive, yet it unpacks to a folder of the same name,
  // which is the form that packing expects.
  EXPECT_TRUE(fs::is_regular_file(m_dir / "Pneumonie" / "Pneumonie_Haupt.kcf" / "Images" / "Roe_Thorax_Pneumonie.raw"));
  // The unpacked files are new on disk, so this holds only if nothing that differs between the two
  // folders, such as their location, reaches the archive.
  EXPECT_TRUE(content::PackCaseFolder(m_dir / "Pneumonie") == shipped);
}

TEST_F(CasePackerTest, EntryOrderIsFixedAndOnlyWhatAnArchiveHoldsGoesIn) {
  const fs::path c = m_dir / "Fall";
  // Writes one file below the case folder. The stream is a temporary, closed at the end of its
  // statement, so the bytes are on disk before PackCaseFolder reads them.
  const auto put = [&](const char* f, const platform::ByteArray& bytes) {
    fs::create_directories((c / f).parent_path());
    std::ofstream(c / f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  };
  put("case.dat", CaseXml({"a", "b"}));
  put("case.info", InfoXml("C"));
  // Written before Images/a.raw although it is expected after it, so the order in the archive
  // cannot simply follow creation.
  put("Images/b", Picture(1, 1));
  put("Images/a.raw", Picture(1, 1));
  put("z.kcf/data.kcd", MachineXml("Z", {"x"}));
  put("z.kcf/Images/x", Picture(1, 1));
  put("sub/a.kcf/data.kcd", MachineXml("A"));
  // Left out: what no case archive holds.
  for (const char* stray : {"notes/readme.txt", "Fall.kxc", "case.dat.bak", ".hidden", "z.kcf/notes.txt",
                            "z.kcf/.swap", "z.kcf/inner.kcf/data.kcd", "sub/readme.txt"})
    put(stray, Bytes("stray"));
  const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(content::PackCaseFolder(c));
  std::vector<std::string> names;
  for (const auto& e : zip.Entries()) names.push_back(e.name);
  // case.dat and case.info lead although "Images" sorts before them; the rest follows in byte
  // order, with "I" before "s" before "z". Each .kcf folder shrinks to a single entry that keeps
  // its path, as in sub/a.kcf, and a picture keeps the extension it has on disk.
  EXPECT_EQ(names, (std::vector<std::string>{"case.dat", "case.info", "Images/a.raw", "Images/b", "sub/a.kcf", "z.kcf"}));
  const platform::ZipArchive nested = platform::ZipArchive::OpenBytes(zip.Read(*zip.Find("z.kcf", false)));
  // Also shows that notes.txt, .swap and inner.kcf stayed out of the nested archive. It is an
  // ASSERT because the next lines index both entries.
  ASSERT_EQ(nested.Entries().size(), 2u);
  EXPECT_EQ(nested.Entries()[0].name, "data.kcd");
  EXPECT_EQ(nested.Entries()[1].name, "Images/x");
}

namespace {

// One way to spoil a good case folder, and what packing it then says.
struct Spoilt {
  const char* what;
  std::function<void(const fs::path&)> spoil;
  // The file the error names, below the folder ("" for the folder itself;
  // null: the folder packs).
  const char* file;
  // Null leaves the wording unchecked, as in the two rows with malformed XML, where the position
  // matters instead.
  const char* message;
  // True when the error must carry a line number above 0.
  bool positioned = false;
};

// Creates missing parent folders and replaces a file that is already there, which lets a row
// overwrite part of the good folder.
void Put(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Passes the size along with the pointer, so zero bytes in picture data do not end the text early.
void Put(const fs::path& file, const platform::ByteArray& bytes) {
  Put(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Text(const platform::ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST_F(CasePackerTest, SourcesThatTheGameCouldNotReadAreRefusedNamingFileAndPosition) {
  // Declared ahead of the rows because the truncating lambda captures it by reference and runs
  // later, inside the loop.
  const std::string caseDat = Text(CaseXml({"roe"}));
  const Spoilt rows[] = {
      {"nothing spoilt", [](const fs::path&) {}, nullptr, nullptr},
      {"an old archive and notes in the folder",
       [](const fs::path& f) {
         Put(f / "Fall.kxc", Zip({{"case.dat", Bytes("alt")}}));
         Put(f / "notizen.txt", "x");
       },
       nullptr, nullptr},
      {"missing folder", [](const fs::path& f) { fs::remove_all(f); }, "", "The case folder does not exist."},
      {"a file in the folder's place",
       [](const fs::path& f) {
         // The folder has to go first, since a file cannot be opened for writing where a folder
         // stands.
         fs::remove_all(f);
         Put(f, "x");
       },
       "", "The case folder is not a folder."},
      {"no case.dat", [](const fs::path& f) { fs::remove(f / "case.dat"); }, "", "The case folder has no case.dat."},
      {"truncated case.dat", [&](const fs::path& f) { Put(f / "case.dat", caseDat.substr(0, caseDat.size() - 20)); },
       "case.dat", nullptr, true},
      {"case.info holding a case record", [](const fs::path& f) { Put(f / "case.info", CaseXml()); }, "case.info",
       "The file holds a CaseData record, not CaseInfo."},
      {"case.info a FIFO",
       [](const fs::path& f) {
         // mkfifo fails if the path exists. Opening a FIFO for reading normally blocks until a
         // writer appears, so the packer has to look at the kind of file before it opens it;
         // otherwise this row would hang.
         fs::remove(f / "case.info");
         ASSERT_EQ(::mkfifo((f / "case.info").c_str(), 0600), 0);
       },
       "case.info", "The file is not a regular file."},
      {"case.info a folder",
       [](const fs::path& f) {
         fs::remove(f / "case.info");
         fs::create_directories(f / "case.info" / "x");
       },
       "case.info", "The file is not a regular file."},
      {".kcf without data.kcd", [](const fs::path& f) { fs::remove(f / "M.kcf" / "data.kcd"); }, "M.kcf",
       "The state machine folder has no data.kcd."},
      {".kcf as a file",
       [](const fs::path& f) { Put(f / "Alt.kcf", Zip({{"data.kcd", MachineXml("Alt")}})); }, "Alt.kcf",
       "A state machine is packed from a folder holding data.kcd, not from a file."},
      {"broken data.kcd", [](const fs::path& f) { Put(f / "M.kcf" / "data.kcd", "<StateMachineData>\n  <Name>M</Nam>"); },
       "M.kcf/data.kcd", nullptr, true},
      {"a listed picture missing", [](const fs::path& f) { fs::remove(f / "Images" / "roe"); }, "Images/roe",
       "Could not find image Images/roe in the zip"},
      {"a picture of a machine cut short",
       [](const fs::path& f) {
         // 2 x 2 pixels at 3 bytes each make 12, and dropping one leaves 11. The error names the
         // picture as Images/ekg, without the .raw of the file on disk.
         auto bad = Picture(2, 2);
         bad.pop_back();
         Put(f / "M.kcf" / "Images" / "ekg.raw", bad);
       },
       "M.kcf/Images/ekg", "The picture [ekg] of 2 x 2 pixels needs 12 pixel bytes but holds 11."},
  };
  for (const Spoilt& r : rows) {
    SCOPED_TRACE(r.what);
    const fs::path f = m_dir / "Fall";
    // Each row starts from the same good folder. The previous row may have left a file, a FIFO or
    // nothing at this path, and remove_all copes with all three.
    fs::remove_all(f);
    Put(f / "case.dat", caseDat);
    Put(f / "case.info", InfoXml("C"));
    // This picture has no extension while ekg below ends in .raw; the packer has to find both from
    // the bare names in the XML.
    Put(f / "Images" / "roe", Picture(1, 1));
    Put(f / "M.kcf" / "data.kcd", MachineXml("M", {"ekg"}));
    Put(f / "M.kcf" / "Images" / "ekg.raw", Picture(2, 2));
    r.spoil(f);
    if (!r.file) {
      const platform::ZipArchive zip = platform::ZipArchive::OpenBytes(content::PackCaseFolder(f));
      std::vector<std::string> names;
      for (const auto& e : zip.Entries()) names.push_back(e.name);
      EXPECT_EQ(names, (std::vector<std::string>{"case.dat", "case.info", "Images/roe", "M.kcf"}));
      continue;
    }
    try {
      content::PackCaseFolder(f);
      // Not fatal, so the remaining rows still run.
      ADD_FAILURE() << "packed";
    } catch (const content::CasePackException& e) {
      // An empty name selects the folder itself, because f / "" would append a separator and no
      // longer match the reported path.
      const fs::path named = *r.file ? f / r.file : f;
      EXPECT_EQ(platform::TextOf(e.FileName()), named.generic_string());
      EXPECT_EQ(e.Line() > 0, r.positioned);
      if (r.message) {
        EXPECT_EQ(e.MessageText(), r.message);
      }
      const std::string line = e.AuthorLine("shown");
      EXPECT_TRUE(line.starts_with(r.positioned ? "shown:" + std::to_string(e.Line()) + ":" : "shown: ")) << line;
    }
  }
}

TEST_F(CasePackerTest, BadFoldersAndArchivesAreRefused) {
  // The previous test catches a CasePackException for a missing case.dat; callers that catch
  // KovantFileException must get it as well.
  EXPECT_THROW(content::PackCaseFolder(m_dir), KovantFileException);  // no case.dat
  // Builds a state machine whose data.kcd is good, so the second entry's name is the reason for
  // the refusal.
  const auto inner = [](const char* entry) { return Zip({{"data.kcd", MachineXml("M")}, {entry, Bytes("x")}}); };
  const struct {
    const char* entry;
    // Empty means that the entry is a plain file holding "x".
    platform::ByteArray archive;
    const char* named;
  } rows[] = {
      {"../outside", {}, "outer.kxc!../outside"},
      {"Images/../../outside", {}, "outer.kxc!Images/../../outside"},
      {"/etc/x", {}, "outer.kxc!/etc/x"},
      {"..\\outside", {}, "outer.kxc!..\\outside"},
      {"M.kcf", inner("../../outside"), "outer.kxc!M.kcf!../../outside"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.entry);
    const auto archive = Zip({{"case.dat", CaseXml()}, {r.entry, r.archive.empty() ? Bytes("x") : r.archive}});
    try {
      content::UnpackCaseArchive(archive, m_dir / "out", "outer.kxc");
      ADD_FAILURE() << "unpacked";
    } catch (const content::CasePackException& e) {
      EXPECT_EQ(platform::TextOf(e.FileName()), r.named);
      EXPECT_EQ(e.MessageText(), "The entry would be written outside the folder.");
    }
    // The good case.dat comes before the bad entry, so its absence shows that a refusal leaves no
    // earlier entry behind.
    EXPECT_FALSE(fs::exists(m_dir / "out"));  // nothing written, not even the folder
    // Where the relative names would land: out/../outside and out/M.kcf/../../outside both resolve
    // to this path.
    EXPECT_FALSE(fs::exists(m_dir / "outside"));
  }
}

TEST_F(CasePackerTest, AnUnpackThatFailsMidwayKeepsEveryFileAsItWas) {
  // The folder holds an earlier unpack; the archive's second entry is
  // damaged (its CRC no longer matches), or inflates past the budget.
  const fs::path out = m_dir / "out";
  Put(out / "case.dat", "alt");
  // Belongs to someone else but has a name that a temporary file for case.dat might take; the
  // unpack must neither overwrite nor remove it.
  Put(out / "case.dat.tmp", "fremd");
  platform::ZipWriter w;
  w.Add("case.dat", CaseXml());
  // The last argument keeps the entry uncompressed, which is why its text can be found in the
  // archive bytes below.
  w.Add("Images/zz", Bytes("kept as is"), true);
  platform::ByteArray damaged = w.Finish();
  const std::string stored = "kept as is";
  const auto at = std::search(damaged.begin(), damaged.end(), stored.begin(), stored.end());
  ASSERT_NE(at, damaged.end());
  // Turns the "p" of "kept" into "P". The length stays the same, so the checksum is what gives the
  // damage away.
  at[2] ^= 0x20;  // a byte of the stored entry's data
  const struct {
    const char* what;
    platform::ByteArray archive;
    // The two bombs hold 8 MiB against a budget of 4 MiB. The first claims 1000 bytes, so the
    // limit has to count what is really inflated, not the declared size.
    std::uint64_t budget;
    const char* named;
    const char* message;  // null: only that it fails
  } rows[] = {
      {"damaged entry", damaged, platform::InflateBudget::kDefaultBytes, "Fall.kxc!Images/zz", nullptr},
      {"past the budget", platform::testing::ZipBomb({{"case.dat", CaseXml()}}, "Images/bomb", 8, 1000),
       std::uint64_t{4} << 20, "Fall.kxc!Images/bomb",
       "Unpacking the archive inflates more than 4 MiB (the budget of one read)."},
      {"nested past the budget",
       Zip({{"case.dat", CaseXml()}, {"M.kcf", platform::testing::ZipBomb({{"data.kcd", MachineXml("M")}}, "Images/b", 8)}}),
       std::uint64_t{4} << 20, "Fall.kxc!M.kcf!Images/b",
       "Unpacking the archive inflates more than 4 MiB (the budget of one read)."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      content::UnpackCaseArchive(r.archive, out, "Fall.kxc", r.budget);
      ADD_FAILURE() << "unpacked";
    } catch (const content::CasePackException& e) {
      EXPECT_EQ(platform::TextOf(e.FileName()), r.named);
      if (r.message) {
        EXPECT_EQ(e.MessageText(), r.message);
      }
    }
    std::vector<std::string> left;
    // Lists folders as well as files, so an empty Images folder left behind would also fail the
    // comparison. Iteration order is unspecified, hence the sort.
    for (const auto& entry : fs::recursive_directory_iterator(out)) left.push_back(fs::relative(entry.path(), out).generic_string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"case.dat", "case.dat.tmp"}));
    EXPECT_EQ(Text(ReadAll(out / "case.dat")), "alt");
    EXPECT_EQ(Text(ReadAll(out / "case.dat.tmp")), "fremd");
  }
  // Whole, the archive replaces the file it holds and leaves the others.
  content::UnpackCaseArchive(w.Finish(), out, "Fall.kxc");
  EXPECT_TRUE(ReadAll(out / "case.dat") == CaseXml());
  EXPECT_EQ(Text(ReadAll(out / "Images" / "zz")), "kept as is");
  EXPECT_EQ(Text(ReadAll(out / "case.dat.tmp")), "fremd");
}

namespace {

// Runs in the death test's child with a quarter of the default budget as
// its address space: the unpack must stream what it inflates to disk. Exits
// 0 with the error line on standard error when the budget's error ended it
// and nothing was left behind.
[[noreturn]] void UnpackUnderTheLimit(const platform::ByteArray& archive, const fs::path& folder) {
  if (!LimitAddressSpace(rlim_t{128} << 20)) std::_Exit(4);
  // Exit codes tell the outcomes apart: 2 means the unpack ended without an error, 3 that memory
  // ran out, 4 that the limit could not be set, and 5 that output was left behind.
  int code = 2;
  try {
    content::UnpackCaseArchive(archive, folder / "out", "bomb.kxc");
  } catch (const content::CasePackException& e) {
    std::fprintf(stderr, "%s\n", e.AuthorLine(platform::TextOf(e.FileName())).c_str());
    code = fs::exists(folder / "out") ? 5 : 0;
  } catch (const std::bad_alloc&) {
    code = 3;
  }
  std::error_code ignored;
  // _Exit runs no destructors, so the fixture in the child never gets to remove its folder.
  fs::remove_all(folder, ignored);
  std::_Exit(code);
}

}  // namespace

TEST_F(CasePackerTest, AnUnpackBombIsStreamedToDiskUntilTheBudgetEndsIt) {
  // The child runs in a fresh process: the heaps other tests' threads left
  // reserved would count against its limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 3 GiB of zeros that claim to be 1000 bytes; the unpack writes 512 MiB
  // (the default budget, four times the child's address space) to disk,
  // then stops and takes it all away again.
  const auto bomb = platform::testing::ZipBomb({{"case.dat", CaseXml()}}, "Images/bomb", 3072, 1000);
  // Exit code 0 is reached only through the budget error with the output gone. The anchors also
  // require the error line to be all that the child prints to standard error.
  EXPECT_EXIT(UnpackUnderTheLimit(bomb, m_dir), ::testing::ExitedWithCode(0),
              "^bomb\\.kxc!Images/bomb: Unpacking the archive inflates more than 512 MiB \\(the budget of one "
              "read\\)\\.\n$");
}
