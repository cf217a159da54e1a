/*
 * Checks the actions with which a porter grabs, pulls, pushes and releases a bed, and those that
 * create and destroy one. Most tests start an action by hand through Started and step it with
 * Update or GetNext, so they can look at the state between two steps. A few hand it to the porter
 * as a job and run frames to see the real movement. Grabbing and releasing find their bed through
 * the pusher place the porter holds, so HoldPusherPlace has to come before them. The last test
 * saves a porter in the middle of a push and loads it into a new one.
 */
#include "hospital/BedTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "baselib/AutoSaver.h"
#include "baselib/SaveGame.h"
#include "baselib/UniqueIDManager.h"
#include "characters/StockJobs.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "game/core/Clickable.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/GrabObject.h"
#include "hospital/PorterTypes.h"
#include "hospital/Staff.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// A member of staff that asks for no work.
class Nurse : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};

// A ward "Notaufnahme" with the spot "Bett 1" and its bed at the origin
// (BackUpPos 1.5 behind it), on a flat floor, and a porter standing on
// the bed's pusher place.
class BedTransportTest : public hosptest::HospitalScene {
public:
  void SetUp() override {
    HospitalScene::SetUp();
    Floor();
    ward = MakeWard("Notaufnahme", {"Bett 1"});
    spot = ward.spots.front();
    bed = ward.beds.front();
    // The porter only stands at this position. The place has no occupant until HoldPusherPlace,
    // which the test of grabbing without a held place relies on.
    porter = MakePorter(bed->MoveTargetExtern->GetTransform()->Position());
    Frames(1);
    mover = porter->GetComponent<Move>();
  }

  // The porter holds the pusher place, as after its walk there.
  void HoldPusherPlace() {
    // Both ends are set: the place knows its occupant, and the mover knows the place as its
    // current target.
    bed->MoveTargetExtern->SetOccupant(porter->GetGameObject());
    mover->SetCurrentTarget(bed->MoveTargetExtern.Get());
  }

  // Starts action with the porter as its agent.
  template <class A>
  std::shared_ptr<A> Started(std::shared_ptr<A> action) {
    // The agent has to be set before Start, because starting already acts on the porter. The
    // porter's own job is not touched, so frames do not advance the action.
    action->agent = porter;
    action->Start();
    return action;
  }

  platform::engine::Animator* PorterAnim() const { return porter->GetComponent<platform::engine::Animator>(); }

  Ward ward;
  BedParking* spot = nullptr;
  Bed* bed = nullptr;
  Porter* porter = nullptr;
  Move* mover = nullptr;
};

TEST_F(BedTransportTest, EveryPlaceACharacterWalksToLiesOutsideTheStandingBedsCarve) {
  // A walker of radius 0.3 must reach each place around the carved box.
  const platform::nav::NavMeshObstacle* standing = bed->stationaryObstacle.Get();
  ASSERT_NE(standing, nullptr);
  const Vector3 half = standing->size() * 0.5f;
  for (const MoveTarget* place : {bed->MoveTargetPatient.Get(), bed->MoveTargetNurse.Get(), bed->MoveTargetNurse2.Get(),
                                  bed->MoveTargetNurse3.Get(), bed->MoveTargetNurse4.Get(), bed->MoveTargetDoc.Get(),
                                  bed->MoveTargetExtern.Get()}) {
    SCOPED_TRACE(place->Name());
    const Vector3 local = bed->GetTransform()->InverseTransformPoint(place->GetTransform()->Position()) -
                          standing->center();
    // The signed distance from the box along the axis where the place lies furthest out, ignoring
    // height. With a half width of 0.5 and a place at x 0.9 within the box's length it is 0.4,
    // which passes. It is negative only when the place lies inside on both axes.
    const float outside = std::max(std::abs(local.x) - half.x, std::abs(local.z) - half.z);
    EXPECT_GE(outside, 0.3f);
  }
}

// The heading is that of the bed's position minus the backup position, in degrees from +z towards
// +x. An offset of (3, 0, 3) gives 45 whatever its length, and west comes out as -90 and not 270.
TEST_F(BedTransportTest, ThePullHeadingPointsTheBedAwayFromTheBackupPosition) {
  const struct {
    const char* name;
    Vector3 d;
    float heading;
  } cases[] = {
      {"east", {1.0f, 0.0f, 0.0f}, 90.0f},
      {"north", {0.0f, 0.0f, 1.0f}, 0.0f},
      {"west", {-1.0f, 0.0f, 0.0f}, -90.0f},
      {"north-east, not normalized", {3.0f, 0.0f, 3.0f}, 45.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both points are shifted by the same (2, 0, 5), so a heading taken from absolute positions
    // would fail.
    EXPECT_NEAR(PullBedAction::Heading(Vector3{2.0f, 0.0f, 5.0f} + c.d, {2.0f, 0.0f, 5.0f}), c.heading, 1e-3f);
  }
}

TEST_F(BedTransportTest, APullTurnsTheBedAndBacksItUntilItIsCloseEnough) {
  // The backup position lies east of the bed: the bed faces west, away from it.
  auto pull = std::make_shared<PullBedAction>(bed);
  // The bed stands at the origin, so bed minus backup is (1, 0, 0). The heading is 90, forward
  // becomes +x, and moving backwards carries the bed towards x -1.
  pull->backupPos = {-1.0f, 0.0f, 0.0f};
  bed->SetExtern();
  Started(pull);
  // SetExtern had left the spot dirty; starting the pull makes it empty.
  EXPECT_EQ(spot->State(), BedParkingState::Empty);
  EXPECT_NEAR(bed->GetTransform()->Forward().x, 1.0f, 1e-4f);
  EXPECT_TRUE(bed->anim->GetBool(PullBedAction::kMoveBack));
  EXPECT_TRUE(bed->pathController->Enabled());
  pull->Update();
  EXPECT_FALSE(pull->Finished()) << "1 m away, the bed keeps backing";
  EXPECT_NEAR(pull->distance, 1.0f, 1e-4f);
  // Now 0.1 m remain, which is within the spot's stop distance. This step only clears the
  // move-back bool; finishing and switching off the path follower are complete after the next one.
  bed->GetTransform()->SetPosition({-0.9f, 0.0f, 0.0f});
  pull->Update();
  EXPECT_FALSE(bed->anim->GetBool(PullBedAction::kMoveBack));
  EXPECT_FALSE(pull->Finished());
  pull->Update();
  EXPECT_TRUE(pull->Finished());
  EXPECT_FALSE(bed->pathController->Enabled());
}

// Even a bed that is close enough from the start takes the two steps, stopping first and finishing
// second.
TEST_F(BedTransportTest, APullStartingCloseEnoughStopsAtItsFirstStepAndFinishesAtTheSecond) {
  auto pull = std::make_shared<PullBedAction>(bed);
  pull->backupPos = {0.0f, 0.0f, -0.1f};
  bed->SetExtern();
  Started(pull);
  pull->Update();
  EXPECT_FALSE(bed->anim->GetBool(PullBedAction::kMoveBack));
  EXPECT_FALSE(pull->Finished());
  pull->Update();
  EXPECT_TRUE(pull->Finished());
}

TEST_F(BedTransportTest, BackingAlsoStopsOnceTheDistanceGrowsAgain) {
  // Too small a stop distance for a coarse step: the bed steps past the
  // backup position and would otherwise back away for ever.
  spot->StopBackupDistance = 0.01f;
  auto pull = std::make_shared<PullBedAction>(bed);
  pull->backupPos = {0.0f, 0.0f, -1.0f};
  bed->SetExtern();
  Started(pull);
  // The distance falls from 1.0 to 0.2, still above the limit of 0.01, so the bed keeps backing.
  // At z -1.3 it has grown to 0.3, and that growth alone has to stop it.
  bed->GetTransform()->SetPosition({0.0f, 0.0f, -0.8f});
  pull->Update();
  EXPECT_TRUE(bed->anim->GetBool(PullBedAction::kMoveBack));
  bed->GetTransform()->SetPosition({0.0f, 0.0f, -1.3f});
  pull->Update();
  EXPECT_FALSE(bed->anim->GetBool(PullBedAction::kMoveBack)) << "0.3 m is further than 0.2 m";
  pull->Update();
  EXPECT_TRUE(pull->Finished());
}

TEST_F(BedTransportTest, APullBacksTheBedByItsOwnRootMotionOverFrames) {
  HoldPusherPlace();
  bed->SetExtern();
  // No backupPos is given here, so the pull has to take it from the BackUpPos of the bed's home
  // spot.
  auto pull = std::make_shared<PullBedAction>(bed);
  porter->SetJobAndCancelCurrent(pull);
  // The frame limit turns a pull that never ends into a failed assertion instead of a hanging
  // test.
  for (int i = 0; i < 600 && !pull->Finished(); ++i) Frames(1);
  ASSERT_TRUE(pull->Finished());
  const Vector3 backUp = spot->BackUpPos->GetTransform()->Position();
  const Vector3 at = bed->GetTransform()->Position();
  // Height is left out, and 0.05 allows for the last frame's step.
  EXPECT_LE(std::hypot(at.x - backUp.x, at.z - backUp.z), spot->StopBackupDistance + 0.05f);
}

TEST_F(BedTransportTest, APullLoadedInProgressBacksOnThoughTheBedsAnimatorForgotIt) {
  bed->SetExtern();
  auto pull = Started(std::make_shared<PullBedAction>(bed));
  const Ptr<XmlData> saved = pull->Save();
  // A loaded bed's animator starts afresh.
  bed->anim->SetBool(PullBedAction::kMoveBack, false);
  auto loaded = std::make_shared<PullBedAction>(bed);
  // Set by hand because the saved record holds only the base action's keys. Start is not called on
  // the loaded action: Load alone puts it in progress, and its first Update has to set the
  // animator bool again.
  loaded->backupPos = pull->backupPos;
  loaded->agent = porter;
  loaded->Load(saved);
  ASSERT_EQ(loaded->State(), NPCActionStates::InProgress);
  loaded->Update();
  EXPECT_TRUE(bed->anim->GetBool(PullBedAction::kMoveBack));
  EXPECT_TRUE(bed->pathController->Enabled());
  EXPECT_FALSE(loaded->Finished());
}

// The pull ends inside Start, before it touches the path follower or the animator, so a bed
// without a home spot is left standing.
TEST_F(BedTransportTest, APullWithoutHomeSpotLogsAnErrorAndFinishes) {
  Bed* loose = MakeBed("Lose");
  Frames(1);
  LogCapture log;
  auto pull = Started(std::make_shared<PullBedAction>(loose));
  EXPECT_TRUE(pull->Finished());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no home spot"));
  EXPECT_FALSE(loose->pathController->Enabled());
  EXPECT_FALSE(loose->anim->GetBool(PullBedAction::kMoveBack));
}

TEST_F(BedTransportTest, AGrabAndReleaseWithoutHeldPlaceLogXXAndTouchNoBed) {
  const struct {
    const char* name;
    bool grab;
  } cases[] = {{"grab", true}, {"release", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The casts give both branches of the conditional one common type, which two unrelated shared
    // pointers would not have.
    Ptr<NPCAction> action = c.grab ? Ptr<NPCAction>(std::make_shared<GrabBedAction>())
                                   : Ptr<NPCAction>(std::make_shared<LooseBedAction>());
    Started(action);
    action->Update();
    EXPECT_TRUE(action->Finished());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "XX"));
    EXPECT_FALSE(bed->IsMoving());
    EXPECT_FALSE(bed->PusherAnim);
    EXPECT_FALSE(bed->MoveTargetNurse->Blocked());
    EXPECT_EQ(porter->GetTransform()->Parent(), nullptr);
  }
}

// Grabbing hangs the porter below the pusher place, so it travels with the bed. Its former parent
// is kept in ActionVariables, and only if it had one; the release restores that parent, or none,
// and removes the entry.
TEST_F(BedTransportTest, AGrabHoldsTheBedAndAReleaseGivesThePusherItsParentBack) {
  const struct {
    const char* name;
    bool withParent;
  } cases[] = {{"a pusher below an identity", true}, {"a pusher without parent", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* parent = nullptr;
    if (c.withParent) {
      parent = ward.room->GetTransform();
      porter->GetTransform()->SetParent(parent);
    }
    HoldPusherPlace();
    auto grab = Started(std::make_shared<GrabBedAction>());
    EXPECT_TRUE(bed->IsMoving());
    EXPECT_EQ(bed->PusherAnim.Get(), PorterAnim());
    EXPECT_EQ(porter->GetTransform()->Parent(), bed->MoveTargetExtern->GetTransform());
    EXPECT_EQ(porter->ActionVariables.ContainsKey(GrabBedAction::kParentKey), c.withParent);
    const auto* hands = porter->GetComponent<GrabObject>();
    EXPECT_EQ(hands->LeftHandObj.Get(), bed->LeftHandGrabTarget.Get());
    EXPECT_EQ(hands->RightHandObj.Get(), bed->RightHandGrabTarget.Get());
    // Root motion is off while the porter is carried by the bed and comes back with the release.
    EXPECT_FALSE(PorterAnim()->GetBool("ApplyRootMotion"));
    grab->Update();
    EXPECT_TRUE(grab->Finished());

    auto loose = Started(std::make_shared<LooseBedAction>());
    EXPECT_FALSE(bed->IsMoving());
    EXPECT_FALSE(bed->PusherAnim);
    EXPECT_EQ(porter->GetTransform()->Parent(), parent);
    EXPECT_FALSE(porter->ActionVariables.ContainsKey(GrabBedAction::kParentKey));
    EXPECT_FALSE(hands->LeftHandObj);
    EXPECT_FALSE(hands->RightHandObj);
    EXPECT_TRUE(PorterAnim()->GetBool("ApplyRootMotion"));
    EXPECT_FALSE(bed->MoveTargetNurse->Blocked());
    EXPECT_FALSE(bed->MoveTargetDoc->Blocked());
    loose->Update();
    EXPECT_TRUE(loose->Finished());
    // The first row ends with the porter below the room again. It has to be detached, or the
    // second row would not start without a parent.
    porter->GetTransform()->SetParent(nullptr);
  }
}

// Somebody at the bed causes an error in the log but does not refuse the grab. At the staff place
// the person needs a Staff component for this, while at the doctor's place a plain mover is
// enough.
TEST_F(BedTransportTest, AGrabWithSomebodyAtTheBedLogsItAndStillTakesHold) {
  const struct {
    const char* name;
    bool staff;
    const char* error;
  } cases[] = {
      {"a nurse at the second staff place", true, GrabBedAction::kNurseAtBed},
      {"the doctor at his place", false, GrabBedAction::kDocAtBed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTarget* place = c.staff ? bed->MoveTargetNurse2.Get() : bed->MoveTargetDoc.Get();
    Move* standing = MakeMover("Daneben");
    if (c.staff) standing->GetGameObject()->AddComponent<Nurse>();
    place->SetOccupant(standing->GetGameObject());
    HoldPusherPlace();
    LogCapture log;
    auto grab = Started(std::make_shared<GrabBedAction>());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_TRUE(bed->IsMoving());
    EXPECT_EQ(porter->GetTransform()->Parent(), bed->MoveTargetExtern->GetTransform());
    // Releasing the bed and then the place clears the row, so the second one does not also log the
    // nurse of the first.
    Started(std::make_shared<LooseBedAction>());
    place->Release();
  }
}

TEST_F(BedTransportTest, WhileABedIsPushedItsPlacesAreBlockedAndThePusherCannotBeTapped) {
  HoldPusherPlace();
  Started(std::make_shared<GrabBedAction>());
  MoveTarget* elsewhere = GameObject::Create("Flur")->AddComponent<MoveTarget>();
  elsewhere->GetTransform()->SetPosition({6.0f, 0.0f, 0.0f});
  auto push = Started(std::make_shared<MoveBedAction>(bed, elsewhere));
  for (MoveTarget* place : {bed->MoveTargetNurse.Get(), bed->MoveTargetNurse2.Get(), bed->MoveTargetNurse3.Get(),
                            bed->MoveTargetDoc.Get()})
    EXPECT_TRUE(place->Blocked()) << place->Name();
  auto* clickable = porter->GetComponent<Clickable>();
  EXPECT_FALSE(clickable->IsClickable());
  // Cancelling has to take away the rule that forbids the tap, or the porter would stay untappable
  // after a push that was broken off.
  push->Cancel();
  EXPECT_TRUE(clickable->IsClickable()) << "the predicate goes with the cancel";
}

TEST_F(BedTransportTest, APushToAPlaceThatIsNoSpotFinishesRightAfterTheArrivalWithoutTurning) {
  bed->SetExtern();
  // Leaving made the spot dirty. Emptying it lets the check at the end show that the push did not
  // touch it.
  spot->SetEmpty();
  MoveTarget* elsewhere = GameObject::Create("Flur")->AddComponent<MoveTarget>();
  elsewhere->GetTransform()->SetPosition({3.0f, 0.0f, 4.0f});
  elsewhere->Target = elsewhere->GetTransform();
  HoldPusherPlace();
  auto push = Started(std::make_shared<MoveBedAction>(bed, elsewhere));
  // The target belongs to no spot, so parking stays empty. No options were passed in either, and
  // the action makes its own, which do not lock the target.
  EXPECT_FALSE(push->parking);
  EXPECT_FALSE(push->MoveOptions->lock_target);
  EXPECT_TRUE(PorterAnim()->GetBool("AnimatePush"));
  // The first GetNext prepares the order, the second sends the bed off. Arrival is reported from
  // outside through TargetReached, and only the GetNext after that leaves kArrived.
  ASSERT_NE(push->GetNext(), nullptr);
  EXPECT_EQ(push->state, MoveBedAction::kOrdering);
  push->GetNext();
  ASSERT_EQ(push->state, MoveBedAction::kDriving);
  OldKovantEventArgs arrived;
  push->TargetReached(arrived);
  EXPECT_EQ(push->state, MoveBedAction::kArrived);
  push->GetNext();
  EXPECT_EQ(push->state, MoveBedAction::kDone) << "no turn without a spot";
  EXPECT_EQ(push->GetNext(), nullptr);
  EXPECT_FALSE(PorterAnim()->GetBool("AnimatePush"));
  EXPECT_EQ(spot->State(), BedParkingState::Empty);
  // Only a push onto a spot changes the bed's home, so after this one it still belongs to its old
  // spot.
  EXPECT_EQ(bed->RoomTarget.Get(), spot);
}

TEST_F(BedTransportTest, APushOntoASpotLinksTheBedOnArrivalAndTurnsItBeforeFinishing) {
  auto target = MakeWard("Station 2", {"Bett 5"}, false, {}, {8.0f, 0.0f, 0.0f});
  BedParking* destination = target.spots.front();
  bed->SetExtern();
  spot->SetEmpty();
  HoldPusherPlace();
  auto push = Started(std::make_shared<MoveBedAction>(bed, destination->Target.Get(), destination->GetMoveOptions()));
  // All of this happens in Start, before the bed has moved: the destination becomes its home and
  // expects it, and the bed already hangs below the new room.
  EXPECT_EQ(push->parking.Get(), destination);
  EXPECT_EQ(bed->RoomTarget.Get(), destination);
  EXPECT_EQ(destination->State(), BedParkingState::BedIsOnTheWay);
  EXPECT_EQ(bed->GetTransform()->Parent(), target.room->GetTransform());
  // An arrival before the bed was ordered changes nothing.
  OldKovantEventArgs arrived;
  push->TargetReached(arrived);
  EXPECT_EQ(push->state, MoveBedAction::kIdleStep);
  // From here the porter runs the action itself, so the arrival comes from real movement. The
  // limit of 1200 frames keeps a push that never arrives from hanging the test.
  porter->SetJobAndCancelCurrent(push);
  for (int i = 0; i < 1200 && !push->Finished(); ++i) Frames(1);
  ASSERT_TRUE(push->Finished());
  EXPECT_EQ(destination->State(), BedParkingState::Ready);
  EXPECT_EQ(destination->LinkedBed(), bed);
  EXPECT_NEAR(bed->GetTransform()->Forward().z, 1.0f, 0.05f) << "turned to the spot's TurnPos";
  EXPECT_FALSE(bed->pathController->Enabled());
}

TEST_F(BedTransportTest, CreateAndDestroyActionsFinishAtOnce) {
  bed->SetExtern();
  spot->SetEmpty();
  {
    LogCapture log;
    // No external room in this scene: the request logs and makes nothing.
    auto create = Started(std::make_shared<CreateBedAction>(spot));
    EXPECT_TRUE(create->Finished());
    Frames(1);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "no object is tagged \"ExternalRoom\""));
  }
  auto destroy = Started(std::make_shared<DestroyBed>(bed));
  EXPECT_TRUE(destroy->Finished());
  // Find goes by name, so the frame has to complete the destruction before the search.
  Frames(1);
  EXPECT_EQ(GameObject::Find("Bett 1"), nullptr);
}

TEST_F(BedTransportTest, APushAndAPullSaveTheirActionRecordUnderBase) {
  auto push = std::make_shared<MoveBedAction>(bed, spot->Target.Get());
  auto pull = std::make_shared<PullBedAction>(bed);
  for (const Ptr<NPCAction>& action : {Ptr<NPCAction>(push), Ptr<NPCAction>(pull)}) {
    SCOPED_TRACE(action->TypeName());
    const Ptr<XmlData> saved = action->Save();
    EXPECT_EQ(hosptest::Keys(saved), std::vector<std::string>{"Base"});
    // The qualified call skips the override and gives the plain base record, which is exactly what
    // has to sit below "Base".
    EXPECT_EQ(hosptest::Keys(saved->GetXmlData("Base")), hosptest::Keys(action->NPCAction::Save()));
  }
}

TEST_F(BedTransportTest, EveryTransportClassIsMadeAgainFromItsName) {
  // A saved action is made again from its class name, so each type must be registered and
  // creatable before anything is loaded.
  RegisterBedTransportTypes();
  for (const char* name : {"MoveBedAction", "PullBedAction", "GrabBedAction", "LooseBedAction", "CreateBedAction",
                           "DestroyBed", "TransferBedJob"}) {
    SCOPED_TRACE(name);
    const platform::ClassInfo* cls = platform::TypeRegistry::Global().FindClassByFullName(name);
    ASSERT_NE(cls, nullptr);
    ASSERT_TRUE(cls->CanCreate());
    EXPECT_NE(cls->Create(), nullptr);
  }
}

TEST_F(BedTransportTest, APorterSavedWhilePushingGetsItsPushBack) {
  bed->SetExtern();
  spot->SetEmpty();
  MoveTarget* elsewhere = GameObject::Create("Flur")->AddComponent<MoveTarget>();
  elsewhere->GetTransform()->SetPosition({0.0f, 0.0f, 8.0f});
  Frames(1);
  HoldPusherPlace();
  auto push = std::make_shared<MoveBedAction>(bed, elsewhere);
  // The push is the middle link, so a correct load also has to restore which part of the chain was
  // running.
  auto chain = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<GrabBedAction>(), push,
                                                                      std::make_shared<LooseBedAction>()});
  porter->SetJobAndCancelCurrent(chain);
  // Steps only until the bed is on its way. Saving in an earlier state would not test the arrival
  // listener.
  for (int i = 0; i < 30 && push->state != MoveBedAction::kDriving; ++i) Frames(1);
  ASSERT_EQ(push->state, MoveBedAction::kDriving);

  // Taken before the porter is destroyed, since the new porter has to take over this id.
  const std::string id = porter->ID;
  const Ptr<XmlData> members = AutoSaver::Save(*porter);
  const Ptr<SaveGameData> record = porter->Save();
  ASSERT_TRUE(members);
  // Saving left entries in the manager, so their references and the recursion guard are cleared by
  // hand before the porter is destroyed.
  for (auto& saved : UniqueIDManager::Instance()->objects_to_save) saved.Reference.reset();
  UniqueIDManager::Instance()->stackOverflowProtection.clear();
  UniqueIDManager::Instance()->Destroy(porter);
  Frames(1);
  Porter* loaded = MakePorter({0.0f, 0.0f, -3.0f});
  Frames(1);
  // The old porter was destroyed and a frame has passed, so its id is free for the new one. The
  // rename comes before the load, so the porter is known by its saved id when its data is read.
  UniqueIDManager::Instance()->Rename(loaded, id);
  AutoSaver::Load(*loaded, members);
  loaded->Load(std::make_shared<LoadGameData>(record.get()));

  const auto job = std::dynamic_pointer_cast<ChainJob>(loaded->CurrentAction());
  ASSERT_TRUE(job);
  const auto again = std::dynamic_pointer_cast<MoveBedAction>(job->SubAction);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->State(), NPCActionStates::InProgress);
  EXPECT_EQ(again->state, MoveBedAction::kDriving);
  // Only the porter was replaced, so the saved references must lead to the very same bed and
  // target objects.
  EXPECT_EQ(again->Bed.Get(), bed);
  EXPECT_EQ(again->Target.Get(), elsewhere);
  EXPECT_FALSE(again->parking);
  ASSERT_TRUE(again->MoveOptions);
  EXPECT_FALSE(again->MoveOptions->lock_target);
  // The arrival listener and the tap rule are made again at the next step.
  again->agent = loaded;
  again->GetNext();
  EXPECT_FALSE(loaded->GetComponent<Clickable>()->IsClickable());
  ASSERT_TRUE(again->MoveOptions->onTargetReached);
  OldKovantEventArgs arrived;
  // Raised by hand in place of a real arrival. The state can only change if the new listener is
  // bound to the loaded action.
  again->MoveOptions->onTargetReached->Raise(arrived);
  EXPECT_EQ(again->state, MoveBedAction::kArrived);
}

}  // namespace
