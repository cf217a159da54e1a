/*
 * Checks a bed parking place as a small state machine whose state is worked out from three things
 * it holds: a linked bed, a dirty bed and a bed on the way. Some tests set these directly through
 * Hold to reach any combination, others go through the operations and watch both ends of the link
 * between bed and place. Logged errors are part of the expected behaviour, so most tests capture
 * the log and compare whole message lists. The later tests cover start-up, the bed a place makes
 * for itself in a new game, and saving and loading, ending with a full save game loaded into a
 * freshly built level.
 */
#include "hospital/BedParking.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/AutoSaver.h"
#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/MoveTarget.h"
#include "hospital/Bed.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using hosptest::Keys;

// Counts the raises it hears and keeps the last argument record.
class Recorder : public IKovantEventListener {
public:
  int raised = 0;
  // Holds the address of the caller's record, which may be gone once the raise returns. Compare
  // it, but do not read through it later.
  OldKovantEventArgs* last = nullptr;
  EventReturn Raise(OldKovantEventArgs& e) override {
    ++raised;
    last = &e;
    return EventReturn::ContinueListening;
  }
  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }
};

// The members are public because the lambdas in the fault table reach them through a
// BedParkingTest&. TEST_F derives a class from this one, and protected access through a base
// reference would not compile there.
class BedParkingTest : public hosptest::HospitalScene {
public:
  // One room "Notaufnahme" with a spot "Bett 1" and its bed, and two loose
  // beds for the spot to receive or remember.
  void SetUp() override {
    HospitalScene::SetUp();
    ward = MakeWard("Notaufnahme", {"Bett 1"});
    spot = ward.spots.front();
    linked = ward.beds.front();
    other = MakeBed("Bett 2");
    third = MakeBed("Bett 3");
    Frames(1);
  }
  // Puts the spot into the state given by what it holds, without the
  // bookkeeping operations.
  void Hold(Bed* link, Bed* dirty, Bed* onTheWay) {
    // The old link goes first, so a null link leaves the spot without a bed and a previous case's
    // bed does not stay attached.
    spot->CurrentBed->Disconnect();
    // The link has two ends: the spot's CurrentBed is joined to the bed's CurrentBedParking, not
    // to the bed itself. Setting one end is enough for both to see it.
    if (link != nullptr) spot->CurrentBed->Set(link->CurrentBedParking.get());
    // Plain assignments, so combinations that the operations would log an error about can be set
    // up silently.
    spot->DirtyBed = dirty;
    spot->BedOnTheWay = onTheWay;
  }
  std::string Id() const { return spot->ID; }

  Ward ward;
  BedParking* spot = nullptr;
  Bed* linked = nullptr;
  Bed* other = nullptr;
  Bed* third = nullptr;
};

TEST_F(BedParkingTest, TheStateFollowsWhatTheSpotHoldsInOrderOfPrecedence) {
  const struct {
    const char* name;
    bool link, dirty, onTheWay;
    BedParkingState state;
    // Needed apart from state because the two do not follow the same order. A spot that is dirty
    // with a bed on the way is Dirty, yet Bed() answers the bed on the way. A linked bed wins in
    // both.
    int bed;  // 0 none, 1 the linked bed, 3 the bed on the way
  } cases[] = {
      {"nothing", false, false, false, BedParkingState::Empty, 0},
      {"on the way", false, false, true, BedParkingState::BedIsOnTheWay, 3},
      {"dirty", false, true, false, BedParkingState::Dirty, 0},
      {"dirty and on the way", false, true, true, BedParkingState::Dirty, 3},
      {"linked", true, false, false, BedParkingState::Ready, 1},
      {"linked and dirty", true, true, false, BedParkingState::Ready, 1},
      {"linked, dirty and on the way", true, true, true, BedParkingState::Ready, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each role gets a different bed, so returning the wrong one cannot pass by accident.
    Hold(c.link ? linked : nullptr, c.dirty ? other : nullptr, c.onTheWay ? third : nullptr);
    EXPECT_EQ(spot->State(), c.state);
    EXPECT_EQ(spot->Bed(), c.bed == 1 ? linked : c.bed == 3 ? third : nullptr);
  }
}

TEST_F(BedParkingTest, ASpotGoesThroughItsLifeWithoutAnError) {
  LogCapture log;
  ASSERT_EQ(spot->State(), BedParkingState::Ready);

  // The change starts at the bed, not the spot: going extern unlinks both ends and leaves this bed
  // as the spot's dirty one, so Bed() answers null although DirtyBed is set.
  linked->SetExtern();
  EXPECT_EQ(spot->State(), BedParkingState::Dirty);
  EXPECT_EQ(spot->DirtyBed.Get(), linked);
  EXPECT_TRUE(linked->IsExtern());
  EXPECT_EQ(linked->CurrentBedParking->Get(), nullptr);
  EXPECT_EQ(spot->Bed(), nullptr);

  // Legal here because a dirty bed is present and none is linked; in other states SetEmpty logs an
  // error, as the fault table below shows.
  spot->SetEmpty();
  EXPECT_EQ(spot->State(), BedParkingState::Empty);

  spot->SetBedIsOnTheWay(other);
  EXPECT_EQ(spot->State(), BedParkingState::BedIsOnTheWay);
  EXPECT_EQ(spot->Bed(), other);

  // The arriving bed is the expected one, so this is silent. It links both ends and clears
  // BedOnTheWay, which takes the spot from BedIsOnTheWay to Ready.
  spot->ReachedTarget(other);
  EXPECT_EQ(spot->State(), BedParkingState::Ready);
  EXPECT_EQ(spot->LinkedBed(), other);
  EXPECT_EQ(other->CurrentBedParking->Get(), spot);
  EXPECT_FALSE(spot->BedOnTheWay);

  // Copied now, because the bed cannot be asked for its ID once it is destroyed. The handle below
  // turns false when its object is gone.
  const std::string id = other->ID;
  platform::engine::Handle<Bed> destroyed(other);
  spot->DestroyBed();
  EXPECT_EQ(spot->State(), BedParkingState::Empty);
  EXPECT_FALSE(spot->DirtyBed);
  // The spot is already Empty before this frame; the checks that the bed object and its
  // registration are gone wait until after it.
  Frames(1);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(id), nullptr);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

TEST_F(BedParkingTest, ALinkedBedDestroyedOtherwiseLeavesTheSpotEmpty) {
  LogCapture log;
  // The bed goes through the ID manager and the spot is not told by a call of its own, so the link
  // has to clear itself.
  UniqueIDManager::Instance()->Destroy(linked);
  Frames(1);
  EXPECT_EQ(spot->State(), BedParkingState::Empty);
  // Looks at the raw other end of the link as well, so a leftover pointer hidden behind a correct
  // State() would still be found.
  EXPECT_EQ(spot->CurrentBed->GetCounterpartDONOTUSE(), nullptr);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(BedParkingTest, DestroyBedOutsideReadyNamesTheStateAndChangesNothing) {
  const struct {
    const char* state;
    bool dirty, onTheWay;
  } cases[] = {{"Dirty", true, false}, {"Empty", false, false}, {"BedIsOnTheWay", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Hold(nullptr, c.dirty ? other : nullptr, c.onTheWay ? third : nullptr);
    const BedParkingState before = spot->State();
    // Made after Hold, so the list contains just what DestroyBed logs. The whole list is compared
    // letter for letter, and a second message would fail too.
    LogCapture log;
    spot->DestroyBed();
    Frames(1);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  std::string("You are trying to destroy a bed on a bed spot taht is not in a safe state! State [") +
                  c.state + "]"});
    EXPECT_EQ(spot->State(), before);
    EXPECT_EQ(spot->DirtyBed.Get(), c.dirty ? other : nullptr);
    EXPECT_EQ(spot->BedOnTheWay.Get(), c.onTheWay ? third : nullptr);
    // No bed went with it.
    for (Bed* bed : {linked, other, third}) EXPECT_NE(UniqueIDManager::Instance()->GetObjectByUniqueID(bed->ID), nullptr);
  }
}

TEST_F(BedParkingTest, SetDirtyWithoutALinkedBedKeepsWhatTheSpotHolds) {
  const struct {
    const char* name;
    bool dirty;
    BedParkingState state;
  } cases[] = {{"a dirty bed", true, BedParkingState::Dirty}, {"nothing", false, BedParkingState::Empty}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dirty bed must survive the refused call, while in the second case there is none and the
    // spot stays Empty.
    Bed* dirty = c.dirty ? other : nullptr;
    Hold(nullptr, dirty, nullptr);
    LogCapture log;
    spot->SetDirty();
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Trying to mark BedParking [" + Id() + "] as dirty, but no bed is on this spot"});
    // The dirty bed does not vanish, so the spot never looks Empty while it
    // still has a bed to clear.
    EXPECT_EQ(spot->DirtyBed.Get(), dirty);
    EXPECT_EQ(spot->State(), c.state);
  }
}

TEST_F(BedParkingTest, SetDirtyOnADirtySpotMakesTheLeavingBedTheDirtyOne) {
  // By precedence this spot is Ready, although it also holds a dirty bed. SetDirty logs the
  // conflict and still goes on: linked leaves the link and replaces other as the dirty bed, so the
  // spot no longer refers to other.
  Hold(linked, other, nullptr);
  LogCapture log;
  spot->SetDirty();
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"The bed space [" + Id() + "] is already marked as dirty"});
  EXPECT_EQ(spot->DirtyBed.Get(), linked);
  EXPECT_EQ(spot->LinkedBed(), nullptr);
  EXPECT_EQ(linked->CurrentBedParking->Get(), nullptr);
  EXPECT_EQ(spot->State(), BedParkingState::Dirty);
}

TEST_F(BedParkingTest, BookkeepingFaultsAreLoggedWithTheGamesTextsAndTheOperationGoesOn) {
  const struct {
    const char* name;
    std::function<void(BedParkingTest&)> arrange;
    std::function<void(BedParkingTest&)> act;
    std::function<std::vector<std::string>(BedParkingTest&)> errors;
    std::function<void(BedParkingTest&)> check;
  } cases[] = {
      {"SetEmpty with a linked bed and none dirty", [](BedParkingTest& t) { t.Hold(t.linked, nullptr, nullptr); },
       [](BedParkingTest& t) { t.spot->SetEmpty(); },
       [](BedParkingTest& t) {
         // One call gives two messages, in this order, since the spot both has a linked bed and
         // has no dirty one. The linked bed stays, so the state remains Ready.
         return std::vector<std::string>{
             "Setting BedParking [" + t.Id() + "] to empty, but it contains a bed " + t.linked->ToString(),
             "Setting bed space [" + t.Id() + "] to empty, but it is not dirty"};
       },
       [](BedParkingTest& t) {
         EXPECT_EQ(t.spot->State(), BedParkingState::Ready);
         EXPECT_FALSE(t.spot->DirtyBed);
       }},
      {"SetBedIsOnTheWay with a linked bed", [](BedParkingTest& t) { t.Hold(t.linked, nullptr, nullptr); },
       [](BedParkingTest& t) { t.spot->SetBedIsOnTheWay(t.other); },
       [](BedParkingTest& t) {
         return std::vector<std::string>{"New bed is moving to BedParking [" + t.Id() +
                                         "], which  already contains a bed: " + t.linked->ToString()};
       },
       [](BedParkingTest& t) {
         // The new bed is noted in spite of the error, but the state does not show it because a
         // linked bed takes precedence.
         EXPECT_EQ(t.spot->BedOnTheWay.Get(), t.other);
         EXPECT_EQ(t.spot->State(), BedParkingState::Ready);
       }},
      {"SetBedIsOnTheWay with a dirty bed", [](BedParkingTest& t) { t.Hold(nullptr, t.linked, nullptr); },
       [](BedParkingTest& t) { t.spot->SetBedIsOnTheWay(t.other); },
       [](BedParkingTest& t) {
         return std::vector<std::string>{"The bed space [" + t.Id() +
                                         "] is already marked as dirty, but a new bed is on the way: " +
                                         t.linked->ToString()};
       },
       [](BedParkingTest& t) {
         // Noted here as well; Dirty outranks a bed on the way, so the state stays Dirty until the
         // spot is emptied.
         EXPECT_EQ(t.spot->BedOnTheWay.Get(), t.other);
         EXPECT_EQ(t.spot->State(), BedParkingState::Dirty);
       }},
      {"ReachedTarget by another bed", [](BedParkingTest& t) { t.Hold(nullptr, nullptr, t.third); },
       [](BedParkingTest& t) { t.spot->ReachedTarget(t.other); },
       [](BedParkingTest& t) {
         return std::vector<std::string>{"The parking spot [" + t.Id() + "] expected another bed. Can this ever happen?"};
       },
       [](BedParkingTest& t) {
         // The bed that really arrives wins: other is linked at both ends, and the expectation of
         // third is dropped with it.
         EXPECT_EQ(t.spot->LinkedBed(), t.other);
         EXPECT_EQ(t.other->CurrentBedParking->Get(), t.spot);
         EXPECT_FALSE(t.spot->BedOnTheWay);
       }},
      {"SetEmpty with nothing dirty", [](BedParkingTest& t) { t.Hold(nullptr, nullptr, nullptr); },
       [](BedParkingTest& t) { t.spot->SetEmpty(); },
       [](BedParkingTest& t) {
         // With no bed linked, just the second of the two SetEmpty messages remains.
         return std::vector<std::string>{"Setting bed space [" + t.Id() + "] to empty, but it is not dirty"};
       },
       [](BedParkingTest& t) { EXPECT_EQ(t.spot->State(), BedParkingState::Empty); }},
  };
  // The cases share one spot and run in order, so each arrange step has to replace everything the
  // one before left. The ReachedTarget case, for instance, ends with other linked, and the next
  // Hold disconnects it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    LogCapture log;
    c.act(*this);
    // The expected texts are built after the operation has run, so ToString() describes the bed as
    // it is by then.
    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors(*this));
    c.check(*this);
  }
}

TEST_F(BedParkingTest, StartUpNamesASpotWithoutNameAndOneOutsideARoom) {
  // Made before the spots, since their messages come from start-up, which runs no later than the
  // frame below.
  LogCapture log;
  BedParking* nameless = MakeSpot(ward.room, "");
  BedParking* outside = MakeSpot(nullptr, "Flur 1");
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "BedParking [" + nameless->ID + "] has no bed name!"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "BedParking is outside of a room"));
  EXPECT_EQ(nameless->Room.Get(), ward.room);
  EXPECT_EQ(outside->Room.Get(), nullptr);
  EXPECT_EQ(outside->Target.Get(), outside->GetComponent<MoveTarget>());
  // One message per spot: nameless lies in a room, and outside has a name, so neither triggers the
  // other's error.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

TEST_F(BedParkingTest, ANewGameMakesTheSpotsFirstBedAtItsTurnPosition) {
  auto* room = MakeRoom("Schockraum", {}, {10.0f, 0.0f, 4.0f});
  BedParking* first = MakeSpot(room, "Schockraum 1", 3.0f, true);
  // Turned before the first frame, so a bed that ignored the turn position's rotation would be 90
  // degrees off. The room's offset does the same for the position.
  first->TurnPos->GetTransform()->SetLocalRotation(platform::engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
  const std::size_t runtimeBefore = UniqueIDManager::Instance()->RuntimeObjects().size();
  Frames(1);
  Bed* bed = first->LinkedBed();
  ASSERT_NE(bed, nullptr);
  EXPECT_EQ(first->State(), BedParkingState::Ready);
  EXPECT_EQ(bed->Name(), "Schockraum 1");
  EXPECT_EQ(bed->RoomTarget.Get(), first);
  EXPECT_EQ(bed->CurrentBedParking->Get(), first);
  // The bed hangs below the room and not below the spot, so it can be moved away without its
  // parking place.
  EXPECT_EQ(bed->GetTransform()->Parent(), room->GetTransform());
  const platform::engine::Transform* turn = first->TurnPos->GetTransform();
  EXPECT_LT(platform::engine::Vector3::Distance(bed->GetTransform()->Position(), turn->Position()), 1e-4f);
  EXPECT_LT(platform::engine::Quaternion::Angle(bed->GetTransform()->Rotation(), turn->Rotation()), 1e-2f);
  // A runtime object, so a save game makes it again.
  ASSERT_EQ(UniqueIDManager::Instance()->RuntimeObjects().size(), runtimeBefore + 1);
  EXPECT_EQ(UniqueIDManager::Instance()->RuntimeObjects().back().Path, BedParking::kBedTemplate);
}

TEST_F(BedParkingTest, ALoadedGameDoesNotMakeTheSpotsFirstBedsAgain) {
  // Has to be set before the spot's first frame, which is when it would make its bed. No load is
  // run here; the set path alone holds the spot back.
  UniqueIDManager::pathToLoad = "KOVANT/Notfall.ksg";
  auto* room = MakeRoom("Schockraum");
  BedParking* first = MakeSpot(room, "Schockraum 1", 0.0f, true);
  const std::size_t runtimeBefore = UniqueIDManager::Instance()->RuntimeObjects().size();
  Frames(2);
  // The path is static and outlives the test. Left set, it would keep spots in later tests from
  // making their beds.
  UniqueIDManager::pathToLoad.reset();
  EXPECT_EQ(first->State(), BedParkingState::Empty);
  EXPECT_EQ(room->GetComponentInChildren<Bed>(), nullptr);
  EXPECT_EQ(UniqueIDManager::Instance()->RuntimeObjects().size(), runtimeBefore);
}

TEST_F(BedParkingTest, MoveOptionsOfAPushOntoTheSpot) {
  spot->AllignDistance = 0.45f;
  Ptr<MoveOptions> options = spot->GetMoveOptions();
  ASSERT_NE(options, nullptr);
  // The remaining options are compared with a default-made record and not with fixed numbers, so
  // changing a default does not break this test.
  const MoveOptions defaults;
  EXPECT_FALSE(options->lock_target);
  EXPECT_FLOAT_EQ(options->DestinationReachedDistance, 0.45f);
  EXPECT_EQ(options->occupy_target, defaults.occupy_target);
  EXPECT_FLOAT_EQ(options->CheckIfFreeDistance, defaults.CheckIfFreeDistance);
  EXPECT_EQ(options->Speed, defaults.Speed);
  // Each call makes its own.
  EXPECT_NE(spot->GetMoveOptions(), options);
}

TEST_F(BedParkingTest, TriggerEndEventRaisesPosReachedWithAFreshRecord) {
  auto recorder = std::make_shared<Recorder>();
  spot->PosReached->Add(recorder);
  OldKovantEventArgs given;
  given.SenderData = std::make_shared<XmlData>(Str("from the action"));
  spot->TriggerEndEvent(given);
  EXPECT_EQ(recorder->raised, 1);
  // The address is enough to tell them apart: given is still alive, so another record cannot lie
  // at the same place.
  EXPECT_NE(recorder->last, &given);
}

TEST_F(BedParkingTest, TheSpotSavesItsMarkedMembersOnly) {
  const Ptr<XmlData> members = AutoSaver::Save(*spot);
  // The exact list, in saving order. DirtyBed and BedOnTheWay are not in it; the latter goes
  // through the spot's own Save, tested next.
  EXPECT_EQ(Keys(members), (std::vector<std::string>{"PosReached", "HasMonitor", "CurrentBed"}));
  EXPECT_EQ(spot->Save(), nullptr);
}

// A bed on its way is saved by its id and comes back on load, so its
// arrival is the one the spot expects; without one the spot saves nothing
// of its own, and an older record without the key leaves the spot as it is.
TEST_F(BedParkingTest, TheBedOnItsWayIsSavedAndLoadedAndItsArrivalIsExpected) {
  // The fixture starts with a linked bed, which would outrank a bed on the way, so the spot is
  // emptied first.
  spot->DestroyBed();
  Frames(1);
  ASSERT_EQ(spot->State(), BedParkingState::Empty);
  EXPECT_EQ(spot->Save(), nullptr) << "nothing on its way: nothing of its own";

  spot->SetBedIsOnTheWay(other);
  const Ptr<SaveGameData> record = spot->Save();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->XmlData->GetStr("BedOnTheWay"), Str(other->ID));

  // Loaded into a spot that forgot it.
  spot->BedOnTheWay = nullptr;
  // LoadGameData takes a raw pointer, so record has to outlive the call.
  spot->Load(std::make_shared<LoadGameData>(record.get()));
  EXPECT_EQ(spot->BedOnTheWay.Get(), other);
  EXPECT_EQ(spot->State(), BedParkingState::BedIsOnTheWay);
  // An older record (none) changes nothing.
  spot->Load(std::make_shared<LoadGameData>(nullptr));
  EXPECT_EQ(spot->BedOnTheWay.Get(), other);

  // The silence is the real proof of the load: had the spot not remembered other, its arrival
  // would have to be reported as an unexpected bed.
  LogCapture log;
  spot->ReachedTarget(other);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_EQ(spot->State(), BedParkingState::Ready);
  EXPECT_EQ(spot->LinkedBed(), other);
}

// A save game of a scene whose spot made its own bed, loaded into the same
// scene as a new start of the level builds it.
class BedSaveGameTest : public hosptest::HospitalScene {
public:
  void SetUp() override {
    HospitalScene::SetUp();
    UseTempSaveFolder("bedsave");
  }
  // The authored level: the game clock and a room with one spot that makes
  // its own bed.
  static BedParking* BuildAuthored() {
    platform::engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    auto* room = MakeRoom("Schockraum", {"Schockraum"});
    BedParking* spot = MakeSpot(room, "Schock 1", 2.0f, true, true);
    // The spot makes its bed in this frame, unless a game to load is set.
    Frames(1);
    return spot;
  }
  // Forgets the running game and loads path into a new build of the level.
  static BedParking* LoadIntoNewLevel(const std::string& path) {
    // The order matters. The path is handled before the level is built, so the new spot does not
    // make a bed of its own, and the load runs once there is a spot for the saved bed to link to.
    ForgetTheGameToLoad(path);
    BedParking* spot = BuildAuthored();
    EXPECT_TRUE(RunSaveGameLoad());
    return spot;
  }

private:
};

TEST_F(BedSaveGameTest, TheSpotGetsItsSavedBedBackAndMakesNoSecondOne) {
  BedParking* spot = BuildAuthored();
  Bed* bed = spot->LinkedBed();
  ASSERT_NE(bed, nullptr);
  // Position and moving flag are changed by hand before saving, so the checks at the end find
  // saved values and not those of a newly made bed.
  bed->GetTransform()->SetLocalPosition({2.0f, 0.0f, 0.5f});
  bed->SetIsMoving(true);
  // ID and path are copied out because the old level, with spot and bed, is forgotten during the
  // load.
  const std::string bedId = bed->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("schicht");

  LogCapture log;
  BedParking* loaded = LoadIntoNewLevel(path);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  const std::vector<Bed*> beds = UniqueIDManager::Instance()->GetUniqueIDComponents<Bed>();
  // A spot that made its own bed in addition to the loaded one would give 2 here.
  ASSERT_EQ(beds.size(), 1u);
  Bed* back = beds.front();
  EXPECT_EQ(back->ID, bedId);
  EXPECT_EQ(back->Name(), "Schock 1");
  // Both ends of the link and the bed's home have to point at the new level's spot, since the one
  // saved with them is gone.
  EXPECT_EQ(loaded->LinkedBed(), back);
  EXPECT_EQ(back->CurrentBedParking->Get(), loaded);
  EXPECT_EQ(back->RoomTarget.Get(), loaded);
  EXPECT_TRUE(back->IsMoving());
  EXPECT_TRUE(loaded->HasMonitor);
  EXPECT_EQ(loaded->State(), BedParkingState::Ready);
  EXPECT_EQ(back->GetTransform()->LocalPosition(), (platform::engine::Vector3{2.0f, 0.0f, 0.5f}));
  // The directory must list the loaded bed exactly once, with no entry left from the bed of the
  // forgotten game.
  EXPECT_EQ(Hospital::Directory::Beds(), (std::vector<const Hospital::IBedView*>{back}));
}

}  // namespace
