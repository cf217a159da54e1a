// A patient's case copy holds its prototype's random patient data until
// either side writes into it: played, written and saved, every copy reads
// as the full copy of the case that shares nothing.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/tests/RecordTestSupport.h"

namespace {

class SharedRandomDataTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

using Rng = std::mt19937;

int Pick(Rng& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

Ptr<RangedData> Range(Rng& random) {
  auto r = std::make_shared<RangedData>();
  const float min = static_cast<float>(Pick(random, 200));
  r->SetMin(min);
  r->SetMax(min + static_cast<float>(Pick(random, 300)));
  if (Pick(random, 2) == 0) r->SetID(std::string("R") + std::to_string(Pick(random, 9)));
  if (Pick(random, 2) == 0) r->SetUnit(std::string("kg"));
  r->SetDecimalPlaces(Pick(random, 3));
  return r;
}

Ptr<LabData> Body(const char* id) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetMin(0);
  v->SetMax(500);
  auto limit = std::make_shared<RangedData>();
  limit->SetMin(0);
  limit->SetMax(1000);
  v->SetLimit(limit);
  return v;
}

// A case whose patient has the three body values InitPatient needs and a
// random data set drawn from the seed.
Ptr<Case> Prototype(Rng& random) {
  auto data = std::make_shared<CaseData>();
  PatientData& p = *data->Patient();
  p.SetStats({Body("Age"), Body("Weight"), Body("Height")});
  auto set = std::make_shared<RandomPatientData>();
  set->SetWeight(Range(random));
  set->SetHeight(Range(random));
  set->SetAge(Range(random));
  set->SetTimeTillERArrival(Range(random));
  p.SetRandomData(set);
  return std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{});
}

std::string Xml(const Case& c) { return SerializationHelper::WriteDataToString<CaseData>(c.CaseData(), false); }

PatientData& Patient(Case& c) { return *c.CaseData()->Patient(); }

// The set the patient holds, read through the const getter (which copies
// nothing).
const RandomPatientData* SetOf(const Case& c) { return std::as_const(*c.CaseData()->Patient()).RandomData().get(); }

// One write into the random data of a patient through its public API, the
// same one (by the numbers drawn) on the patient and on its twin.
void Write(PatientData& p, int what, float number, int rangeIndex) {
  if (what == 0) {
    auto set = std::make_shared<RandomPatientData>();
    set->Age()->SetMin(number);
    p.SetRandomData(set);
    return;
  }
  const Ptr<RandomPatientData>& set = p.RandomData();
  if (what == 1) {
    auto r = std::make_shared<RangedData>();
    r->SetMax(number);
    switch (rangeIndex) {
      case 0: set->SetWeight(r); break;
      case 1: set->SetHeight(r); break;
      case 2: set->SetAge(r); break;
      default: set->SetTimeTillERArrival(r); break;
    }
    return;
  }
  const Ptr<RangedData>* ranges[] = {&set->Weight(), &set->Height(), &set->Age(), &set->TimeTillERArrival()};
  RangedData& r = **ranges[rangeIndex];
  switch (what) {
    case 2: r.SetMin(number); break;
    case 3: r.SetMax(number); break;
    case 4: r.SetDecimalPlaces(static_cast<int>(number) % 3); break;
    default: r.SetName(std::string("N") + std::to_string(static_cast<int>(number))); break;
  }
}

Ptr<GameData> EmptyCatalogue() {
  auto game = std::make_shared<GameData>();
  game->SetMedicalData(std::make_shared<MedicalData>());
  return game;
}

TEST_F(SharedRandomDataTest, CopiesWrittenInAnyOrderReadAsCopiesThatShareNothing) {
  const auto game = EmptyCatalogue();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Rng random(seed);
    // Slot 0 is the prototype; each later slot a patient's copy of it, made
    // through Copy, beside a twin made as the full copy of the prototype's
    // twin (the copy that shares nothing).
    const Ptr<Case> prototype = Prototype(random);
    std::vector<Ptr<Case>> real{prototype};
    std::vector<Ptr<Case>> twin{std::make_shared<Case>(prototype->FullCopy(false))};
    const auto copyBoth = [&] {
      real.push_back(std::make_shared<Case>(prototype->Copy(false)));
      twin.push_back(std::make_shared<Case>(twin[0]->FullCopy(false)));
      EXPECT_TRUE(Patient(*real.back()).SharesRandomData());
      EXPECT_EQ(SetOf(*real.back()), SetOf(*prototype)) << "a fresh copy holds the prototype's set";
    };
    for (int i = 0; i < 3; ++i) copyBoth();
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      const int action = Pick(random, 10);
      const std::size_t slot = static_cast<std::size_t>(Pick(random, static_cast<int>(real.size())));
      if (action == 0) {
        copyBoth();
      } else if (action == 1) {
        // The set-up reads the set; both draw from the same generator state.
        RangedData::Generator().Seed(seed * 1000 + static_cast<unsigned>(step));
        LabData::Generator().Seed(seed);
        Patient(*real[slot]).InitPatient(casedata_test::PatientName(), game);
        RangedData::Generator().Seed(seed * 1000 + static_cast<unsigned>(step));
        LabData::Generator().Seed(seed);
        Patient(*twin[slot]).InitPatient(casedata_test::PatientName(), game);
      } else if (action == 2) {
        // Reading through the const getter copies nothing.
        const PatientData& p = Patient(*real[slot]);
        const bool shared = p.SharesRandomData();
        EXPECT_NE(p.RandomData(), nullptr);
        EXPECT_EQ(p.SharesRandomData(), shared);
      } else {
        const int what = Pick(random, 7);
        const float number = static_cast<float>(Pick(random, 400));
        const int rangeIndex = Pick(random, 4);
        Write(Patient(*real[slot]), what, number, rangeIndex);
        Write(Patient(*twin[slot]), what, number, rangeIndex);
      }
      for (std::size_t i = 0; i < real.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Xml(*real[i]), Xml(*twin[i]));
      }
    }
    // A full copy of a copy that still shares is the full copy of its twin.
    for (std::size_t i = 1; i < real.size(); ++i) EXPECT_EQ(Xml(real[i]->FullCopy(false)), Xml(*twin[i]));
  }
}

// Where the set or its ranges have another holder, the copy keeps its own
// set: a write through that holder must reach the set as in the full copy
// (inside the copy) or must not reach the copy (outside it).
TEST_F(SharedRandomDataTest, ASetWithAnotherHolderStaysTheCopysOwn) {
  // A holder outside the case, whose write must not reach a copy.
  struct Outside {
    Ptr<RandomPatientData> set;
    Ptr<RangedData> range;
  };
  struct Alias {
    const char* name;
    // Makes the alias in the prototype.
    Outside (*make)(PatientData& p);
    // Writes through the alias inside a patient's case (copy or twin).
    void (*writeInside)(PatientData& p);
  };
  const Alias aliases[] = {
      {"the age value's clamp range is the set's age range",
       [](PatientData& p) {
         std::dynamic_pointer_cast<LabData>(p.Stats()[0])->SetLimit(p.RandomData()->Age());
         return Outside{};
       },
       [](PatientData& p) { p.RandomData()->Age()->SetMin(7); }},
      {"two ranges of the set are one",
       [](PatientData& p) {
         p.RandomData()->SetHeight(p.RandomData()->Weight());
         return Outside{};
       },
       [](PatientData& p) { p.RandomData()->Weight()->SetMax(999); }},
      {"a caller holds the prototype's range", [](PatientData& p) { return Outside{nullptr, p.RandomData()->Height()}; },
       nullptr},
      {"a caller holds the prototype's set", [](PatientData& p) { return Outside{p.RandomData(), nullptr}; }, nullptr},
  };
  for (const Alias& alias : aliases) {
    SCOPED_TRACE(alias.name);
    Rng random(5);
    const Ptr<Case> prototype = Prototype(random);
    const Outside outside = alias.make(Patient(*prototype));
    Case copy = prototype->Copy(false);
    Case twin = prototype->FullCopy(false);
    EXPECT_FALSE(Patient(copy).SharesRandomData());
    EXPECT_FALSE(Patient(*prototype).SharesRandomData());
    if (alias.writeInside) {
      alias.writeInside(Patient(copy));
      alias.writeInside(Patient(twin));
    }
    if (outside.range) outside.range->SetMin(-3);
    if (outside.set) outside.set->Age()->SetMax(-5);
    EXPECT_EQ(Xml(copy), Xml(twin));
  }
}

// The XML copy goes through number texts: its set stays its own.
TEST_F(SharedRandomDataTest, TheXmlCopyKeepsASetOfItsOwn) {
  Rng random(9);
  const Ptr<Case> prototype = Prototype(random);
  Case copy = prototype->Copy(true);
  EXPECT_FALSE(Patient(copy).SharesRandomData());
  EXPECT_EQ(Xml(copy), Xml(*prototype));
}

}  // namespace
