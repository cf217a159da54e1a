/*
 * Drives a ScoreManager through direct score calls and raised QuestCompleted events, then checks
 * what comes out. Before a test body runs, the fixture creates a fresh ledger inside the engine
 * and subscribes to its ScoreAdded signal, so new entries collect in heard. Tests compare those
 * entries with two separate totals: CurrentScore, a running score that stops at zero, and
 * GetPoints, the sum of the entries, which may go negative. Table-driven tests keep one ledger for
 * all their rows, so totals carry over from row to row while heard is cleared.
 */
#include "game/core/ScoreManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/IScorePatient.h"
#include "game/core/Quest.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"

namespace ev = Brindlewood::KOVANT::Events;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Platform;
using platform::engine::Signals;

namespace {

// A patient that clamps its mood as the patient component does and records
// what the ledger did to it.
class RecordingPatient : public IScorePatient {
public:
  RecordingPatient(float mood, bool attended) : mood(mood), attended(attended) {}

  float Mood() const override { return mood; }
  void SetMood(float value) override {
    // Stored before the clamp, so a test can tell that 3.1 was handed over although the mood ends
    // at 3.0.
    moodsSet.push_back(value);
    mood = std::clamp(value, 0.0f, 3.0f);
  }
  bool PlayerIsAttendingDoctor() const override { return attended; }
  void AddPointsEvent(const std::string& text, std::int32_t points) override {
    pointRecords.push_back({text, points});
  }

  struct PointsRecord {
    std::string text;
    std::int32_t points;
  };
  float mood;
  bool attended;
  std::vector<float> moodsSet;
  std::vector<PointsRecord> pointRecords;
};

class ScoreManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The engine holds the component and ledger is a plain pointer to it, so it must not be used
    // once the game object is destroyed or the engine is reset.
    ledger = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
    // The listener captures the fixture itself, so the signal must not reach it after the fixture
    // is gone.
    Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
        [this](ScoreManager::GameScoreData entry) { heard.push_back(entry); });
  }
  void TearDown() override { Engine::Reset(); }

  // As a fixture member it exists before SetUp builds the ledger and outlasts the engine reset in
  // TearDown.
  gametest::DataFolder folder;
  ScoreManager* ledger = nullptr;
  std::vector<ScoreManager::GameScoreData> heard;
};

// The weighted value is points times mood, rounded: 25 * 1.5 = 37.5 gives 38. An attended
// patient's mood then moves by the unweighted points / 500, so -20 takes 1.0 to 0.96. An
// unattended patient's mood is never set.
TEST_F(ScoreManagerTest, PatientPointsAreWeightedByTheMoodBeforeTheChange) {
  const struct {
    const char* name;
    float mood;
    bool attended;
    std::int32_t points;
    std::int32_t weighted;
    std::optional<float> moodSet;  // what the ledger hands the mood setter
    float moodAfter;
  } rows[] = {
      // 37.5 and 2.5 round to the even neighbour.
      {"half up to even", 1.5f, false, 25, 38, std::nullopt, 1.5f},
      {"half down to even", 0.5f, false, 5, 2, std::nullopt, 0.5f},
      // Weighted with mood 3, lifted by 50 / 500 and clamped by the patient.
      {"attended at the top", 3.0f, true, 50, 150, 3.1f, 3.0f},
      // A deduction lowers the mood of an attended patient by the unweighted points.
      {"attended deduction", 1.0f, true, -20, -20, 0.96f, 0.96f},
      {"moodless patient", 0.0f, false, 100, 0, std::nullopt, 0.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    heard.clear();
    RecordingPatient patient(row.mood, row.attended);
    // The sum still holds the earlier rows, so the check at the end of the loop compares the
    // growth and not the total.
    const std::int32_t before = ledger->GetPoints();

    EXPECT_EQ(ledger->AddPatientScore(&patient, "Gute Frage", row.points, false), row.weighted);

    if (row.moodSet) {
      ASSERT_EQ(patient.moodsSet.size(), 1u);
      EXPECT_FLOAT_EQ(patient.moodsSet[0], *row.moodSet);
    } else {
      EXPECT_TRUE(patient.moodsSet.empty());
    }
    EXPECT_FLOAT_EQ(patient.mood, row.moodAfter);
    // Holds for the moodless patient too: an entry weighted to 0 is still recorded on the patient
    // and signalled.
    ASSERT_EQ(patient.pointRecords.size(), 1u);
    EXPECT_EQ(patient.pointRecords[0].text, "Gute Frage");
    EXPECT_EQ(patient.pointRecords[0].points, row.weighted);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Points, row.weighted);
    EXPECT_EQ(heard[0].Text, "Gute Frage");
    EXPECT_FALSE(heard[0].NonUserInteractionScore);
    EXPECT_EQ(ledger->GetPoints(), before + row.weighted);
  }
}

TEST_F(ScoreManagerTest, APatientScoreWithoutPatientLogsOneErrorAndAddsNothing) {
  LogCapture log;
  EXPECT_EQ(ledger->AddPatientScore(nullptr, "Diagnose Pneumonie", 40, false), 0);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(ledger->CurrentScore(), 0);
  EXPECT_EQ(ledger->GetPoints(), 0);
}

// The steps are one sequence and their order matters: after 30 and -100 the score is 0 while the
// sum is -70, so adding 20 gives 20 and -50.
TEST_F(ScoreManagerTest, TheRunningScoreStopsAtZeroWhileTheEntriesKeepTheirPoints) {
  const struct {
    std::int32_t points;
    std::int32_t current;
    std::int32_t sum;
  } steps[] = {
      {30, 30, 30},
      {-100, 0, -70},  // the deduction takes the score to 0, not below
      {20, 20, -50},   // a credit counts from 0, not from the negative sum
      {-5, 15, -55},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.points);
    ledger->AddScore("Hilfe", step.points, true);
    EXPECT_EQ(ledger->CurrentScore(), step.current);
    EXPECT_EQ(ledger->GetPoints(), step.sum);
  }
  // heard is not cleared between steps, so index 1 is the -100 entry, which keeps its full
  // deduction.
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[1].Points, -100);
  EXPECT_TRUE(heard[1].NonUserInteractionScore);
}

TEST_F(ScoreManagerTest, EntriesCarryTheGameSecondAndAreReportedToAnalytics) {
  // Fixes the build answer to release, however the test itself is compiled.
  Platform::SetDebugBuildOverride(false);
  // Scored before the game clock is placed, which is why its time stamp is expected to be 0.
  ledger->AddScore("Ohne Uhr", 5, false);
  gametest::PlaceGameClockAt(733);
  // Mood 1 leaves the points unchanged by the weighting, so -5 stays -5.
  RecordingPatient patient(1.0f, false);
  ledger->AddPatientScore(&patient, "Falsche Diagnose", -5, true);

  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].TS, 0);
  EXPECT_EQ(heard[1].TS, 733);
  // Compared as whole text, so field order and number format count, as does one line per entry in
  // scoring order.
  EXPECT_EQ(folder.Lines("analytics.jsonl"),
            (std::vector<std::string>{
                R"({"event":"ScoreAdded","kind":"custom","data":{"score":5,"text":"Ohne Uhr","nonUserInteractionScore":false,"timeStamp":0}})",
                R"({"event":"ScoreAdded","kind":"custom","data":{"score":-5,"text":"Falsche Diagnose","nonUserInteractionScore":true,"timeStamp":733}})"}));
}

// The true sum, 4,000,000,000, exceeds the 32-bit maximum of 2,147,483,647. Both totals must stop
// there instead of wrapping to a negative number.
TEST_F(ScoreManagerTest, TheSumOfTheEntriesSaturatesAtTheIntegerRange) {
  ledger->AddScore("viel", 2'000'000'000, false);
  ledger->AddScore("noch mehr", 2'000'000'000, false);
  EXPECT_EQ(ledger->CurrentScore(), 2'147'483'647);
  EXPECT_EQ(ledger->GetPoints(), 2'147'483'647);
}

// Success credits Score and failure subtracts PointsToDeductOnFailure. Other states, and an amount
// of 0, produce no entry, unlike a patient score weighted to 0.
TEST_F(ScoreManagerTest, CompletedQuestsCreditSuccessAndDeductFailure) {
  const struct {
    const char* name;
    QuestState state;
    std::int32_t score;
    std::int32_t deduction;
    bool showPoints;
    std::optional<std::int32_t> points;  // none: no entry
  } rows[] = {
      {"success", QuestState::Completed_Success, 200, 100, false, 200},
      {"success shown at the touch", QuestState::Completed_Success, 40, 0, true, 40},
      {"success without points", QuestState::Completed_Success, 0, 100, false, std::nullopt},
      {"failure", QuestState::Completed_Failed, 200, 100, false, -100},
      {"failure without deduction", QuestState::Completed_Failed, 200, 0, false, std::nullopt},
      {"neutral", QuestState::Completed_Neutral, 200, 100, false, std::nullopt},
      {"still active", QuestState::Active, 200, 100, false, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    heard.clear();
    auto quest = std::make_shared<Quest>();
    quest->State = row.state;
    quest->Score = row.score;
    quest->PointsToDeductOnFailure = row.deduction;
    quest->ShortName = std::string("Wiederbelebung");
    ev::KovantEvents::QuestCompleted completed;
    completed.Entry = quest;
    completed.ShowPointsOnTouchLocation = row.showPoints;
    EventManager::Raise(completed);
    if (!row.points) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Points, *row.points);
    EXPECT_EQ(heard[0].Text, "Wiederbelebung");
    // The flag is the inverse of ShowPointsOnTouchLocation.
    EXPECT_EQ(heard[0].NonUserInteractionScore, !row.showPoints);
  }
  EXPECT_EQ(ledger->GetPoints(), 200 + 40 - 100);
}

TEST_F(ScoreManagerTest, TheLedgerHearsQuestsOnlyWhileItLives) {
  const std::string key = EventManager::KeyOf(typeid(ev::KovantEvents::QuestCompleted));
  // SetUp has already created the ledger, so its own subscription is the one counted here.
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  EXPECT_EQ(Manager::GetManager<ScoreManager>(), ledger);

  platform::engine::Object::Destroy(ledger->GetGameObject());
  // The count is read after an engine step, so the test also holds if destruction takes effect
  // during the step.
  Engine::Step(0.0);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u);

  auto quest = std::make_shared<Quest>();
  quest->State = QuestState::Completed_Success;
  quest->Score = 50;
  ev::KovantEvents::QuestCompleted completed;
  completed.Entry = quest;
  // With no listener left, raising the event must be harmless. The fixture still listens for
  // ScoreAdded, so a late entry would show up in heard.
  EXPECT_NO_THROW(EventManager::Raise(completed));
  EXPECT_TRUE(heard.empty());
}

TEST_F(ScoreManagerTest, AQuestEventWithoutQuestLogsAnErrorAndScoresNothing) {
  LogCapture log;
  // Entry is left unset, which is the case under test.
  ev::KovantEvents::QuestCompleted completed;
  EventManager::Raise(completed);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(heard.empty());
}

TEST_F(ScoreManagerTest, SetScoreDebugSetsTheScoreOnlyInADebugBuild) {
#ifdef NDEBUG
  const bool thisBuild = false;
#else
  const bool thisBuild = true;
#endif
  const struct {
    const char* name;
    std::optional<bool> debug;  // none: the build's own answer
  } rows[] = {{"this build", std::nullopt}, {"debug", true}, {"release", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty value removes the override, so the first row sees what the NDEBUG switch above
    // predicts.
    Platform::SetDebugBuildOverride(row.debug);
    const bool debug = row.debug.value_or(thisBuild);
    ASSERT_EQ(Platform::IsDebugBuild(), debug);
    ledger->AddScore("Start", 10, false);
    const std::int32_t before = ledger->CurrentScore();
    heard.clear();
    // Created anew in each row, so errors from an earlier row are not counted.
    LogCapture log;

    ledger->SetScoreDebug(999);

    EXPECT_EQ(ledger->CurrentScore(), debug ? 999 : before);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              debug ? std::vector<std::string>{}
                    : std::vector<std::string>{"Trying to use SetScoreDebug in release build. This is not allowed!"});
    // Neither an entry nor a signal.
    EXPECT_TRUE(heard.empty());
    // Returns the running score to 0 where debug is on. In a release row the call is refused and
    // the score stays, which is why before is read afresh in each row.
    ledger->SetScoreDebug(0);
  }
  // Three rows added 10 each. SetScoreDebug changes the running score without an entry, so neither
  // 999 nor 0 reaches this sum.
  EXPECT_EQ(ledger->GetPoints(), 30);
}

}  // namespace
