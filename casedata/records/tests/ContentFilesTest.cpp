// The first shipped content (assets/): the medical catalogue, the game data
// and the patient name pool read, write back byte for byte as themselves and
// answer the look-ups the game makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/GameData.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/testing/FileText.h"
#include "scripting/qsl/Interpreter.h"

namespace {

// A file of the shipped content (the content folder defaults to the source
// tree's assets folder).
std::filesystem::path Asset(const char* name) {
  return std::filesystem::path(platform::Paths::ContentFolder()) / name;
}

std::string ReadFile(const std::filesystem::path& path) { return platform::testing::FileText(path.string()); }

// Reads the asset as the content loader does, writes it back as the editor
// writes data files (UTF-8, indented) and compares the bytes. With
// NA_UPDATE_GOLDEN set the written form replaces the file (after authoring).
template <class T>
DocValue<T> RoundTrip(const char* name) {
  const auto path = Asset(name);
  // An unreadable or empty file fails here, but as an EXPECT it does not stop the function, so the
  // read below still runs.
  const std::string original = ReadFile(path);
  EXPECT_FALSE(original.empty()) << path;
  // DocValue<T> is a shared pointer for a record class such as MedicalData and the vector itself
  // for a list, so callers test a record for null and a list for its size.
  auto value = SerializationHelper::ReadUTF8DataFromXMLString<T>(original);
  const auto& reg = casedata::Types();
  const std::string written =
      platform::XmlObjectSerializer::Write(reg, reg.TypeOf<DocValue<T>>(), &value, {true, "utf-8"});
  // The file is replaced after its old bytes were taken into original, and the comparison below
  // still uses those. A run that changes a file therefore reports a mismatch once; the next run
  // compares against the new bytes.
  if (std::getenv("NA_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
  // Comparing to a bool keeps two whole data files out of the failure output; only the name is
  // printed.
  EXPECT_TRUE(written == original) << name << " does not write back as itself";
  return value;
}

// Holds the catalogue that the tests share. It is read once for the suite, so a test must not
// change it: whatever it alters would be seen by the tests that run later. Tests that need to
// modify a value work on a clone.
class ContentFilesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The types have to be registered before RoundTrip asks the registry for them.
    casedata::EnsureTypesRegistered();
    s_catalogue = RoundTrip<MedicalData>("GameData/develop/MedicalData_0.2.3.kmd");
  }
  // Releases the catalogue when the last test of the suite is done instead of leaving it to static
  // destruction at program exit.
  static void TearDownTestSuite() { s_catalogue.reset(); }
  static Ptr<MedicalData> s_catalogue;
};
Ptr<MedicalData> ContentFilesTest::s_catalogue;

TEST_F(ContentFilesTest, CatalogueIsOfTheCurrentVersion) {
  // The ASSERTs stop the test before a null pointer is dereferenced on the following line.
  ASSERT_NE(s_catalogue, nullptr);
  ASSERT_NE(s_catalogue->Version(), nullptr);
  EXPECT_TRUE(VersionData::Equal(s_catalogue->Version(), VersionData::CurrentVersion()));
}

TEST_F(ContentFilesTest, CatalogueHoldsEveryVitalSignWithSaneRanges) {
  const auto& md = *s_catalogue;
  std::set<std::string> ids;
  for (const auto& v : md.PatientStats) ids.insert(*v->ID());
  // The set turns the look-up into 0 or 1, so each of these IDs must be present. The last three
  // are plain strings, the others come from the fixed IDs.
  for (const char* id : {MedDataIDs::HeartRate, MedDataIDs::BloodpressureSys, MedDataIDs::BloodpressureDia,
                         MedDataIDs::OxygenSaturation, MedDataIDs::Temperature, MedDataIDs::BreathingRate, "Age",
                         "Weight", "Height"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ids.count(id), 1u);
  }
  for (const auto& lab : md.NumericLabs()) {
    SCOPED_TRACE(*lab->ID());
    // The ranges must nest: Limit()->Min() <= Min() <= Max() <= Limit()->Max(). A norm of 3 to 5
    // within limits of 1 to 9 passes, while limits of 4 to 9 would fail on the lower end.
    ASSERT_NE(lab->Limit(), nullptr);
    EXPECT_LE(lab->Min(), lab->Max());
    EXPECT_LE(lab->Limit()->Min(), lab->Min());
    EXPECT_GE(lab->Limit()->Max(), lab->Max());
    EXPECT_FALSE(lab->IsOutOfNorm()) << "the template value lies in its norm";
    EXPECT_NE(md.GetName(lab->ID()), std::nullopt);
    // A clone draws inside its norm and writes a result text.
    auto copy = std::dynamic_pointer_cast<LabData>(lab->Clone(nullptr));
    // SetRandomValue changes the object, which is why it runs on the clone and not on the shared
    // catalogue entry.
    copy->SetRandomValue();
    EXPECT_FALSE(copy->IsOutOfNorm());
    EXPECT_FALSE(platform::IsNullOrEmpty(copy->GetLabResult()));
  }
  EXPECT_GE(md.NumericLabs().size(), 25u);
  // NumericLabs is a proper part of PatientStats, so at least one value of the patient has to be
  // something other than a numeric lab.
  EXPECT_LT(md.NumericLabs().size(), md.PatientStats.size()) << "text values are there too";
}

TEST_F(ContentFilesTest, UrineStripValues) {
  int strip = 0;
  for (const auto& lab : s_catalogue->NumericLabs()) {
    // Only the urine group counts here; the other numeric labs have norms and results of their
    // own.
    if (lab->Group() != StaticStrings::LabGroupUrin) continue;
    ++strip;
    EXPECT_EQ(lab->GetNorm(), "");
    // Although these entries are numeric labs, their result reads as a word and not as a number.
    EXPECT_EQ(lab->GetLabResult(), Str("Negativ"));
  }
  EXPECT_EQ(strip, 5);
}

TEST_F(ContentFilesTest, LabLookups) {
  const auto& md = *s_catalogue;
  auto k = md.GetMeasurementInfo("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->Name(), Str("Kalium"));
  EXPECT_EQ(k->LabGroupID, Str("Elektrolyte"));
  EXPECT_GT(k->Duration, 0);
  // Comparing vectors checks the order as well as the content, so moving a profile within the
  // answer fails the test just as a missing one does.
  EXPECT_EQ(md.GetProfilesThatIncludeLab("CRP"),
            (std::vector<Str>{Str("LP_Basis"), Str("LP_Oberbauch"), Str("LP_Sepsis")}));
  EXPECT_EQ(md.GetProfilesThatIncludeLab("TROP"), (std::vector<Str>{Str("LP_Kardial")}));
  // Every orderable value is a value of the patient and every profile entry
  // an orderable value.
  std::set<std::string> stats;
  for (const auto& v : md.PatientStats) stats.insert(*v->ID());
  for (const auto& lab : md.Labs) EXPECT_EQ(stats.count(*lab->ID()), 1u) << *lab->ID();
  // GetMeasurementInfo is asked by ID for each entry of each profile; a null answer means that the
  // profile names a lab that cannot be ordered.
  for (const auto& profile : md.LabProfiles)
    for (const auto& lab : profile->Labs) EXPECT_NE(md.GetMeasurementInfo(lab->ID()), nullptr) << *lab->ID();
  auto age = md.GetGeneralValue("Age");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->Unit(), Str("Jahre"));
}

TEST_F(ContentFilesTest, ActionsAndTheirDefaultResults) {
  const auto& md = *s_catalogue;
  const auto& all = md.AllExaminations();
  EXPECT_EQ(all.size(), md.Examinations.size() + md.Konsils.size());
  EXPECT_GE(all.size(), 12u);
  // Compares addresses: a second call must hand out the same list object, not a newly built one,
  // so references taken from it, like all above, refer to one list.
  EXPECT_EQ(&all, &md.AllExaminations());
  // Collects the IDs of examinations, consultations, treatments, specials and transfers. The two
  // loops below then check both directions: each result belongs to a known action, and each action
  // has a name and a result of its own.
  std::set<std::string> actionIds;
  for (const auto& e : all) actionIds.insert(*e->ID());
  for (const auto& t : md.AllTreatments()) actionIds.insert(*t->ID());
  for (const auto& s : md.Specials) actionIds.insert(*s->ID());
  for (const auto& t : md.TransferOptions) actionIds.insert(*t->ID());
  for (const auto& r : md.ActionResults) EXPECT_EQ(actionIds.count(*r->ActionID()), 1u) << *r->ActionID();
  for (const auto& id : actionIds) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(platform::IsNullOrEmpty(md.GetName(id)));
    auto result = md.GetActionResult(id);
    ASSERT_NE(result, nullptr);
    // The text of a result must split into at least one pair, since the game data stores it as a
    // single string.
    EXPECT_FALSE(ActionResult::GetCategorisedResult(result->Text()).empty());
  }
  auto ekg = md.GetActionResult("EX_EKG");
  auto pairs = ActionResult::GetCategorisedResult(ekg->Text());
  // An ASSERT, because pairs[0] is read next. Each pair holds the category first and the finding
  // second.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0]->First(), Str("Rhythmus"));
  EXPECT_EQ(pairs[0]->Second(), Str("Sinusrhythmus, 76/min"));
  EXPECT_EQ(md.GetName("EX_EKG"), Str("12-Kanal-EKG"));
  for (const auto& e : md.Examinations) EXPECT_EQ(e->ActionType(), ActionTypes::Examination);
  for (const auto& t : md.MedicinalTreatments) {
    EXPECT_EQ(t->ActionType(), ActionTypes::Treatment);
    ASSERT_NE(t->Drug, nullptr);
    // A negative duration of the drug stands for a treatment without an end. The check works both
    // ways: a duration of 0 or more must not be reported as running indefinitely.
    EXPECT_EQ(t->RunsIndefinitely(), t->Drug->Duration() < 0) << *t->ID();
  }
  ASSERT_FALSE(md.Specials.empty());
  // The position matters, not just the presence: resuscitation has to be the first special in the
  // file.
  EXPECT_EQ(md.Specials[0]->ID(), Str(StaticStrings::Resuscitation));
}

TEST_F(ContentFilesTest, TransferTargetsAreTheFixedOnes) {
  std::set<std::string> ids;
  for (const auto& t : s_catalogue->TransferOptions) ids.insert(*t->ID());
  // Set equality fails on a missing target and equally on an additional one, so a new transfer
  // option needs an entry here.
  EXPECT_EQ(ids, (std::set<std::string>{StaticStrings::IntensiveCareUnit, StaticStrings::IntermediateCare,
                                        StaticStrings::NormalStation, StaticStrings::OP, StaticStrings::Release,
                                        StaticStrings::DifferentHospital, StaticStrings::Morgue}));
}

TEST_F(ContentFilesTest, DiagnosesAndQuestions) {
  const auto& md = *s_catalogue;
  EXPECT_GE(md.AvailableDiagnosis.size(), 10u);
  // The list and the look-up must have the same number of entries, so no diagnosis may be in one
  // and lacking in the other.
  EXPECT_EQ(md.AvailableDiagnosis.size(), static_cast<std::size_t>(md.Diagnoses.Count()));
  for (const auto& d : md.AvailableDiagnosis) {
    EXPECT_EQ(d->ActionType(), ActionTypes::Diagnosis);
    ASSERT_TRUE(d->Keywords());
    EXPECT_FALSE(d->Keywords()->empty());
  }
  // A fixed seed makes GetRandomAnswer draw the same answers in each run, so a failure can be
  // repeated. One answer is drawn per question.
  QuestionData::Generator().Seed(4);
  EXPECT_GE(md.StandardQuestions.Count(), 10);
  for (const auto& q : md.StandardQuestions) {
    SCOPED_TRACE(*q->ID());
    EXPECT_FALSE(platform::IsNullOrEmpty(q->GetRandomAnswer()));
    EXPECT_FALSE(platform::IsNullOrEmpty(q->Category()));
  }
}

TEST_F(ContentFilesTest, GameDataReadsWritesAndAnswers) {
  auto gd = RoundTrip<GameData>("GameData/develop/GameData_0.2.3.kgd");
  ASSERT_NE(gd, nullptr);
  ASSERT_NE(gd->Version(), nullptr);
  EXPECT_EQ(gd->Version()->ToString(), "0.2.3");
  ASSERT_NE(gd->MedicalData(), nullptr);
  // Compares the examinations reached through the game data with those of the catalogue file by
  // number only, not entry by entry.
  EXPECT_EQ(gd->MedicalData()->AllExaminations().size(), s_catalogue->AllExaminations().size());

  // Must exist before the look-ups, as it collects the lines traced from here on.
  platform::TraceCapture trace;
  EXPECT_EQ(gd->GetName(Trigger::StaticStrings::Trigger_CorrectDiagnosis), Str("Richtige Diagnose"));
  EXPECT_EQ(gd->GetName("EX_SONO_ABD"), Str("Sonographie Abdomen"));
  // One line for two look-ups: the trigger name is found in the game data itself, while the
  // examination is found only in the catalogue, which is traced.
  EXPECT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(gd->GetName("Unbekannt"), std::nullopt);

  std::set<std::string> triggers;
  for (const auto& t : gd->Trigger()) triggers.insert(*t->ID());
  EXPECT_EQ(triggers.count(Trigger::StaticStrings::Trigger_Anamnesis_50P), 1u);

  for (const auto& e : gd->CaseHelpEntries()) {
    EXPECT_FALSE(platform::IsNullOrEmpty(e->SymptomsText()));
    EXPECT_FALSE(platform::IsNullOrEmpty(e->TreatmentText()));
  }
  for (const auto& t : gd->Trivia()) {
    ASSERT_FALSE(t->Answers().empty());
    // The correct answer is stored apart from the list of answers, so it has to match one of them
    // exactly or the question could not be solved.
    EXPECT_NE(std::find(t->Answers().begin(), t->Answers().end(), t->CorrectAnswer()), t->Answers().end());
  }
  EXPECT_FALSE(gd->Names().empty());
  EXPECT_FALSE(gd->Quests().empty());
  EXPECT_EQ(gd->URLs().Count(), 2);
}

TEST_F(ContentFilesTest, GameDataObjectivesRunInTheInterpreter) {
  // Reads the file without the write-back comparison, which another test already makes.
  auto gd = SerializationHelper::ReadUTF8DataFromXMLString<GameData>(ReadFile(Asset("GameData/develop/GameData_0.2.3.kgd")));
  ASSERT_EQ(gd->LevelObjectives().size(), 4u);
  Interpreter game("KOVANT");
  int budget = 5000, points = 400, time = 100;
  // The functions capture the three locals by reference, so a script sees their values at the
  // moment of the call. The locals have to outlive the calls made through game.
  game.AddFunction(QSLFunction("Budget", 0, [&](std::span<const qsl::Value>) { return qsl::Value(budget); }));
  game.AddFunction(QSLFunction("Points", 0, [&](std::span<const qsl::Value>) { return qsl::Value(points); }));
  game.AddFunction(QSLFunction("TimeStamp", 0, [&](std::span<const qsl::Value>) { return qsl::Value(time); }));
  using S = LevelObjective::Success;
  std::vector<S> answers;
  // The answers keep the order of the file. With 400 points the 500-point objective stays
  // UNDEFINED, while the last one is won, as 400 is at least 300 and the budget of 5000 is above
  // 2000.
  for (const auto& o : gd->LevelObjectives()) answers.push_back(o->Check(game));
  // Budget left, 500 points not reached, shift not over, 300 points with
  // more than 2000 left reached.
  EXPECT_EQ(answers, (std::vector<S>{S::UNDEFINED, S::UNDEFINED, S::UNDEFINED, S::WON}));
  int required = 0;
  for (const auto& o : gd->LevelObjectives()) required += o->RequiredToWin() ? 1 : 0;
  EXPECT_EQ(required, 2);
}

TEST_F(ContentFilesTest, NamePool) {
  // The document is a list here, so RoundTrip returns a vector and the single entries are tested
  // for null instead.
  auto names = RoundTrip<std::vector<Ptr<PatientNameData>>>("GameData/develop/Names.xml");
  EXPECT_EQ(names.size(), 40u);
  std::set<std::string> guids;
  int male = 0, female = 0;
  for (const auto& n : names) {
    ASSERT_NE(n, nullptr);
    guids.insert(*n->GUID());
    EXPECT_FALSE(platform::IsNullOrEmpty(n->FirstName()));
    EXPECT_FALSE(platform::IsNullOrEmpty(n->LastName()));
    // The comparison adds 1 or 0. As 20 and 20 make up all 40 entries, no name is left with
    // another gender such as Random.
    male += n->Gender() == Genders::Male;
    female += n->Gender() == Genders::Female;
  }
  // A repeated GUID would leave the set smaller than the list: 40 names with one duplicate give
  // 39.
  EXPECT_EQ(guids.size(), names.size());
  EXPECT_EQ(male, 20);
  EXPECT_EQ(female, 20);
}

}  // namespace
