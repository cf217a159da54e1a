// The patient set-up gives the age, weight and height values of every patient
// of a case the same clamp ranges, one range shared by all of them: set up,
// written, copied and stored, such patients read as patients whose ranges are
// copies of their own. Also the values' text blocks under copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/base/tests/NotificationTestSupport.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/tests/RecordTestSupport.h"

namespace {

using Rng = std::mt19937;
using Interceptor = PropertyChangedNotificationInterceptor;

int Pick(Rng& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

class SharedLimitsTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// A clamp range of few choices per member, so that ranges equal but for
// one member come up often.
Ptr<RangedData> Limit(Rng& random) {
  auto r = std::make_shared<RangedData>();
  r->SetMin(static_cast<float>(Pick(random, 2)) - 0.5f);
  r->SetMax(500 + static_cast<float>(Pick(random, 2)));
  if (Pick(random, 2)) r->SetID(std::string("L") + std::to_string(Pick(random, 2)));
  if (Pick(random, 2)) r->SetName(std::string("N") + std::to_string(Pick(random, 2)));
  if (Pick(random, 2)) r->SetUnit(std::string(Pick(random, 2) ? "kg" : "cm"));
  r->SetDecimalPlaces(Pick(random, 2));
  return r;
}

Ptr<LabData> Numeric(const char* id, Rng& random) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetMin(1);
  v->SetMax(90);
  v->SetDecimalPlaces(Pick(random, 3));
  v->SetLimit(Limit(random));
  return v;
}

// A catalogue with the three body values, in a drawn order, and a few others.
Ptr<GameData> Catalogue(Rng& random) {
  auto catalogue = std::make_shared<MedicalData>();
  for (const char* id : {"Age", "Weight", "Height", "Pulse"}) catalogue->PatientStats.push_back(Numeric(id, random));
  auto text = std::make_shared<TextLabData>();
  text->SetID("Allergy");
  text->LabValue = "keine";
  catalogue->PatientStats.push_back(text);
  std::shuffle(catalogue->PatientStats.begin(), catalogue->PatientStats.end(), random);
  auto game = std::make_shared<GameData>();
  game->SetMedicalData(catalogue);
  return game;
}

// Draw ranges of few choices, so that patients of equal ranges come up often.
Ptr<RandomPatientData> Ranges(unsigned choice) {
  auto set = std::make_shared<RandomPatientData>();
  const float shift = static_cast<float>(choice % 3);
  set->Age()->SetMin(20 + shift);
  set->Age()->SetMax(40 + static_cast<float>(choice / 3 % 2));
  set->Weight()->SetMin(60 - shift);
  set->Height()->SetMax(180 + shift);
  return set;
}

template <class T>
std::string Xml(const Ptr<T>& record) {
  return SerializationHelper::WriteDataToString<T>(record, false);
}

Ptr<LabData> Find(const PatientData& p, const char* id) {
  for (const auto& v : p.LabResults())
    if (v->ID() == Str(id)) return v;
  return nullptr;
}

// One write through a value's public API, the same on a patient and its twin.
void Write(PatientData& p, const char* id, int what, float number) {
  const Ptr<LabData> v = Find(p, id);
  if (what <= 4 && !v->ReadLimit()) return;
  switch (what) {
    case 0: v->Limit()->SetMin(number); break;
    case 1: v->Limit()->SetMax(number); break;
    case 2: v->Limit()->SetID(std::string("W") + std::to_string(static_cast<int>(number))); break;
    case 3: v->Limit()->SetUnit(std::string("mg")); break;
    case 4: v->Limit()->SetDecimalPlaces(static_cast<int>(number) % 4); break;
    case 5: v->SetValue(number); break;
    default: v->SetLimit(nullptr); break;
  }
}

// Patients are set up in pairs from the same seeded catalogues and ranges:
// the real one with the notices off (where equal limits are shared), its
// twin with the interceptor on, where the set-up writes copies of the ranges
// of their own as it always did. After the set-up and after every seeded
// write through a patient's values (limits, values, a dropped limit), every
// patient and every full copy made of one reads as its twin in its XML
// bytes, its limits share exactly when they are equal, and the catalogues
// stay as they were.
TEST_F(SharedLimitsTest, PatientsSetUpAndWrittenReadAsPatientsHoldingCopiesOfTheirOwn) {
  const char* const bodyIds[] = {"Age", "Weight", "Height", "Pulse"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    Rng random(seed);
    std::vector<Ptr<GameData>> games;
    std::vector<std::string> gamesXml;
    for (int i = 0; i < 3; ++i) {
      games.push_back(Catalogue(random));
      gamesXml.push_back(Xml(games.back()->MedicalData()));
    }
    std::vector<Ptr<PatientData>> real;
    std::vector<Ptr<PatientData>> twin;
    // What each patient's body limits were made of: the template's range
    // (its XML) and the two ends, for Age, Weight and Height.
    std::vector<std::vector<std::string>> origin;
    const auto setUpBoth = [&] {
      const int game = Pick(random, 3);
      const unsigned choice = static_cast<unsigned>(Pick(random, 6));
      const unsigned draws = static_cast<unsigned>(random());
      for (bool old : {false, true}) {
        auto p = std::make_shared<PatientData>();
        p->SetRandomData(Ranges(choice));
        RangedData::Generator().Seed(draws);
        LabData::Generator().Seed(draws + 1);
        Interceptor::SetEnabled(old);
        p->InitPatient(casedata_test::PatientName(), games[static_cast<std::size_t>(game)]);
        Interceptor::SetEnabled(false);
        (old ? twin : real).push_back(p);
      }
      const Ptr<RandomPatientData> ranges = Ranges(choice);
      std::vector<std::string> made;
      for (const char* id : {"Age", "Weight", "Height"}) {
        const Ptr<RangedData>& end = id[0] == 'A' ? ranges->Age() : id[0] == 'W' ? ranges->Weight() : ranges->Height();
        Ptr<RangedData> templ;
        for (const auto& v : games[static_cast<std::size_t>(game)]->MedicalData()->NumericLabs())
          if (v->ID() == Str(id)) templ = std::const_pointer_cast<RangedData>(std::as_const(*v).Limit());
        made.push_back(Xml(templ) + "|" + std::to_string(end->Min()) + "|" + std::to_string(end->Max()));
      }
      origin.push_back(std::move(made));
    };
    for (int i = 0; i < 6; ++i) setUpBoth();
    // Which patients have had a write through a body value since the set-up.
    std::vector<bool> written(real.size(), false);
    for (int step = 0; step < 50; ++step) {
      SCOPED_TRACE(step);
      const int action = Pick(random, 8);
      if (action == 0) {
        setUpBoth();
        written.push_back(false);
      } else if (action == 1) {
        // A full copy of a patient reads as its twin's and shares nothing with it.
        const std::size_t i = static_cast<std::size_t>(Pick(random, static_cast<int>(real.size())));
        const Ptr<PatientData> copy = ObjectCopier::BinaryClone<PatientData>(real[i]);
        ASSERT_EQ(Xml(copy), Xml(twin[i]));
        if (const Ptr<LabData> age = Find(*copy, "Age"); age->ReadLimit()) {
          age->Limit()->SetMax(-1);
          EXPECT_NE(Xml(copy), Xml(twin[i]));
        }
      } else {
        const std::size_t i = static_cast<std::size_t>(Pick(random, static_cast<int>(real.size())));
        const char* id = bodyIds[Pick(random, 4)];
        const int what = Pick(random, 7);
        const float number = static_cast<float>(Pick(random, 600)) - 50;
        Write(*real[i], id, what, number);
        Write(*twin[i], id, what, number);
        written[i] = true;
      }
      for (std::size_t i = 0; i < real.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Xml(real[i]), Xml(twin[i]));
        EXPECT_EQ(real[i]->Age(), twin[i]->Age());
      }
      for (std::size_t g = 0; g < games.size(); ++g) ASSERT_EQ(Xml(games[g]->MedicalData()), gamesXml[g]);
      // Untouched patients whose body limit was made of an equal template
      // range and equal ends read one range; others, ranges of their own.
      for (std::size_t i = 0; i < real.size(); ++i)
        for (std::size_t j = i + 1; j < real.size(); ++j) {
          if (written[i] || written[j]) continue;
          int k = 0;
          for (const char* id : {"Age", "Weight", "Height"}) {
            EXPECT_EQ(Find(*real[i], id)->ReadLimit() == Find(*real[j], id)->ReadLimit(), origin[i][k] == origin[j][k])
                << id << " of " << i << " and " << j;
            ++k;
          }
        }
    }
  }
}

// Where the set-up writes the range in place, or where its notices could
// be seen, it still does: a range the value holds alone (with a handle
// elsewhere), a range held only by values that all are set up, and every
// range while the interceptor is on (its notices pass, and each patient
// gets a range of its own). A value without a range fails as before.
TEST_F(SharedLimitsTest, RangesWrittenInPlaceOrWatchedAreWrittenAsBefore) {
  Rng random(3);
  const Ptr<GameData> game = Catalogue(random);
  struct Case {
    const char* name;
    bool interceptor;
    bool authoredWithOwnRange;
  };
  const Case cases[] = {
      {"the case authors the age with a range held by a caller", false, true},
      {"the interceptor is on", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto authored = std::make_shared<LabData>();
    authored->SetID("Age");
    auto callers = std::make_shared<RangedData>();
    callers->SetMax(999);
    authored->SetLimit(callers);
    std::vector<Ptr<PatientData>> patients;
    std::vector<std::string> passed;
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_shared<PatientData>();
      p->SetRandomData(Ranges(4));
      if (c.authoredWithOwnRange && i == 0) p->SetStats({authored});
      Interceptor::SetEnabled(c.interceptor);
      Interceptor::SetPassObserver([&](INotifyPropertyChanged* target, std::string_view n) {
        if (dynamic_cast<RangedData*>(target)) passed.emplace_back(n);
      });
      p->InitPatient(casedata_test::PatientName(), game);
      Interceptor::SetPassObserver({});
      Interceptor::SetEnabled(false);
      patients.push_back(p);
    }
    if (c.authoredWithOwnRange) {
      // The caller's range got the ends: it is still the value's.
      EXPECT_EQ(Find(*patients[0], "Age")->ReadLimit(), callers.get());
      EXPECT_EQ(callers->Min(), 21);
      EXPECT_EQ(callers->Max(), 41);
      EXPECT_EQ(callers->ID(), Str());
    }
    if (c.interceptor) {
      // Each of the two patients' three copies reported (at least) its two
      // new ends.
      EXPECT_GE(std::count(passed.begin(), passed.end(), "Min") + std::count(passed.begin(), passed.end(), "Max"), 12)
          << ::testing::PrintToString(passed);
      for (const char* id : {"Age", "Weight", "Height"})
        EXPECT_NE(Find(*patients[0], id)->ReadLimit(), Find(*patients[1], id)->ReadLimit()) << id;
    }
  }
  // A body value without a range: the set-up fails naming it.
  auto bare = std::make_shared<LabData>();
  bare->SetID("Weight");
  PatientData p;
  p.SetStats({bare});
  try {
    p.InitPatient(casedata_test::PatientName(), game);
    ADD_FAILURE() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("[Weight] has no clamp range"), std::string::npos) << e.what();
  }
}

// A value's copy reads its source's texts until either writes one; a write
// never shows in the other, whatever the order of copies, assignments and
// writes, and a value copied from or assigned over still reads its texts.
TEST_F(SharedLimitsTest, CopiedAndAssignedValuesWriteTheirTextsApart) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Rng random(seed);
    // Each value beside its expected texts (id, name, group, unit).
    using Texts = std::vector<Str>;
    std::vector<LabData> values(3);
    std::vector<Texts> expected(3, Texts(4));
    const auto textOf = [&]() -> Str {
      const int k = Pick(random, 4);
      if (k == 0) return Str();
      return std::string(k == 1 ? "" : k == 2 ? "Na" : "a text longer than the short text room");
    };
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(step);
      const std::size_t a = static_cast<std::size_t>(Pick(random, static_cast<int>(values.size())));
      const std::size_t b = static_cast<std::size_t>(Pick(random, static_cast<int>(values.size())));
      switch (Pick(random, 6)) {
        case 0:
          values.push_back(values[a]);
          expected.push_back(expected[a]);
          break;
        case 1:
          values[a] = values[b];
          expected[a] = expected[b];
          break;
        case 2: {
          // Moving copies the texts: the source still reads them.
          LabData moved(std::move(values[a]));
          EXPECT_EQ(moved.Name(), expected[a][1]);
          values.push_back(std::move(moved));
          expected.push_back(expected[a]);
          break;
        }
        default: {
          const int field = Pick(random, 4);
          const Str text = textOf();
          LabData& v = values[a];
          if (field == 0) v.SetID(text);
          else if (field == 1) v.SetName(text);
          else if (field == 2) v.SetGroup(text);
          else v.SetUnit(text);
          expected[a][static_cast<std::size_t>(field)] = text;
        }
      }
      for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(values[i].ID(), expected[i][0]);
        ASSERT_EQ(values[i].Name(), expected[i][1]);
        ASSERT_EQ(values[i].Group(), expected[i][2]);
        ASSERT_EQ(values[i].Unit(), expected[i][3]);
      }
    }
  }
}

}  // namespace
