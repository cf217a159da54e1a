// Finding a patient value by id: the index over the ids, its memory of the
// value found last and the set-up's appends into it answer as the plain
// index made again for every other list; what a look-up reads is told.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"

namespace {

// The look-up as it was: (hash, position) of every value with an id, sorted,
// made again whenever the list is another (its storage or length, or a new
// list set); the first entry of the hash whose id still matches, else the
// first of the list by walking it.
class PlainIndex {
public:
  void Forget() { m_data = nullptr; }
  const Ptr<TextLabData>* Find(const std::vector<Ptr<TextLabData>>& stats, std::string_view id) {
    if (m_data != stats.data() || m_size != stats.size()) {
      m_data = stats.data();
      m_size = stats.size();
      m_byHash.clear();
      for (std::size_t i = 0; i < stats.size(); ++i)
        if (stats[i] && stats[i]->ID()) m_byHash.emplace_back(std::hash<std::string_view>{}(*stats[i]->ID()), i);
      std::sort(m_byHash.begin(), m_byHash.end());
    }
    const std::size_t hash = std::hash<std::string_view>{}(id);
    auto it = std::lower_bound(m_byHash.begin(), m_byHash.end(), std::make_pair(hash, std::size_t{0}));
    for (; it != m_byHash.end() && it->first == hash; ++it)
      if (stats[it->second] && stats[it->second]->ID() && *stats[it->second]->ID() == id) return &stats[it->second];
    for (const auto& stat : stats)
      if (stat && stat->ID() && *stat->ID() == id) return &stat;
    return nullptr;
  }

private:
  const Ptr<TextLabData>* m_data = nullptr;
  std::size_t m_size = 0;
  std::vector<std::pair<std::size_t, std::size_t>> m_byHash;
};

// Every value carries a text of its own, so the text a look-up answers
// names the value it found.
Ptr<TextLabData> Value(const std::string& id, int mark) {
  auto v = std::make_shared<TextLabData>();
  v->SetID(id);
  v->LabValue = "v" + std::to_string(mark);
  return v;
}

const std::vector<std::string>& Ids() {
  // Short ids and ids longer than a short text holds, one never used.
  static const std::vector<std::string> ids = {"A", "B", "HeartRate", "OxygenSaturation", "BloodPressureSystolic",
                                               "Temp", "Fehlt"};
  return ids;
}

std::string Answer(const PatientData& p, const std::string& id) {
  qsl::Value out;
  if (!p.TryGetMedData(id, out)) return "(none)";
  return out.IsNull() ? "(null)" : std::string(out.AsText());
}

std::string Expected(PlainIndex& plain, const PatientData& p, const std::string& id) {
  const Ptr<TextLabData>* found = plain.Find(p.Stats(), id);
  if (!found) return "(none)";
  return (*found)->LabValue ? *(*found)->LabValue : "(null)";
}

// Seeded steps over one patient: new lists (repeated ids, null entries,
// values without id), renames to and from ids already in the list, and
// look-ups, many of them again and again of the same id. After every step
// each id is looked up in a random order and answers as the plain index
// does; the memory of the last look-up points at the value it found.
TEST(PatientValueLookupTest, LookUpsAnswerAsThePlainIndexThroughListsAndRenames) {
  casedata::EnsureCaseRecordTypesRegistered();
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 draw(seed);
    const auto pick = [&]() -> const std::string& { return Ids()[draw() % (Ids().size() - 1)]; };
    PatientData p;
    PlainIndex plain;
    int mark = 0;
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(step);
      const unsigned what = draw() % 6;
      if (what == 0 || p.Stats().empty()) {
        std::vector<Ptr<TextLabData>> stats;
        const unsigned n = draw() % 12;
        for (unsigned i = 0; i < n; ++i) {
          const unsigned kind = draw() % 8;
          if (kind == 0) {
            stats.push_back(nullptr);
          } else {
            stats.push_back(Value(pick(), ++mark));
            if (kind == 1) stats.back()->SetID(Str());
          }
        }
        p.SetStats(std::move(stats));
        plain.Forget();
      } else if (what == 1) {
        const auto& stat = p.Stats()[draw() % p.Stats().size()];
        if (stat) stat->SetID(draw() % 5 == 0 ? Str() : Str(pick()));
      } else {
        const std::string& id = pick();
        const unsigned times = 1 + draw() % 3;
        for (unsigned again = 0; again < times; ++again) ASSERT_EQ(Answer(p, id), Expected(plain, p, id)) << id;
        const auto memory = p.LookupMemory();
        const Ptr<TextLabData>* found = plain.Find(p.Stats(), id);
        if (memory[0]) {
          // The memory names an entry of the list with its value and id.
          const auto at = static_cast<const Ptr<TextLabData>*>(memory[0]);
          ASSERT_GE(at, p.Stats().data());
          ASSERT_LT(at, p.Stats().data() + p.Stats().size());
          EXPECT_EQ(memory[1], at->get());
          if (*at && (*at)->ID()) {
            EXPECT_EQ(memory[2], &(*at)->ID());
            EXPECT_EQ(memory[3], (*at)->ID()->data());
          }
          if (found && *at && (*at)->ID() == Str(id)) {
            EXPECT_EQ(at, found);
          }
        }
      }
      std::vector<std::string> order = Ids();
      std::shuffle(order.begin(), order.end(), draw);
      for (const std::string& id : order) ASSERT_EQ(Answer(p, id), Expected(plain, p, id)) << id;
    }
  }
}

// The set-up appends the template's values the patient lacks: over seeded
// catalogues (repeated ids, null entries, values the case authors itself)
// the values appended, their order and every look-up afterwards are those
// of the plain index made again after every append.
TEST(PatientValueLookupTest, TheSetUpAppendsAsTheIndexMadeAgainForEveryValue) {
  casedata::EnsureCaseRecordTypesRegistered();
  const auto numeric = [](const char* id) {
    auto v = std::make_shared<LabData>();
    v->SetID(id);
    v->SetMin(1);
    v->SetMax(2);
    auto limit = std::make_shared<RangedData>();
    limit->SetMin(0);
    limit->SetMax(500);
    v->SetLimit(limit);
    return v;
  };
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 draw(seed);
    const auto pick = [&]() -> const std::string& { return Ids()[draw() % (Ids().size() - 1)]; };
    auto catalogue = std::make_shared<MedicalData>();
    catalogue->PatientStats = {numeric("Age"), numeric("Weight"), numeric("Height")};
    int mark = 0;
    for (unsigned n = draw() % 30; n > 0; --n) {
      const unsigned kind = draw() % 10;
      if (kind == 0) catalogue->PatientStats.push_back(nullptr);
      else catalogue->PatientStats.push_back(Value(pick(), 1000 + ++mark));
      if (kind == 1) catalogue->PatientStats.back()->SetID(Str());
    }
    std::shuffle(catalogue->PatientStats.begin(), catalogue->PatientStats.end(), draw);
    auto game = std::make_shared<GameData>();
    game->SetMedicalData(catalogue);
    auto name = std::make_shared<PatientNameData>();
    name->SetFirstName("Max");
    name->SetLastName("Muster");

    PatientData p;
    std::vector<Ptr<TextLabData>> authored;
    for (unsigned n = draw() % 6; n > 0; --n) authored.push_back(Value(pick(), ++mark));
    p.SetStats(authored);
    // Looked up before the set-up, so that the set-up finds an index.
    if (draw() % 2) Answer(p, pick());

    // The plain set-up: a look-up in the list as it grows, made again each time.
    std::vector<Ptr<TextLabData>> expected = authored;
    PlainIndex plain;
    for (const auto& templ : catalogue->PatientStats) {
      if (!templ) continue;
      bool have = false;
      if (!templ->ID()) {
        for (const auto& s : expected) have = have || (s && !s->ID());
      } else {
        have = plain.Find(expected, *templ->ID()) != nullptr;
      }
      if (!have) {
        expected.push_back(templ);
        plain.Forget();
      }
    }
    p.InitPatient(name, game);
    ASSERT_EQ(p.Stats().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p.Stats()[i]->ID(), expected[i]->ID());
      if (i >= authored.size() && !std::dynamic_pointer_cast<LabData>(expected[i])) {
        EXPECT_EQ(p.Stats()[i]->LabValue, expected[i]->LabValue);
      }
    }
    PlainIndex after;
    for (const std::string& id : Ids()) EXPECT_EQ(Answer(p, id), Expected(after, p, id)) << id;
  }
}

}  // namespace
