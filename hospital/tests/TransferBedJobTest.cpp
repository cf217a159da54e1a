/*
 * Follows a bed transfer from the job's construction to the nurse's finished trip. Constructing
 * the job takes the bed from the source spot, starting it reserves the destination, and its first
 * step hands out the whole push chain. The early tests call these stages by hand and read the
 * states of the two spots; the last one lets a porter run the job frame by frame. Spots, beds and
 * the job pool come from the shared scene, which is built before each test.
 */
#include "hospital/TransferBedJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// Two rooms: "Notaufnahme" with the spot "Bett 1" and its bed, and
// "Station" with the empty spot "Bett 2".
class TransferBedJobTest : public hosptest::HospitalScene {
public:
  // The base scene has to stand before the floor and the wards are added, and the shortcuts can be
  // taken once both wards are made.
  void SetUp() override {
    HospitalScene::SetUp();
    Floor();
    ward = MakeWard("Notaufnahme", {"Bett 1"});
    // The false leaves this ward without beds, so its spot starts out Empty and can take a
    // transfer. The offset of 10 keeps the two rooms apart.
    other = MakeWard("Station", {"Bett 2"}, false, {}, {10.0f, 0.0f, 0.0f});
    source = ward.spots.front();
    destination = other.spots.front();
    bed = ward.beds.front();
  }

  Ward ward;
  Ward other;
  BedParking* source = nullptr;
  BedParking* destination = nullptr;
  Bed* bed = nullptr;
};

TEST_F(TransferBedJobTest, AJobTakesTheSourceSpotsBedAwayAtOnce) {
  // The job is never started here: the constructor alone already marks the bed as extern and the
  // spot as Dirty.
  TransferBedJob job(source, destination);
  EXPECT_EQ(job.bed.Get(), bed);
  EXPECT_TRUE(bed->IsExtern());
  EXPECT_EQ(source->State(), BedParkingState::Dirty);
  EXPECT_EQ(source->DirtyBed.Get(), bed);
}

TEST_F(TransferBedJobTest, AJobFromASpotWithoutBedIsAnErrorAndFinishesAtItsFirstStep) {
  auto empty = MakeWard("Leer", {"Bett 9"}, false, {}, {-10.0f, 0.0f, 0.0f});
  // Opened before the job is made, because the error is logged by the constructor.
  LogCapture log;
  auto job = std::make_shared<TransferBedJob>(empty.spots.front(), destination);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no bed to move"));
  EXPECT_FALSE(job->bed);
  EXPECT_TRUE(job->Valid()) << "taken by a nurse only to end";
  hosptest::Sitter* nurse = MakeSitter("Pflege");
  Frames(1);
  nurse->StateMaschineRunning = true;
  nurse->SetJobAndCancelCurrent(job);
  Frames(3);
  EXPECT_TRUE(job->Finished());
  // A job without a bed must not reserve the destination, or the spot would wait for a bed that
  // does not come.
  EXPECT_EQ(destination->State(), BedParkingState::Empty);
}

TEST_F(TransferBedJobTest, AJobIsValidWhileTheDestinationIsEmptyOrAwaitsItsOwnBed) {
  auto job = std::make_shared<TransferBedJob>(source, destination);
  EXPECT_TRUE(job->Valid());
  // Starting moves the destination from Empty to BedIsOnTheWay and notes which bed is expected.
  job->Start();
  EXPECT_EQ(destination->State(), BedParkingState::BedIsOnTheWay);
  EXPECT_EQ(destination->BedOnTheWay.Get(), bed);
  EXPECT_TRUE(job->Valid()) << "started once, its own bed is on the way";
  Bed* stranger = MakeBed("Fremd");
  // Validity compares the expected bed with the job's own, so a reservation for another bed makes
  // the job invalid.
  destination->BedOnTheWay = stranger;
  EXPECT_FALSE(job->Valid()) << "another bed is on the way";
  // The reservation is cleared first, so that the Ready state below comes from the parked bed
  // alone.
  destination->BedOnTheWay = nullptr;
  destination->CurrentBed->Set(stranger->CurrentBedParking.get());
  EXPECT_EQ(destination->State(), BedParkingState::Ready);
  EXPECT_FALSE(job->Valid()) << "a destination that is no longer empty is skipped";
}

TEST_F(TransferBedJobTest, APutBackJobGoesToTheWardPoolWithItsBedAndDestination) {
  auto job = std::make_shared<TransferBedJob>(source, destination);
  job->Start();
  // Put back after the start, with the destination already reserved. The queued job stays valid
  // because the reservation names the bed it carries.
  job->PutBackInQueue();
  ASSERT_EQ(pool->jobs.size(), 1u);
  auto again = std::dynamic_pointer_cast<TransferBedJob>(pool->jobs.front());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->bed.Get(), bed);
  EXPECT_EQ(again->src_bed_parking.Get(), source);
  EXPECT_EQ(again->dst_bed_parking.Get(), destination);
  EXPECT_FALSE(again->finished);
  EXPECT_TRUE(again->Valid()) << "the re-queued job is not skipped for ever";
  EXPECT_EQ(source->State(), BedParkingState::Dirty) << "the bed is not taken away twice";
}

TEST_F(TransferBedJobTest, TheFirstStepIsTheWholePushChainAndTheNextEndsTheJob) {
  auto job = std::make_shared<TransferBedJob>(source, destination);
  job->Start();
  // Asked directly, without a nurse, so the steps can be inspected without being run.
  auto chain = std::dynamic_pointer_cast<ChainJob>(job->GetNext());
  ASSERT_NE(chain, nullptr);
  // The flag is set as soon as the chain is handed out, not when its steps are done; the next
  // request then returns null.
  EXPECT_TRUE(job->finished);
  const std::vector<std::string> expected = {"MoveAction",      "TurnToAction",   "GrabBedAction",
                                             "PullBedAction",   "CreateBedAction", "MoveBedAction",
                                             "LooseBedAction",  "EventAction"};
  std::vector<std::string> names;
  // Comparing type names checks the kind, the number and the order of the steps at once, and a
  // mismatch prints as a readable list.
  for (const Ptr<NPCAction>& step : chain->action_queue) names.push_back(step->TypeName());
  EXPECT_EQ(names, expected);
  auto walk = std::dynamic_pointer_cast<MoveAction>(chain->action_queue[0]);
  EXPECT_EQ(walk->MoveTarget.Get(), bed->MoveTargetExtern.Get());
  // The walk to the bed locks its target, while the push further down does not and stops within
  // the spot's own alignment distance.
  EXPECT_TRUE(walk->MoveOptions->lock_target);
  EXPECT_EQ(std::dynamic_pointer_cast<CreateBedAction>(chain->action_queue[4])->parking.Get(), source);
  auto push = std::dynamic_pointer_cast<MoveBedAction>(chain->action_queue[5]);
  EXPECT_EQ(push->Target.Get(), destination->Target.Get());
  EXPECT_FALSE(push->MoveOptions->lock_target);
  EXPECT_FLOAT_EQ(push->MoveOptions->DestinationReachedDistance, destination->AllignDistance);
  EXPECT_EQ(job->GetNext(), nullptr);
}

// The nurse's whole trip, driven by frames: on a flat floor and on a built
// one where the standing beds carve their boxes.
class TransferTripTest : public TransferBedJobTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TransferTripTest, ANurseMovesTheBedFromSpotToSpot) {
  if (GetParam()) CarvedFloor();
  // A walking character with the pusher contract stands in for the nurse.
  Porter* nurse = MakePorter({0.0f, 0.0f, -4.0f});
  Frames(1);
  LogCapture log;
  auto job = std::make_shared<TransferBedJob>(source, destination);
  nurse->SetJobAndCancelCurrent(job);
  // At most 3600 frames, a minute at 60 frames per second. The loop leaves early once the job is
  // finished; a trip that gets stuck fails at the assertion below instead of hanging.
  for (int i = 0; i < 60 * 60 && !job->Finished(); ++i) Frames(1);
  ASSERT_TRUE(job->Finished());
  EXPECT_EQ(job->PreviousAction->State(), NPCActionStates::Completed) << "every step of the chain ran";
  EXPECT_FALSE(log.Contains(LogLevel::Error, "XX"));
  // The spot's link, the bed's target and the bed's parent in the scene are separate records of
  // the move, so each is checked.
  EXPECT_EQ(destination->LinkedBed(), bed);
  EXPECT_EQ(bed->RoomTarget.Get(), destination);
  EXPECT_FALSE(bed->IsExtern());
  EXPECT_EQ(bed->GetTransform()->Parent(), other.room->GetTransform());
  EXPECT_FALSE(bed->IsMoving());
  // The nurse must not remain attached to the bed after letting go.
  EXPECT_EQ(nurse->GetTransform()->Parent(), nullptr);
  const auto at = nurse->GetTransform()->Position();
  const auto end = bed->MoveTargetExtern->GetTransform()->Position();
  // Measured on the floor plane, x and z, so a difference in height does not count.
  EXPECT_LE(std::hypot(at.x - end.x, at.z - end.z), 0.3f) << "the nurse let go at the bed's end";
  EXPECT_EQ(source->State(), BedParkingState::Empty) << "backed off, and no porter can come here";
}

// Runs the trip once for each floor. The generator replaces the index in the test name, so the run
// with false ends in "/Flat" and the one with true in "/Carved".
INSTANTIATE_TEST_SUITE_P(Floors, TransferTripTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& floor) { return floor.param ? "Carved" : "Flat"; });

}  // namespace
