// The shell StateMachineData::ShareStates makes for a patient: whichever
// way it is made, it holds what the XML form of the machine without its
// states reads back (the texts, the run-time record, the images without
// bytes or container, the version, each a new object) and the machine's
// own states, and writes the same XML. Checked against that XML copy over
// the shipped machines and seeded machines whose texts, images and
// run-time records the XML form keeps or changes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Paths.h"
#include "platform/testing/FileText.h"

namespace {

namespace fs = std::filesystem;

std::string Xml(const Ptr<StateMachineData>& machine) {
  return SerializationHelper::WriteDataToString<StateMachineData>(machine, false);
}

// The shell as the XML copy of the machine without its states gives it,
// with the machine's states.
Ptr<StateMachineData> XmlShell(const StateMachineData& m) {
  auto bare = std::make_shared<StateMachineData>();
  bare->SetDescription(m.Description());
  bare->SetFileName(m.FileName());
  bare->SetName(m.Name());
  bare->SetImageIDs(m.ImageIDs());
  bare->SetIsMainData(m.IsMainData());
  bare->SetRuntimeData(m.RuntimeData());
  bare->SetParallel(m.Parallel());
  bare->SetVersion(m.Version());
  Ptr<StateMachineData> shell = ObjectCopier::XmlClone<StateMachineData>(bare);
  shell->SetStartState(m.StartState());
  shell->SetStates(m.States());
  return shell;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every member of the shell against the XML copy's, and that the shell
// holds nothing of the source but its states.
void ExpectShellAsXmlCopy(const StateMachineData& source, const StateMachineData& shell,
                          const StateMachineData& xml) {
  EXPECT_EQ(shell.Description(), xml.Description());
  EXPECT_EQ(shell.FileName(), xml.FileName());
  EXPECT_EQ(shell.Name(), xml.Name());
  EXPECT_EQ(shell.IsMainData(), xml.IsMainData());
  EXPECT_EQ(shell.Parallel(), xml.Parallel());
  EXPECT_TRUE(shell.SharesStates());
  EXPECT_EQ(shell.StartState(), source.StartState());
  EXPECT_EQ(shell.States(), source.States());

  ASSERT_NE(shell.RuntimeData(), nullptr);
  ASSERT_NE(xml.RuntimeData(), nullptr);
  EXPECT_NE(shell.RuntimeData(), source.RuntimeData());
  const SM_RuntimeData& a = *shell.RuntimeData();
  const SM_RuntimeData& b = *xml.RuntimeData();
  EXPECT_EQ(a.CurrentStateID, b.CurrentStateID);
  EXPECT_EQ(a.EKGMonitor, b.EKGMonitor);
  EXPECT_EQ(a.EnterTime(), b.EnterTime());
  EXPECT_EQ(a.TriggerRandomTransition.Count(), b.TriggerRandomTransition.Count());
  EXPECT_EQ(a.TransitionHistory.size(), b.TransitionHistory.size());
  EXPECT_EQ(a.ActionResults.size(), b.ActionResults.size());
  EXPECT_EQ(a.Anamnesis.size(), b.Anamnesis.size());
  EXPECT_EQ(a.CorrectDiagnoses, b.CorrectDiagnoses);
  EXPECT_EQ(a.Trigger.size(), b.Trigger.size());
  EXPECT_EQ(a.SubStateMachines.Count(), 0u);
  EXPECT_EQ(a.ParallelStateMachines.Count(), 0u);
  EXPECT_EQ(a.ResuscitationData() != nullptr, b.ResuscitationData() != nullptr);
  if (source.RuntimeData() && source.RuntimeData()->ResuscitationData()) {
    EXPECT_NE(a.ResuscitationData(), source.RuntimeData()->ResuscitationData());
  }

  ASSERT_EQ(shell.ImageIDs().size(), xml.ImageIDs().size());
  for (std::size_t i = 0; i < shell.ImageIDs().size(); ++i) {
    SCOPED_TRACE(testing::Message() << "image " << i);
    const Ptr<ImageInfo>& p = shell.ImageIDs()[i];
    const Ptr<ImageInfo>& q = xml.ImageIDs()[i];
    ASSERT_EQ(p == nullptr, q == nullptr);
    if (!p) continue;
    EXPECT_NE(p, source.ImageIDs()[i]);
    EXPECT_EQ(typeid(*p), typeid(*q));
    EXPECT_EQ(p->Data(), q->Data());
    EXPECT_EQ(p->Container(), q->Container());
    EXPECT_EQ(p->Path(), q->Path());
    EXPECT_EQ(p->ReferenceCount(), q->ReferenceCount());
    EXPECT_EQ(p->ID(), q->ID());
    EXPECT_EQ(p->Name(), q->Name());
    EXPECT_TRUE(SameBits(p->Version(), q->Version())) << p->Version() << " / " << q->Version();
    EXPECT_EQ(p->SourceURL(), q->SourceURL());
    EXPECT_EQ(p->SourceAuthor(), q->SourceAuthor());
    EXPECT_EQ(p->SourceLicense(), q->SourceLicense());
    EXPECT_EQ(p->ImageHash(), q->ImageHash());
  }

  ASSERT_EQ(shell.Version() == nullptr, xml.Version() == nullptr);
  if (shell.Version()) {
    EXPECT_NE(shell.Version(), source.Version());
    EXPECT_EQ(typeid(*shell.Version()), typeid(*xml.Version()));
    EXPECT_EQ(shell.Version()->ToString(), xml.Version()->ToString());
  }
}

// Makes the shell both ways and compares them: members, XML bytes, and a
// failure of the XML copy must be the shell's failure too.
void CheckShell(const Ptr<StateMachineData>& machine) {
  const std::string before = Xml(machine);
  std::optional<std::string> xmlFailure;
  Ptr<StateMachineData> xml;
  try {
    xml = XmlShell(*machine);
  } catch (const std::exception& e) {
    xmlFailure = e.what();
  }
  if (xmlFailure) {
    try {
      StateMachineData::ShareStates(machine);
      ADD_FAILURE() << "the XML copy fails with '" << *xmlFailure << "', the shell does not";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), *xmlFailure);
    }
    return;
  }
  Ptr<StateMachineData> shell = StateMachineData::ShareStates(machine);
  ASSERT_NE(shell, nullptr);
  ExpectShellAsXmlCopy(*machine, *shell, *xml);
  EXPECT_EQ(Xml(shell), Xml(xml));
  EXPECT_EQ(Xml(machine), before) << "making the shell changed the machine";
}

// The texts of one seeded machine: pieces the XML form keeps, and in at
// most one of the texts one piece it does not keep as it is (a carriage
// return, a control character, NUL, broken or excluded UTF-8), so that the
// machine tells which piece decides the way its shell is made.
class SeededTexts {
public:
  explicit SeededTexts(std::mt19937& rng) : m_rng(rng), m_odd(static_cast<int>(rng() % 24)) {}

  Str Next() {
    static const std::vector<std::string> kept = {
        "", "a", "Röntgen Thorax", "  ", " vorn", "hinten ", "\t", "\n", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
        "<&>\"'", "]]>", "Images/Roe_Thorax_Pneumonie.raw", "Ein recht langer Text, der nicht mehr in die kurze Form passt"};
    static const std::vector<std::string> odd = {
        "\r", "\r\n", "\x01", "\x1f", std::string(1, '\0'), "\x7f", "\xc3", "\xc3" "a", "\x80", "\xc0\x80",
        "\xe0\x80\x80", "\xed\xa0\x80", "\xef\xbf\xbe", "\xef\xbf\xbf", "\xc2\x85", "\xe2\x80\xa8",
        "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "\xe2\x82"};
    const bool isOdd = m_count++ == m_odd;
    if (!isOdd && m_rng() % 7 == 0) return std::nullopt;
    std::string text;
    const int n = static_cast<int>(m_rng() % 4);
    const int at = isOdd ? static_cast<int>(m_rng() % (n + 1)) : -1;
    for (int i = 0; i <= n; ++i) {
      if (i == at) text += odd[m_rng() % odd.size()];
      if (i < n) text += kept[m_rng() % kept.size()];
    }
    return text;
  }

private:
  std::mt19937& m_rng;
  int m_odd;
  int m_count = 0;
};

// Versions whose XML form reads back the same and some that do not (NaNs
// other than the one the text reads back as).
float SeededFloat(std::mt19937& rng) {
  static const std::uint32_t kBits[] = {0x7fc00000u, 0xffc00000u, 0x7fa00001u, 0x7f800001u, 0x80000000u,
                                        0x00000001u, 0x7f800000u, 0xff800000u};
  switch (rng() % 5) {
    case 0: return static_cast<float>(rng() % 5);
    case 1: return static_cast<float>(rng() % 1000) / 7.0f;
    default: {
      const std::uint32_t bits = rng() % 3 ? kBits[rng() % std::size(kBits)] : static_cast<std::uint32_t>(rng());
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
  }
}

Ptr<StateData> SeededState(int n) {
  auto state = std::make_shared<StateData>();
  state->SetID(std::string("S") + std::to_string(n));
  return state;
}

Ptr<StateMachineData> SeededMachine(std::mt19937& rng) {
  SeededTexts texts(rng);
  auto m = std::make_shared<StateMachineData>();
  m->SetDescription(texts.Next());
  m->SetFileName(texts.Next());
  m->SetName(texts.Next());
  m->SetIsMainData(rng() % 2 == 0);
  m->SetParallel(rng() % 3 == 0);
  if (rng() % 5) m->SetStartState(SeededState(0));
  std::vector<Ptr<StateData>> states;
  for (int i = 1, n = static_cast<int>(rng() % 3); i <= n; ++i) states.push_back(SeededState(i));
  // A state listed as start state and member of States as well.
  if (m->StartState() && rng() % 6 == 0) states.push_back(m->StartState());
  m->SetStates(states);

  std::vector<Ptr<ImageInfo>> images;
  for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) {
    if (rng() % 15 == 0) {
      images.push_back(nullptr);
      continue;
    }
    auto image = std::make_shared<ImageInfo>();
    if (rng() % 2) image->SetData(platform::ByteArray{0x89, 0x50, 0x4E, 0x47, static_cast<std::uint8_t>(rng())});
    if (rng() % 3 == 0) image->SetContainer(m.get());
    image->SetPath(texts.Next());
    image->SetReferenceCount(static_cast<int>(rng() % 5) - 1);
    image->SetID(texts.Next());
    image->SetName(texts.Next());
    image->SetVersion(SeededFloat(rng));
    image->SetSourceURL(texts.Next());
    image->SetSourceAuthor(texts.Next());
    image->SetSourceLicense(texts.Next());
    image->SetImageHash(texts.Next());
    images.push_back(image);
  }
  m->SetImageIDs(images);

  switch (rng() % 8) {
    case 0: m->SetRuntimeData(nullptr); break;
    case 1: {
      // A filled run-time record (as a saved machine holds it).
      auto& rt = *m->RuntimeData();
      switch (rng() % 5) {
        case 0: rt.TriggerRandomTransition.SetItem("T1", 42); break;
        case 1: {
          auto entry = std::make_shared<TransitionHistoryEntry>();
          entry->NextState = std::string("S1");
          rt.TransitionHistory.push_back(entry);
          break;
        }
        case 2: rt.CorrectDiagnoses.push_back(std::string("D1")); break;
        case 3: rt.SetResuscitationData(std::make_shared<ResuscitationData>()); break;
        default: rt.Trigger.push_back(std::make_shared<Trigger>()); break;
      }
      [[fallthrough]];
    }
    default: {
      auto& rt = *m->RuntimeData();
      rt.CurrentStateID = texts.Next().value_or(std::string());
      rt.EKGMonitor = texts.Next().value_or(std::string());
      rt.SetEnterTime(static_cast<int>(rng() % 2000) - 100);
      break;
    }
  }
  if (rng() % 5) m->SetVersion(std::make_shared<VersionData>(static_cast<int>(rng() % 3), static_cast<int>(rng() % 4),
                                                             static_cast<int>(rng()) - 7));
  return m;
}

class MachineShellTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

TEST_F(MachineShellTest, TheShippedMachinesShellsHoldWhatTheirXmlCopyHolds) {
  // The content folder defaults to the source tree's assets folder.
  const fs::path root = fs::path(platform::Paths::ContentFolder());
  const fs::path files[] = {
      "cases/Pneumonie/Pneumonie_Haupt.kcf/data.kcd",
      "cases/Pneumonie/Pneumonie_Hypoxie.kcf/data.kcd",
      "cases/Hypoglykaemie/Hypoglykaemie_Haupt.kcf/data.kcd",
      "Substates/KritischeWerte.kcd",
      "../fuzz/corpus/fuzz_data_files/submachine.kcd",
  };
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    auto machine = SerializationHelper::ReadUTF8DataFromXMLString<StateMachineData>(
        platform::testing::FileText((root / file).string()));
    ASSERT_NE(machine, nullptr);
    CheckShell(machine);
    // As the content loader leaves it: the pictures' bytes read, each
    // image knowing its machine.
    for (const Ptr<ImageInfo>& image : machine->ImageIDs()) {
      image->SetData(platform::ByteArray{1, 2, 3});
      image->SetContainer(machine.get());
    }
    CheckShell(machine);
  }
}

TEST_F(MachineShellTest, SeededMachinesShellsHoldWhatTheirXmlCopyHolds) {
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Some machines are made while change notices are on.
    const bool notices = seed % 10 == 0;
    PropertyChangedNotificationInterceptor::SetEnabled(notices);
    CheckShell(SeededMachine(rng));
    PropertyChangedNotificationInterceptor::SetEnabled(false);
    if (HasFatalFailure()) return;
  }
}

TEST_F(MachineShellTest, ShellsOfOneMachineShareOnlyTheStates) {
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  machine->SetStartState(std::make_shared<StateData>());
  auto image = std::make_shared<ImageInfo>();
  image->SetID(std::string("Bild"));
  image->SetData(platform::ByteArray{1, 2});
  machine->SetImageIDs({image});
  machine->SetVersion(std::make_shared<VersionData>(0, 2, 3));
  Ptr<StateMachineData> a = StateMachineData::ShareStates(machine);
  Ptr<StateMachineData> b = StateMachineData::ShareStates(machine);
  EXPECT_EQ(a->StartState(), b->StartState());
  EXPECT_NE(a->RuntimeData(), b->RuntimeData());
  EXPECT_NE(a->ImageIDs()[0], b->ImageIDs()[0]);
  EXPECT_TRUE(a->ImageIDs()[0]->SharesStoredMembersWith(*image));
  EXPECT_TRUE(b->ImageIDs()[0]->SharesStoredMembersWith(*image));
  EXPECT_NE(a->Version(), b->Version());
  // A write into one shell's record shows in neither the other nor the
  // machine.
  const std::string machineXml = Xml(machine), bXml = Xml(b);
  a->RuntimeData()->CurrentStateID = "S9";
  a->ImageIDs()[0]->SetName(std::string("anders"));
  a->Version()->Setv3(99);
  a->SetName(std::string("Patient A"));
  EXPECT_EQ(Xml(machine), machineXml);
  EXPECT_EQ(Xml(b), bXml);
  EXPECT_FALSE(a->ImageIDs()[0]->SharesStoredMembersWith(*image));
  EXPECT_EQ(a->ImageIDs()[0]->Name(), Str("anders"));
  EXPECT_EQ(a->ImageIDs()[0]->ID(), Str("Bild"));
  EXPECT_EQ(image->Name(), std::nullopt);
  EXPECT_EQ(image->Data(), (platform::ByteArray{1, 2}));
}

}  // namespace
