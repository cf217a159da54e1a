/*
 * Builds case archives in memory, reads them through CaseLoader and compares the case as one line
 * of text, or the failure by its message. Reads that succeed are checked for entry order, name
 * matching, defaults, copying and use from several threads. Reads that fail are checked for the
 * message a caller sees and the cause kept inside it. The later tests deal with the inflate
 * budget, which counts inflated bytes and copied picture bytes alike, and with an archive whose
 * content is far larger than that budget. Two tests read from disk as well, one the shipped case
 * and one a file in a temporary folder.
 */
#include "content/archive/CaseLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

#include "casedata/base/KovantException.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/ZipBomb.h"

using namespace fixtures;

namespace {

// What a read case holds, as one comparable text: ids, names, picture
// sizes and first bytes, machines in order.
std::string Summary(const Case& c) {
  std::ostringstream s;
  s << "id=" << platform::TextOf(c.CaseID()) << " case=" << platform::TextOf(c.CaseData()->Name());
  // Prints id, byte count and first pixel byte. Index 8 skips the two four-byte sizes, and -1
  // marks a record without bytes. Picture(2, 1, 7) holds 8 + 6 bytes and starts at 7, so it prints
  // as [roe:14:7].
  auto images = [&](const std::vector<Ptr<ImageInfo>>& list) {
    for (const auto& i : list)
      s << " [" << platform::TextOf(i->ID()) << ":" << i->Data().size() << ":" << (i->Data().empty() ? -1 : i->Data()[8]) << "]";
  };
  images(c.CaseData()->ImageIDs());
  for (const auto& m : c.StateMachineData()) {
    s << " | " << platform::TextOf(m->Name());
    images(m->ImageIDs());
  }
  return s.str();
}

// Gives the message of the exception, or "(read)" when the archive was read after all. It also
// expects a cause inside the exception, so each test using it checks the wrapping too.
std::string FailureOf(const platform::ByteArray& archive) {
  try {
    CaseLoader::GetCaseDataFromBytes(archive);
  } catch (const KovantException& e) {
    EXPECT_NE(e.InnerException(), nullptr);
    return e.MessageText();
  }
  return "(read)";
}

}  // namespace

TEST(CaseLoaderTest, EntryOrderOnlyDecidesTheOrderOfTheMachines) {
  const auto main = Zip({{"data.kcd", MachineXml("Haupt", {"ekg"})}, {"Images/ekg", Picture(1, 1, 50)}});
  const auto sub = Zip({{"data.kcd", MachineXml("Hypoxie")}});
  const Entries forward = {{"case.dat", CaseXml({"roe"})}, {"case.info", InfoXml("Case_X")},
                           {"Haupt.kcf", main},           {"sub/Hypoxie.kcf", sub},
                           {"Images/roe", Picture(2, 1, 7)}};
  const Entries backward = {{"Images/roe", Picture(2, 1, 7)}, {"sub/Hypoxie.kcf", sub}, {"Haupt.kcf", main},
                            {"case.info", InfoXml("Case_X")}, {"case.dat", CaseXml({"roe"})}};
  EXPECT_EQ(Summary(CaseLoader::GetCaseDataFromBytes(Zip(forward))),
            "id=Case_X case=Fall [roe:14:7] | Haupt [ekg:11:50] | Hypoxie");
  EXPECT_EQ(Summary(CaseLoader::GetCaseDataFromBytes(Zip(backward))),
            "id=Case_X case=Fall [roe:14:7] | Hypoxie | Haupt [ekg:11:50]");
}

TEST(CaseLoaderTest, PicturesAreFoundByIdWithRawEndingAnyCaseAndBackslashes) {
  const struct {
    const char* entry;
    bool found;
  } rows[] = {
      {"Images/Roe", true},      {"Images/Roe.raw", true}, {"images/ROE", true}, {"IMAGES/roe.RAW", true},
      {"Images\\Roe", true},     {"\\Images\\Roe.raw", true}, {"Images/Roe.png", false}, {"Roe", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.entry);
    // The same entry name is used in the machine archive and in the outer one, so each row tests
    // the look-up at both levels. Picture(1, 2, 3) holds 8 + 6 bytes, which gives the 14 in the
    // expected text.
    const auto machine = Zip({{"data.kcd", MachineXml("M", {"Roe"})}, {r.entry, Picture(1, 2, 3)}});
    const auto outer = Zip({{"case.dat", CaseXml({"Roe"})}, {r.entry, Picture(1, 2, 3)}, {"M.kcf", machine}});
    if (r.found) {
      EXPECT_EQ(Summary(CaseLoader::GetCaseDataFromBytes(outer)), "id= case=Fall [Roe:14:3] | M [Roe:14:3]");
      continue;
    }
    // Read as part of a case, the missing picture is reported by its root cause. GetState on the
    // machine alone reports the texture and keeps that same root cause as the inner exception.
    EXPECT_EQ(FailureOf(outer), "Could not find image Images/Roe in the zip");
    try {
      CaseLoader::GetState(machine);
      // Reached only when nothing was thrown. It records a failure without throwing, so the
      // handler below does not swallow it.
      ADD_FAILURE() << "read";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), "Could not load the texture [Roe]");
      ASSERT_NE(e.InnerException(), nullptr);
      EXPECT_EQ(e.InnerException()->MessageText(), "Could not find image Images/Roe in the zip");
    }
  }
}

TEST(CaseLoaderTest, EveryFailureRaisesTheRootCauseMessage) {
  // The record always asks for "ekg", while the caller chooses the name of the picture entry; any
  // name that does not match leaves the picture missing.
  const auto machine = [](const std::string& picture) {
    return Zip({{"data.kcd", MachineXml("M", {"ekg"})}, {picture, Picture(1, 1)}});
  };
  const struct {
    const char* what;
    platform::ByteArray archive;
    const char* message;  // null: only that it fails
  } rows[] = {
      {"zero bytes", {}, "Not a zip archive"},
      {"not a zip", Bytes("<CaseData />"), "Not a zip archive"},
      {"outer picture missing", Zip({{"case.dat", CaseXml({"a", "b"})}, {"Images/a", Picture(1, 1)}}),
       "Could not find image Images/b in the zip"},
      {"nested picture missing", Zip({{"case.dat", CaseXml()}, {"M.kcf", machine("Images/other")}}),
       "Could not find image Images/ekg in the zip"},
      {"empty picture", Zip({{"case.dat", CaseXml({"a"})}, {"Images/a", {}}}),
       "Could not load the image [a] from zip-casefile: "},
      {"nested not a zip", Zip({{"M.kcf", Bytes("junk")}}), "Not a zip archive"},
      {"nested without data.kcd", Zip({{"M.kcf", Zip({{"daten.kcd", MachineXml("M")}})}}),
       "The entry data.kcd does not exist in the zip"},
      {"case.dat not XML", Zip({{"case.dat", Bytes("<CaseData><Name>x</CaseData>")}}), nullptr},
      {"case.info of another type", Zip({{"case.info", CaseXml()}}), nullptr},
  };
  // A null message stands for a failure whose wording is not fixed here. Such a row still has to
  // fail, which the comparison with "(read)" makes sure of.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string message = FailureOf(r.archive);
    if (r.message) EXPECT_EQ(message, r.message);
    else EXPECT_NE(message, "(read)");
  }
}

TEST(CaseLoaderTest, EntriesOutsideTheFormatAreIgnoredAndDefaultsStay) {
  // "/case.dat" is a second name for "case.dat" once cleaned: the later
  // entry replaces what the earlier one gave.
  const Case c = CaseLoader::GetCaseDataFromBytes(Zip({
      {"Case.dat", CaseXml({}, "Gross")},
      {"case.dat", CaseXml({}, "Erst")},
      {"/case.dat", CaseXml({}, "Zweit")},
      {"X.KCF", Bytes("not read")},
      {"notes.txt", Bytes("ignored")},
      {"Ohne.kcf", Zip({{"DATA.KCD", MachineXml("")}})},
  }));
  // Names in the outer archive count letter case: X.KCF holds junk that would fail as a zip if it
  // were opened. Inside a machine archive DATA.KCD is found all the same, and its empty name
  // becomes the default text.
  EXPECT_EQ(Summary(c), "id= case=Zweit | NO NAME PROVIDED");
  // With no case.info entry the case still has an info record, one without an ID but with the
  // default localization.
  ASSERT_NE(c.InfoData(), nullptr);
  EXPECT_FALSE(c.CaseID().has_value());
  EXPECT_EQ(platform::TextOf(c.InfoData()->Localization()), "de_de");
}

TEST(CaseLoaderTest, CopyKeepsPictureBytesOnlyInTheFullCopyOfTheCaseRecord) {
  const auto machine = Zip({{"data.kcd", MachineXml("M", {"ekg"})}, {"Images/ekg", Picture(1, 1)}});
  const Case original = CaseLoader::GetCaseDataFromBytes(
      Zip({{"case.dat", CaseXml({"roe"})}, {"case.info", InfoXml("C1")}, {"M.kcf", machine}, {"Images/roe", Picture(2, 2)}}));
  // The pictures hold 20 and 11 bytes in the original. The full copy keeps the 20 of the case
  // record but drops those of the machine, and the XML copy drops both; the ids stay in each copy.
  const struct {
    bool xmlClone;
    const char* summary;
  } rows[] = {
      {false, "id=C1 case=Fall [roe:20:0] | M [ekg:0:-1]"},
      {true, "id=C1 case=Fall [roe:0:-1] | M [ekg:0:-1]"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.xmlClone ? "xml" : "full");
    const Case copy = original.Copy(r.xmlClone);
    EXPECT_EQ(Summary(copy), r.summary);
    // Different pointers show that the copy has records of its own, down to the single picture
    // record, so changing the copy cannot reach the original.
    EXPECT_NE(copy.CaseData(), original.CaseData());
    EXPECT_NE(copy.InfoData(), original.InfoData());
    EXPECT_NE(copy.StateMachineData().at(0), original.StateMachineData().at(0));
    EXPECT_NE(copy.CaseData()->ImageIDs().at(0), original.CaseData()->ImageIDs().at(0));
  }
  EXPECT_EQ(Summary(original), "id=C1 case=Fall [roe:20:0] | M [ekg:11:0]");
  Case empty;
  // A case may have no info record at all: its ID is then absent, and a copy keeps the null
  // instead of making a record.
  empty.SetInfoData(nullptr);
  EXPECT_FALSE(empty.CaseID().has_value());
  EXPECT_EQ(empty.Copy(false).InfoData(), nullptr);
}

TEST(CaseLoaderTest, DecodingOnManyThreadsEqualsDecodingOneAfterAnother) {
  std::vector<platform::ByteArray> archives;
  // Each archive has its own names, ids and pixel seed, so data mixed up between two threads would
  // show in the summaries.
  for (int i = 0; i < 8; ++i) {
    const std::string id = "pic" + std::to_string(i);
    const auto machine = Zip({{"data.kcd", MachineXml("M" + std::to_string(i), {id})}, {"Images/" + id, Picture(8, 8, i)}});
    archives.push_back(Zip({{"case.dat", CaseXml({id}, "Fall" + std::to_string(i))},
                            {"case.info", InfoXml("C" + std::to_string(i))},
                            {"M.kcf", machine},
                            {"Images/" + id + ".raw", Picture(4, 4, i)}}));
  }
  // The result list has its full size before any thread starts. Each thread writes only its own
  // element, so no lock is needed and no element moves.
  std::vector<std::string> sequential, parallel(archives.size());
  for (const auto& a : archives) sequential.push_back(Summary(CaseLoader::GetCaseDataFromBytes(a)));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < archives.size(); ++i)
    threads.emplace_back([&, i] { parallel[i] = Summary(CaseLoader::GetCaseDataFromBytes(archives[i])); });
  // The results may be compared, and the captured locals may go out of scope, only once each
  // thread has ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(parallel, sequential);
}

TEST(CaseLoaderTest, ReadsTheShippedCaseFromItsFile) {
  const Case c = CaseLoader::GetCaseData((Assets() / "CaseFiles" / "Pneumonie.kxc").string());
  EXPECT_EQ(platform::TextOf(c.CaseID()), "Case_Pneumonie");
  ASSERT_EQ(c.StateMachineData().size(), 2u);
  EXPECT_TRUE(c.StateMachineData()[0]->IsMainData());
  // Only the part from the first machine on is compared. The 776 bytes are the 8-byte header and
  // 768 pixel bytes, which makes 256 pixels.
  EXPECT_EQ(Summary(c).substr(Summary(c).find('|')), "| Pneumonie_Haupt [Roe_Thorax_Pneumonie:776:150] | Pneumonie_Hypoxie");
  EXPECT_THROW(CaseLoader::GetCaseData("no/such.kxc"), KovantException);
}

TEST(CaseLoaderTest, APictureListedManyTimesIsInflatedOnceAndCopiedToEachRecord) {
  const platform::ByteArray picture = Picture(40, 40, 9);  // 4808 bytes
  const std::vector<std::string> twelve(12, "roe");
  std::vector<std::string> listed = twelve;
  listed.push_back("ROE");  // the same entry: the look-up ignores letter case
  const platform::ByteArray caseDat = CaseXml(listed);
  const platform::ByteArray machineDat = MachineXml("M", twelve);
  const struct {
    const char* where;
    platform::ByteArray archive;
    std::uint64_t xml;  // the XML entries the read inflates besides the picture
  } rows[] = {
      {"case record", Zip({{"case.dat", caseDat}, {"Images/roe", picture}}), caseDat.size()},
      {"state machine", Zip({{"M.kcf", Zip({{"data.kcd", machineDat}, {"Images/roe.raw", picture}})}}), 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.where);
    // Large enough not to stop the read, so that the counters afterwards show what the archive
    // really needs.
    platform::InflateBudget budget(std::uint64_t{1} << 30);
    const Case c = CaseLoader::ReadCase(r.archive, nullptr, budget);
    const auto& images = c.StateMachineData().empty() ? c.CaseData()->ImageIDs() : c.StateMachineData()[0]->ImageIDs();
    ASSERT_GE(images.size(), 12u);
    for (const auto& image : images) EXPECT_TRUE(image->Data() == picture) << platform::TextOf(image->ID());
    EXPECT_NE(images[0]->Data().data(), images[1]->Data().data());  // each record owns its bytes
    // The picture was inflated once; the other records hold copies, which
    // count against the budget as well.
    const std::uint64_t nested = c.StateMachineData().empty() ? 0 : budget.Inflated() - picture.size();
    EXPECT_EQ(budget.Inflated(), r.xml + nested + picture.size());
    // One record takes the inflated bytes and each further one a counted copy: 13 records in the
    // case row add 12 * 4808 = 57696 bytes, 12 in the machine row add 11 * 4808 = 52888.
    EXPECT_EQ(budget.Used(), budget.Inflated() + (images.size() - 1) * picture.size());
    // A budget that holds exactly that reads; one byte less fails naming
    // the picture's entry.
    EXPECT_NO_THROW(CaseLoader::GetCaseDataFromBytes(r.archive, budget.Used()));
    // The error names the entry as the archive stores it, with its .raw ending and the nested
    // archive in front, and not by the ID from the record.
    const std::string entry = c.StateMachineData().empty() ? "Images/roe" : "M.kcf!Images/roe.raw";
    try {
      CaseLoader::GetCaseDataFromBytes(r.archive, budget.Used() - 1);
      ADD_FAILURE() << "read";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), "Reading the case archive inflates more than " + std::to_string(budget.Used() - 1) +
                                     " bytes (at the entry " + entry + ").");
    }
  }
}

// Each exact budget is the sum of the entries inflated up to the named one, less one byte. A
// nested archive counts twice over, first as an entry of the outer archive and then through what
// is inflated from it. The last row states 100 bytes but inflates to 4 MiB, so only counting the
// real output against its 2 MiB can stop it.
TEST(CaseLoaderTest, AReadPastItsBudgetFailsNamingTheEntryAndKeepsNothing) {
  const auto big = Picture(64, 64);
  const auto machineXml = MachineXml("M", {"ekg"});
  const auto machine = Zip({{"data.kcd", machineXml}, {"Images/ekg", big}});
  const auto caseXml = CaseXml();
  const auto bytes = [](std::uint64_t n) { return std::to_string(n) + " bytes"; };
  const struct {
    const char* what;
    platform::ByteArray archive;
    std::uint64_t budget;  // one byte short of what the read needs up to the entry
    std::string entry;
  } rows[] = {
      {"case.dat", Zip({{"case.info", InfoXml("C")}, {"case.dat", CaseXml({}, std::string(9000, 'x'))}}),
       InfoXml("C").size() + CaseXml({}, std::string(9000, 'x')).size() - 1, "case.dat"},
      {"the nested archive", Zip({{"case.dat", caseXml}, {"sub/M.kcf", machine}}), caseXml.size() + machine.size() - 1,
       "sub/M.kcf"},
      {"a picture in the nested archive", Zip({{"M.kcf", machine}}), machine.size() + machineXml.size() + big.size() - 1,
       "M.kcf!Images/ekg"},
      {"a picture that inflates past its stated size",
       platform::testing::ZipBomb({{"case.dat", CaseXml({"bomb"})}}, "Images/bomb", 4, 100), std::uint64_t{2} << 20,
       "Images/bomb"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      CaseLoader::GetCaseDataFromBytes(r.archive, r.budget);
      ADD_FAILURE() << "read";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), "Reading the case archive inflates more than " + platform::BudgetText(r.budget) +
                                     " (at the entry " + r.entry + ").");
    }
    // One byte more and the read gets past the entry (the bomb aside,
    // which goes on for megabytes).
    if (r.budget >= (std::uint64_t{1} << 20)) continue;
    // The read may still fail at a later entry, so only the entry named is checked. The closing
    // bracket in the searched text keeps sub/M.kcf apart from an entry inside that archive.
    try {
      CaseLoader::GetCaseDataFromBytes(r.archive, r.budget + 1);
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText().find("(at the entry " + r.entry + ")"), std::string::npos) << e.MessageText();
    }
  }
  // Read from a file, the error names it; a state machine archive read on
  // its own reports the picture as GetState does, with the budget as cause.
  platform::testing::TempFolder folder("budget_file");
  folder.Write("Fall.kxc", std::string_view(reinterpret_cast<const char*>(rows[0].archive.data()), rows[0].archive.size()));
  try {
    // The first row's case.dat holds a name of 9000 characters, so 8000 bytes run out there.
    CaseLoader::GetCaseData(folder.Path("Fall.kxc"), 8000);
    ADD_FAILURE() << "read";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "Reading the case archive " + folder.Path("Fall.kxc") + " inflates more than " +
                                   bytes(8000) + " (at the entry case.dat).");
  }
  try {
    // Here the machine archive is the input and not an entry, so its own size does not count: the
    // budget is one byte short of data.kcd and the 12296 bytes of the picture.
    CaseLoader::GetState(machine, machineXml.size() + big.size() - 1);
    ADD_FAILURE() << "read";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "Could not load the texture [ekg]");
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->MessageText(), "Reading the state machine archive inflates more than " +
                                                     bytes(machineXml.size() + big.size() - 1) +
                                                     " (at the entry Images/ekg).");
  }
}

namespace {

// The address space a bomb is read in: far less than what the archive
// inflates to, twice the default budget.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

// Runs in the death test's child: exits 0 with the reader's message on
// standard error when the read fails with KovantException, 3 when memory
// ran out, 2 when it read.
[[noreturn]] void ReadUnderTheLimit(const platform::ByteArray& archive) {
  // Exit code 4 means the limit could not be set. The test accepts only 0, so a read without the
  // intended limit cannot pass unnoticed.
  if (!LimitAddressSpace(kAddressSpace)) std::_Exit(4);
  try {
    CaseLoader::GetCaseDataFromBytes(archive);
  } catch (const KovantException& e) {
    std::fprintf(stderr, "%s\n", e.MessageText().c_str());
    // Leaves at once, without running destructors of static objects or exit handlers, so nothing
    // but the read decides the exit code.
    std::_Exit(0);
  } catch (const std::bad_alloc&) {
    std::_Exit(3);
  }
  std::_Exit(2);
}

}  // namespace

TEST(CaseLoaderTest, ABombEndsWithTheBudgetsErrorWithinALimitedAddressSpace) {
  // The child runs in a fresh process: the heaps other tests' threads left
  // reserved would count against its limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 3 GiB of zeros in an archive of about 3 MB, under a picture's name; its
  // stated size is the truth (refused before inflating) or 1000 bytes
  // (refused once the output passes the default budget of 512 MiB).
  for (const std::optional<std::uint32_t> stated : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(1000)}) {
    SCOPED_TRACE(stated ? "stated 1000 bytes" : "stated truly");
    // The size is given in MiB: 3072 of them are the 3 GiB, three times the address space the
    // child may use.
    const auto bomb = platform::testing::ZipBomb({{"case.dat", CaseXml({"bomb"})}}, "Images/bomb", 3072, stated);
    // The archive itself has to stay small, so that holding it takes up next to nothing of the
    // child's limit.
    ASSERT_LT(bomb.size(), std::size_t{4} << 20);
    // The pattern is matched against standard error from its very start. The note about a missing
    // limit goes to standard output and so does not disturb it.
    EXPECT_EXIT(ReadUnderTheLimit(bomb), ::testing::ExitedWithCode(0),
                "^Reading the case archive inflates more than 512 MiB \\(at the entry Images/bomb\\)\\.\n$");
  }
}
