/*
 * Checks how Move walks characters to a MoveTarget and how targets are locked, occupied, blocked,
 * saved and freed. Walkers and places are set on a flat rectangle of mesh and given a frame to
 * start; then a move is requested and time is stepped by hand. Arrivals are seen in two ways:
 * through the MoveTargetReached event of the EventManager and through a listener passed in the
 * move's options. Occupation is kept on both sides, by the target and by the mover, so the tests
 * look at both. A lock is what a mover holds on the way, and it is gone once the mover has
 * arrived.
 */
#include <gtest/gtest.h>

#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "characters/Move.h"
#include "characters/tests/ActionTestSupport.h"
#include "characters/tests/CharacterTestSupport.h"
#include "characters/testing/MoveContent.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

namespace chartest {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Vector2;
using platform::engine::Vector3;

// Keeps every arrival event it is told.
class Recorder : public IKovantEventListener {
public:
  struct Seen {
    MoveTarget* target;
    Move* move;
    bool blocked;
  };
  std::vector<Seen> seen;
  // Runs inside the event, after the arrival has been stored, so a test can start the next move
  // from within the first one's arrival.
  std::function<void()> then;
  EventReturn Raise(OldKovantEventArgs& e) override {
    // Casting to a reference throws on any other event type, so a wrong event cannot pass as an
    // arrival.
    auto& reached = dynamic_cast<MoveTarget::TargetReachedEvent&>(e);
    seen.push_back({reached.MoveTarget.Get(), reached.Move.Get(), reached.IsBlocked});
    if (then) then();
    return EventReturn::RemoveEvent;
  }
  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }
};

class MoveTest : public CharacterFixture {
protected:
  // The base set-up has to come first: it clears the active mesh, and would take away the
  // rectangle if it ran after it.
  void SetUp() override {
    CharacterFixture::SetUp();
    RegisterMoveContent();
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(0.0f, 0.0f, 40.0f, 30.0f, 0.0f));
  }
  // Hides the base fixture's helper of the same name and answers the Move component instead of the
  // pathfinding controller.
  static Move* Walker(const Vector3& at) { return MakeWalker(at)->GetComponent<Move>(); }
  static MoveTarget* Place(const std::string& name, const Vector3& at) { return MakePlace(name, at); }
  static Ptr<MoveOptions> Options(bool lock, bool occupy, const std::shared_ptr<Recorder>& listener = nullptr) {
    auto o = std::make_shared<MoveOptions>();
    o->lock_target = lock;
    o->occupy_target = occupy;
    o->onTargetReached = listener;
    return o;
  }
};

TEST_F(MoveTest, ArrivalsLockOccupyOrReleaseTheTarget) {
  struct Case {
    const char* what;
    bool lock, occupy;
    bool lockedOnTheWay, occupiedAfter;
  };
  // The lock decides only what happens on the way, and occupying decides only what is left after
  // the arrival. The second case shows that a target can be occupied without ever being locked by
  // its mover.
  const Case cases[] = {
      {"lock and occupy", true, true, true, true},
      {"occupy without a lock", false, true, false, true},
      {"lock without occupying leaves it free", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Move* mover = Walker({5.0f, 0.0f, 5.0f});
    MoveTarget* seat = Place(std::string("Seat ") + c.what, {5.0f, 0.0f, 9.0f});
    Frames(1);
    std::vector<std::string> arrivals;
    BWKDelegate note([&](BWKEventArgs& e) {
      auto& r = dynamic_cast<MoveTargetReached&>(e);
      arrivals.push_back(r.MoveTarget.Get() != nullptr ? r.MoveTarget.Get()->ID : "none");
    });
    EventManager::AddListener<MoveTargetReached>(note);
    auto listener = std::make_shared<Recorder>();
    ASSERT_TRUE(mover->MoveToTarget(seat, Options(c.lock, c.occupy, listener)));
    EXPECT_EQ(seat->LockedBy() == mover, c.lockedOnTheWay);
    EXPECT_EQ(mover->State, MoveState::MoveToTarget);
    Seconds(6.0);
    // The delegate writes to a vector that lives for one round only, so it is taken off before the
    // round ends.
    EventManager::RemoveListener<MoveTargetReached>(note);
    ASSERT_EQ(listener->seen.size(), 1u);
    EXPECT_FALSE(listener->seen[0].blocked);
    EXPECT_EQ(listener->seen[0].target, seat);
    EXPECT_EQ(arrivals, std::vector<std::string>{seat->ID});
    EXPECT_EQ(mover->State, MoveState::NotMoving);
    // The lock ends with the arrival in all three cases: it turns into an occupation or into
    // nothing.
    EXPECT_EQ(seat->LockedBy(), nullptr);
    EXPECT_EQ(seat->Occupant() == mover->GetGameObject(), c.occupiedAfter);
    EXPECT_EQ(mover->OccupiedMoveTarget() == seat, c.occupiedAfter);
    EXPECT_EQ(seat->Free(), !c.occupiedAfter);
    EXPECT_LT(Across(mover->GetTransform()->Position(), seat->GetTransform()->Position()), 0.3f);
  }
}

TEST_F(MoveTest, TakenTargetsAreRefusedOrReachedBlocked) {
  Move* first = Walker({5.0f, 0.0f, 5.0f});
  Move* second = Walker({12.0f, 0.0f, 5.0f});
  MoveTarget* seat = Place("Seat", {8.0f, 0.0f, 12.0f});
  MoveTarget* other = Place("Other", {14.0f, 0.0f, 12.0f});
  Frames(1);
  ASSERT_TRUE(first->MoveToTarget(seat, Options(true, true)));
  ASSERT_TRUE(second->MoveToTarget(other, Options(true, true)));
  {
    // A refused lock: the old target is given up and the mover keeps no target.
    LogCapture log;
    // The first walker is still on its way here, so its lock alone is enough for the refusal;
    // nobody occupies the seat yet.
    EXPECT_FALSE(second->MoveToTarget(seat, Options(true, true)));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, second->Name() + " [" + second->ID +
                                                    "] cannot move to the target, because it is alreday occupied by [" +
                                                    first->Name() + "] ID: [" + first->ID + "]"));
    // The lock on the old target is released before the new one is refused, so a failed request
    // does not leave the mover with what it had.
    EXPECT_TRUE(other->Free());
    EXPECT_EQ(second->State, MoveState::NotMoving);
    EXPECT_EQ(second->CurrentTarget(), nullptr);
  }
  Seconds(6.0);
  ASSERT_EQ(seat->Occupant(), first->GetGameObject());
  // Without a lock the second walks there and stops within a metre.
  auto listener = std::make_shared<Recorder>();
  ASSERT_TRUE(second->MoveToTarget(seat, Options(false, true, listener)));
  Seconds(8.0);
  ASSERT_EQ(listener->seen.size(), 1u);
  EXPECT_TRUE(listener->seen[0].blocked);
  // On a blocked arrival the event's Move names the one who holds the target, not the one who
  // walked there.
  EXPECT_EQ(listener->seen[0].move, first);
  const float d = Across(second->GetTransform()->Position(), seat->GetTransform()->Position());
  EXPECT_LT(d, 1.0f);
  // The lower limit shows that the second walker stopped short of the seat instead of pushing into
  // its occupant.
  EXPECT_GT(d, 0.3f);
  EXPECT_EQ(seat->Occupant(), first->GetGameObject());
  // The same target again is skipped when asked.
  LogCapture log;
  auto same = Options(false, true);
  same->allowSameTarget = false;
  // After a blocked arrival the seat is still the current target, which is why the same request
  // can be recognised and skipped.
  EXPECT_FALSE(second->MoveToTarget(second->CurrentTarget(), same));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "New and current Movetarget are the same: Seat -> Skipping"));
}

TEST_F(MoveTest, TheReachCheckMeasuresOnTheGroundPlane) {
  Move* mover = Walker({5.0f, 0.0f, 5.0f});
  Move* occupant = Walker({20.0f, 0.0f, 20.0f});
  // The place is 2 m above the mover's ground, yet the check takes flat points, so height cannot
  // keep a mover from arriving.
  MoveTarget* free = Place("Free", {5.0f, 2.0f, 5.0f});
  MoveTarget* taken = Place("Taken", {9.0f, 0.0f, 9.0f});
  Frames(1);
  taken->SetOccupant(occupant->GetGameObject());
  struct Case {
    const char* what;
    MoveTarget* target;
    float distance;
    bool follows;
    bool reached;
  };
  // A free target needs a close approach: 0.16 is already too far. A taken one counts as reached
  // from further off, at 0.9 but not at 1.1, so that a walker stops before the occupant. While a
  // moving target is being followed the wider distance does not apply, and 0.9 is not enough.
  const Case cases[] = {
      {"same x and z, 2 m above", free, 0.0f, false, true},
      {"just outside the arrival distance", free, 0.16f, false, false},
      {"taken, inside the free-check distance", taken, 0.9f, false, true},
      {"taken, outside it", taken, 1.1f, false, false},
      {"taken but following a moving target", taken, 0.9f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mover's fields are set directly, so the check is tested without any walking. State has
    // to be put back for each case because an arrival leaves it at NotMoving.
    mover->currentTarget = c.target;
    mover->currentOptions = std::make_shared<MoveOptions>();
    mover->currentOptions->FollowTargetIfMoving = c.follows;
    mover->CurrentTargetIsMoving = c.follows;
    mover->reached = false;
    mover->State = MoveState::MoveToTarget;
    EXPECT_EQ(mover->ReachCheck(Vector2{0.0f, 0.0f}, Vector2{c.distance, 0.0f}), c.reached);
    EXPECT_EQ(mover->State == MoveState::NotMoving, c.reached);
  }
  LogCapture log;
  // With the options cleared, the check logs an error and answers false instead of reading through
  // a null pointer.
  mover->ResetMoveParams();
  EXPECT_FALSE(mover->ReachCheck(Vector2{}, Vector2{}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "currentOptions is null! ID: " + mover->ID));
}

TEST_F(MoveTest, BlockersOccupantsAndRefusals) {
  Move* sitter = Walker({5.0f, 0.0f, 5.0f});
  MoveTarget* seat = Place("Seat", {5.0f, 0.0f, 5.0f});
  MoveTarget* bench = Place("Bench", {9.0f, 0.0f, 5.0f});
  Frames(1);
  seat->SetOccupant(sitter->GetGameObject());
  {
    LogCapture log;
    // Unblocking a target that was never blocked does nothing and logs nothing.
    bench->Unblock();
    EXPECT_TRUE(log.Entries().empty());
    // Blocking wins over a sitter: the blocker takes the place, one error is logged, and the
    // sitter loses its link to the target as well.
    seat->Block();
    ASSERT_TRUE(seat->Blocked());
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(log.Texts(LogLevel::Error)[0].rfind("Setting the movetarget to MoveTargetBlocker", 0), 0u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find("even though it is allready occupied by: " + sitter->Name()),
              std::string::npos);
    EXPECT_EQ(sitter->OccupiedMoveTarget(), nullptr);
  }
  // The name is copied before unblocking, because afterwards the target no longer has an occupant
  // to ask.
  const std::string blocker = seat->Occupant()->Name();
  seat->Unblock();
  Frames(1);
  EXPECT_TRUE(seat->Free());
  EXPECT_EQ(GameObject::Find(blocker), nullptr) << "the blocker is destroyed";
}

// Content whose blocker template lacks the Move that occupies a place.
class BrokenBlockerTest : public CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    platform::engine::TemplateCatalogue::Register(MoveTarget::kBlockerTemplate,
                                                  [](GameObject& root) { root.SetTag("MoveTargetBlocker"); });
  }
};

TEST_F(BrokenBlockerTest, AFailedBlockLeavesTheBlockerWhereItWasMade) {
  MoveTarget* seat = MakePlace("Seat", {5.0f, 0.0f, 5.0f});
  Frames(1);
  try {
    seat->Block();
    ADD_FAILURE() << "no exception";
  } catch (const platform::InvalidOperationException& e) {
    EXPECT_EQ(e.MessageText(), "Could not find a free MoveTargetBlocker!");
  }
  // The blocker is looked up by its tag, as the failed call hands back no pointer to it.
  GameObject* blocker = GameObject::FindWithTag("MoveTargetBlocker");
  ASSERT_NE(blocker, nullptr) << "the blocker was made";
  EXPECT_EQ(blocker->GetTransform()->Parent(), nullptr);
  // The exception leaves the target as it was: no child, no occupant and not blocked.
  EXPECT_EQ(seat->GetTransform()->ChildCount(), 0u);
  EXPECT_TRUE(seat->Free());
  EXPECT_FALSE(seat->Blocked());
}

TEST_F(MoveTest, LockingALockedTargetThrowsAndObjectsWithoutLockerAreNotLinked) {
  Move* a = Walker({5.0f, 0.0f, 5.0f});
  Move* b = Walker({8.0f, 0.0f, 5.0f});
  MoveTarget* seat = Place("Seat", {5.0f, 0.0f, 9.0f});
  Frames(1);
  seat->LockMoveTarget(a);
  try {
    // Locking directly throws when another mover holds the lock, while MoveToTarget answers false
    // with a warning in the same situation.
    seat->LockMoveTarget(b);
    ADD_FAILURE() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.MessageText(), "Move Target is already locked by [" + a->Name() + "]");
  }
  seat->Release();
  EXPECT_TRUE(seat->Free());
  LogCapture log;
  // The crate has the blocker's name but no component that can hold a place, so the link is
  // refused and the target does not count as blocked.
  GameObject* crate = GameObject::Create("MoveTargetBlocker crate");
  seat->SetOccupant(crate);
  EXPECT_TRUE(seat->Free());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The object MoveTargetBlocker crate has no MoveTargetLocker: it cannot "
                                            "occupy the movetarget Seat"));
  EXPECT_FALSE(seat->Blocked());
}

TEST_F(MoveTest, SavedTargetsComeBackLockedOrOccupied) {
  Move* a = Walker({5.0f, 0.0f, 5.0f});
  Move* b = Walker({8.0f, 0.0f, 5.0f});
  MoveTarget* locked = Place("Locked", {5.0f, 0.0f, 9.0f});
  MoveTarget* occupied = Place("Occupied", {8.0f, 0.0f, 9.0f});
  MoveTarget* free = Place("Free", {11.0f, 0.0f, 9.0f});
  Frames(1);
  locked->LockMoveTarget(a);
  occupied->SetOccupant(b->GetGameObject());
  // All three are saved while the lock and the occupation still stand; releasing first would save
  // empty targets.
  const auto lockedSave = locked->Save(), occupiedSave = occupied->Save(), freeSave = free->Save();
  // The holder is stored by its ID, not as a required object, so the mover must be there to be
  // found when the target is loaded.
  EXPECT_EQ(lockedSave->XmlData->GetStr("Lock"), Str(a->ID));
  EXPECT_EQ(occupiedSave->XmlData->GetStr("Occupant"), Str(b->ID));
  EXPECT_TRUE(lockedSave->RequiredObjects.empty());
  // Both are released before loading, so the state checked below can only come from the saved
  // data.
  locked->Release();
  occupied->Release();
  locked->Load(std::make_shared<LoadGameData>(lockedSave.get()));
  occupied->Load(std::make_shared<LoadGameData>(occupiedSave.get()));
  free->Load(std::make_shared<LoadGameData>(freeSave.get()));
  EXPECT_EQ(locked->LockedBy(), a);
  EXPECT_EQ(occupied->Occupant(), b->GetGameObject());
  // Loading the target restores the mover's side of the link too.
  EXPECT_EQ(b->OccupiedMoveTarget(), occupied);
  EXPECT_TRUE(free->Free());
}

TEST_F(MoveTest, ALoadedMoverResumesOnceTheGameRuns) {
  Move* mover = Walker({5.0f, 0.0f, 5.0f});
  MoveTarget* seat = Place("Seat", {5.0f, 0.0f, 12.0f});
  Frames(1);
  ASSERT_TRUE(mover->MoveToTarget(seat, Options(true, true)));
  mover->Disconnect(true);
  // The fields are set by hand to describe a walk under way without a lock, and this is the state
  // that gets saved and loaded.
  mover->currentTarget = seat;
  mover->currentOptions = Options(false, true);
  mover->State = MoveState::MoveToTarget;
  mover->Load(std::make_shared<LoadGameData>(mover->Save().get()));
  const std::string key = EventManager::KeyOf(typeid(GameRunning));
  // Loading does not start the walk: it leaves one listener that waits for GameRunning, so other
  // objects can finish loading first.
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  GameRunning running;
  EventManager::Raise(running);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u) << "the resume listener goes after its call";
  Seconds(8.0);
  EXPECT_EQ(seat->Occupant(), mover->GetGameObject());
  // A mover destroyed before the game runs takes its listener along.
  mover->Load(std::make_shared<LoadGameData>(mover->Save().get()));
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  UniqueIDManager::Instance()->Destroy(mover);
  Frames(1);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u);
}

}  // namespace
}  // namespace chartest

namespace chartest {
namespace {

TEST_F(MoveTest, TheArrivalEventNamesTheTargetEvenWhenTheListenerMovesOn) {
  Move* mover = Walker({5.0f, 0.0f, 5.0f});
  MoveTarget* first = Place("First", {5.0f, 0.0f, 8.0f});
  MoveTarget* next = Place("Next", {9.0f, 0.0f, 8.0f});
  Frames(1);
  std::vector<std::string> arrivals;
  BWKDelegate note([&](BWKEventArgs& e) {
    arrivals.push_back(dynamic_cast<MoveTargetReached&>(e).MoveTarget.Get()->ID);
  });
  EventManager::AddListener<MoveTargetReached>(note);
  auto listener = std::make_shared<Recorder>();
  // The second move starts while the first arrival is still being handled and changes the mover's
  // current target. Its options have no listener, so the chain ends there.
  listener->then = [&] { mover->MoveToTarget(next, Options(true, true)); };
  ASSERT_TRUE(mover->MoveToTarget(first, Options(true, true, listener)));
  Seconds(10.0);
  EventManager::RemoveListener<MoveTargetReached>(note);
  // The event has to carry the target that was reached. If it took the mover's current target
  // after the listener had run, the first entry would read Next as well.
  EXPECT_EQ(arrivals, (std::vector<std::string>{"First", "Next"}));
  // Moving on frees the place the mover had just taken.
  EXPECT_TRUE(first->Free());
  EXPECT_EQ(next->Occupant(), mover->GetGameObject());
}

}  // namespace
}  // namespace chartest
