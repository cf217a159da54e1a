/*
 * Tests the log of a patient's events through Add, Replace and the typed queries. The log owns its
 * records: Add and Replace take a unique_ptr and answer a plain pointer into the log, or null with
 * a logged error when they refuse. Replace does not overwrite; it appends a new version and joins
 * it to the old one through Previous and Next. The last argument of a query chooses between
 * current versions and all versions. Time stamps follow the TimeManager when there is one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "hospital/PatientRuntimeData.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using State = DE_Diagnosis::DiagnosisState;

class PatientRuntimeDataTest : public ::testing::Test {
protected:
  // The clock test creates a GameObject with a TimeManager and also expects to start without one,
  // so the engine is reset after each test.
  void TearDown() override { Engine::Reset(); }

  // The answered pointer is owned by the log and dies with it, so it must not be used after a new
  // log has been assigned.
  DE_Diagnosis* Diagnosis(const std::string& id, State state) {
    auto record = std::make_unique<DE_Diagnosis>();
    record->ActionID = id;
    record->State = state;
    return log.Add(std::move(record));
  }
  DE_Points* Points(int points) {
    auto record = std::make_unique<DE_Points>();
    record->Points = points;
    return log.Add(std::move(record));
  }
  DE_QuestionAsked* Question(const std::string& id) {
    auto record = std::make_unique<DE_QuestionAsked>();
    record->QuestionID = id;
    return log.Add(std::move(record));
  }
  // Makes a record that no log owns yet, which is what Replace takes.
  static std::unique_ptr<DE_Diagnosis> NewDiagnosis(const std::string& id, State state) {
    auto record = std::make_unique<DE_Diagnosis>();
    record->ActionID = id;
    record->State = state;
    return record;
  }

  // Every record's place, number and links, to show that nothing changed.
  struct Snapshot {
    std::int32_t counter;
    std::vector<const PatientRuntimeDataEvent*> records, previous, next;
    std::vector<std::int32_t> numbers;
    // Records are compared by address, together with their numbers and links. A changed State or
    // TS inside a record would not show.
    bool operator==(const Snapshot&) const = default;
  };
  // The four lists are filled in log order, so one index describes the same record in each of
  // them.
  static Snapshot Take(const PatientRuntimeData& of) {
    Snapshot s{of.IDCounter(), {}, {}, {}, {}};
    for (const auto& e : of.GetRuntimeEvents()) {
      s.records.push_back(e.get());
      s.previous.push_back(e->Previous);
      s.next.push_back(e->Next);
      s.numbers.push_back(e->RuntimeDataEventID);
    }
    return s;
  }

  PatientRuntimeData log;
  // Collects from the start of a test, so a test that compares the exact error list must count its
  // earlier errors or call Clear first.
  LogCapture capture;
};

TEST_F(PatientRuntimeDataTest, RecordsAreNumberedFromZeroInTheOrderAdded) {
  EXPECT_EQ(log.IDCounter(), 0);
  DE_Points* first = Points(5);
  DE_QuestionAsked* second = Question("Q1");
  auto* third = log.Add(std::make_unique<DE_PatientEnteredEmergency>());
  EXPECT_EQ(first->RuntimeDataEventID, 0);
  EXPECT_EQ(second->RuntimeDataEventID, 1);
  EXPECT_EQ(third->RuntimeDataEventID, 2);
  EXPECT_EQ(log.IDCounter(), 3);
  ASSERT_EQ(log.GetRuntimeEvents().size(), 3u);
  EXPECT_EQ(log.GetRuntimeEvents()[0].get(), first);
  EXPECT_EQ(log.GetRuntimeEvents()[2].get(), third);
  // GetRuntimeEvents is the log's own list: it sees later records.
  const auto& events = log.GetRuntimeEvents();
  // The fourth record takes number 3, which is why the one after the refused Replace is expected
  // to get 4.
  Points(1);
  EXPECT_EQ(events.size(), 4u);
  // A refused call uses no number; the next record gets the next one.
  DE_Points outsider;
  // The outsider still has its default number 0, which the log's first record has too. The refusal
  // shows that Replace looks for the object itself and not for its number.
  EXPECT_EQ(log.Replace(outsider, std::make_unique<DE_Points>()), nullptr);
  EXPECT_EQ(Points(2)->RuntimeDataEventID, 4);
  EXPECT_EQ(capture.Texts(LogLevel::Error), std::vector<std::string>{"Could not find RunTimeEvent: 0"});
}

TEST_F(PatientRuntimeDataTest, ANullRecordIsRefused) {
  Points(1);
  const Snapshot before = Take(log);
  EXPECT_EQ(log.Add(std::unique_ptr<DE_Points>()), nullptr);
  // The record to replace is current and belongs to this log, so the null replacement is the one
  // reason to refuse. Dereferencing the query relies on the record added at the top.
  EXPECT_EQ(log.Replace(*log.FirstOrDefault<DE_Points>(nullptr, true), std::unique_ptr<DE_Points>()), nullptr);
  EXPECT_TRUE(Take(log) == before);
  EXPECT_EQ(capture.Texts(LogLevel::Error),
            (std::vector<std::string>{"Can't add null RunTimeEvent!", "Can't add null RunTimeEvent!"}));
}

TEST_F(PatientRuntimeDataTest, ReplaceLinksTheNewVersionAtTheEnd) {
  DE_Diagnosis* a = Diagnosis("D1", State::ADDED);
  Points(3);
  DE_Diagnosis* b = log.Replace(*a, NewDiagnosis("D1", State::MAIN));
  ASSERT_NE(b, nullptr);
  // The first diagnosis took 0 and the points record 1. A new version gets a number of its own and
  // does not inherit the old one.
  EXPECT_EQ(b->RuntimeDataEventID, 2);
  EXPECT_EQ(log.GetRuntimeEvents().back().get(), b);
  EXPECT_EQ(b->Previous, a);
  EXPECT_EQ(a->Next, b);
  EXPECT_EQ(a->Previous, nullptr);
  EXPECT_EQ(b->Next, nullptr);
  // Current versions only: B, not A. All versions: A comes first.
  EXPECT_EQ(log.FirstOrDefault<DE_Diagnosis>(nullptr, true), b);
  EXPECT_EQ(log.FirstOrDefault<DE_Diagnosis>(nullptr, false), a);
  EXPECT_EQ(log.LastOrDefault<DE_Diagnosis>(nullptr, false), b);
  // A third version: the chain walks back to the first through Previous.
  DE_Diagnosis* c = log.Replace(*b, NewDiagnosis("D1", State::REMOVED));
  ASSERT_NE(c, nullptr);
  // Replacing b takes it out of the current versions, so a chain of three leaves one current
  // record.
  EXPECT_EQ(log.Where<DE_Diagnosis>(nullptr, true), std::vector<DE_Diagnosis*>{c});
  EXPECT_EQ(log.Where<DE_Diagnosis>(nullptr, false), (std::vector<DE_Diagnosis*>{a, b, c}));
  std::vector<const PatientRuntimeDataEvent*> back;
  for (const PatientRuntimeDataEvent* v = c; v != nullptr; v = v->Previous) back.push_back(v);
  EXPECT_EQ(back, (std::vector<const PatientRuntimeDataEvent*>{c, b, a}));
  EXPECT_TRUE(capture.Texts(LogLevel::Error).empty());
}

TEST_F(PatientRuntimeDataTest, ReplaceRefusesARecordNotCurrentInThisLog) {
  struct Case {
    const char* name;
    // Fills the log and answers the record to replace.
    std::function<DE_Diagnosis&(PatientRuntimeData&)> target;
    const char* error;
  };
  DE_Diagnosis neverAdded;  // number 0, like the log's first record
  // Declared outside the loop, so that a record it owns is still alive when a case has answered a
  // reference to it.
  PatientRuntimeData other;
  const Case cases[] = {
      {"never added, number 0", [&](PatientRuntimeData&) -> DE_Diagnosis& { return neverAdded; },
       "Could not find RunTimeEvent: 0"},
      {"another log's record 1",
       [&](PatientRuntimeData&) -> DE_Diagnosis& {
         // Adding "X" first gives the target number 1, which the points record of the tested log
         // has as well. A match by number alone would wrongly accept it.
         other.Add(NewDiagnosis("X", State::ADDED));
         return *other.Add(NewDiagnosis("D1", State::ADDED));
       },
       "Could not find RunTimeEvent: 1"},
      {"replaced already (a fork)",
       [](PatientRuntimeData& into) -> DE_Diagnosis& {
         // Record 0 is still current at this point. After the Replace it has a Next, so replacing
         // it again would give it a second successor.
         DE_Diagnosis* first = into.FirstOrDefault<DE_Diagnosis>(nullptr, true);
         EXPECT_NE(into.Replace(*first, NewDiagnosis("D1", State::MAIN)), nullptr);
         return *first;
       },
       "RunTimeEvent already replaced: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log restarts the numbers at 0, and the expected messages depend on that.
    log = PatientRuntimeData();
    Diagnosis("D1", State::ADDED);
    Points(1);
    // Runs before the snapshot is taken, because the fork case itself adds a record to the log.
    DE_Diagnosis& target = c.target(log);
    const Snapshot before = Take(log);
    // The target may belong to another log or to none, where the snapshot does not reach, so its
    // link is checked separately.
    const PatientRuntimeDataEvent* targetNext = target.Next;
    capture.Clear();
    EXPECT_EQ(log.Replace(target, NewDiagnosis("D1", State::DIFFERENTIAL)), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Error), std::vector<std::string>{c.error});
    EXPECT_TRUE(Take(log) == before);
    EXPECT_EQ(target.Next, targetNext);
    // Only the refused record has the state DIFFERENTIAL, so a match among all versions would mean
    // it had entered the log.
    EXPECT_EQ(log.Where<DE_Diagnosis>([](const DE_Diagnosis& d) { return d.State == State::DIFFERENTIAL; }, false),
              std::vector<DE_Diagnosis*>{});
  }
}

// Records of the four classes with the same fields, one of each with the
// same id: a query for one class finds only its own.
template <class T>
void ExpectOnlyItsOwnClass(const PatientRuntimeData& log, T* own) {
  // The four records share this id, so the class is what tells them apart, with a predicate and
  // without one.
  auto sameId = [](const T& e) { return e.ActionID == Str("A1"); };
  EXPECT_EQ(log.FirstOrDefault<T>(nullptr, true), own);
  EXPECT_EQ(log.LastOrDefault<T>(sameId, false), own);
  EXPECT_EQ(log.Where<T>(sameId, true), std::vector<T*>{own});
}

// Gives the record the id that ExpectOnlyItsOwnClass searches for. T needs an ActionID.
template <class T>
T* AddWithId(PatientRuntimeData& log) {
  auto record = std::make_unique<T>();
  record->ActionID = "A1";
  return log.Add(std::move(record));
}

TEST_F(PatientRuntimeDataTest, QueriesMatchTheExactClassOnly) {
  DE_ActionQueued* queued = AddWithId<DE_ActionQueued>(log);
  DE_ActionStarted* started = AddWithId<DE_ActionStarted>(log);
  DE_ActionFinished* finished = AddWithId<DE_ActionFinished>(log);
  DE_Transfer* transfer = AddWithId<DE_Transfer>(log);
  {
    SCOPED_TRACE("DE_ActionQueued");
    ExpectOnlyItsOwnClass<DE_ActionQueued>(log, queued);
  }
  {
    SCOPED_TRACE("DE_ActionStarted");
    ExpectOnlyItsOwnClass<DE_ActionStarted>(log, started);
  }
  {
    SCOPED_TRACE("DE_ActionFinished");
    ExpectOnlyItsOwnClass<DE_ActionFinished>(log, finished);
  }
  {
    SCOPED_TRACE("DE_Transfer");
    ExpectOnlyItsOwnClass<DE_Transfer>(log, transfer);
  }
  // A class the log holds none of.
  EXPECT_EQ(log.FirstOrDefault<DE_Diagnosis>(nullptr, false), nullptr);
  EXPECT_TRUE(log.Where<DE_PatientAssignedToBed>(nullptr, false).empty());
}

TEST_F(PatientRuntimeDataTest, WhereAnswersMatchesInLogOrder) {
  DE_Diagnosis* d0 = Diagnosis("D0", State::MAIN);
  Question("Q1");
  DE_Diagnosis* d1 = Diagnosis("D1", State::DIFFERENTIAL);
  Points(2);
  DE_Diagnosis* d2 = Diagnosis("D2", State::DIFFERENTIAL);
  DE_Diagnosis* d0b = log.Replace(*d0, NewDiagnosis("D0", State::DIFFERENTIAL));
  DE_Diagnosis* d3 = Diagnosis("D3", State::ADDED);
  auto differential = [](const DE_Diagnosis& d) { return d.State == State::DIFFERENTIAL; };
  // The log runs d0, Q1, d1, points, d2, d0b, d3. A new version stands where it was appended, so
  // d0b follows d2 and does not take the place of d0.
  EXPECT_EQ(log.Where<DE_Diagnosis>(nullptr, true), (std::vector<DE_Diagnosis*>{d1, d2, d0b, d3}));
  EXPECT_EQ(log.Where<DE_Diagnosis>(nullptr, false), (std::vector<DE_Diagnosis*>{d0, d1, d2, d0b, d3}));
  EXPECT_EQ(log.Where<DE_Diagnosis>(differential, true), (std::vector<DE_Diagnosis*>{d1, d2, d0b}));
  EXPECT_EQ(log.FirstOrDefault<DE_Diagnosis>(differential, true), d1);
  EXPECT_EQ(log.LastOrDefault<DE_Diagnosis>(differential, true), d0b);
  // The history of D0 was main once: found only among all versions.
  auto isMain = [](const DE_Diagnosis& d) { return d.State == State::MAIN; };
  EXPECT_EQ(log.FirstOrDefault<DE_Diagnosis>(isMain, true), nullptr);
  EXPECT_EQ(log.LastOrDefault<DE_Diagnosis>(isMain, false), d0);
}

TEST_F(PatientRuntimeDataTest, APredicateThatMatchesNothingAnswersNone) {
  Question("Q1");
  Question("Q2");
  // Records of the class do exist, so the empty answers come from the predicate.
  auto none = [](const DE_QuestionAsked& q) { return q.QuestionID == Str("Q9"); };
  EXPECT_EQ(log.FirstOrDefault<DE_QuestionAsked>(none, false), nullptr);
  EXPECT_EQ(log.LastOrDefault<DE_QuestionAsked>(none, false), nullptr);
  EXPECT_TRUE(log.Where<DE_QuestionAsked>(none, false).empty());
}

TEST_F(PatientRuntimeDataTest, AnEmptyPredicateSelectsEveryRecordOfTheClass) {
  DE_QuestionAsked* q1 = Question("Q1");
  Points(1);
  DE_QuestionAsked* q2 = Question("Q2");
  const std::vector<DE_QuestionAsked*> both{q1, q2};
  // Calling an empty std::function throws, and calling a null function pointer is undefined. The
  // queries must therefore test for both before the call and treat them like nullptr, as no
  // filter.
  const std::function<bool(const DE_QuestionAsked&)> empty;
  bool (*null)(const DE_QuestionAsked&) = nullptr;
  EXPECT_EQ(log.Where<DE_QuestionAsked>(nullptr, true), both);
  EXPECT_EQ(log.Where<DE_QuestionAsked>(empty, true), both);
  EXPECT_EQ(log.Where<DE_QuestionAsked>(null, true), both);
  EXPECT_EQ(log.FirstOrDefault<DE_QuestionAsked>(empty, true), q1);
  EXPECT_EQ(log.LastOrDefault<DE_QuestionAsked>(null, true), q2);
  // A set std::function is called.
  const std::function<bool(const DE_QuestionAsked&)> first = [](const DE_QuestionAsked& q) {
    return q.QuestionID == Str("Q1");
  };
  // q2 is the later record, so answering q1 proves that the predicate was asked.
  EXPECT_EQ(log.LastOrDefault<DE_QuestionAsked>(first, true), q1);
}

TEST_F(PatientRuntimeDataTest, RecordsAreStampedWithTheGameClocksSecond) {
  // Without a game clock the stamp is second 0.
  EXPECT_EQ(Points(1)->TS, 0);
  auto* clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
  // Frames of 0.5 game seconds at speed 10.
  auto advance = [clock](double gameSeconds) {
    clock->SetClockspeed(10.0f);
    // At speed 10 a step of 0.05 seconds moves the clock by 0.5. Halves add up exactly in a
    // double, so advance(3.5) takes seven steps.
    for (double done = 0; done < gameSeconds; done += 0.5) Engine::Step(0.05);
  };
  advance(3.5);
  // The clock stands at 3.5 here; the stamp drops the fraction.
  ASSERT_EQ(clock->TimeStamp(), 3);
  DE_Diagnosis* a = Diagnosis("D1", State::ADDED);
  DE_Points* b = Points(2);
  EXPECT_EQ(a->TS, 3);
  EXPECT_EQ(b->TS, 3);
  EXPECT_EQ(b->RuntimeDataEventID, a->RuntimeDataEventID + 1);
  advance(2.0);
  // 3.5 and 2.0 make 5.5, stamped as 5.
  ASSERT_EQ(clock->TimeStamp(), 5);
  DE_Diagnosis* c = log.Replace(*a, NewDiagnosis("D1", State::MAIN));
  ASSERT_NE(c, nullptr);
  // The new version is stamped with the moment of the replacement, while the old one keeps its own
  // second.
  EXPECT_EQ(c->TS, 5);
  EXPECT_EQ(a->TS, 3);
}

}  // namespace
