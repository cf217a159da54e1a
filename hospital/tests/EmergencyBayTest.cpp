// Emergencies through the ambulance bay: a case arriving by ambulance comes
// with a paramedic, one arriving with an emergency doctor with that doctor;
// the crew member then wheels the stretcher from the bay into a treatment
// room.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "characters/StockJobs.h"
#include "game/core/DisableRenderer.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/AmbulanceCrewContent.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/BedTransport.h"
#include "hospital/PatientManager.h"
#include "hospital/tests/EmergencySupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"

using platform::engine::GameObject;
using platform::engine::Handle;

namespace {

// The crews as a test sees them: the bay's job requests are recorded (and
// answered with a job that does nothing), and the crew member the bay made
// last is the one below any stretcher.
class RecordingCrew : public IAmbulanceCrew {
public:
  struct Request {
    Handle<PatientController> patient;
    Handle<BedParking> place;
  };
  std::vector<Request> requests;
  Handle<NPC> below;

  std::shared_ptr<Job> MakeAmbulanceDocJob(PatientController* patient, BedParking* place) override {
    requests.push_back({Handle<PatientController>(patient), Handle<BedParking>(place)});
    return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{});
  }
  NPC* CrewMemberBelow(Bed&) override { return below.Get(); }
};

// The spawn place of ambulance beds, the ambulance bay with one parking
// place, a treatment room with the spot "A" and the place the crew leaves by.
class EmergencyBayTest : public hosptest::EmergencyFixture {
protected:
  void SetUp() override {
    EmergencyFixture::SetUp();
    RegisterAmbulanceContent();
    bay = MakeRoom<AmbulanceWaitingRoom>("AmbulanceWaitingRoom", {}, {-8.0f, 0.0f, 0.0f});
    bay->GetGameObject()->SetTag(PatientManager::kAmbulanceBayTag);
    parking = MakeSpot(bay, "Amb 1");
    ward = MakeWard("Behandlung 1", {"A"}, true, {}, {4.0f, 0.0f, 4.0f});
    MakeAmbulancePos({-10.0f, 0.0f, -4.0f});
    AmbulanceCrew::Register(&crew);
    Frames(1);
  }
  // An emergency of the arrival type brought in, lying on its stretcher
  // and counted down to its arrival at the bay.
  PatientController* Arrived(const std::string& arrival) {
    PatientController* patient = Emergency("P-ER", arrival, 3, true, "Nora", "Notfall");
    BringInLying(patient);
    GameSeconds(3);
    EXPECT_TRUE(RunUntil([&] { return !bay->CrewMembers().empty(); }, 120));
    return patient;
  }

  AmbulanceWaitingRoom* bay = nullptr;
  BedParking* parking = nullptr;
  Ward ward;
  RecordingCrew crew;
};

struct ArrivalKind {
  const char* arrival;
  const char* crewTemplate;
};

class EmergencyBayKindTest : public EmergencyBayTest, public ::testing::WithParamInterface<ArrivalKind> {};

TEST_P(EmergencyBayKindTest, TheArrivalKindDecidesWhoComesWithTheStretcher) {
  const ArrivalKind& kind = GetParam();
  PatientController* patient = Arrived(kind.arrival);
  ASSERT_EQ(bay->CrewMembers().size(), 1u);
  NPC* member = bay->CrewMembers().front().Get();
  ASSERT_NE(member, nullptr);
  EXPECT_NE(member->GetGameObject()->Name().find(kind.crewTemplate), std::string::npos)
      << member->GetGameObject()->Name();
  ASSERT_EQ(crew.requests.size(), 1u);
  EXPECT_EQ(crew.requests.front().patient.Get(), patient);
  EXPECT_EQ(crew.requests.front().place.Get(), parking);
  // Shown at the bay, still waiting for a room.
  EXPECT_FALSE(IsHidden(patient->GetGameObject()));
  EXPECT_FALSE(IsHidden(patient->Bed()->GetGameObject()));
  EXPECT_TRUE(registry->UnassignedEmergencies.Contains(patient));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, EmergencyBayKindTest,
                         ::testing::Values(ArrivalKind{"AT_Ambulance", "Paramedic"},
                                           ArrivalKind{"AT_EmergencyDoctor", "EmergencyDoc"}),
                         [](const ::testing::TestParamInfo<ArrivalKind>& kind) {
                           return std::string(kind.param.crewTemplate);
                         });

// The crew member of the bay wheels the stretcher into the treatment room.
TEST_F(EmergencyBayTest, TheBaysCrewMemberWheelsTheStretcherIntoTheRoom) {
  PatientController* patient = Arrived("AT_EmergencyDoctor");
  Bed* stretcher = patient->Bed();
  ASSERT_NE(stretcher, nullptr);
  ASSERT_EQ(bay->CrewMembers().size(), 1u);
  Handle<NPC> member = bay->CrewMembers().front();
  crew.below = member;
  // The stretcher stands in the bay's place, as the crew's job leaves it.
  stretcher->GetTransform()->SetPosition(parking->GetTransform()->Position());
  stretcher->RoomTarget = parking;
  parking->SetBedIsOnTheWay(stretcher);
  parking->ReachedTarget(stretcher);
  platform::LogCapture log;

  ward.room->MoveERPatientToRoom(patient);
  // The caller marks the stretcher as away directly after the call.
  stretcher->SetExtern();
  EXPECT_FALSE(registry->UnassignedEmergencies.Contains(patient));
  EXPECT_EQ(registry->GetAssignment(ward.room, "A"), patient);
  ASSERT_TRUE(RunUntil([&] { return !member; }, 60 * 90));
  EXPECT_EQ(ward.spots.front()->LinkedBed(), stretcher);
  EXPECT_EQ(stretcher->GetGameObject()->Name(), "A");
  EXPECT_FALSE(stretcher->IsExtern());
  EXPECT_EQ(stretcher->GetTransform()->Parent(), ward.room->GetTransform());
  EXPECT_EQ(patient->Bed(), stretcher);
  EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
