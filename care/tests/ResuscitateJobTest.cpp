// The resuscitation job: a nurse kept at the bed with "Treat" until the need
// ends, its early end, the retry after a blocked walk, the unreachable place,
// and the wait for the end of the need.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "care/tests/CareJobTestSupport.h"
#include "casedata/records/PatientData.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "platform/core/Log.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

class ResuscitateJobTest : public carejobtest::CareJobScene {
protected:
  void SetUp() override {
    CareJobScene::SetUp();
    registry->ActivePatients.Add(patient);
  }
  void NeedsResuscitation(bool value) { patient->Patient_Data()->SetNeedsResuscitation(value); }
  // The job the nurse got from the pool.
  Ptr<ResuscitateJob> Taken(Nurse* nurse) {
    EXPECT_TRUE(RunUntil([&] { return Current<ResuscitateJob>(nurse) != nullptr; }, 10));
    return Current<ResuscitateJob>(nurse);
  }
  // The move of the job's running step (none when it runs another).
  static std::shared_ptr<MoveAction> Walk(const Ptr<ResuscitateJob>& job) {
    return std::dynamic_pointer_cast<MoveAction>(job->SubAction);
  }
};

TEST_F(ResuscitateJobTest, TheNurseRunsToTheBedTreatsUntilTheNeedEndsAndCleansUp) {
  NeedsResuscitation(true);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<ResuscitateJob> job = Taken(nurse);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetPriority(), ActionPriorities::Critical);
  EXPECT_EQ(job->RequiredIDs(), std::vector<std::string>{patient->ID});
  ASSERT_TRUE(RunUntil([&] { return Walk(job) != nullptr; }, 10));
  EXPECT_EQ(Walk(job)->MoveOptions->Speed, MoveSpeed::Run);
  EXPECT_FALSE(Walk(job)->MoveOptions->lock_target);
  EXPECT_EQ(Walk(job)->GetMoveTarget(), bed->MoveTargetNurse.Get());
  ASSERT_TRUE(RunUntil([&] { return job->jstate == 4; }));
  EXPECT_NE(std::dynamic_pointer_cast<WaitForResuscitationAction>(job->SubAction), nullptr);
  EXPECT_EQ(bed->MoveTargetNurse->Occupant(), nurse->GetGameObject());
  EXPECT_FALSE(InLocomotion(nurse));
  // The need stays: the nurse stays.
  Frames(120);
  EXPECT_EQ(job->jstate, 4);
  NeedsResuscitation(false);
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }));
  EXPECT_EQ(job->jstate, 100);
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
  EXPECT_TRUE(InLocomotion(nurse));
}

// A patient who stops needing resuscitation before the nurse arrives sends
// the job straight to its end sequence; with no free nurse place at the bed
// the job ends at once.
TEST_F(ResuscitateJobTest, AnEarlyEndGoesStraightToTheEndSequenceAndNoFreePlaceEndsAtOnce) {
  const struct {
    const char* name;
    bool placesTaken;
  } rows[] = {{"need ends on the way", false}, {"no free place", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Move*> helpers;
    if (row.placesTaken)
      for (MoveTarget* place : Places()) helpers.push_back(hosptest::HospitalScene::Occupy(place, "Helfer"));
    NeedsResuscitation(true);
    auto job = std::make_shared<ResuscitateJob>(patient);
    Nurse* nurse = MakeNurse("Schwester Anna");
    Frames(1);
    nurse->SetJobAndCancelCurrent(job);
    if (row.placesTaken) {
      ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 5));
      EXPECT_EQ(job->jstate, 0);
      EXPECT_EQ(job->PreviousAction, nullptr);
    } else {
      ASSERT_TRUE(RunUntil([&] { return Walk(job) != nullptr; }, 10));
      NeedsResuscitation(false);
      ASSERT_TRUE(RunUntil([&] { return job->jstate == 100; }));
      ASSERT_TRUE(RunUntil([&] { return job->Finished(); }));
      // No turn, no treatment: straight from the walk to the end.
      EXPECT_NE(std::dynamic_pointer_cast<ChainJob>(job->PreviousAction), nullptr);
    }
    EXPECT_EQ(job->State(), NPCActionStates::Completed);
    for (Move* helper : helpers) platform::engine::Object::Destroy(helper->GetGameObject());
    platform::engine::Object::Destroy(nurse->GetGameObject());
    Frames(2);
    for (MoveTarget* place : Places()) place->Release();
  }
}

// A walk whose place is taken on the way is tried again at walking speed.
TEST_F(ResuscitateJobTest, ABlockedWalkRetriesAtWalkingSpeed) {
  NeedsResuscitation(true);
  Nurse* nurse = MakeNurse("Schwester Anna");
  const Ptr<ResuscitateJob> job = Taken(nurse);
  ASSERT_TRUE(RunUntil([&] { return Walk(job) != nullptr; }, 10));
  const std::shared_ptr<MoveAction> first = Walk(job);
  EXPECT_EQ(first->MoveOptions->Speed, MoveSpeed::Run);
  Frames(5);
  hosptest::HospitalScene::Occupy(bed->MoveTargetNurse.Get(), "Vordrängler");
  ASSERT_TRUE(RunUntil([&] { return Walk(job) != nullptr && Walk(job) != first; }));
  EXPECT_EQ(first->State(), NPCActionStates::Aborted);
  EXPECT_EQ(job->speed, MoveSpeed::Normal);
  EXPECT_EQ(Walk(job)->MoveOptions->Speed, MoveSpeed::Normal);
  EXPECT_EQ(Walk(job)->GetMoveTarget(), bed->MoveTargetNurse2.Get());
  EXPECT_EQ(job->failedWalks, 0);
  ASSERT_TRUE(RunUntil([&] { return job->jstate == 4; }));
  EXPECT_EQ(bed->MoveTargetNurse2->Occupant(), nurse->GetGameObject());
}

// Mended: a place that stays free but cannot be reached used to be walked
// at again at once for ever; now each game second, and the fifth failure
// (an error naming character and bed) ends the job.
TEST_F(ResuscitateJobTest, AnUnreachablePlaceIsRetriedEachSecondAndTheFifthFailureEndsTheJob) {
  for (MoveTarget* place : Places()) place->GetTransform()->SetPosition({100.0f, 0.0f, 100.0f});
  NeedsResuscitation(true);
  auto job = std::make_shared<ResuscitateJob>(patient);
  Nurse* nurse = MakeNurse("Schwester Anna");
  Frames(1);
  nurse->SetJobAndCancelCurrent(job);
  ASSERT_TRUE(RunUntil([&] { return job->failedWalks == 1; }, 120));
  EXPECT_NE(std::dynamic_pointer_cast<WaitAction>(job->SubAction), nullptr);
  LogCapture log;
  for (int second = 0; second < 8 && !job->Finished(); ++second) GameSeconds(1), Frames(5);
  ASSERT_TRUE(job->Finished());
  EXPECT_EQ(job->failedWalks, ResuscitateJob::kReachAttempts);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "ResuscitateJob: the character [" + nurse->Name()));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "at the bed [" + bed->ObjectName()));
}

// Mended: the wait used to run on for a destroyed patient; it ends.
TEST_F(ResuscitateJobTest, TheWaitEndsWhenTheNeedEndsOrThePatientIsGone) {
  const struct {
    const char* name;
    bool destroy;
  } rows[] = {{"need ends", false}, {"patient destroyed", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PatientController* p = StartedPatient(nullptr, std::string("W_") + row.name);
    p->Patient_Data()->SetNeedsResuscitation(true);
    Nurse* nurse = MakeNurse("Schwester Anna");
    WaitForResuscitationAction wait(p);
    wait.agent = nurse;
    wait.Start();
    for (int i = 0; i < 3; ++i) wait.Update();
    EXPECT_EQ(wait.State(), NPCActionStates::InProgress);
    LogCapture log;
    if (row.destroy) {
      platform::engine::Object::Destroy(p->GetGameObject());
      Frames(1);
    } else
      p->Patient_Data()->SetNeedsResuscitation(false);
    wait.Update();
    EXPECT_EQ(wait.State(), NPCActionStates::Completed);
    EXPECT_EQ(log.ContainsPart(LogLevel::Warning, "the patient is gone"), row.destroy);
  }
}

}  // namespace
