// The spawner's case choice (in order, at random with the shared counts),
// the filler watch, the interaction record and the timer after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "casedata/records/ActionData.h"
#include "characters/CharacterRandom.h"
#include "game/core/DoctorService.h"
#include "platform/engine/ContentAssets.h"
#include "platform/testing/TempFolder.h"
#include "hospital/tests/PatientSpawnSupport.h"

using platform::LogCapture;
using platform::LogLevel;
namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// Adds only a way to set the running scenario. The manager, the spawner and the asked counts come
// from SpawnFixture, whose SetUp makes a scenario manager but gives it no scenario, so a test that
// needs one calls UseScenario first.
class PatientSpawnChoiceTest : public hosptest::SpawnFixture {
protected:
  // Puts a newly built scenario in place of the running one, with one SpawnData per name in the
  // given order. That order is what the in-order choice walks through.
  void UseScenario(const std::vector<std::string>& names, bool random = false) {
    auto scenario = std::make_shared<ScenarioData>();
    for (const std::string& n : names) scenario->Cases().Add(std::make_shared<SpawnData>(n));
    scenario->SetRandomSpawn(random);
    scenarios->SetScenario(scenario);
  }
};

TEST_F(PatientSpawnChoiceTest, InOrderCyclesThroughTheCandidatesWithoutCounting) {
  UseScenario({"A", "B", "C"});
  std::vector<std::string> got;
  for (int i = 0; i < 5; ++i) got.push_back(spawner->GetNextCase(false));
  EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C", "A", "B"}));
  EXPECT_TRUE(spawner->already_spawned_cases.empty());
  const std::vector<std::string> given = {"X", "Y"};
  // The index is the running counter modulo the size of the list at hand: after five calls, 5 % 2
  // = 1 picks "Y". A counter kept per list would answer "X".
  EXPECT_EQ(spawner->GetNextCase(false, &given), "Y") << "the counter (5) runs on over any candidates";
}

TEST_F(PatientSpawnChoiceTest, NoCandidatesIsAnErrorAndAnswersNothing) {
  LogCapture log;
  EXPECT_EQ(spawner->GetNextCase(false), "") << "no running scenario";
  // An empty list passed explicitly takes the same way out as a missing scenario, with the random
  // choice as well, so two equal errors are expected.
  const std::vector<std::string> none;
  EXPECT_EQ(spawner->GetNextCase(true, &none), "");
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Could not find a case to spawn",
                                                                   "Could not find a case to spawn"}));
}

TEST_F(PatientSpawnChoiceTest, RandomTakesEveryCandidateOnceThenTheLeastSpawnedPreferringUntreated) {
  const std::vector<std::string> abc = {"A", "B", "C"};
  std::set<std::string> first;
  // A set drops repeats, so three names after three draws prove that no candidate came twice
  // before the others had their turn. The order is left open because the draw is random.
  for (int i = 0; i < 3; ++i) first.insert(spawner->GetNextCase(true, &abc));
  EXPECT_EQ(first, (std::set<std::string>{"A", "B", "C"}));
  EXPECT_EQ(spawner->already_spawned_cases, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 1}}));

  // The player treated A and C: B is repeated while it is the least spawned untreated name.
  spawner->playerInteractedCases = {"A", "C"};
  EXPECT_EQ(spawner->GetNextCase(true, &abc), "B");
  EXPECT_EQ(spawner->GetNextCase(true, &abc), "B");
  // Every name treated: the lowest count among all.
  spawner->playerInteractedCases = {"A", "B", "C"};
  // The two repeats raised B to 3 while A and C stayed at 1, so either of these two may be drawn.
  const std::string next = spawner->GetNextCase(true, &abc);
  EXPECT_TRUE(next == "A" || next == "C") << next;
}

TEST_F(PatientSpawnChoiceTest, RandomDrawsFromEveryNameEverCountedAcrossCandidateLists) {
  // A is the sole candidate but already has a count, so no first-time name is left. The lowest
  // count then decides over the whole map, and Filler with 1 beats A with 4 although the list
  // passed in doesn't hold it.
  spawner->already_spawned_cases = {{"Filler", 1}, {"A", 4}};
  const std::vector<std::string> onlyA = {"A"};
  EXPECT_EQ(spawner->GetNextCase(true, &onlyA), "Filler");
  EXPECT_EQ(spawner->already_spawned_cases["Filler"], 2);
}

TEST_F(PatientSpawnChoiceTest, EverythingSpawnedWithTwoWaitingAnswersNothingAndTheTickQueuesNothing) {
  MakeWaitingRoom(5, 2);
  UseScenario({"A", "B"}, true);
  // Both names count as spawned already, so neither can be taken as a new one.
  spawner->already_spawned_cases = {{"A", 1}, {"B", 1}};
  EXPECT_EQ(spawner->GetNextCase(true), "");
  spawner->TimeBetweenSpawns = 5;
  spawner->PreventEmptyER = false;
  spawner->StartAutoSpawn(scenarios->scenario);
  // Empties the queue after the start, so that anything found in it later was put there during the
  // 12 seconds.
  spawner->patientToSpawn.clear();
  GameSeconds(12);
  EXPECT_TRUE(spawner->patientToSpawn.empty());
  // Serve adds an entry for each name it is asked for, so an empty map covers every case and not
  // just A and B.
  EXPECT_EQ(asked.size(), 0u);
}

TEST_F(PatientSpawnChoiceTest, TheFillerWatchQueuesAt120SecondsThenEvery60WhileNobodyWaits) {
  platform::testing::TempFolder content("spawn_filler");
  // Only the first asset carries the FillerCase label. The second is there to show that the list
  // is filtered by label.
  content.Write("index.json",
                "{\"assets\":[{\"key\":\"Filler_A\",\"file\":\"a.txt\",\"labels\":[\"FillerCase\"]},"
                "{\"key\":\"Other\",\"file\":\"b.txt\",\"labels\":[\"Scenario\"]}]}");
  content.Write("a.txt", "a");
  content.Write("b.txt", "b");
  platform::engine::ContentAssets::SetFolder(content.Path());
  AddCase("Filler_A");
  LogCapture log;
  spawner->StartAutoSpawn(std::make_shared<ScenarioData>());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, PatientSpawnManager::kNoCases));
  // The walk-ins queued leave the scene at once, so the waiting area stays empty.
  BWKDelegate leave([](BWKEventArgs& e) {
    auto& s = static_cast<ev::PatientSpawned&>(e);
    if (PatientController* p = s.Patient.Get()) platform::engine::Object::Destroy(p->GetGameObject());
  }, "leave");
  EventManager::AddListener<ev::PatientSpawned>(leave);
  GameSeconds(2);
  // Stops the test here if the list is not filled yet, because the next line dereferences the
  // optional.
  ASSERT_TRUE(spawner->allParvaneCaseIDs.has_value());
  EXPECT_EQ(*spawner->allParvaneCaseIDs, (std::vector<std::string>{"Filler_A"}));
  // The checks fall on both sides of each due time: 2 + 115 = 117 s and then 125 s around 120, 175
  // s and 187 s around 180, and 247 s just after 240.
  GameSeconds(115);
  EXPECT_EQ(asked["Filler_A"], 0);
  GameSeconds(8);
  EXPECT_EQ(asked["Filler_A"], 1) << "the first filler at 120 s";
  GameSeconds(50);
  EXPECT_EQ(asked["Filler_A"], 1);
  GameSeconds(12);
  EXPECT_EQ(asked["Filler_A"], 2) << "the next 60 s later";
  GameSeconds(60);
  EXPECT_EQ(asked["Filler_A"], 3);
  EventManager::RemoveListener<ev::PatientSpawned>(leave);
  // The folder is set through a static call and would otherwise stay in force for later tests,
  // pointing at this test's temporary folder.
  platform::engine::ContentAssets::SetFolder(std::nullopt);
}

// Smallest doctor manager that can name a player: it hands back the NPC it was given. The pointer
// is borrowed, so the NPC has to outlive it.
class PlayerDoctor : public IDoctorManager {
public:
  explicit PlayerDoctor(NPC* doctor) : m_doctor(doctor) {}
  NPC* GetPlayer() const override { return m_doctor; }

private:
  NPC* m_doctor;
};

TEST_F(PatientSpawnChoiceTest, ActionsOrderedByThePlayersDoctorMarkTheCaseAsTreated) {
  spawner->StartAutoSpawn(std::make_shared<ScenarioData>());
  PatientController* doctorNpc = MakePatient("Doktor");
  doctorNpc->ID = "Player_Doc";
  PlayerDoctor doctor(doctorNpc);
  DoctorService::Register(&doctor);
  PatientController* patient = MakePatientWith(AddCase("A"));
  const std::string player = DoctorService::PlayerID();
  ASSERT_FALSE(player.empty());
  // The stranger's order must leave no record, and the player's second order must not add the case
  // again. One entry is therefore left from three events, and it is the CaseInfo ID that AddCase
  // forms as "ID_" plus the name.
  for (const std::string& orderedBy : {std::string("Jemand"), player, player}) {
    auto e = std::make_shared<ev::PatientActionStateChanged>();
    e->Patient = patient;
    e->Action = std::make_shared<ActionData>();
    e->Action->SetOrderedBy(orderedBy);
    EventManager::Raise(e);
  }
  // Comes while the local doctor still exists, since the service was given its address.
  DoctorService::Reset();
  EXPECT_EQ(spawner->playerInteractedCases, (std::vector<std::string>{"ID_A"}));
}

TEST_F(PatientSpawnChoiceTest, AfterALoadTheScenariosPeriodRunsTheTickOnlyWhileItHasCases) {
  UseScenario({});
  scenarios->scenario->SetTimeBetweenSpawns(1);
  // The case can be served but the scenario doesn't list it, so a count of 0 below shows that it
  // was never requested.
  AddCase("A");
  auto ticks = [](const LogCapture& log) {
    const std::vector<std::string> lines = log.Texts(LogLevel::Information);
    return std::count(lines.begin(), lines.end(), std::string(PatientSpawnManager::kSpawnTick));
  };
  LogCapture log;
  spawner->Load(nullptr);
  GameSeconds(130);
  EXPECT_EQ(ticks(log), 0) << "no cases: the timer spawns nothing";
  EXPECT_EQ(asked["A"], 0);
  // Added to the running scenario without another load: the same timer has to pick the case up by
  // itself.
  scenarios->scenario->Cases().Add(std::make_shared<SpawnData>(std::string("A")));
  log.Clear();
  // 130 s hold two whole periods of 60 s with 10 s to spare, hence two ticks and, with a single
  // case listed, two requests for A.
  GameSeconds(130);
  EXPECT_EQ(ticks(log), 2) << "a tick each game minute";
  EXPECT_EQ(asked["A"], 2);
}

TEST_F(PatientSpawnChoiceTest, SavingNamesTheScenarioManagerAsRequired) {
  Frames(1);
  spawner->Save();
  EXPECT_NE(std::find(spawner->RequiredObjects.begin(), spawner->RequiredObjects.end(), scenarios->ID),
            spawner->RequiredObjects.end());
  // Rules out that the search above succeeded merely by matching an empty ID.
  EXPECT_FALSE(scenarios->ID.empty());
}

}  // namespace
