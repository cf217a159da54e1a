/*
 * Checks one bed by itself: the parts it finds at start, its staff places, when it counts as empty
 * or in use, what changes when it moves or leaves, and what it saves and loads. The fixture gives
 * each test a fresh room with one spot and one bed. Tests that need a further bed make it with
 * MakeBed and run a frame, so that its start-up is over before they look at it. Characters are
 * either stood on a place with an occupant or merely announced with a lock, and several rules
 * depend on that difference. Errors are read back through LogCapture.
 */
#include "hospital/Bed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/AutoSaver.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/Clickable.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/GrabObject.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/Staff.h"
#include "characters/testing/CharacterContent.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Vector3;
using platform::nav::NavMeshObstacle;

namespace {

using hosptest::Keys;

// A staff character that asks for no work.
class TestNurse : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};

// The members are public because the case tables hold lambdas that take a BedTest&. A test body is
// a subclass and could not reach protected members through a reference to the base.
class BedTest : public hosptest::HospitalScene {
public:
  void SetUp() override {
    HospitalScene::SetUp();
    ward = MakeWard("Notaufnahme", {"Bett 1"});
    spot = ward.spots.front();
    bed = ward.beds.front();
  }
  // A staff character with a mover, named name.
  static TestNurse* MakeNurse(const std::string& name) {
    GameObject* go = GameObject::Create(name);
    // The mover is needed by tests that lock a place for the nurse, since LockMoveTarget takes a
    // Move.
    go->AddComponent<Move>();
    return go->AddComponent<TestNurse>();
  }
  // Stands a new nurse on the place.
  static TestNurse* StandOn(MoveTarget* place, const std::string& name) {
    TestNurse* nurse = MakeNurse(name);
    // Sets the occupant directly, so the nurse counts as standing there without a walk or a frame.
    place->SetOccupant(nurse->GetGameObject());
    return nurse;
  }
  // A character's animator with the shipped controller (it has the push
  // bools).
  static Animator* MakePusherAnimator(const std::string& name) {
    auto* animator = GameObject::Create(name)->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(chartest::Controller());
    return animator;
  }
  // Index 0 gives the first place, 1 the second, and any other value the third. There is no range
  // check, so a caller must turn its "none" value of -1 into null before it gets here.
  MoveTarget* StaffPlace(int index) const {
    return index == 0 ? bed->MoveTargetNurse.Get() : index == 1 ? bed->MoveTargetNurse2.Get() : bed->MoveTargetNurse3.Get();
  }

  Ward ward;
  BedParking* spot = nullptr;
  Bed* bed = nullptr;
};

TEST_F(BedTest, TheTemplateCarriesEverythingTheBedFindsAtStart) {
  LogCapture log;
  Bed* made = MakeBed("Bett 9");
  Frames(1);
  // The text behind << is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  GameObject* go = made->GetGameObject();
  EXPECT_EQ(made->anim.Get(), go->GetComponent<Animator>());
  ASSERT_NE(made->pathController.Get(), nullptr);
  EXPECT_EQ(made->pathController.Get(), go->GetComponent<PathfindingController>());
  // A bed starts out standing, so its path follower has to be off until SetBedMovement(true).
  EXPECT_FALSE(made->pathController->Enabled());
  EXPECT_NE(go->GetComponent<Move>(), nullptr);
  ASSERT_NE(made->stationaryObstacle.Get(), nullptr);
  EXPECT_EQ(made->stationaryObstacle->GetGameObject(), go);
  ASSERT_NE(made->moveObstacle.Get(), nullptr);
  // The bed needs two separate obstacles because standing and moving switch them in opposite ways.
  // The standing one sits on the bed's own object, the moving one on an object below it.
  EXPECT_NE(made->moveObstacle.Get(), made->stationaryObstacle.Get());
  EXPECT_TRUE(made->moveObstacle->GetTransform()->IsChildOf(go->GetTransform()));
  const std::vector<MoveTarget*> places = {made->MoveTargetPatient.Get(), made->MoveTargetNurse.Get(),
                                           made->MoveTargetNurse2.Get(),  made->MoveTargetNurse3.Get(),
                                           made->MoveTargetNurse4.Get(),  made->MoveTargetDoc.Get(),
                                           made->MoveTargetExtern.Get()};
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(places[i], nullptr);
    EXPECT_TRUE(places[i]->GetTransform()->IsChildOf(go->GetTransform()));
    // Compares each place with the ones before it, which covers all 21 pairs of the seven places.
    // Two members that share one place would block each other.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(places[i], places[j]);
  }
  EXPECT_NE(made->LeftHandGrabTarget.Get(), nullptr);
  EXPECT_NE(made->RightHandGrabTarget.Get(), nullptr);
  EXPECT_NE(made->LayTarget.Get(), nullptr);
  EXPECT_NE(go->GetTransform()->Find(Bed::kLayDownTarget), nullptr);
  ASSERT_NE(go->GetComponent<Clickable>(), nullptr);
  // A tap on the bed leads to the doctor's place, which is also the place whose occupation makes
  // the bed untappable.
  EXPECT_EQ(go->GetComponent<Clickable>()->MoveTarget.Get(), made->MoveTargetDoc.Get());
  // The patient place lays the patient down and lets it get up.
  ASSERT_TRUE(made->MoveTargetPatient->Begin);
  // Begin and End are callables that return the job to run. The casts check the concrete types and
  // the order: the patient turns first and only then gets into the bed.
  auto begin = std::dynamic_pointer_cast<ChainJob>(made->MoveTargetPatient->Begin());
  ASSERT_NE(begin, nullptr);
  ASSERT_EQ(begin->action_queue.size(), 2u);
  EXPECT_NE(std::dynamic_pointer_cast<TurnToAction>(begin->action_queue[0]), nullptr);
  auto into = std::dynamic_pointer_cast<GetIntoBed>(begin->action_queue[1]);
  ASSERT_NE(into, nullptr);
  EXPECT_EQ(into->bed.Get(), made);
  ASSERT_TRUE(made->MoveTargetPatient->End);
  auto out = std::dynamic_pointer_cast<GetOutOfBed>(made->MoveTargetPatient->End());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->bed.Get(), made);
  // The fixture's own start-up is not run: no fixture place.
  EXPECT_EQ(made->moveTarget.Get(), nullptr);
}

TEST_F(BedTest, ABedLackingAPartLogsItAndSkipsItEverywhere) {
  const struct {
    const char* name;
    bool animator, path, standing, moving;
    const char* error;
  } cases[] = {
      {"no animator", false, true, true, true, "has no Animator"},
      {"no path follower", true, false, true, true, "has no PathfindingController"},
      {"no obstacle on its object", true, true, false, true, "has no NavMeshObstacle on its object"},
      {"no second obstacle", true, true, true, false, "has no second NavMeshObstacle for moving"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The bed is put together by hand because MakeBed would supply every part. Each row leaves out
    // exactly one, so the logged error can only come from that one.
    GameObject* go = GameObject::Create(std::string("Bett ") + c.name, ward.room->GetTransform());
    if (c.animator) go->AddComponent<Animator>();
    if (c.path) go->AddComponent<PathfindingController>();
    if (c.standing) go->AddComponent<NavMeshObstacle>();
    if (c.moving) GameObject::Create("MoveObstacle", go->GetTransform())->AddComponent<NavMeshObstacle>();
    Bed* partial = go->AddComponent<Bed>();
    partial->RoomTarget = spot;
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Bed [" + partial->ID + "] " + c.error));

    // Nothing below reads the missing part.
    partial->PusherAnim = MakePusherAnimator("Pusher");
    Frames(1);
    partial->SetBedMovement(true);
    partial->SetBedMovement(false);
    OldKovantEventArgs args;
    partial->BedBackInRoom(args);
    Ptr<SaveGameData> saved = partial->Save();
    ASSERT_NE(saved, nullptr);
    // A missing obstacle leaves its key out of the record, whereas a missing path follower still
    // writes PathC, as "False".
    EXPECT_EQ(saved->XmlData->GetXmlData("StationaryObstacle") != nullptr, c.standing);
    EXPECT_EQ(saved->XmlData->GetXmlData("MoveObstacle") != nullptr, c.moving);
    if (!c.path) {
      EXPECT_EQ(saved->XmlData->GetStr("PathC"), "False");
    }
    // The record comes from the same incomplete bed, so loading meets the absent obstacle keys and
    // the absent part together.
    partial->Load(std::make_shared<LoadGameData>(saved.get()));
  }
}

// The search goes through places one to three in order and gives null when none of them is free.
// The fourth place is never offered, even when it is the only free one.
TEST_F(BedTest, FreeNurseTargetGivesTheFirstFreeUnblockedStaffPlace) {
  const struct {
    const char* name;
    std::function<void(BedTest&)> take;
    int expected;  // index of the staff place, -1 none
  } cases[] = {
      {"all free", [](BedTest&) {}, 0},
      {"first blocked", [](BedTest& t) { t.bed->MoveTargetNurse->Block(); }, 1},
      {"first occupied", [](BedTest& t) { StandOn(t.bed->MoveTargetNurse.Get(), "Schwester A"); }, 1},
      {"first locked, second blocked",
       [](BedTest& t) {
         // A lock reserves the place for somebody still on the way. It counts as taken although
         // nobody stands there.
         t.bed->MoveTargetNurse->LockMoveTarget(MakeMover("Unterwegs"));
         t.bed->MoveTargetNurse2->Block();
       },
       2},
      {"all three taken, the fourth free",
       [](BedTest& t) {
         t.bed->MoveTargetNurse->Block();
         StandOn(t.bed->MoveTargetNurse2.Get(), "Schwester B");
         t.bed->MoveTargetNurse3->LockMoveTarget(MakeMover("Unterwegs"));
       },
       -1},
      {"all three taken, the fourth taken too",
       [](BedTest& t) {
         t.bed->MoveTargetNurse->Block();
         t.bed->MoveTargetNurse2->Block();
         t.bed->MoveTargetNurse3->Block();
         t.bed->MoveTargetNurse4->Block();
       },
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new bed, so blocks and locks of an earlier row cannot leak in. It replaces
    // the fixture's member because both the lambdas and StaffPlace read that member.
    bed = MakeBed(std::string("Bett ") + c.name);
    Frames(1);
    c.take(*this);
    EXPECT_EQ(bed->FreeNurseTarget(), c.expected < 0 ? nullptr : StaffPlace(c.expected));
  }
}

// Blocking does not stop at the place in use: it logs one error, leaves the nurse standing and
// still blocks the first, the third and the doctor's place. The fourth staff place is not part of
// the blocking.
TEST_F(BedTest, BlockingForMovementSkipsAStaffPlaceInUseWithOneError) {
  TestNurse* nurse = StandOn(bed->MoveTargetNurse2.Get(), "Schwester");
  LogCapture log;
  bed->BlockForMovement();
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Trying to block bed [" + bed->ID + "], but a nursetarget is still blocked by a nurse"});
  EXPECT_TRUE(bed->MoveTargetNurse->Blocked());
  EXPECT_TRUE(bed->MoveTargetNurse3->Blocked());
  EXPECT_TRUE(bed->MoveTargetDoc->Blocked());
  EXPECT_EQ(bed->MoveTargetNurse2->Occupant(), nurse->GetGameObject());
  EXPECT_FALSE(bed->MoveTargetNurse4->Blocked());

  // Cleared so that the next comparison sees only what unblocking logs.
  log.Clear();
  // The second place was skipped when blocking, so unblocking finds it unblocked and logs exactly
  // one error for it. The nurse must still be its occupant afterwards.
  bed->UnblockFromMovement();
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Trying to unblock bed [" + bed->ID + "], but it is not blocked"});
  for (MoveTarget* place : {bed->MoveTargetNurse.Get(), bed->MoveTargetNurse3.Get(), bed->MoveTargetDoc.Get()})
    EXPECT_TRUE(place->Free());
  EXPECT_EQ(bed->MoveTargetNurse2->Occupant(), nurse->GetGameObject());
}

TEST_F(BedTest, ThePushersTurnBoolsFollowTheBedsAngularSpeedBeyondOne) {
  Animator* pusher = MakePusherAnimator("Träger");
  bed->PusherAnim = pusher;
  const struct {
    float angular;
    bool left, right;
  } cases[] = {{0.0f, false, false}, {1.0f, false, false},  {-1.0f, false, false}, {1.01f, true, false},
               {-1.01f, false, true}, {3.5f, true, false}, {-3.5f, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angular);
    // Both bools start at the opposite of what is expected, so a row passes only if the frame
    // writes both of them. For 0.0 both begin true and must be cleared.
    pusher->SetBool("PushLeft", !c.left);
    pusher->SetBool("PushRight", !c.right);
    bed->anim->SetFloat("AngularSpeed", c.angular);
    Frames(1);
    EXPECT_EQ(pusher->GetBool("PushLeft"), c.left);
    EXPECT_EQ(pusher->GetBool("PushRight"), c.right);
  }
  // Without a pusher nothing is set.
  bed->PusherAnim = nullptr;
  pusher->SetBool("PushLeft", false);
  // A speed of 5.0 would set PushLeft if the old pusher were still served.
  bed->anim->SetFloat("AngularSpeed", 5.0f);
  Frames(1);
  EXPECT_FALSE(pusher->GetBool("PushLeft"));
}

// The third nurse is placed before the first, so the result shows place order and not order of
// arrival. The nurse on the fourth place is left out, and so is the visitor on the second, who is
// no Staff.
TEST_F(BedTest, StaffListsTheStaffStandingOnTheThreeStaffPlacesInOrder) {
  TestNurse* third = StandOn(bed->MoveTargetNurse3.Get(), "Schwester C");
  TestNurse* first = StandOn(bed->MoveTargetNurse.Get(), "Schwester A");
  StandOn(bed->MoveTargetNurse4.Get(), "Schwester D");
  Occupy(bed->MoveTargetNurse2.Get(), "Besucher");
  EXPECT_EQ(bed->Staff(), (std::vector<Staff*>{first, third}));
  // One only on the way there does not stand at the bed yet.
  bed->MoveTargetNurse3->Release();
  // The place is released first, so the nurse is no longer its occupant and only the lock remains.
  bed->MoveTargetNurse3->LockMoveTarget(third->GetComponent<Move>());
  EXPECT_EQ(bed->Staff(), (std::vector<Staff*>{first}));
}

// For the patient, doctor and pusher places any occupant counts. On a staff place only a Staff
// character does, so a visitor there leaves the bed unused.
TEST_F(BedTest, BedInUseWhileAnyPlaceOfTheBedIsTaken) {
  const struct {
    const char* name;
    std::function<void(BedTest&)> take;
    bool inUse;
  } cases[] = {
      {"nothing", [](BedTest&) {}, false},
      {"patient place", [](BedTest& t) { Occupy(t.bed->MoveTargetPatient.Get()); }, true},
      {"doctor place", [](BedTest& t) { Occupy(t.bed->MoveTargetDoc.Get()); }, true},
      {"pusher place", [](BedTest& t) { Occupy(t.bed->MoveTargetExtern.Get()); }, true},
      {"a nurse", [](BedTest& t) { StandOn(t.bed->MoveTargetNurse2.Get(), "Schwester"); }, true},
      {"a visitor on a staff place", [](BedTest& t) { Occupy(t.bed->MoveTargetNurse2.Get()); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bed = MakeBed(std::string("Bett ") + c.name);
    Frames(1);
    c.take(*this);
    EXPECT_EQ(bed->BedInUse(), c.inUse);
  }
}

TEST_F(BedTest, EmptyUnlessSomebodyLiesOrIsOnTheWayToLie) {
  EXPECT_TRUE(bed->Empty());
  Move* coming = MakeMover("Patient unterwegs");
  bed->MoveTargetPatient->LockMoveTarget(coming);
  EXPECT_FALSE(bed->Empty());
  // The lock is taken off before somebody occupies the place, so the next check rests on the
  // occupant alone.
  bed->MoveTargetPatient->Release();
  Occupy(bed->MoveTargetPatient.Get());
  EXPECT_FALSE(bed->Empty());
  bed->MoveTargetPatient->Release();
  EXPECT_TRUE(bed->Empty());
}

// Leaving makes the linked spot dirty, and the spot remembers which bed left it so. A bed without
// a spot can leave as well, without an error and without changing the DirtyBed of a spot that is
// not its own.
TEST_F(BedTest, SetExternMarksTheSpotDirtyOnlyWhenLinked) {
  LogCapture log;
  bed->SetExtern();
  EXPECT_TRUE(bed->IsExtern());
  EXPECT_TRUE(bed->IsAtExternalRoom());
  EXPECT_EQ(spot->State(), BedParkingState::Dirty);
  EXPECT_EQ(spot->DirtyBed.Get(), bed);

  Bed* arriving = MakeBed("Neues Bett");
  Frames(1);
  arriving->SetExtern();
  EXPECT_TRUE(arriving->IsExtern());
  EXPECT_EQ(spot->DirtyBed.Get(), bed);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(BedTest, MovementSwitchesPathFollowerAndObstacles) {
  // The third pass switches movement on again from a stopped bed. In every pass exactly one of the
  // two obstacles is on.
  for (bool move : {true, false, true}) {
    SCOPED_TRACE(move);
    bed->SetBedMovement(move);
    EXPECT_EQ(bed->pathController->Enabled(), move);
    EXPECT_EQ(bed->moveObstacle->Enabled(), move);
    EXPECT_EQ(bed->stationaryObstacle->Enabled(), !move);
  }
}

// The bed is first put into the contrary state in every respect: away, without a parent and
// moving. BedBackInRoom has to undo all three by itself.
TEST_F(BedTest, BackInRoomTheBedIsHomeUnderItsRoomAndStands) {
  bed->SetExtern();
  bed->GetTransform()->SetParent(nullptr);
  bed->SetBedMovement(true);
  OldKovantEventArgs args;
  bed->BedBackInRoom(args);
  EXPECT_FALSE(bed->IsExtern());
  EXPECT_EQ(bed->GetTransform()->Parent(), ward.room->GetTransform());
  EXPECT_FALSE(bed->pathController->Enabled());
  EXPECT_FALSE(bed->moveObstacle->Enabled());
  EXPECT_TRUE(bed->stationaryObstacle->Enabled());
}

TEST_F(BedTest, TheMonitorIsThereOnlyInATreatmentRoom) {
  EXPECT_TRUE(bed->HasMonitor());
  // MakeBed gives a bed without a home spot and so without a room, unlike the fixture's bed.
  Bed* loose = MakeBed("Flurbett");
  Frames(1);
  EXPECT_FALSE(loose->HasMonitor());
}

TEST_F(BedTest, BedsAreInTheDirectoryInRegistryOrderWhileTheyLive) {
  Bed* second = MakeBed("Bett 2");
  Bed* third = MakeBed("Bett 3");
  Frames(1);
  // The expected order is read from the registry instead of written down, because the directory
  // has to agree with the registry whatever order that uses.
  std::vector<const Hospital::IBedView*> expected;
  for (Bed* b : UniqueIDManager::Instance()->GetUniqueIDComponents<Bed>()) expected.push_back(b);
  EXPECT_EQ(Hospital::Directory::Beds(), expected);
  EXPECT_EQ(expected.size(), 3u);

  // The bed leaves the directory without an explicit call from here; the frame completes its
  // destruction.
  UniqueIDManager::Instance()->Destroy(second);
  Frames(1);
  EXPECT_EQ(Hospital::Directory::Beds(), (std::vector<const Hospital::IBedView*>{bed, third}));
}

TEST_F(BedTest, TheBedChooserSeesTheBedsAsTheyAre) {
  EXPECT_EQ(bed->ObjectName(), "Bett 1");
  EXPECT_TRUE(bed->HasRoomTarget());
  // The cast brings the Room* to the interface type that Room() returns, so that both sides
  // compare as the same kind of pointer.
  EXPECT_EQ(bed->Room(), static_cast<const Hospital::IRoomView*>(ward.room));
  EXPECT_FALSE(bed->HasPatient());
  bed->SetIsMoving(true);
  EXPECT_TRUE(static_cast<const Hospital::IBedView*>(bed)->IsMoving());

  Bed* loose = MakeBed("Flurbett");
  Frames(1);
  EXPECT_FALSE(loose->HasRoomTarget());
  // Without a home spot Room() gives null, so callers should ask HasRoomTarget() or check the
  // result.
  EXPECT_EQ(loose->Room(), nullptr);
}

// A bed has to be in a room with the wanted tag and be neither moving nor away. A tag that no room
// carries gives null, with no fallback to another room.
TEST_F(BedTest, GetFreeBedAnswersFromRealRoomsAndBeds) {
  Ward shock = MakeWard("Schockraum", {"Schock 1", "Schock 2"}, true, {"Schockraum"}, {20.0f, 0.0f, 0.0f});
  auto free = [](const std::vector<std::string>& tags) {
    return GlobalVariables::Instance()->GetFreeBed(tags);
  };
  EXPECT_EQ(free({}), bed);
  EXPECT_EQ(free({"Schockraum"}), shock.beds[0]);
  EXPECT_EQ(free({"Intensiv"}), nullptr);

  shock.beds[0]->SetIsMoving(true);
  EXPECT_EQ(free({"Schockraum"}), shock.beds[1]);
  shock.beds[1]->SetExtern();
  EXPECT_EQ(free({"Schockraum"}), nullptr);
  // One shock room bed is moving and the other is away, so once this one leaves even a search
  // without tags finds nothing.
  bed->SetExtern();
  EXPECT_EQ(free({}), nullptr);
}

TEST_F(BedTest, TheBedsRecordHoldsItsKeysOnTheFixturesRecord) {
  bed->Broken = true;
  bed->SetBedMovement(true);
  // SetBedMovement(true) has just switched the standing obstacle off. Turning it on by hand makes
  // a combination that SetBedMovement does not produce, which shows that the three flags are
  // stored separately and not derived from one another.
  bed->stationaryObstacle->SetEnabled(true);
  bed->GetTransform()->SetLocalPosition({1.5f, 0.0f, -2.0f});
  Ptr<SaveGameData> saved = bed->Save();
  ASSERT_NE(saved, nullptr);
  // The keys are compared unsorted, so their order in the record counts too.
  EXPECT_EQ(Keys(saved->XmlData), (std::vector<std::string>{"Transform", "StationaryObstacle", "MoveObstacle", "PathC"}));
  EXPECT_EQ(saved->XmlData->GetStr("StationaryObstacle"), "True");
  EXPECT_EQ(saved->XmlData->GetStr("MoveObstacle"), "True");
  EXPECT_EQ(saved->XmlData->GetStr("PathC"), "True");
  // Broken belongs to the fixture part, which keeps its own record in BaseData and not among the
  // bed's keys.
  ASSERT_NE(saved->BaseData, nullptr);
  EXPECT_EQ(saved->BaseData->XmlData->GetStr("Broken"), "True");

  // Another bed takes it all back, and a pusher below its pusher place gets
  // its hands on the handles again.
  Bed* copy = MakeBed("Bett 1");
  Frames(1);
  // The pusher has to hang below the pusher place before Load runs, since that is where loading
  // finds the hands to put back on the handles.
  GameObject* pusher = GameObject::Create("Träger", copy->MoveTargetExtern->GetTransform());
  auto* hands = pusher->AddComponent<GrabObject>();
  copy->Load(std::make_shared<LoadGameData>(saved.get()));
  EXPECT_TRUE(copy->Broken);
  EXPECT_EQ(copy->GetTransform()->LocalPosition(), (Vector3{1.5f, 0.0f, -2.0f}));
  EXPECT_TRUE(copy->stationaryObstacle->Enabled());
  EXPECT_TRUE(copy->moveObstacle->Enabled());
  EXPECT_TRUE(copy->pathController->Enabled());
  EXPECT_EQ(hands->LeftHandObj.Get(), copy->LeftHandGrabTarget.Get());
  EXPECT_EQ(hands->RightHandObj.Get(), copy->RightHandGrabTarget.Get());
}

// An empty record treats the parts differently: without their keys the obstacles keep their
// present state, here that of a moving bed, while a missing PathC means off.
TEST_F(BedTest, MissingKeysLeaveTheObstaclesAndStopThePathFollower) {
  bed->SetBedMovement(true);
  auto record = std::make_shared<SaveGameData>();
  bed->Load(std::make_shared<LoadGameData>(record.get()));
  EXPECT_TRUE(bed->moveObstacle->Enabled());
  EXPECT_FALSE(bed->stationaryObstacle->Enabled());
  EXPECT_FALSE(bed->pathController->Enabled());
}

// Only one key is written per record, so each of the three must reject the bad text by itself
// instead of reading it as false.
TEST_F(BedTest, AKeyThatIsNoFlagFailsTheBedsLoad) {
  for (const char* key : {"StationaryObstacle", "MoveObstacle", "PathC"}) {
    SCOPED_TRACE(key);
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add(key, "vielleicht");
    EXPECT_THROW(bed->Load(std::make_shared<LoadGameData>(record.get())), LoadingException);
  }
}

TEST_F(BedTest, TheBedSavesItsMarkedMembers) {
  bed->SetIsMoving(true);
  const Ptr<XmlData> members = AutoSaver::Save(*bed);
  std::vector<std::string> keys = Keys(members);
  // Sorted because only the set of saved members matters here, not their order.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"CurrentBedParking", "IsMoving", "RoomTarget"}));
  // The reference to the spot is saved as the spot's ID, two Value levels down, and not as a copy
  // of the spot.
  EXPECT_EQ(members->GetXmlData("RoomTarget")->GetXmlData("Value")->GetStr("Value"), spot->ID);
  EXPECT_EQ(members->GetXmlData("IsMoving")->GetXmlData("Value")->GetStr("Value"), "True");
}

}  // namespace
