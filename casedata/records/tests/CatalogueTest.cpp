/*
 * Exercises the medical catalogue and its entry types: lookups by id, combined lists, derived
 * names and texts, random answers, XML members and two kinds of copy. The tests fill a MedicalData
 * or a single entry by hand through small builders and compare pointers as well as values, since
 * some results are the catalogue's own entries and others are fresh objects. The combined
 * examination and treatment lists are fixed at their first request, so their source lists have to
 * be filled before it. The fixture registers the data types first, as copying, reading XML and
 * listing members depend on them.
 */
#include <gtest/gtest.h>

#include <set>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/DiagnosisData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/tests/RecordTestSupport.h"

using casedata_test::NoticeRecorder;

namespace {

class CatalogueTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureTypesRegistered(); }
};

// The constructor takes the text; the id by which GetActionResult finds the entry is set
// separately.
Ptr<ActionResult> Result(const char* id, const char* text) {
  auto r = std::make_shared<ActionResult>(std::string(text));
  r->SetActionID(id);
  return r;
}

Ptr<RangedData> Range(float min, float max) {
  auto r = std::make_shared<RangedData>();
  r->SetMin(min);
  r->SetMax(max);
  return r;
}

// Works for a type that can be built without arguments and has SetID. The caller names the type,
// as in Entry<LabData>("K"), because it cannot be deduced from the id.
template <class T>
Ptr<T> Entry(const char* id) {
  auto e = std::make_shared<T>();
  e->SetID(id);
  return e;
}

TEST_F(CatalogueTest, GetName) {
  MedicalData md;
  md.ID_Dictionary.Add("EKG", std::string("12-Kanal-EKG"));
  md.ID_Dictionary.Add("Leer", std::string(""));
  md.ID_Dictionary.Add("Nil", std::nullopt);
  // An absent id yields a readable error text, not null, so a caller that tests for null does not
  // notice this case. An unknown id and an entry whose text is absent both yield null and cannot
  // be told apart here.
  EXPECT_EQ(md.GetName(std::nullopt), Str("Error: ID is null"));
  EXPECT_EQ(md.GetName("EKG"), Str("12-Kanal-EKG"));
  EXPECT_EQ(md.GetName("Leer"), Str(""));
  EXPECT_EQ(md.GetName("ekg"), std::nullopt);  // ordinal
  EXPECT_EQ(md.GetName("Nil"), std::nullopt);
}

TEST_F(CatalogueTest, GetActionResultIsAnIndependentCopy) {
  MedicalData md;
  // The null entry in front checks that the search passes over it. Of the two EKG entries behind
  // it the first one wins.
  md.ActionResults.Add(nullptr);
  md.ActionResults.Add(Result("EKG", "Sinusrhythmus"));
  md.ActionResults.Add(Result("EKG", "second entry is never used"));
  md.ActionResults[1]->Images().Add("ekg_normal");
  md.ActionResults[1]->Points()->SetPoints(20);
  md.ActionResults[1]->SetDefaultScore(Correctness::Correct);

  // Each call makes a deep copy, down to the points and the image list. The caller may change its
  // result freely, as the writes below show, but such changes do not reach the catalogue.
  auto a = md.GetActionResult("EKG");
  auto b = md.GetActionResult("EKG");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a, md.ActionResults[1]);
  EXPECT_NE(a->Points(), md.ActionResults[1]->Points());
  EXPECT_EQ(a->Text(), Str("Sinusrhythmus"));
  EXPECT_EQ(a->Points()->Points(), 20);
  EXPECT_EQ(a->DefaultScore(), Correctness::Correct);
  ASSERT_EQ(a->Images().Count(), 1);
  a->SetText("changed");
  a->Points()->SetPoints(0);
  a->Images().Add("more");
  EXPECT_EQ(md.ActionResults[1]->Text(), Str("Sinusrhythmus"));
  EXPECT_EQ(md.ActionResults[1]->Points()->Points(), 20);
  EXPECT_EQ(md.ActionResults[1]->Images().Count(), 1);
  // An unknown and an absent id both give null, so the result has to be tested before use.
  EXPECT_EQ(md.GetActionResult("CT"), nullptr);
  EXPECT_EQ(md.GetActionResult(std::nullopt), nullptr);
}

TEST_F(CatalogueTest, LabLookups) {
  MedicalData md;
  auto k = std::make_shared<LabInfo>("K", "Kalium", 600, 5);
  auto na = std::make_shared<LabInfo>("Na", "Natrium", 600, 5);
  md.Labs = {nullptr, k, na};
  auto electrolytes = Entry<LabGroupData>("Elektrolyte");
  electrolytes->Labs = {k, na};
  auto small = Entry<LabGroupData>("Klein");
  small->Labs = {nullptr, k};
  auto other = Entry<LabGroupData>("Andere");
  md.LabProfiles = {electrolytes, nullptr, other, small};
  // Unlike GetActionResult this hands out the shared entry, so a write through the pointer changes
  // the catalogue for everyone.
  EXPECT_EQ(md.GetMeasurementInfo("Na"), na);  // the entry itself
  EXPECT_EQ(md.GetMeasurementInfo("X"), nullptr);
  // The ids come in the order of LabProfiles. Null profiles and null labs inside a profile are
  // skipped, and a profile without labs matches nothing.
  EXPECT_EQ(md.GetProfilesThatIncludeLab("K"), (std::vector<Str>{Str("Elektrolyte"), Str("Klein")}));
  EXPECT_EQ(md.GetProfilesThatIncludeLab("Na"), (std::vector<Str>{Str("Elektrolyte")}));
  EXPECT_TRUE(md.GetProfilesThatIncludeLab("X").empty());
}

TEST_F(CatalogueTest, GeneralValueAndNumericLabs) {
  MedicalData md;
  auto age = Entry<RangedData>("Age");
  md.GeneralInformationValue.Add("Age", age);
  EXPECT_EQ(md.GetGeneralValue("Age"), age);
  EXPECT_EQ(md.GetGeneralValue("Weight"), nullptr);
  EXPECT_EQ(md.GetGeneralValue(std::nullopt), nullptr);

  auto hr = Entry<LabData>("HeartRate");
  auto text = Entry<TextLabData>("Allergien");
  auto k = Entry<LabData>("K");
  md.PatientStats = {hr, text, nullptr, k};
  // The choice goes by the entry's actual type: the text value and the null entry drop out and the
  // order of the rest is kept.
  EXPECT_EQ(md.NumericLabs(), (std::vector<Ptr<LabData>>{hr, k}));
  md.PatientStats.push_back(Entry<LabData>("Na"));
  EXPECT_EQ(md.NumericLabs().size(), 3u);  // evaluated anew
}

TEST_F(CatalogueTest, AllExaminationsIsBuiltOnce) {
  MedicalData md;
  auto ekg = Entry<ExaminationData>("EKG");
  auto sono = Entry<ExaminationData>("Sono");
  auto cardio = Entry<ExaminationData>("Konsil_Kardio");
  md.Examinations = {ekg, nullptr, sono};
  md.Konsils = {cardio};
  const auto& first = md.AllExaminations();
  // Examinations come before consultations, and null entries are left out of the combined list.
  EXPECT_EQ(first, (std::vector<Ptr<ExaminationData>>{ekg, sono, cardio}));
  md.Examinations.push_back(Entry<ExaminationData>("late"));
  // The list is built at the first call and then returned by reference. An entry added to
  // Examinations later does not appear, so the catalogue has to be complete before the first
  // request.
  const auto& second = md.AllExaminations();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.size(), 3u);
  // Changes to the shared entries show through.
  ekg->SetDuration(5);
  EXPECT_EQ(md.AllExaminations()[0]->Duration(), 5);
}

TEST_F(CatalogueTest, AllTreatmentsHoldsBothKindsOnce) {
  MedicalData md;
  auto splint = Entry<TreatmentData>("Schiene");
  auto o2 = Entry<TreatmentData>("O2");
  auto asa = Entry<MedicinalTreatment>("ASS");
  md.NonMedicinalTreatments = {splint, o2};
  md.MedicinalTreatments = {asa};
  const auto& all = md.AllTreatments();
  EXPECT_EQ(all, (std::vector<Ptr<TreatmentData>>{splint, o2, asa}));
  // The combined list holds its own shared pointers, so emptying a source list afterwards removes
  // nothing from it.
  md.NonMedicinalTreatments.clear();
  EXPECT_EQ(&md.AllTreatments(), &all);
  EXPECT_EQ(md.AllTreatments().size(), 3u);
}

TEST_F(CatalogueTest, DrugName) {
  Drug d;
  // Substance, quantity, unit and administration are joined by single blanks whether or not they
  // are filled. Four empty parts therefore leave three blanks, and the text is not trimmed.
  EXPECT_EQ(d.Name(), "   ");
  d.SetSubstance("Metamizol");
  EXPECT_EQ(d.Name(), "Metamizol   ");
  d.SetQuantity("1");
  d.SetUnit("g");
  d.SetAdministration("i.v.");
  EXPECT_EQ(d.Name(), "Metamizol 1 g i.v.");
  EXPECT_EQ(d.ToString(), d.Name());
}

TEST_F(CatalogueTest, DrugNameNotices) {
  Drug d;
  NoticeRecorder notices(d);
  d.SetQuantity("500");
  d.SetQuantity("500");
  d.SetCosts(3);
  // Writing Name raises a notice when the text differs from the current one, but the text is not
  // kept: Name() is still put together from its parts. Writing back the current name raises
  // nothing.
  d.SetName("something else");
  d.SetName(d.Name());
  // The first quantity raises Name and then Quantity, since the name is derived from it; the same
  // quantity again raises nothing. Costs are not part of the name and raise just their own notice.
  EXPECT_EQ(notices.Names(), (std::vector<std::string>{"Name", "Quantity", "Costs", "Name"}));
  EXPECT_EQ(d.Name(), " 500  ");
}

TEST_F(CatalogueTest, RandomAnswer) {
  // The generator is shared by all questions. Seeding it makes the draws below repeatable.
  QuestionData::Generator().Seed(17);
  QuestionData q;
  q.SetAnswer("Keine");
  // With no entries in Answers the single Answer is used, and if that is missing too the result is
  // null.
  EXPECT_EQ(q.GetRandomAnswer(), Str("Keine"));
  QuestionData none;
  EXPECT_EQ(none.GetRandomAnswer(), std::nullopt);
  q.Answers().Add("Ja");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q.GetRandomAnswer(), Str("Ja"));
  q.Answers().Add("Nein");
  std::set<std::string> seen;
  // With both answers in the list, 100 draws are plenty to see each of them. The result is
  // dereferenced at once, which holds because both entries have a text.
  for (int i = 0; i < 100; ++i) seen.insert(*q.GetRandomAnswer());
  EXPECT_EQ(seen, (std::set<std::string>{"Ja", "Nein"}));
}

TEST_F(CatalogueTest, QuestionDefaults) {
  QuestionData q;
  EXPECT_EQ(q.Question(), Str(""));
  EXPECT_EQ(q.ToString(), Str(""));
  ASSERT_NE(q.Points(), nullptr);
  EXPECT_EQ(q.Points()->Points(), 0);
  EXPECT_EQ(q.Category(), std::nullopt);
  DrugCondition c;
  EXPECT_EQ(c.MinAmount(), 1);
  EXPECT_EQ(c.Points(), 100);
  DrugResult r;
  EXPECT_EQ(r.MinAmount(), 1);
  EXPECT_EQ(r.Points(), 100);
}

Ptr<QuestionData> Asked(const char* question, const char* answer) {
  auto q = std::make_shared<QuestionData>();
  q->SetQuestion(question);
  q->SetAnswer(answer);
  return q;
}

TEST_F(CatalogueTest, AnamnesisText) {
  AnamnesisData a;
  EXPECT_EQ(a.ActionType(), ActionTypes::Anamnesis);
  EXPECT_EQ(a.Result()->Text(), Str(""));
  // The result text is put together from the questions in order, and the null one is skipped. Each
  // pair ends with a blank line, the last pair too, so the text does not end at the final answer.
  a.Questions = {Asked("Haben Sie Schmerzen?", "Ja, in der Brust."), nullptr, Asked("Seit wann?", "Seit heute früh.")};
  EXPECT_EQ(a.Result()->Text(), Str("Arzt: Haben Sie Schmerzen?\nPatient: Ja, in der Brust.\n\n"
                                    "Arzt: Seit wann?\nPatient: Seit heute früh.\n\n"));
  // Each call builds a new result. A caller that needs the same object twice has to keep the
  // pointer.
  EXPECT_NE(a.Result(), a.Result());
}

TEST_F(CatalogueTest, DiagnosisFixedMembersAfterReading) {
  // State, Practitioner and ActionType are given values that differ from a diagnosis's fixed ones.
  // Reading has to pass over them without failing, while StartTime, which is an XML member, is
  // taken over.
  const std::string xml =
      "<DiagnosisData><ID>I21</ID><Name>Myokardinfarkt</Name><State>Aborted</State><Practitioner>Nurse</Practitioner>"
      "<ActionType>Lab</ActionType><StartTime>12</StartTime></DiagnosisData>";
  auto d = SerializationHelper::ReadDataFromString<DiagnosisData>(xml);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ID(), Str("I21"));
  EXPECT_EQ(d->StartTime(), 12);
  EXPECT_EQ(d->State(), ActionStates::Completed);
  EXPECT_EQ(d->Practitioner(), Practitioners::Doctor);
  EXPECT_EQ(d->ActionType(), ActionTypes::Diagnosis);
  EXPECT_EQ(d->Result(), nullptr);
  EXPECT_FALSE(d->Keywords());
  std::vector<std::string> names;
  for (const auto* m : casedata::Types().ClassOf<DiagnosisData>().XmlMembers()) names.push_back(m->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Name", "Keywords", "StartTime"}));
}

TEST_F(CatalogueTest, MemberOrderOfEntries) {
  auto names = [](const platform::ClassInfo& c) {
    std::vector<std::string> out;
    for (const auto* m : c.XmlMembers()) out.push_back(m->Name());
    return out;
  };
  const auto& reg = casedata::Types();
  EXPECT_EQ(names(reg.ClassOf<Drug>()),
            (std::vector<std::string>{"ID", "Onset", "Duration", "TimeLeft", "Quantity", "QSLCode", "ProductName",
                                      "Substance", "SubstanceGroup", "Unit", "Administration", "Points", "Costs",
                                      "Keywords"}));
  EXPECT_EQ(names(reg.ClassOf<QuestionData>()),
            (std::vector<std::string>{"Question", "Answers", "Category", "ID", "Keywords", "Points", "Answer"}));
  EXPECT_EQ(names(reg.ClassOf<AnamnesisData>()),
            (std::vector<std::string>{"Questions", "ID", "Name", "State", "Practitioner", "StartTime"}));
  EXPECT_EQ(names(reg.ClassOf<SymptomData>()), (std::vector<std::string>{"Category", "Keywords", "ID", "Name"}));
  EXPECT_EQ(names(reg.ClassOf<DrugCondition>()), (std::vector<std::string>{"Name", "DrugID", "MinAmount", "Points"}));
  const auto md = names(reg.ClassOf<MedicalData>());
  // This has to stop the test on a mismatch, because the iterator five places before the end is
  // valid only in a list of at least five names.
  ASSERT_EQ(md.size(), 28u);
  EXPECT_EQ(md.front(), "AvailableDiagnosis");
  EXPECT_EQ(std::vector<std::string>(md.end() - 5, md.end()),
            (std::vector<std::string>{"GameLocalization", "Version", "CreationDate", "DataSrcDirName",
                                      "DataSrcFullPath"}));
}

}  // namespace

namespace {

TEST_F(CatalogueTest, FullCopyKeepsWhatTheXmlLeavesOut) {
  auto md = std::make_shared<MedicalData>();
  auto ekg = Entry<ExaminationData>("EKG");
  md->Examinations = {ekg};
  md->Konsils = {Entry<ExaminationData>("Konsil")};
  auto result = Result("EKG", "Sinusrhythmus");
  result->ImageData().Add("ekg", platform::ByteArray{1, 2, 3});
  md->ActionResults.Add(result);
  md->ActionResults.Add(result);  // shared along two paths
  auto value = Entry<LabData>("K");
  value->SetValue(20);
  // The value is set before the limit so that 20 can stand outside 0 to 10. Setting a limit does
  // not clamp what is already stored, and the two copies below treat this state differently.
  value->SetLimit(Range(0, 10));  // the stored 20 lies outside the later limit
  md->PatientStats = {value};
  // The combined list is requested before copying so that the source already has a filled cache,
  // which the copy must not take over.
  const auto& originalCache = md->AllExaminations();

  auto full = ObjectCopier::BinaryClone<MedicalData>(md);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->ActionResults.Count(), 2);
  // The full copy keeps identity: one result held in two places becomes one new result held in two
  // places. The image data, which XML omits, comes along.
  EXPECT_EQ(full->ActionResults[0], full->ActionResults[1]);
  EXPECT_NE(full->ActionResults[0], result);
  EXPECT_EQ(full->ActionResults[0]->ImageData().Count(), 1);
  auto copiedValue = std::dynamic_pointer_cast<LabData>(full->PatientStats[0]);
  ASSERT_NE(copiedValue, nullptr);
  EXPECT_EQ(copiedValue->Value(), 20.0f);  // copied as stored, not clamped again
  // The copy builds its own cache over its own entries.
  const auto& copiedCache = full->AllExaminations();
  EXPECT_NE(&copiedCache, &originalCache);
  ASSERT_EQ(copiedCache.size(), 2u);
  EXPECT_EQ(copiedCache[0], full->Examinations[0]);
  EXPECT_NE(copiedCache[0], ekg);

  auto xml = ObjectCopier::XmlClone<MedicalData>(md);
  ASSERT_EQ(xml->ActionResults.Count(), 2);
  // XML writes the shared result out twice, so reading gives two separate objects. Code that
  // relies on entries being shared has to use the full copy.
  EXPECT_NE(xml->ActionResults[0], xml->ActionResults[1]);
  EXPECT_EQ(xml->ActionResults[0]->ImageData().Count(), 0);
  EXPECT_EQ(std::dynamic_pointer_cast<LabData>(xml->PatientStats[0])->Value(), 10.0f);  // clamped when read
}

}  // namespace
