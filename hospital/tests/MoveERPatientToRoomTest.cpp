// An emergency patient on its stretcher moves from the ambulance bay into a
// treatment room: the crew member below the stretcher wheels it onto the
// first ready spot, whose bed it replaces under that bed's name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/OldEvents.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/MoveTarget.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/BedTransport.h"
#include "hospital/PorterTypes.h"
#include "hospital/tests/EmergencySupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Handle;

namespace {

// The crews as a test sees them: the crew member put below a stretcher by
// hand is the one found there.
class StandInCrew : public IAmbulanceCrew {
public:
  Handle<Bed> stretcher;
  Handle<NPC> member;
  std::shared_ptr<Job> MakeAmbulanceDocJob(PatientController*, BedParking*) override { return nullptr; }
  NPC* CrewMemberBelow(Bed& bed) override { return stretcher.Get() == &bed ? member.Get() : nullptr; }
};

// A treatment room "Behandlung 1" with the spots "A", "B" and "C" (each with
// its bed), a stretcher standing in the bay with its patient lying in it and
// listed as an unassigned emergency, the crew member below the stretcher
// and the place "AmbulancePos" the crew leaves by.
class MoveERPatientToRoomTest : public hosptest::EmergencyFixture {
protected:
  void SetUp() override {
    EmergencyFixture::SetUp();
    ward = MakeWard("Behandlung 1", {"A", "B", "C"}, true, {}, {4.0f, 0.0f, 4.0f});
    GameObject* bay = GameObject::Create("AmbulanceWaitingRoom");
    bay->GetTransform()->SetPosition({-6.0f, 0.0f, -6.0f});
    stretcher = MakeBed("Bed 1", bay->GetTransform(), {-6.0f, 0.0f, -6.0f});
    ambulancePos = MakeAmbulancePos({-10.0f, 0.0f, -4.0f});
    patient = MakePatient("P-ER", {-6.0f, 0.0f, -6.0f}, "Nora", "Notfall");
    bayPlace = MakeSpot(nullptr, "Amb 1");
    bayPlace->GetTransform()->SetPosition({-6.0f, 0.0f, -6.0f});
    Frames(1);
    // The stretcher stands on the bay's parking place, as its crew left it.
    stretcher->RoomTarget = bayPlace;
    bayPlace->SetBedIsOnTheWay(stretcher);
    bayPlace->ReachedTarget(stretcher);
    patient->SetBed(stretcher);
    patient->GetTransform()->SetParent(stretcher->MoveTargetPatient->GetTransform());
    registry->UnassignedEmergencies.Add(patient);

    RegisterPorterContent();
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kPorterTemplate, {-5.0f, 0.0f, -7.0f},
                                                              platform::engine::Quaternion::Identity(),
                                                              stretcher->MoveTargetNurse3->GetTransform());
    crewMember = go->GetComponent<NPC>();
    crew.stretcher = stretcher;
    crew.member = crewMember;
    AmbulanceCrew::Register(&crew);
    Frames(1);
  }
  // A further patient lying in the spot's bed.
  PatientController* Occupy(int spot) {
    PatientController* other = MakePatient("P-" + std::to_string(spot), {}, "Otto", "Belegt");
    Frames(1);
    other->SetBed(ward.beds[static_cast<std::size_t>(spot)]);
    return other;
  }

  std::vector<Ptr<NPCAction>> CrewSteps() const {
    auto chain = std::dynamic_pointer_cast<ChainJob>(crewMember->CurrentAction());
    if (chain == nullptr) chain = std::dynamic_pointer_cast<ChainJob>(crewMember->ReplacementAction);
    if (chain == nullptr) return {};
    return {chain->action_queue.begin(), chain->action_queue.end()};
  }

  // Nothing of the hand-over happened.
  void ExpectUnchanged(const std::vector<Handle<Bed>>& beds) {
    EXPECT_TRUE(registry->UnassignedEmergencies.Contains(patient));
    EXPECT_EQ(registry->GetAssignment(patient), nullptr);
    EXPECT_EQ(stretcher->GetGameObject()->Name(), "Bed 1");
    EXPECT_EQ(crewMember->GetTransform()->Parent(), stretcher->MoveTargetNurse3->GetTransform());
    EXPECT_TRUE(CrewSteps().empty());
    Frames(2);
    for (const auto& bed : beds) EXPECT_TRUE(bed) << "no bed is destroyed";
  }

  std::vector<Handle<Bed>> Beds() const {
    std::vector<Handle<Bed>> beds;
    for (Bed* bed : ward.beds) beds.emplace_back(bed);
    return beds;
  }

  Ward ward;
  BedParking* bayPlace = nullptr;
  Bed* stretcher = nullptr;
  MoveTarget* ambulancePos = nullptr;
  PatientController* patient = nullptr;
  NPC* crewMember = nullptr;
  StandInCrew crew;
};

TEST_F(MoveERPatientToRoomTest, ARoomWithoutAReadyEmptySpotRefusesAndChangesNothing) {
  Occupy(0);
  ward.spots[1]->SetDirty();
  Bed* coming = ward.beds[2];
  ward.spots[2]->SetDirty();
  ward.spots[2]->SetEmpty();
  ward.spots[2]->SetBedIsOnTheWay(coming);
  MakeSpot(ward.room, "D", 6.0f);
  Frames(1);
  ASSERT_EQ(ward.spots[0]->State(), BedParkingState::Ready);
  ASSERT_EQ(ward.spots[1]->State(), BedParkingState::Dirty);
  ASSERT_EQ(ward.spots[2]->State(), BedParkingState::BedIsOnTheWay);
  ASSERT_TRUE(ward.room->GetReadyAndEmptyBeds().empty());

  LogCapture log;
  ward.room->MoveERPatientToRoom(patient);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{TreatmentRoom::kNoFreeBeds});
  ExpectUnchanged(Beds());
}

TEST_F(MoveERPatientToRoomTest, EachMissingPieceIsItsOwnErrorAndChangesNothing) {
  struct Row {
    const char* name;
    std::function<void()> breakIt;
    std::function<PatientController*()> who;
    const char* error;
  };
  const std::vector<Row> rows = {
      {"no patient", [] {}, [] { return nullptr; }, TreatmentRoom::kNoPatient},
      {"no crew registered", [] { AmbulanceCrew::Reset(); }, [this] { return patient; }, TreatmentRoom::kNoCrewMember},
      {"no crew member below", [this] { crew.member = nullptr; }, [this] { return patient; },
       TreatmentRoom::kNoCrewMember},
      {"no AmbulancePos", [this] { ambulancePos->GetGameObject()->SetName("Elsewhere"); }, [this] { return patient; },
       TreatmentRoom::kNoAmbulancePos},
      {"no stretcher", [this] { patient->SetBed(nullptr); }, [this] { return patient; },
       TreatmentRoom::kNoPatientBed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.breakIt();
    LogCapture log;
    ward.room->MoveERPatientToRoom(row.who());
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{row.error});
    EXPECT_TRUE(registry->UnassignedEmergencies.Contains(patient));
    EXPECT_EQ(registry->GetAssignment(patient), nullptr);
    EXPECT_TRUE(CrewSteps().empty());
    Frames(2);
    for (const auto& bed : Beds()) EXPECT_TRUE(bed);
    // Mended again for the next row.
    AmbulanceCrew::Register(&crew);
    crew.member = crewMember;
    ambulancePos->GetGameObject()->SetName(TreatmentRoom::kAmbulancePosName);
  }
}

// The first of two ready spots in hierarchy order; the stretcher bears the
// name of the bed it replaces; the crew's chain is the eleven steps.
TEST_F(MoveERPatientToRoomTest, TheStretcherGoesToTheFirstReadySpotUnderTheNameOfItsBed) {
  Occupy(0);
  Handle<Bed> replaced(ward.beds[1]);
  Handle<Bed> other(ward.beds[2]);
  BedParking* destination = ward.spots[1];

  LogCapture log;
  ward.room->MoveERPatientToRoom(patient);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(stretcher->GetGameObject()->Name(), "B");
  EXPECT_FALSE(registry->UnassignedEmergencies.Contains(patient));
  const Ptr<PatientManager::AssignmentEntry> entry = registry->GetAssignment(patient);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Room.Get(), ward.room);
  EXPECT_EQ(entry->Bed, "B");
  EXPECT_EQ(crewMember->GetTransform()->Parent(), nullptr);

  const auto steps = CrewSteps();
  ASSERT_EQ(steps.size(), 11u);
  auto walk = std::dynamic_pointer_cast<MoveAction>(steps[0]);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetMoveTarget(), stretcher->MoveTargetExtern.Get());
  ASSERT_NE(walk->MoveOptions, nullptr);
  EXPECT_TRUE(walk->MoveOptions->lock_target);
  EXPECT_NE(std::dynamic_pointer_cast<TurnToAction>(steps[1]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<GrabBedAction>(steps[2]), nullptr);
  auto pull = std::dynamic_pointer_cast<PullBedAction>(steps[3]);
  ASSERT_NE(pull, nullptr);
  EXPECT_EQ(pull->Bed.Get(), stretcher);
  auto push = std::dynamic_pointer_cast<MoveBedAction>(steps[4]);
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->Bed.Get(), stretcher);
  EXPECT_EQ(push->Target.Get(), destination->Target.Get());
  ASSERT_NE(push->MoveOptions, nullptr);
  EXPECT_FALSE(push->MoveOptions->lock_target);
  EXPECT_FLOAT_EQ(push->MoveOptions->DestinationReachedDistance, destination->AllignDistance);
  EXPECT_NE(std::dynamic_pointer_cast<LooseBedAction>(steps[5]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<ReleaseMTAction>(steps[6]), nullptr);
  auto finished = std::dynamic_pointer_cast<EventAction>(steps[7]);
  ASSERT_NE(finished, nullptr);
  auto listener = std::dynamic_pointer_cast<IDEvent>(finished->e);
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->method, "JobFinished");
  EXPECT_EQ(listener->returnType, EventReturn::RemoveEvent);
  ASSERT_NE(listener->sender_data, nullptr);
  EXPECT_EQ(listener->sender_data->GetStr("Bed").value_or(""), stretcher->ID);
  auto leave = std::dynamic_pointer_cast<MoveAction>(steps[8]);
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->GetMoveTarget(), ambulancePos);
  ASSERT_NE(leave->MoveOptions, nullptr);
  EXPECT_FALSE(leave->MoveOptions->lock_target);
  EXPECT_NE(std::dynamic_pointer_cast<ReleaseMTAction>(steps[9]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<DestroyNPCAction>(steps[10]), nullptr);

  // The replaced bed goes at the end of the frame; its spot waits for the
  // stretcher.
  Frames(1);
  EXPECT_FALSE(replaced);
  EXPECT_TRUE(other);
  EXPECT_EQ(destination->State(), BedParkingState::Empty);
  EXPECT_EQ(ward.spots[2]->State(), BedParkingState::Ready);
}

// The chain run to its end by a stand-in crew member: the stretcher stands
// on its new spot, back in the room, and the crew member is gone.
TEST_F(MoveERPatientToRoomTest, TheCrewWheelsTheStretcherInAndLeavesTheGame) {
  BedParking* destination = ward.spots[0];
  Handle<NPC> member(crewMember);
  LogCapture log;
  ward.room->MoveERPatientToRoom(patient);
  // The caller marks the stretcher as away directly after the call.
  stretcher->SetExtern();
  ASSERT_TRUE(RunUntil([&] { return !member; }, 60 * 90));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
  EXPECT_EQ(bayPlace->State(), BedParkingState::Empty) << "the stretcher left the bay's place";
  EXPECT_EQ(destination->LinkedBed(), stretcher);
  EXPECT_EQ(destination->State(), BedParkingState::Ready);
  EXPECT_EQ(stretcher->RoomTarget.Get(), destination);
  EXPECT_FALSE(stretcher->IsExtern()) << "JobFinished brought the bed back";
  EXPECT_EQ(stretcher->GetTransform()->Parent(), ward.room->GetTransform());
  EXPECT_FALSE(stretcher->IsMoving());
  EXPECT_EQ(stretcher->GetGameObject()->Name(), "A");
  EXPECT_EQ(patient->Bed(), stretcher);
  EXPECT_EQ(registry->GetAssignment(ward.room, "A"), patient);
  const auto at = stretcher->GetTransform()->Position();
  const auto spot = destination->GetTransform()->Position();
  EXPECT_LE(std::hypot(at.x - spot.x, at.z - spot.z), destination->AllignDistance + 0.1f);
}

TEST_F(MoveERPatientToRoomTest, JobFinishedBringsTheNamedBedBackAndNamesAMissingOne) {
  stretcher->RoomTarget = ward.spots[0];
  OldKovantEventArgs args;
  args.SenderData = std::make_shared<XmlData>();
  args.SenderData->Add("Bed", Str(stretcher->ID));
  ward.room->JobFinished(args);
  EXPECT_FALSE(stretcher->IsExtern());
  EXPECT_EQ(stretcher->GetTransform()->Parent(), ward.room->GetTransform());

  OldKovantEventArgs gone;
  gone.SenderData = std::make_shared<XmlData>();
  gone.SenderData->Add("Bed", Str("Bed_999"));
  LogCapture log;
  ward.room->JobFinished(gone);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "[Bed_999]"));
}

}  // namespace
