// The patient spawner: the queue served one request at a time, the full
// waiting room, the arrival countdowns, forced values, the hand-over to a
// bed, the walk-in job and the emergency path, and every way out of a spawn
// freeing the queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientEnterJob.h"
#include "hospital/tests/PatientSpawnSupport.h"
#include "platform/engine/RealClock.h"

using platform::LogCapture;
using platform::LogLevel;
namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// Drives the spawner through requests, frames and clocks, and checks what comes out of it. A test
// fills the fixture's cases, queues requests and lets SpawnAll run frames. It then reads the
// spawned list, the load counts in asked, the captured log and the number of held save blocks.
// Tests that loop over rows share one scene, so they reset what the previous row left behind, or
// build the scene anew, before the next row counts anything.
class PatientSpawnTest : public hosptest::SpawnFixture {
protected:
  // Counts log entries of whatever level whose text contains the given part; an entry that holds
  // it twice still counts once. Has also checks the level.
  static int Count(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.Entries())
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }
  static bool Has(const LogCapture& log, LogLevel level, const std::string& text) { return log.Contains(level, text); }
  // at() throws when fewer patients spawned than expected, so a missing spawn fails the test
  // instead of reading past the end.
  Ptr<PatientData> DataOf(std::size_t i) const { return spawned.at(i).patient->Patient_Data(); }
};

TEST_F(PatientSpawnTest, RequestsOfOneFrameSpawnInQueueOrderEachAfterTheEventOfThePrevious) {
  AddCase("A");
  AddCase("B");
  std::vector<int> loadsAtEvent;
  // Notes at each spawn event how many loads had been asked for up to then. Loading both cases up
  // front would give {2, 2}; serving one request at a time gives {1, 2}.
  BWKDelegate watch([&](BWKEventArgs&) { loadsAtEvent.push_back(asked["A"] + asked["B"]); }, "watch");
  EventManager::AddListener<ev::PatientSpawned>(watch);
  spawner->SpawnPatient("A");
  spawner->SpawnPatient("B");
  ASSERT_TRUE(SpawnAll());
  // The delegate writes to a local vector, so it is taken off before that vector goes out of
  // scope.
  EventManager::RemoveListener<ev::PatientSpawned>(watch);

  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0].request->Name, "A");
  EXPECT_EQ(spawned[1].request->Name, "B");
  EXPECT_EQ(loadsAtEvent, (std::vector<int>{1, 2})) << "the second request is taken only after the first spawned";
  EXPECT_EQ(spawned[0].request->patient.Get(), spawned[0].patient.Get());
  EXPECT_EQ(HeldSaveBlocks(), 0u);
}

TEST_F(PatientSpawnTest, AFullWaitingRoomDropsEveryRequestAlsoOneWithABed) {
  AddCase("A");
  // Two seats, both taken.
  MakeWaitingRoom(2, 2);
  Ward ward = MakeWard("Behandlung", {"Bett 1"});
  LogCapture log;
  spawner->SpawnPatient("A");
  // The chooser offers a free bed, yet the request is dropped like the walk-in's: the full waiting
  // room counts before a bed is considered.
  spawner->SpawnPatient("A", [&](const std::vector<std::string>&) -> Hospital::IBedView* { return ward.beds[0]; });
  ASSERT_TRUE(SpawnAll());
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(Count(log, PatientSpawnManager::kWaitingRoomFull), 2);
  EXPECT_EQ(asked["A"], 0) << "nothing is loaded for a dropped request";
  EXPECT_EQ(HeldSaveBlocks(), 0u);
}

TEST_F(PatientSpawnTest, PeriodicSpawningQueuesOnlyWhileFewerThanFiveWait) {
  struct Row {
    std::string label;
    int seated;
    int period;
    int loads;
  };
  // Loads are the first case plus one for each tick that finds fewer than five waiting. With five
  // seated the ticks at 5, 10, 15, 20 and 25 s add nothing, which leaves 1. With one seated the
  // ticks at 10 and 20 s add two, which makes 3. Seven seats keep the room from being full in both
  // rows, so the limit of five is what decides.
  const std::vector<Row> rows = {
      {"five waiting: only the first case, queued at once", 5, 5, 1},
      {"one waiting: at once, at 10 s and at 20 s", 1, 10, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    AddCase("A");
    MakeWaitingRoom(7, row.seated);
    auto scenario = std::make_shared<ScenarioData>();
    scenario->Cases().Add(std::make_shared<SpawnData>(std::string("A")));
    scenarios->SetScenario(scenario);
    spawner->TimeBetweenSpawns = row.period;
    spawner->PreventEmptyER = false;
    asked.clear();
    LogCapture log;
    spawner->StartAutoSpawn(scenario);
    EXPECT_EQ(spawner->patientToSpawn.size(), 1u) << "the first case is queued at once";
    // One game second passes per frame, so ticks are not skipped by a large step.
    GameSeconds(25);
    // The tick is logged even when it queues nothing: 25 / 5 gives at least 5 entries, 25 / 10 at
    // least 2. The first row thus shows that the timer ran and held back.
    EXPECT_GE(Count(log, PatientSpawnManager::kSpawnTick), 25 / row.period);
    EXPECT_EQ(asked["A"], row.loads);
    // The next row runs in a scene of its own.
    TearDown();
    // Also leaves a complete scene after the last row, for the TearDown that the test framework
    // runs itself.
    SetUp();
  }
}

// The first patient finds nobody active and gets 20 s. The second finds the first one active and
// gets 120 s. The third would get 120 s as well, but its forced value of 7 wins.
TEST_F(PatientSpawnTest, AnEmergencyArrivesAfter20SecondsWhileNobodyIsActiveElseAfter120UnlessForced) {
  AddCase("A");
  spawner->SpawnPatient("A");
  ASSERT_TRUE(SpawnAll());
  auto forced = std::make_shared<SpawnCase>(0, "A");
  forced->ForceTimeTillArrival = 7;
  spawner->SpawnPatient("A");
  spawner->SpawnPatient(forced);
  ASSERT_TRUE(SpawnAll());
  ASSERT_EQ(spawned.size(), 3u);
  EXPECT_EQ(DataOf(0)->TimeTillERArrival(), 20);
  EXPECT_EQ(DataOf(1)->TimeTillERArrival(), 120);
  EXPECT_EQ(DataOf(2)->TimeTillERArrival(), 7);
}

TEST_F(PatientSpawnTest, ForcedValuesAndTheGeneratedPatientId) {
  // One name per gender makes the draw predictable: a man can only become Lukas Müller, a woman
  // only Anna Becker.
  ProvideGameData({hosptest::PoolName("m1", "Lukas", "Müller", Genders::Male)},
                  {hosptest::PoolName("f1", "Anna", "Becker", Genders::Female)});
  AddCase("A");
  struct Row {
    std::string label;
    std::string forcedName;
    int forcedAge;
    Genders gender;
    std::string first, last;
    std::string model;
  };
  const std::vector<Row> rows = {
      {"three words: first and second", "Karl Otto Meier", -1, Genders::Random, "Karl", "Otto", kManModel},
      {"no blank keeps the drawn name", "Einwort", -1, Genders::Random, "Lukas", "Müller", kManModel},
      {"forced woman of 75: the old woman's model", "", 75, Genders::Female, "Anna", "Becker", kWomanModel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Each pool holds a single name, so a name used by an earlier row would leave the next draw
    // with an exhausted pool.
    spawner->used_names_guids.clear();
    spawned.clear();
    auto request = std::make_shared<SpawnCase>(0, "A");
    request->ForcePatientName = row.forcedName;
    request->ForceAge = row.forcedAge;
    request->ForceGender = row.gender;
    LogCapture log;
    spawner->SpawnPatient(request);
    ASSERT_TRUE(SpawnAll());
    ASSERT_EQ(spawned.size(), 1u);
    const Ptr<PatientData> p = DataOf(0);
    EXPECT_EQ(p->FirstName(), Str(row.first));
    EXPECT_EQ(p->LastName(), Str(row.last));
    // -1 means that no age is forced; the age is then not predictable and stays unchecked.
    if (row.forcedAge != -1) {
      EXPECT_EQ(p->Age(), row.forcedAge);
    }
    EXPECT_EQ(spawned[0].patient->CaseData()->ModelPath(), Str(row.model));
    // rfind with position 0 matches only at the start, so this tests for the prefix. The id is
    // written back into the request, and the patient carries the same one.
    EXPECT_EQ(request->PatientID.rfind("RndPatientID", 0), 0u) << request->PatientID;
    EXPECT_EQ(p->PatientID(), Str(request->PatientID));
    // Only a name that is given but has no blank is an error; the empty name of the last row just
    // means that none is forced.
    EXPECT_EQ(Has(log, LogLevel::Error, PatientSpawnManager::kForcedNameNeedsBlank), row.forcedName == "Einwort");
    EXPECT_FALSE(p->StateMachinesActive());
  }
}

TEST_F(PatientSpawnTest, AForcedAgeOf70And71FallsIntoBands4And5) {
  // The upper ends belong to the lower band: 13 is still band 0, 20 still band 1 and 70 still band
  // 4, while 14, 21 and 71 open the next one.
  EXPECT_EQ(PatientSpawnManager::GetAgeType(70), 4);
  EXPECT_EQ(PatientSpawnManager::GetAgeType(71), 5);
  EXPECT_EQ(PatientSpawnManager::GetAgeType(13), 0);
  EXPECT_EQ(PatientSpawnManager::GetAgeType(14), 1);
  EXPECT_EQ(PatientSpawnManager::GetAgeType(20), 1);
  EXPECT_EQ(PatientSpawnManager::GetAgeType(21), 2);
  EXPECT_EQ(PatientSpawnManager::GetAgeType(40), 3);
  // Height in cm and weight in kg give the body mass index: 58 / 1.8² is about 17.9 (type 0), 80 /
  // 1.8² about 24.7 (type 1) and 90 / 1.8² about 27.8 (type 2). At a height of 100 cm the index
  // equals the weight, which hits the limits 20 and 25 exactly; both still belong to the lower
  // type.
  EXPECT_EQ(PatientSpawnManager::GetBodyType(180, 58), 0);
  EXPECT_EQ(PatientSpawnManager::GetBodyType(180, 80), 1);
  EXPECT_EQ(PatientSpawnManager::GetBodyType(180, 90), 2);
  EXPECT_EQ(PatientSpawnManager::GetBodyType(100, 20), 0) << "an index of exactly 20";
  EXPECT_EQ(PatientSpawnManager::GetBodyType(100, 25), 1) << "an index of exactly 25";
}

TEST_F(PatientSpawnTest, ASpawnIntoABedLiesInItAssignedToTheBedsSpot) {
  AddCase("A");
  Ward ward = MakeWard("Behandlung", {"Bett 1"});
  std::vector<std::string> seenTags;
  // The chooser is handed the tags of the loaded case, so they are set before the request is
  // queued.
  cases["A"]->InfoData()->SetTags({Str("INN")});
  spawner->SpawnPatient("A", [&](const std::vector<std::string>& tags) -> Hospital::IBedView* {
    seenTags = tags;
    return ward.beds[0];
  });
  ASSERT_TRUE(SpawnAll());
  ASSERT_EQ(spawned.size(), 1u);
  PatientController* patient = spawned[0].patient.Get();
  EXPECT_EQ(seenTags, (std::vector<std::string>{"INN"}));
  EXPECT_EQ(ward.beds[0]->Patient(), patient);
  // The link is checked from both sides: the registry knows the patient's assignment, and the
  // spot's name leads back to the patient.
  ASSERT_NE(registry->GetAssignment(patient), nullptr);
  EXPECT_EQ(registry->GetAssignment(ward.room, "Bett 1"), patient);
  EXPECT_NE(patient->StateController(), nullptr) << "a bed patient's case starts at once";
}

TEST_F(PatientSpawnTest, AWalkInGetsTheArrivalJobTowardTheReception) {
  AddCase("A");
  spawner->SpawnPatient("A");
  ASSERT_TRUE(SpawnAll());
  ASSERT_EQ(spawned.size(), 1u);
  PatientController* patient = spawned[0].patient.Get();
  auto job = std::dynamic_pointer_cast<PatientEnterJob>(patient->CurrentAction());
  // The job may still be waiting as the replacement action when the spawn is reported, so both
  // places are searched.
  if (!job) job = std::dynamic_pointer_cast<PatientEnterJob>(patient->ReplacementAction);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->reception.Get(), reception);
  EXPECT_EQ(patient->StateController(), nullptr) << "a walk-in's case starts on arrival";
  EXPECT_TRUE(registry->ActivePatients.Contains(patient));
  const auto position = patient->GetTransform()->Position();
  // A distance below 1 rather than equality leaves room for steps already taken toward the
  // reception.
  EXPECT_LT((position - platform::engine::Vector3{-4.0f, 0.0f, 0.0f}).Magnitude(), 1.0f)
      << "made at the walk-in spawn position";
}

TEST_F(PatientSpawnTest, AnAmbulanceCaseGoesThroughTheEmergencyPath) {
  for (const char* arrival : {"AT_Ambulance", "AT_EmergencyDoctor"}) {
    SCOPED_TRACE(arrival);
    // The arrival type also serves as the case name, which gives each pass a case of its own.
    AddCase(arrival, arrival);
    spawned.clear();
    spawner->SpawnPatient(arrival);
    ASSERT_TRUE(SpawnAll());
    ASSERT_EQ(spawned.size(), 1u);
    PatientController* patient = spawned[0].patient.Get();
    EXPECT_TRUE(registry->UnassignedEmergencies.Contains(patient));
    EXPECT_NE(registry->EmergencyBed(patient), nullptr) << "its stretcher was made";
  }
}

TEST_F(PatientSpawnTest, WithTheAmbulanceBayFullAnEmergencyCaseIsAskedForThreeTimesMoreAndDropped) {
  // A bay without a free parking place.
  auto* bay = MakeRoom<AmbulanceWaitingRoom>("Liegendanfahrt");
  bay->GetGameObject()->SetTag(PatientSpawnManager::kAmbulanceBayTag);
  Frames(1);
  struct Row {
    std::string name;
    std::string arrival;
    int loads;
    bool spawns;
  };
  // Four loads are the first one plus three further tries, each of which brings an emergency case
  // again. The case that arrives on foot needs no parking place and spawns after a single load.
  const std::vector<Row> rows = {
      {"RTW", "AT_Ambulance", 4, false},
      {"NEF", "AT_EmergencyDoctor", 4, false},
      {"Fuss", "AT_Unassisted", 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AddCase(row.name, row.arrival);
    spawned.clear();
    LogCapture log;
    spawner->SpawnPatient(row.name);
    ASSERT_TRUE(SpawnAll());
    // The counts need no reset between rows, since each row has its own case name.
    EXPECT_EQ(asked[row.name], row.loads);
    EXPECT_EQ(spawned.size(), row.spawns ? 1u : 0u);
    // The two blanks before the 3 belong to the logged text.
    EXPECT_EQ(log.Contains(LogLevel::Warning, "No suitable case found (allowErPatients = false) in  3 tries."),
              !row.spawns);
    EXPECT_EQ(log.Contains(LogLevel::Error, PatientSpawnManager::kErCaseNotAllowed), !row.spawns);
    EXPECT_EQ(HeldSaveBlocks(), 0u);
  }
}

TEST_F(PatientSpawnTest, ADelayOfOneSecondOrMoreWaitsInEngineTimeBeforeTheCopy) {
  AddCase("A");
  struct Row {
    int delay;
    double atLeast;
  };
  for (const Row& row : {Row{0, 0.0}, Row{2, 2.0}}) {
    SCOPED_TRACE(row.delay);
    spawned.clear();
    spawner->SpawnPatient(row.delay, "A", {});
    int frames = 0;
    // The cap of 600 frames ends the loop when no patient comes; the assertion after it then fails
    // instead of the test hanging.
    while (spawned.empty() && frames < 600) {
      Frames(1);
      ++frames;
    }
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_GE(frames * kFrame, row.atLeast);
    // The upper bound shows that the delay is not overshot: no delay must spawn within one second,
    // a delay of 2 before 3 seconds.
    EXPECT_LT(frames * kFrame, row.atLeast + 1.0);
  }
}

// ---- Every way out frees the queue ----------------------------------------------------

TEST_F(PatientSpawnTest, ASpawnLeftByAnErrorOrAnExceptionFreesTheQueueAndTheSaveBlock) {
  AddCase("B");
  struct Row {
    std::string label;
    std::shared_ptr<SpawnCase> request;
    std::string logged;
  };
  // The return type has to be spelled out, because a body that only throws would be deduced as
  // returning void and would not fit the chooser's type. The case exists, so the failure comes
  // from the chooser alone.
  auto throwing = std::make_shared<SpawnCase>(0, "B", [](const std::vector<std::string>&) -> Hospital::IBedView* {
    throw std::runtime_error("chooser broke");
  });
  const std::vector<Row> rows = {
      {"empty name", std::make_shared<SpawnCase>(0, ""), PatientSpawnManager::kEmptyName},
      {"unknown case", std::make_shared<SpawnCase>(0, "Unbekannt"), PatientSpawnManager::kNoCaseLoaded},
      {"an exception inside the routine", throwing, "chooser broke"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    spawned.clear();
    LogCapture log;
    spawner->SpawnPatient(row.request);
    // Queued behind the failing request, it can spawn only if that one freed the queue.
    spawner->SpawnPatient("B");
    ASSERT_TRUE(SpawnAll());
    EXPECT_GE(Count(log, row.logged), 1);
    EXPECT_GE(Count(log, "was dropped"), 1);
    // In the last row both requests are named B, so it is the count of one that shows the first
    // was dropped.
    ASSERT_EQ(spawned.size(), 1u) << "the next request still spawns";
    EXPECT_EQ(spawned[0].request->Name, "B");
    EXPECT_FALSE(spawner->spawning);
    EXPECT_EQ(HeldSaveBlocks(), 0u);
  }
}

TEST_F(PatientSpawnTest, ALoadPastTwentySecondsOfRealTimeIsGivenUpAndTheNextRequestSpawns) {
  AddCase("B");
  platform::engine::ScopedRealClock clock;
  // "Langsam" never arrives; every other name comes from the fixture's cases.
  const PatientSpawnManager::CaseSource served = spawner->caseSource;
  spawner->caseSource = [served](const std::string& name, std::shared_ptr<std::shared_ptr<const Case>> out) {
    if (name != "Langsam") return served(name, std::move(out));
    // This lambda is a temporary that is gone once called, while its coroutine is resumed later.
    // It must therefore capture nothing.
    return []() -> platform::engine::Routine {
      for (;;) co_yield nullptr;
    }();
  };
  LogCapture log;
  spawner->SpawnPatient("Langsam");
  spawner->SpawnPatient("B");
  // Lets the load begin before the clock moves, so that the full 20 seconds count against it.
  Frames(3);
  clock.Advance(20.0);
  Frames(3);
  EXPECT_EQ(Count(log, PatientSpawnManager::kMaxTimePrefix), 0) << "20000 ms exactly is not yet past the limit";
  EXPECT_TRUE(spawner->spawning);
  // 20.5 seconds are now past the limit, and the request behind can take its turn.
  clock.Advance(0.5);
  ASSERT_TRUE(SpawnAll());
  EXPECT_EQ(Count(log, std::string(PatientSpawnManager::kMaxTimePrefix) + "20000" +
                           PatientSpawnManager::kMaxTimeSuffix + "Langsam"),
            1);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].request->Name, "B");
  EXPECT_EQ(HeldSaveBlocks(), 0u);
}

TEST_F(PatientSpawnTest, AModelThatNeverLoadsEndsTheSpawnWithThePatientUnlistedAndDestroyed) {
  AddCase("A");
  struct Row {
    std::string label;
    bool emptyCatalogue;
    std::string forcedModel;
  };
  const std::vector<Row> rows = {
      {"no catalogue entry", true, ""},
      {"a failed load", false, "Tests/Spawn/NoSuchModel"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The emptied catalogue is put back further down, so the spawn after the failure has a model
    // to load.
    auto saved = models->PatientModels;
    if (row.emptyCatalogue) models->PatientModels.clear();
    auto request = std::make_shared<SpawnCase>(0, "A");
    request->ForceModel = row.forcedModel;
    LogCapture log;
    spawner->SpawnPatient(request);
    ASSERT_TRUE(SpawnAll());
    // Gives the destruction of the half-made patient time to take effect before the scene is
    // searched.
    Frames(2);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(registry->ActivePatients.Count(), 0u);
    EXPECT_TRUE(platform::engine::Object::FindObjectsOfType<PatientController>().empty());
    EXPECT_GE(Count(log, "was dropped"), 1);
    EXPECT_EQ(HeldSaveBlocks(), 0u);
    models->PatientModels = saved;
    spawner->SpawnPatient("A");
    ASSERT_TRUE(SpawnAll());
    EXPECT_EQ(spawned.size(), 1u) << "the queue goes on";
    // The next row expects no patient in the registry or the scene, so the one that just spawned
    // is removed first.
    for (PatientController* p : SpawnedPatients()) platform::engine::Object::Destroy(p->GetGameObject());
    Frames(1);
    spawned.clear();
  }
}

TEST_F(PatientSpawnTest, TheWaitForTheBedLinkEndsWithAnErrorOnceTheBedIsDestroyed) {
  AddCase("A");
  Ward ward = MakeWard("Behandlung", {"Bett 1"});
  Bed* bed = ward.beds[0];
  // The bed goes while the patient is handed to it, before it lies in it.
  BWKDelegate destroyBed([&](BWKEventArgs&) { platform::engine::Object::DestroyImmediate(bed); },
                         "destroyBed");
  // The event is raised during the hand-over, and the bed is destroyed at once inside it. The
  // spawn then waits for a link that can no longer come and has to notice that by itself.
  EventManager::AddListener<ev::PatientAssignedToBed>(destroyBed);
  LogCapture log;
  spawner->SpawnPatient("A", [&](const std::vector<std::string>&) -> Hospital::IBedView* { return bed; });
  ASSERT_TRUE(SpawnAll(200));
  EventManager::RemoveListener<ev::PatientAssignedToBed>(destroyBed);
  EXPECT_TRUE(spawned.empty());
  EXPECT_GE(Count(log, "was destroyed before the patient lay in it"), 1);
  EXPECT_FALSE(spawner->spawning);
  EXPECT_EQ(HeldSaveBlocks(), 0u);
}

TEST_F(PatientSpawnTest, AnExhaustedNamePoolGivesThatGendersNamesAgainAndAnEmptyPoolKeepsTheCasesName) {
  AddCase("A");
  {
    // One man's name for two patients, and none for women.
    ProvideGameData({hosptest::PoolName("m1", "Lukas", "Müller", Genders::Male)}, {});
    LogCapture log;
    spawner->SpawnPatient("A");
    spawner->SpawnPatient("A");
    ASSERT_TRUE(SpawnAll());
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(DataOf(0)->FirstName(), Str("Lukas"));
    EXPECT_EQ(DataOf(1)->FirstName(), Str("Lukas")) << "given again";
    EXPECT_GE(Count(log, "names are given again"), 1);
  }
  {
    // The earlier patients are only taken off the list, so that index 0 is the new one.
    spawned.clear();
    // With nothing to draw, the patient keeps the name written in the case, "Eigen Name".
    ProvideGameData({}, {});
    spawner->SpawnPatient("A");
    ASSERT_TRUE(SpawnAll());
    ASSERT_EQ(spawned.size(), 1u);
    const Ptr<PatientData> p = DataOf(0);
    EXPECT_EQ(p->FirstName(), Str("Eigen"));
    EXPECT_EQ(p->LastName(), Str("Name"));
    EXPECT_FALSE(p->GetMedData(Str("Temperature")).IsNull()) << "InitPatient still added the catalogue's values";
  }
}

TEST_F(PatientSpawnTest, ARequestBecomesDefaultWhenMissingAndFamilyMembersAreNotImplemented) {
  // The typed null selects the overload that takes a request. No frame runs afterwards, so the
  // default request stays in the queue and can be inspected.
  spawner->SpawnPatient(std::shared_ptr<SpawnCase>());
  ASSERT_EQ(spawner->patientToSpawn.size(), 1u);
  EXPECT_EQ(spawner->patientToSpawn.front()->Delay, 0);
  // -1 stands for "not forced", here and for the arrival time.
  EXPECT_EQ(spawner->patientToSpawn.front()->ForceAge, -1);
  EXPECT_EQ(spawner->patientToSpawn.front()->ForceTimeTillArrival, -1);
  EXPECT_THROW(spawner->SpawnFamilyMember(nullptr, nullptr), KovantException);
  EXPECT_THROW(spawner->patientToSpawn.front()->Save(), NotImplementedException);
  EXPECT_THROW(spawner->patientToSpawn.front()->Load(nullptr), NotImplementedException);
}

}  // namespace
