// The case record, the patient and its set-up, access to patient values by
// id, case-specific ids, image reference counts and the result sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/tests/RecordTestSupport.h"
#include "platform/core/Exception.h"

using casedata_test::NoticeRecorder;

namespace {

// The case record types have to be registered before a test clones a record, writes XML or asks
// casedata::Types() for a class. SetUp runs before each test, so the registration call is repeated
// within one process and has to bear that.
class CaseAndPatientTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// The clamp range is 100 wider than Min and Max on both sides, so a value drawn between Min and
// Max is not altered by it. Numeric("HeartRate", 60, 100, 0) gets the limit -40 to 200. A test
// that wants real clamping has to narrow the limit afterwards.
Ptr<LabData> Numeric(const char* id, float min, float max, int decimals, MedCategory category = MedCategory::None) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetName(id);
  v->SetMin(min);
  v->SetMax(max);
  v->SetDecimalPlaces(decimals);
  v->SetCategory(category);
  auto limit = std::make_shared<RangedData>();
  limit->SetMin(min - 100);
  limit->SetMax(max + 100);
  v->SetLimit(limit);
  return v;
}

// A null pointer as value leaves LabValue absent, which is not the same as an empty text.
// Text("Leer", nullptr) uses this for an entry that exists but reads as null.
Ptr<TextLabData> Text(const char* id, const char* value, MedCategory category = MedCategory::None) {
  auto v = std::make_shared<TextLabData>();
  v->SetID(id);
  v->LabValue = value ? Str(value) : Str();
  v->SetCategory(category);
  return v;
}

// Game data whose catalogue's template holds the three body values, two
// vital signs and a text value.
Ptr<GameData> TemplateGameData() {
  auto catalogue = std::make_shared<MedicalData>();
  // The order counts: InitPatientRefusesWhatIsMissing erases the first entry to lose Age and takes
  // the limit away at index 2, which must stay a numeric Height. The body ranges are wider than
  // those in a new patient's RandomData, for instance Age 18 to 90 against 20 to 35, so a test can
  // tell which of the two was applied.
  catalogue->PatientStats = {Numeric("Age", 18, 90, 0), Numeric("Weight", 50, 100, 0), Numeric("Height", 150, 200, 0),
                             Numeric("HeartRate", 60, 100, 0, MedCategory::VitalSign),
                             Numeric("Temperature", 36.5f, 37.5f, 1, MedCategory::VitalSign),
                             Text("Allergies", "keine", MedCategory::PatientInfo)};
  auto game = std::make_shared<GameData>();
  game->SetMedicalData(catalogue);
  return game;
}

Ptr<PatientNameData> Name(const char* first, const char* last, Genders gender) {
  auto n = std::make_shared<PatientNameData>();
  n->SetFirstName(first);
  n->SetLastName(last);
  n->SetGender(gender);
  n->SetGUID("ignored");
  return n;
}

TEST_F(CaseAndPatientTest, NewCaseAndPatientDefaults) {
  CaseData c;
  EXPECT_EQ(c.Name(), Str("NoName"));
  EXPECT_EQ(c.Score(), 100);
  EXPECT_EQ(c.ArrivalType(), Str("AT_Unassisted"));
  ASSERT_NE(c.Patient(), nullptr);
  EXPECT_TRUE(c.DefaultSubStateMachines().empty());
  EXPECT_TRUE(c.ImageIDs().empty());
  EXPECT_TRUE(c.CaseSpecificTrigger().empty());
  // These two lists begin absent rather than empty, unlike ImageIDs above. The difference has to
  // survive copying, and AddCaseSpecificID creates the id list on first use.
  EXPECT_FALSE(c.CaseSpecificIDs().HasValue());
  EXPECT_FALSE(c.CaseSpecificAnamnesisAnswers().HasValue());
  EXPECT_EQ(c.Version(), nullptr);
  EXPECT_EQ(c.CaseResult(), nullptr);

  const PatientData& p = *c.Patient();
  EXPECT_EQ(p.Gender(), Genders::Random);
  EXPECT_EQ(p.MTS(), 1);
  EXPECT_EQ(p.Alive(), PatientData::AliveState::Alive);
  EXPECT_TRUE(p.IsConcious());
  EXPECT_TRUE(p.StateMachinesActive());
  EXPECT_FALSE(p.NeedsResuscitation());
  EXPECT_EQ(p.SkinColor(), SkinColors::Unchanged);
  EXPECT_EQ(p.MedicalHistory(), Str("Kein Informationen vorhanden."));
  EXPECT_TRUE(p.Stats().empty());
  EXPECT_FALSE(p.ExistingCaseFileEntries().HasValue());
  ASSERT_NE(p.History(), nullptr);
  EXPECT_EQ(p.MedData(), nullptr);
  ASSERT_NE(p.RandomData(), nullptr);
  // A new patient already carries its own drawing ranges. InitPatient lays the first three over
  // the template's body values and draws the arrival time within the fourth. With 0 decimal places
  // the drawn body values come out as whole numbers.
  const std::pair<Ptr<RangedData>, std::pair<float, float>> ranges[] = {
      {p.RandomData()->Weight(), {60, 80}},
      {p.RandomData()->Height(), {160, 180}},
      {p.RandomData()->Age(), {20, 35}},
      {p.RandomData()->TimeTillERArrival(), {300, 1200}}};
  for (const auto& [range, bounds] : ranges) {
    EXPECT_EQ(range->Min(), bounds.first);
    EXPECT_EQ(range->Max(), bounds.second);
    EXPECT_EQ(range->DecimalPlaces(), 0);
  }
}

TEST_F(CaseAndPatientTest, InitializeAddsTheGlobalSubMachinesEachTime) {
  CaseData c;
  c.Initialize();
  EXPECT_EQ(c.DefaultSubStateMachines().GetList(), (std::vector<Str>{Str("KritischeWerte")}));
  ASSERT_NE(c.Version(), nullptr);
  EXPECT_EQ(c.Version()->ToString(), "0.2.3");
  // Initialize appends the sub-machine without looking for an existing one, so a second call on
  // the same case leaves the name in the list twice. A caller that wants one entry has to call it
  // once per case.
  c.Initialize();
  EXPECT_EQ(c.DefaultSubStateMachines().Count(), 2);
}

TEST_F(CaseAndPatientTest, CaseSpecificIds) {
  CaseData c;
  // With one argument the string is the text and the id is generated; with two, the id comes first
  // and the text second. The first add also creates the list, which a new case lacks.
  EXPECT_EQ(c.AddCaseSpecificID(Str("Erste")), "CaseSpecific_ID_0");
  ASSERT_TRUE(c.CaseSpecificIDs().HasValue());
  EXPECT_EQ(c.AddCaseSpecificID(Str("CaseSpecific_ID_2"), Str("Dritte")), "CaseSpecific_ID_2");
  // Generated numbers pass over ids that are taken. With 0 and the hand-given 2 in the list this
  // call yields 1, where a number taken from the list's size would have hit 2; the next call skips
  // 2 and yields 3.
  EXPECT_EQ(c.AddCaseSpecificID(Str("Zweite")), "CaseSpecific_ID_1");
  EXPECT_EQ(c.AddCaseSpecificID(Str("Vierte")), "CaseSpecific_ID_3");
  // The expected error is a platform::Exception that is not a KovantException. The narrower
  // handler stands first so that a KovantException is reported as a failure instead of being
  // accepted by the handler after it.
  try {
    c.AddCaseSpecificID(Str("CaseSpecific_ID_0"), Str("Doppelt"));
    ADD_FAILURE() << "no error";
  } catch (const KovantException&) {
    ADD_FAILURE() << "a general error, not of the data model's family";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.MessageText(), "The id [CaseSpecific_ID_0] is already in use!");
  }
  // The refused add left the list alone: the old text is still there and the count is that of the
  // four successful adds.
  EXPECT_EQ(*c.CaseSpecificIDs()->Find("CaseSpecific_ID_0"), Str("Erste"));
  EXPECT_EQ(c.CaseSpecificIDs()->Count(), 4);

  c.ChangeCaseSpecificID(Str("CaseSpecific_ID_1"), Str("Neu"));
  EXPECT_EQ(*c.CaseSpecificIDs()->Find("CaseSpecific_ID_1"), Str("Neu"));
  // A change to an unknown, empty or absent id is dropped without an error and adds no entry.
  for (const Str& id : {Str("Fremd"), Str(""), Str()}) c.ChangeCaseSpecificID(id, Str("x"));
  EXPECT_EQ(c.CaseSpecificIDs()->Count(), 4);
  CaseData empty;
  // Changing does not create the list either, so a case without case-specific ids keeps its list
  // absent.
  empty.ChangeCaseSpecificID(Str("CaseSpecific_ID_0"), Str("x"));
  EXPECT_FALSE(empty.CaseSpecificIDs().HasValue());
}

// Puts the images into the result that a new CaseFileEntry already owns. The same id may be given
// twice, which the counting test needs.
Ptr<CaseFileEntry> EntryShowing(std::initializer_list<const char*> images) {
  auto e = std::make_shared<CaseFileEntry>();
  for (const char* id : images) e->Result()->Images().Add(id);
  return e;
}

TEST_F(CaseAndPatientTest, CountReferencesOfTheCase) {
  CaseData c;
  auto& patient = *c.Patient();
  NotifierList<Str> images;
  images.Add("Roe1");
  patient.SetHistoryImages(std::move(images));
  EXPECT_EQ(c.CountReferences(Str("Roe1")), 1) << "no case-file entries count nothing";
  PatientData::CaseFileEntries entries;
  entries.Add(EntryShowing({"Roe1", "Roe1"}));
  entries.Add(EntryShowing({"Roe1"}));
  entries.Add(EntryShowing({"EKG"}));
  entries.Add(nullptr);
  patient.SetExistingCaseFileEntries(std::move(entries));
  // The patient's history images give 1, and each case-file entry showing the id adds 1 however
  // often it lists it: 1 + 1 for the doubled entry + 1 for the single one = 3. Counting images
  // instead of entries would give 4. The null entry is passed over.
  EXPECT_EQ(c.CountReferences(Str("Roe1")), 3);
  EXPECT_EQ(c.CountReferences(Str("EKG")), 1);
  // Ids are compared with case, so "roe1" does not match "Roe1".
  EXPECT_EQ(c.CountReferences(Str("roe1")), 0);
  c.SetPatient(nullptr);
  // Without a patient the count is an error, not 0, so a caller cannot mistake a case without a
  // patient for an unused image.
  EXPECT_THROW(c.CountReferences(Str("Roe1")), KovantException);
}

TEST_F(CaseAndPatientTest, InitPatientDrawsWithinTheRanges) {
  // The values are drawn at random, so one pass could land inside the ranges by luck; the set-up
  // is repeated on a new patient each round.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    PatientData p;
    // The range 120 to 140 does not overlap the template's 60 to 100, so a heart rate drawn from
    // the template's entry would be noticed.
    const auto authoredHeart = Numeric("HeartRate", 120, 140, 0, MedCategory::VitalSign);
    p.SetStats({authoredHeart, Text("Allergies", "Penicillin")});
    p.InitPatient(Name("Max", "Muster", Genders::Male), TemplateGameData());
    EXPECT_EQ(p.FirstName(), Str("Max"));
    EXPECT_EQ(p.Gender(), Genders::Male);
    ASSERT_NE(p.MedData(), nullptr);
    // A multiset keeps repeated ids, so a template value added beside the case's own HeartRate or
    // Allergies would show up as a duplicate. Only the four ids the case lacks may be added.
    std::multiset<std::string> ids;
    for (const auto& s : p.Stats()) ids.insert(*s->ID());
    EXPECT_EQ(ids, (std::multiset<std::string>{"HeartRate", "Allergies", "Age", "Weight", "Height", "Temperature"}));
    EXPECT_EQ(p.Stats()[0], authoredHeart) << "the case's own value stays";
    EXPECT_GE(authoredHeart->Value(), 120);
    EXPECT_LE(authoredHeart->Value(), 140);
    EXPECT_EQ(p.GetMedData(Str("Allergies")).AsText(), "Penicillin");
    const struct {
      const char* id;
      float min, max;
    } body[] = {{"Age", 20, 35}, {"Weight", 60, 80}, {"Height", 160, 180}};
    // The body values come from the template but take Min, Max and the clamp range from the
    // patient's RandomData. Age starts with 18 to 90 and the limit -82 to 190, and ends with 20 to
    // 35 for both, so later writes are held to the narrower range as well.
    for (const auto& b : body) {
      auto v = std::dynamic_pointer_cast<LabData>(*std::find_if(
          p.Stats().begin(), p.Stats().end(), [&](const auto& s) { return s->ID() == Str(b.id); }));
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->Min(), b.min);
      EXPECT_EQ(v->Max(), b.max);
      EXPECT_EQ(v->Limit()->Min(), b.min);
      EXPECT_EQ(v->Limit()->Max(), b.max);
      EXPECT_GE(v->Value(), b.min);
      EXPECT_LE(v->Value(), b.max);
      EXPECT_EQ(v->Value(), std::round(v->Value()));
    }
    EXPECT_GE(p.TimeTillERArrival(), 300);
    EXPECT_LE(p.TimeTillERArrival(), 1200);
    // Age() reads the same stored value as the lookup by id, cut to an integer.
    EXPECT_EQ(p.Age(), static_cast<int>(p.GetMedData(Str("Age")).AsSingle()));
  }
}

// The patients' values read the texts of the catalogue's values they were
// set up from, and a text written through one patient's value shows neither
// in the other patient nor in the catalogue: seeded writes of Name, Group,
// Unit and LabValue, each followed by a comparison of every record's XML
// with what it was, the written value's text included.
TEST_F(CaseAndPatientTest, APatientsTextWritesStayInThatPatient) {
  // The pool holds an absent, an empty, a short and a longer text, since absent and empty have to
  // stay distinct when written and read back.
  const Str pool[] = {std::nullopt, std::string(), std::string("mmHg"), std::string("Herzfrequenz im Liegen")};
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    // The seed makes a failing run repeatable with the same standard library. The numbers of
    // std::mt19937 are fixed by the standard, but those of uniform_int_distribution are not, so
    // another library may take other steps for the same seed.
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const auto game = TemplateGameData();
    const auto& catalogue = game->MedicalData()->PatientStats;
    PatientData patients[2];
    // Both patients are set up from one GameData, so three owners read the same texts and a write
    // could leak in either direction.
    for (auto& p : patients) p.InitPatient(Name("Max", "Muster", Genders::Male), game);
    for (const auto& p : patients)
      for (const auto& v : p.Stats()) {
        const auto templ = std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& c) { return c->ID() == v->ID(); });
        ASSERT_NE(templ, catalogue.end());
        // Name() returns a reference, so equal addresses show one stored text being read through
        // both values, not two equal copies. This has to be checked before the first write, which
        // may give the written value a text of its own.
        EXPECT_EQ(&(*templ)->Name(), &v->Name()) << "a set-up value reads the catalogue's texts";
      }
    const auto xml = [](const PatientData& p) {
      std::string out;
      for (const auto& v : p.Stats()) out += SerializationHelper::WriteDataToString<TextLabData>(v, false);
      return out;
    };
    const auto catalogueXml = [&] {
      std::string out;
      for (const auto& v : catalogue) out += SerializationHelper::WriteDataToString<TextLabData>(v, false);
      return out;
    };
    // One snapshot of the catalogue serves all 30 steps because no step may change it. The other
    // patient's XML is taken anew in each step, as either patient can be the one written to.
    const std::string catalogueBefore = catalogueXml();
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(step);
      PatientData& written = patients[pick(2)];
      const PatientData& other = &written == &patients[0] ? patients[1] : patients[0];
      const std::string otherBefore = xml(other);
      // The reference is not const because the write goes straight into the value, past the
      // patient's own setters.
      TextLabData& v = *written.Stats()[pick(written.Stats().size())];
      const Str text = pool[pick(std::size(pool))];
      Str seen;
      switch (pick(4)) {
        case 0: v.SetName(text); seen = v.Name(); break;
        case 1: v.SetGroup(text); seen = v.Group(); break;
        case 2:
          // The unit exists on LabData but not on a plain text value such as Allergies. For those
          // the step writes the group instead, so that each step still changes or rewrites some
          // text.
          if (auto* numeric = dynamic_cast<LabData*>(&v)) {
            numeric->SetUnit(text);
            seen = numeric->Unit();
          } else {
            v.SetGroup(text);
            seen = v.Group();
          }
          break;
        default: v.LabValue = text; seen = v.LabValue; break;
      }
      // The written value has to show the new text, otherwise a setter that did nothing would pass
      // the two comparisons below.
      EXPECT_EQ(seen, text);
      EXPECT_EQ(xml(other), otherBefore);
      EXPECT_EQ(catalogueXml(), catalogueBefore);
    }
  }
}

TEST_F(CaseAndPatientTest, InitPatientRefusesWhatIsMissing) {
  auto noCatalogue = std::make_shared<GameData>();
  auto noAge = TemplateGameData();
  // The first template entry is Age, so this catalogue lacks just that body value.
  noAge->MedicalData()->PatientStats.erase(noAge->MedicalData()->PatientStats.begin());
  auto noLimit = TemplateGameData();
  std::dynamic_pointer_cast<LabData>(noLimit->MedicalData()->PatientStats[2])->SetLimit(nullptr);
  struct Case {
    const char* what;
    Ptr<PatientNameData> name;
    Ptr<GameData> game;
    // Tells which stage refuses. Missing arguments or a missing catalogue are found before the
    // patient is touched; a faulty body value is found after the name, the template's values and
    // the arrival time have been set.
    bool changesBefore;
  };
  const Case cases[] = {
      {"the patient name entry is missing", nullptr, TemplateGameData(), false},
      {"the game data is missing", Name("A", "B", Genders::Female), nullptr, false},
      {"the game data holds no medical catalogue (MedicalData)", Name("A", "B", Genders::Female), noCatalogue, false},
      {"the patient values lack a numeric [Age]", Name("A", "B", Genders::Female), noAge, true},
      {"the patient value [Height] has no clamp range (Limit)", Name("A", "B", Genders::Female), noLimit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PatientData p;
    try {
      p.InitPatient(c.name, c.game);
      ADD_FAILURE() << "no error";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), std::string("InitPatient: ") + c.what);
    }
    // InitPatient does not roll back. After a late error the patient is half set up and should not
    // be used as if it were new.
    EXPECT_EQ(p.FirstName().has_value(), c.changesBefore);
    EXPECT_EQ(!p.Stats().empty(), c.changesBefore) << "template values stay added";
    if (c.changesBefore) {
      EXPECT_GE(p.TimeTillERArrival(), 300);
    }
  }
  PatientData noRanges;
  // A missing range in RandomData belongs to the early checks, so the first name is still absent
  // after the error.
  noRanges.RandomData()->SetAge(nullptr);
  EXPECT_THROW(noRanges.InitPatient(Name("A", "B", Genders::Male), TemplateGameData()), KovantException);
  EXPECT_FALSE(noRanges.FirstName().has_value());
}

TEST_F(CaseAndPatientTest, GetAndSetPatientValuesById) {
  PatientData p;
  auto temperature = Numeric("Temperature", 36, 38, 1);
  // Narrows the helper's limit of -64 to 138 to 30 to 42, so that the writes below can reach its
  // edge.
  temperature->Limit()->SetMin(30);
  temperature->Limit()->SetMax(42);
  p.SetStats({temperature, Text("Allergies", "keine"), Text("Leer", nullptr)});
  EXPECT_EQ(p.GetMedData(Str("Temperature")).Kind(), qsl::ValueKind::Single);
  EXPECT_EQ(p.GetMedData(Str("Allergies")).AsText(), "keine");
  EXPECT_TRUE(p.GetMedData(Str("Fehlt")).IsNull());
  qsl::Value out;
  // A value without text and an unknown id both read as null through GetMedData. The return value
  // of TryGetMedData tells them apart: true for "Leer", false for "Fehlt".
  EXPECT_TRUE(p.TryGetMedData("Leer", out));
  EXPECT_TRUE(out.IsNull());
  EXPECT_FALSE(p.TryGetMedData("Fehlt", out));

  // 39.5 lies above the value's Max of 38 and is still stored as given. Max does not restrict a
  // write; the limit does, which is why 45 ends as 42.
  p.SetMedDataID(Str("Temperature"), qsl::Value(39.5f));
  EXPECT_EQ(temperature->Value(), 39.5f);
  p.SetMedDataID(Str("Temperature"), qsl::Value(45.0f));
  EXPECT_EQ(temperature->Value(), 42.0f) << "clamped into its limit";
  p.SetMedDataID(Str("Allergies"), qsl::Value("Penicillin"));
  EXPECT_EQ(p.GetMedData(Str("Allergies")).AsText(), "Penicillin");

  struct Case {
    const char* id;
    qsl::Value value;
    std::string message;
  };
  // The kind has to match exactly, with no conversion between numbers: 39 as int or double is
  // refused where a float is expected. Null is refused even for a text value, although such a
  // value can hold no text. An unknown id is an error here, while reading one gives null.
  const Case failures[] = {
      {"Fieber", qsl::Value(1.0f), "ID [Fieber] does not exist"},
      {"Temperature", qsl::Value("39"), "Wrong type: string Expected: float"},
      {"Temperature", qsl::Value(39.0), "Wrong type: double Expected: float"},
      {"Temperature", qsl::Value(39), "Wrong type: int Expected: float"},
      {"Temperature", qsl::Value(), "Wrong type: null Expected: float"},
      {"Allergies", qsl::Value(1.0f), "Wrong type: float Expected: string"},
      {"Allergies", qsl::Value(), "Wrong type: null Expected: string"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.message);
    try {
      p.SetMedDataID(Str(f.id), f.value);
      ADD_FAILURE() << "no error";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), f.message);
    }
  }
  // The refused writes left the last accepted values in place.
  EXPECT_EQ(temperature->Value(), 42.0f);
  EXPECT_EQ(p.GetMedData(Str("Allergies")).AsText(), "Penicillin");
}

// A value is found by id as the first of the list with that id, over lists
// with repeated ids, values without id and null entries, and again after
// the list grew, was replaced or a value was renamed.
TEST_F(CaseAndPatientTest, ValueByIdIsTheFirstOfTheListWithIt) {
  // A plain walk from the front serves as the reference: it skips null entries, and an absent id
  // matches a value without id.
  const auto walk = [](const PatientData& p, const Str& id) -> Ptr<TextLabData> {
    for (const auto& stat : p.Stats())
      if (stat && stat->ID() == id) return stat;
    return nullptr;
  };
  // With 40 entries V7 is found at i = 7, but the one entry meant for V39 is null, as 39 % 5 is 4,
  // so that id must stay unfound. "Fehlt" occurs in no list, and the absent id matches the value
  // added without one.
  const std::vector<Str> ids = {Str("A"), Str("B"), Str("C"), Str("V7"), Str("V39"), Str("Fehlt"), Str()};
  const auto expectSame = [&](const PatientData& p) {
    for (const Str& id : ids) {
      SCOPED_TRACE(id.value_or("(null)"));
      // Every value in the lists has a text, so null means none was found.
      const Ptr<TextLabData> expected = walk(p, id);
      const qsl::Value byId = p.GetMedData(id);
      EXPECT_EQ(byId.IsNull(), expected == nullptr);
      if (expected && !byId.IsNull()) {
        EXPECT_EQ(byId.AsText(), *expected->LabValue);
      }
      // TryGetMedData takes a plain string, so the absent id can be tried through GetMedData
      // alone.
      if (id) {
        qsl::Value out;
        EXPECT_EQ(p.TryGetMedData(*id, out), expected != nullptr);
        if (expected && !out.IsNull()) {
          EXPECT_EQ(out.AsText(), *expected->LabValue);
        }
      }
    }
  };
  // The sizes run from no generated entries to 40, so that short and long lists give the same
  // answers.
  for (int n : {0, 1, 3, 40}) {
    SCOPED_TRACE(n);
    PatientData p;
    std::vector<Ptr<TextLabData>> stats;
    for (int i = 0; i < n; ++i) {
      // Every third id repeats an earlier one; every fifth entry is null.
      const std::string id = i % 3 == 2 ? "V" + std::to_string(i - 2) : "V" + std::to_string(i);
      stats.push_back(i % 5 == 4 ? nullptr : Text(id.c_str(), ("w" + std::to_string(i)).c_str()));
    }
    if (n > 0) {
      stats.push_back(Text("x", "ohne Id"));
      // The value is built with an id because the helper needs one, and the id is then taken away.
      stats.back()->SetID(Str());
    }
    stats.push_back(Text("A", "erstes A"));
    stats.push_back(Text("A", "zweites A"));
    p.SetStats(stats);
    expectSame(p);
    // Grown: the template's values are appended by InitPatient the same way.
    stats.push_back(Text("B", "neu"));
    p.SetStats(stats);
    expectSame(p);
    // Renamed: the first "A" becomes "C", so "A" is the second one now.
    stats[stats.size() - 3]->SetID(Str("C"));
    // The rename went through the shared value and not through SetStats, so the patient was not
    // told of it. A lookup must not trust an id it remembered earlier.
    expectSame(p);
    // Replaced by a list of the same length.
    std::vector<Ptr<TextLabData>> other;
    // Equal length means that a change of list cannot be noticed by its size. All ids are now B,
    // so B has to give "b0" and the ids found before have to be gone.
    for (std::size_t i = 0; i < stats.size(); ++i) other.push_back(Text("B", ("b" + std::to_string(i)).c_str()));
    p.SetStats(other);
    expectSame(p);
  }
}

TEST_F(CaseAndPatientTest, DerivedValuesOfThePatient) {
  PatientData p;
  auto age = Numeric("Age", 0, 100, 1);
  // One decimal place keeps 34.7 as it is, which shows that Age() drops the fraction: rounding
  // would give 35.
  age->SetValue(34.7f);
  p.SetStats({age, Numeric("HeartRate", 60, 100, 0, MedCategory::VitalSign),
              Text("Bewusstsein", "wach", MedCategory::VitalSign), Numeric("CRP", 0, 5, 1, MedCategory::Lab),
              Text("Weight", "schwer")});
  p.SetFirstName("Max");
  p.SetLastName("Muster");
  EXPECT_EQ(p.Age(), 34);
  EXPECT_EQ(p.ToString(), "Max Muster (34)");
  EXPECT_EQ(p.LabResults().size(), 3u);
  // Two values carry the VitalSign category, but "Bewusstsein" is a text value, so just the
  // numeric HeartRate is listed.
  ASSERT_EQ(p.VitalSigns().size(), 1u);
  EXPECT_EQ(p.VitalSigns()[0]->ID(), Str("HeartRate"));
  EXPECT_THROW(p.Weight(), KovantException) << "a text value";
  EXPECT_THROW(p.Height(), KovantException) << "no value";
  auto negative = Numeric("Height", -10, 0, 1);
  // The fraction is cut towards zero: -2.9 gives -2, where rounding down would give -3.
  negative->SetValue(-2.9f);
  auto stats = p.Stats();
  stats.push_back(negative);
  p.SetStats(std::move(stats));
  EXPECT_EQ(p.Height(), -2);
}

TEST_F(CaseAndPatientTest, PatientChangeNotices) {
  PatientData p;
  NoticeRecorder notices(p);
  // Setting the list raises six notices even though it was empty before: first the values derived
  // from it, then Stats itself.
  p.SetStats({});
  auto game = TemplateGameData();
  p.SetGameData(game);
  // The same game data again raises nothing, and neither does MTS 1, which is the default. The
  // first SetGameData raises MedData before GameData, because the catalogue is reached through it.
  p.SetGameData(game);
  p.SetMTS(1);
  p.SetMTS(3);
  EXPECT_EQ(notices.Names(), (std::vector<std::string>{"Weight", "Height", "Age", "LabResults", "VitalSigns", "Stats",
                                                       "MedData", "GameData", "MTS"}));
}

TEST_F(CaseAndPatientTest, OverallScoreForEverySum) {
  for (int sum = 0; sum <= 22; ++sum) {
    SCOPED_TRACE(sum);
    CaseResultData sheet;
    // Spread the sum over the seven ratings.
    const Ptr<StarRatingData> ratings[] = {sheet.AnamnesisScore(), sheet.PhysicalExamScore(), sheet.ExaminationsScore(),
                                           sheet.TransferScore(),  sheet.TreatmentsScore(),   sheet.DiagnosisScore(),
                                           sheet.CaseCompletedScore()};
    // Points go round the ratings one at a time. A sum of 22 gives 3 points to each of the seven
    // and a fourth to the first.
    for (int i = 0; i < sum; ++i) ratings[i % 7]->SetPoints(ratings[i % 7]->Points() + 1);
    // The overall score is the sum divided by seven and rounded up: 7 gives 1, 8 gives 2, 22 gives
    // 4. A single point is thus enough to leave 0.
    const int expected = sum == 0 ? 0 : sum <= 7 ? 1 : sum <= 14 ? 2 : sum <= 21 ? 3 : 4;
    EXPECT_EQ(sheet.OverallScore(), expected);
  }
  CaseResultData missing;
  // A missing rating adds nothing and is no error; the 3 points of one other rating still round up
  // to 1.
  missing.SetDiagnosisScore(nullptr);
  missing.AnamnesisScore()->SetPoints(3);
  EXPECT_EQ(missing.OverallScore(), 1);
}

TEST_F(CaseAndPatientTest, ResultSheetFromACase) {
  CaseData c;
  c.SetCaseResultText(Str("Gut behandelt."));
  c.SetTimeOfCreation(100);
  c.SetTimeOfRelease(900);
  auto& p = *c.Patient();
  p.SetFirstName("Erika");
  p.SetLastName("Muster");
  p.SetPatientID("P7");
  p.SetShortInfo("Fieber");
  auto age = Numeric("Age", 0, 120, 0);
  age->SetValue(67);
  p.SetStats({age});
  p.History()->TransferTo = "Normalstation";
  // The sheet gathers its fields from the case, the patient and the stay record, so the case needs
  // a patient at this point.
  CaseResultData sheet(c);
  EXPECT_EQ(sheet.FullName(), Str("Erika Muster"));
  EXPECT_EQ(sheet.Age(), 67);
  EXPECT_EQ(sheet.PatientID(), Str("P7"));
  EXPECT_EQ(sheet.ResultText(), Str("Gut behandelt."));
  EXPECT_EQ(sheet.Transfer(), Str("Normalstation"));
  EXPECT_EQ(sheet.TimeOfRelease(), 900);
  EXPECT_FALSE(sheet.CaseFinished());
  ASSERT_NE(sheet.Procedure(), nullptr);
  // The score is added after the sheet was built and still shows in it, so Procedure() points at
  // the live list and later changes reach the sheet.
  p.History()->Score.push_back(std::make_shared<ScoreData>());
  EXPECT_EQ(sheet.Procedure()->size(), 1u) << "the stay record's own list";
  c.SetPatient(nullptr);
  // The braces matter. Written as a statement, CaseResultData(c) would declare a new variable
  // named c and not construct a sheet from the case.
  EXPECT_THROW(CaseResultData{c}, KovantException);
}

TEST_F(CaseAndPatientTest, CaseMembersInOrderAndTheNullListsRoundTrip) {
  std::vector<std::string> names;
  for (const auto* m : casedata::Types().ClassOf<CaseData>().XmlMembers()) names.push_back(m->Name());
  // Names and order are pinned exactly, so adding, moving or renaming an XML member fails here.
  // CaseResult is not among them, which is why the XML copy below loses it.
  EXPECT_EQ(names, (std::vector<std::string>{"Patient", "ModelPath", "TimeTillPatientHistoryAvailable",
                                             "DefaultSubStateMachines", "TimeOfCreation", "TimeOfRelease", "Name",
                                             "Score", "CaseResultText", "ImageIDs", "Version", "ArrivalType",
                                             "CaseSpecificAnamnesisAnswers", "CaseSpecificIDs",
                                             "CaseSpecificTrigger"}));
  names.clear();
  for (const auto* m : casedata::Types().ClassOf<PatientData>().XmlMembers()) names.push_back(m->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"PatientID", "FirstName", "LastName", "ModelID", "Gender", "GameData",
                                             "TimeTillERArrival", "MTS", "Medication", "MedicalHistory",
                                             "HandoverText", "ShortInfo", "HistoryImages", "RandomData",
                                             "ExistingCaseFileEntries", "Stats", "History", "SkinColor", "Alive",
                                             "NeedsResuscitation", "IsConcious", "StateMachinesActive"}));

  auto c = std::make_shared<CaseData>();
  c->SetCaseResult(std::make_shared<CaseResultData>());
  // Both ways of copying have to keep absent lists absent. They differ in the result sheet, which
  // the XML copy drops and the full copy keeps.
  for (bool xml : {true, false}) {
    SCOPED_TRACE(xml);
    auto copy = ObjectCopier::Clone<CaseData>(c, xml);
    EXPECT_FALSE(copy->CaseSpecificIDs().HasValue());
    EXPECT_FALSE(copy->CaseSpecificAnamnesisAnswers().HasValue());
    EXPECT_FALSE(copy->Patient()->ExistingCaseFileEntries().HasValue());
    EXPECT_EQ(copy->CaseResult() != nullptr, !xml) << "the result sheet is run-time state";
  }
  c->AddCaseSpecificID(Str("Eigen"));
  // An empty list that is present has to come back from XML as present and empty, not as absent.
  c->SetCaseSpecificAnamnesisAnswers(NotifierList<Str>());
  c->Patient()->SetExistingCaseFileEntries(PatientData::CaseFileEntries());
  auto back = ObjectCopier::XmlClone<CaseData>(c);
  ASSERT_TRUE(back->CaseSpecificIDs().HasValue());
  EXPECT_EQ(*back->CaseSpecificIDs()->Find("CaseSpecific_ID_0"), Str("Eigen"));
  ASSERT_TRUE(back->CaseSpecificAnamnesisAnswers().HasValue());
  EXPECT_TRUE(back->CaseSpecificAnamnesisAnswers()->empty());
  EXPECT_TRUE(back->Patient()->ExistingCaseFileEntries().HasValue());
}

}  // namespace
