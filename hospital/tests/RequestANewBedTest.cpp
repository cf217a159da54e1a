#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/StockJobs.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/GrabObject.h"
#include "hospital/PorterTypes.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/testing/MoveContent.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Paths.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Object;

namespace {

// A ward "Notaufnahme" with the empty spot "Bett 1", the porter template
// registered.
class RequestANewBedTest : public hosptest::PatientFixture {
public:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterPorterContent();
    ward = MakeWard("Notaufnahme", {"Bett 1"}, false);
    spot = ward.spots.front();
  }
  void TearDown() override {
    BedParking::PorterTemplate = kPorterTemplate;
    SetPorterCharacter(nullptr);
    PatientFixture::TearDown();
  }

  static std::size_t Porters() { return Object::FindObjectsOfType<Porter>().size(); }
  static std::size_t Beds() { return Object::FindObjectsOfType<Bed>().size(); }

  // Starts the request on the spot, as CreateBedAction does, and runs a
  // few frames.
  void Request() {
    spot->StartRequestANewBed();
    Frames(3);
  }

  Ward ward;
  BedParking* spot = nullptr;
};

TEST_F(RequestANewBedTest, WithoutExternalRoomStationsOrPorterTemplateNothingIsMade) {
  using platform::engine::GameObject;
  // Each row adds what the row before lacked.
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  } cases[] = {
      {"no external room", [] {}, "no object is tagged \"ExternalRoom\""},
      {"no stations", [] { GameObject::Create("Aussen")->SetTag(BedParking::kExternalRoomTag); },
       "no object is named \"Stations\""},
      {"no porter template",
       [] {
         GameObject::Create(BedParking::kStationsName)->AddComponent<MoveTarget>();
         BedParking::PorterTemplate = "Prefabs/Characters/Nobody";
       },
       "there is no porter template [Prefabs/Characters/Nobody]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    LogCapture log;
    Request();
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, c.error));
    EXPECT_EQ(Porters(), 0u);
    EXPECT_EQ(Beds(), 0u);
    EXPECT_EQ(spot->State(), BedParkingState::Empty);
  }
}

TEST_F(RequestANewBedTest, ASpotThatIsNotEmptyLogsItsStateAndGetsNoSecondBed) {
  MakeBedSources({-8.0f, 0.0f, -8.0f}, {-8.0f, 0.0f, 8.0f});
  Bed* present = PlaceBed(spot);
  Frames(1);
  const struct {
    const char* name;
    std::function<void()> arrange;
    BedParkingState state;
  } cases[] = {
      {"Ready", [] {}, BedParkingState::Ready},
      {"Dirty", [&] { present->SetExtern(); }, BedParkingState::Dirty},
      {"BedIsOnTheWay", [&] {
         spot->SetEmpty();
         spot->SetBedIsOnTheWay(present);
       }, BedParkingState::BedIsOnTheWay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    ASSERT_EQ(spot->State(), c.state);
    LogCapture log;
    Request();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BedParking: A new bed is requested for bp " + spot->ID +
                                                  ", but it is not empty. State: " + c.name));
    EXPECT_EQ(Porters(), 0u);
    EXPECT_EQ(Beds(), 1u);
    EXPECT_EQ(spot->State(), c.state);
  }
}

TEST_F(RequestANewBedTest, NoBedIsMadeForASpotWhosePatientLiesOnABedAlready) {
  MakeBedSources({-8.0f, 0.0f, -8.0f}, {-8.0f, 0.0f, 8.0f});
  PatientController* patient = MakePatient("P-1", {5.0f, 0.0f, 5.0f});
  Bed* stretcher = MakeBed("Trage", nullptr, {5.0f, 0.0f, 5.0f});
  Frames(1);
  patient->SetBed(stretcher);
  registry->AssignToBed(patient, ward.room, "Bett 1");
  LogCapture log;
  Request();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "XXXX: A new bed is requested for bp " + spot->ID +
                                                ", but another assignment already exist for patient: " + patient->ID));
  EXPECT_EQ(Porters(), 0u);
  EXPECT_EQ(Beds(), 1u);
  EXPECT_EQ(spot->State(), BedParkingState::Empty);
}

// A porter character of a higher library, as the staff library sets it.
class LibraryPorter : public KOVANT_NPC {
public:
  void DoSomething() override {}
};

// The template builds the porter character that is set, whenever it was
// registered, and the stand-in Porter while none is set.
TEST_F(RequestANewBedTest, ThePorterTemplateCarriesTheCharacterSetElseTheStandIn) {
  const auto made = [] {
    return UniqueIDManager::Instance()->Instantiate(kPorterTemplate, {}, platform::engine::Quaternion::Identity(),
                                                    nullptr);
  };
  const struct {
    const char* name;
    bool set;
  } rows[] = {{"none set", false}, {"a character set", true}, {"set back to none", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetPorterCharacter(row.set ? PorterCharacter([](platform::engine::GameObject& root) {
      root.AddComponent<LibraryPorter>();
    })
                               : PorterCharacter());
    platform::engine::GameObject* porter = made();
    EXPECT_EQ(porter->GetComponent<LibraryPorter>() != nullptr, row.set);
    EXPECT_EQ(porter->GetComponent<Porter>() != nullptr, !row.set);
    // The pusher's body either way.
    EXPECT_NE(porter->GetComponent<GrabObject>(), nullptr);
    EXPECT_EQ(porter->GetComponents<KOVANT_NPC>().size(), 1u);
    Object::Destroy(porter);
    Frames(1);
  }
}

// The porter's whole trip, driven by frames: on a flat floor and on a
// built one where the standing beds carve their boxes.
class PorterTripTest : public RequestANewBedTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PorterTripTest, APorterBringsANewBedToTheEmptiedSpotAndLeaves) {
  if (GetParam()) CarvedFloor();
  MakeBedSources({-6.0f, 0.0f, -6.0f}, {-6.0f, 0.0f, 6.0f});
  Bed* old = PlaceBed(spot);
  Frames(1);
  // The old bed leaves for good.
  old->SetExtern();
  spot->SetEmpty();
  Object::Destroy(old->GetGameObject());
  Frames(1);
  ASSERT_EQ(spot->State(), BedParkingState::Empty);

  LogCapture log;
  Request();
  ASSERT_EQ(Porters(), 1u);
  ASSERT_EQ(spot->State(), BedParkingState::BedIsOnTheWay);
  Bed* fresh = spot->BedOnTheWay.Get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Name(), "Bett 1");
  EXPECT_TRUE(fresh->IsExtern());
  Porter* porter = Object::FindObjectOfType<Porter>();
  // The porter's job, replacing whatever it did: walk to the pusher place
  // (already under way), turn, grab, push, let go, back in the room,
  // release, walk out, release, check, leave.
  const auto chain = std::dynamic_pointer_cast<ChainJob>(porter->CurrentAction());
  ASSERT_TRUE(chain);
  std::vector<std::string> steps;
  if (chain->SubAction) steps.push_back(chain->SubAction->TypeName());
  for (const Ptr<NPCAction>& step : chain->action_queue) steps.push_back(step->TypeName());
  EXPECT_EQ(steps, (std::vector<std::string>{"MoveAction", "TurnToAction", "GrabBedAction", "MoveBedAction",
                                             "LooseBedAction", "EventAction", "ReleaseMTAction", "MoveAction",
                                             "ReleaseMTAction", "CheckCharacterState", "DestroyNPCAction"}));
  // Made at the external room (on a carved floor, pushed off the new bed's box).
  const auto made = porter->GetTransform()->Position();
  EXPECT_LE(std::hypot(made.x + 6.0f, made.z + 6.0f), 1.5f);

  for (int i = 0; i < 60 * 120 && Porters() > 0; ++i) Frames(1);
  EXPECT_EQ(Porters(), 0u) << "the porter leaves through Stations";
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_EQ(spot->State(), BedParkingState::Ready);
  EXPECT_EQ(spot->LinkedBed(), fresh);
  EXPECT_EQ(fresh->RoomTarget.Get(), spot);
  EXPECT_FALSE(fresh->IsExtern());
  EXPECT_FALSE(fresh->IsMoving());
  EXPECT_EQ(fresh->GetTransform()->Parent(), ward.room->GetTransform());
  EXPECT_FALSE(fresh->MoveTargetNurse->Blocked());
  const auto at = fresh->GetTransform()->Position();
  const auto home = spot->GetTransform()->Position();
  EXPECT_LE(std::hypot(at.x - home.x, at.z - home.z), spot->AllignDistance + 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Floors, PorterTripTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& floor) { return floor.param ? "Carved" : "Flat"; });

// A porter saved in the middle of its push and loaded into a new build of
// the level pushes on and leaves.
class PorterSaveTest : public RequestANewBedTest {
public:
  void SetUp() override {
    RequestANewBedTest::SetUp();
    UseTempSaveFolder("portersave");
    MakeBedSources({-6.0f, 0.0f, -6.0f}, {-6.0f, 0.0f, 6.0f});
  }

  // The push of the porter's chain, or none.
  static std::shared_ptr<MoveBedAction> RunningPush() {
    const Porter* porter = Object::FindObjectOfType<Porter>();
    const auto chain = porter != nullptr ? std::dynamic_pointer_cast<Job>(porter->CurrentAction()) : nullptr;
    return chain != nullptr ? std::dynamic_pointer_cast<MoveBedAction>(chain->SubAction) : nullptr;
  }

  // Forgets the running game and loads path into a new build of the level
  // (the ward, the bed sources, the registry and the pool); the scenario
  // then runs.
  void LoadIntoNewLevel(const std::string& path) {
    platform::testing::RunResetHooks();
    chartest::RegisterMoveContent();
    RegisterBedTypes();
    RegisterBedContent();
    RegisterPorterContent();
    Hospital::Directory::Reset();
    UniqueIDManager::pathToLoad = path;
    MakeWardPool();
    clock = platform::engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = platform::engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    ward = MakeWard("Notaufnahme", {"Bett 1"}, false);
    spot = ward.spots.front();
    MakeBedSources({-6.0f, 0.0f, -6.0f}, {-6.0f, 0.0f, 6.0f});
    ASSERT_TRUE(RunSaveGameLoad());
    RunScenario();
  }

private:
};

TEST_F(PorterSaveTest, APorterSavedWhilePushingPushesOnAfterTheLoadAndLeaves) {
  RunScenario();
  Request();
  for (int i = 0; i < 60 * 60 && !(RunningPush() && RunningPush()->state == MoveBedAction::kDriving); ++i) Frames(1);
  ASSERT_TRUE(RunningPush());
  ASSERT_EQ(RunningPush()->state, MoveBedAction::kDriving);
  const std::string bedId = spot->BedOnTheWay->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("porter");
  ASSERT_FALSE(path.empty());

  LoadIntoNewLevel(path);
  ASSERT_EQ(Porters(), 1u);
  const auto push = RunningPush();
  ASSERT_TRUE(push);
  ASSERT_TRUE(push->Bed);
  EXPECT_EQ(push->Bed->ID, bedId);
  EXPECT_TRUE(push->Bed->IsMoving());
  LogCapture log;
  for (int i = 0; i < 60 * 120 && Porters() > 0; ++i) Frames(1);
  EXPECT_EQ(Porters(), 0u);
  EXPECT_EQ(spot->State(), BedParkingState::Ready);
  ASSERT_NE(spot->LinkedBed(), nullptr);
  EXPECT_EQ(spot->LinkedBed()->ID, bedId);
  EXPECT_FALSE(spot->LinkedBed()->IsExtern());
  EXPECT_FALSE(spot->LinkedBed()->IsMoving());
}

}  // namespace
