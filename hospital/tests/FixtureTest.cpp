/*
 * Checks how a fixture breaks, is repaired, saved and loaded, first on single objects and then
 * through a whole save game. Breaking blocks the fixture's place at once and makes a marker for
 * the repairer over the following frames, so the tests step frames and watch brokeTarget,
 * MakingMarker and the save blocks held meanwhile. A repair has to undo all of that, also when it
 * comes before the marker exists. The save game tests write a broken sink to a temporary folder,
 * build the level anew and load it, because the marker is an object of its own that must be linked
 * to its fixture again.
 */
#include "hospital/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/StockJobs.h"
#include "game/core/Clickable.h"
#include "hospital/Seat.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/testing/TestSupport.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

class FixtureTest : public hosptest::FurnitureFixture {
protected:
  // The save blocks taken for making a marker.
  static int MarkerBlocks() {
    // Blocks are told apart by their info text, so a save block held for another reason is not
    // counted.
    int count = 0;
    for (const auto& block : UniqueIDManager::Instance()->HeldSaveBlocks())
      if (block->info() == Fixture::kMarkerSaveBlock) ++count;
    return count;
  }
  // Breaks the fixture and runs frames until its marker exists (at most 10).
  static void BreakAndWaitForMarker(Fixture* fixture) {
    fixture->BreakEvent();
    for (int i = 0; i < 10 && !fixture->brokeTarget; ++i) Frames(1);
    ASSERT_TRUE(fixture->brokeTarget) << "no marker was made";
  }
  // The fixture's saved record, and a load of a record with the given
  // "Broken" text (none: no key).
  static Ptr<SaveGameData> Saved(Fixture* fixture) { return fixture->Save(); }
  static void LoadBroken(Fixture* fixture, const Str& text) {
    auto record = std::make_shared<SaveGameData>();
    // An empty optional adds no key at all, which is a different case from a key that says
    // "False".
    if (text) record->XmlData->Add("Broken", text);
    // LoadGameData is built from the record's bare pointer, so the record is kept in a local
    // variable until Load has returned.
    fixture->Load(std::make_shared<LoadGameData>(record.get()));
  }
};

TEST_F(FixtureTest, AFixtureWithoutAPlaceSaysSoAndCannotBreak) {
  LogCapture log;
  // The last argument leaves out the MoveTarget. The log capture is opened before this call
  // because the error is written while the fixture is made and started.
  auto* fixture = MakeFixture<Fixture>("Sink", true, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "NO MOVE TARGET FOUND: Sink"));
  EXPECT_EQ(fixture->moveTarget.Get(), nullptr);

  fixture->BreakEvent();
  Frames(3);
  EXPECT_FALSE(fixture->Broken);
  EXPECT_FALSE(fixture->brokeTarget);
  EXPECT_EQ(MarkerBlocks(), 0);
  EXPECT_EQ(fixture->GetComponent<Clickable>()->State(), ClickableState::Enabled);
}

TEST_F(FixtureTest, APlaceInUseKeepsTheFixtureWhole) {
  // There are two ways for a place not to be free: somebody occupies it, or a mover has locked it.
  // Each claim gets the place and the mover and uses what it needs.
  const struct {
    const char* name;
    std::function<void(MoveTarget&, Move&)> claim;
  } cases[] = {
      {"occupied", [](MoveTarget& place, Move& mover) { place.SetOccupant(mover.GetGameObject()); }},
      {"locked", [](MoveTarget& place, Move& mover) { place.LockMoveTarget(&mover); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's name is part of the object names, because the objects of the first row are still
    // in the scene when the second row runs.
    auto* fixture = MakeFixture<Fixture>(std::string("Sink_") + c.name);
    MoveTarget* place = fixture->moveTarget.Get();
    ASSERT_NE(place, nullptr);
    c.claim(*place, *MakeMover(std::string("Visitor_") + c.name));
    // Without this check the row could pass for the wrong reason, with a claim that never took the
    // place.
    ASSERT_FALSE(place->Free());

    fixture->BreakEvent();
    Frames(3);
    EXPECT_FALSE(fixture->Broken);
    EXPECT_FALSE(place->Blocked());
    EXPECT_FALSE(fixture->brokeTarget);
    EXPECT_EQ(fixture->GetBrokenMoveTarget(), nullptr);
    EXPECT_EQ(MarkerBlocks(), 0);
    EXPECT_EQ(fixture->GetComponent<Clickable>()->State(), ClickableState::Enabled);
  }
}

TEST_F(FixtureTest, BreakingBlocksThePlaceAndHangsAMarkerBelowIt) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  MoveTarget* place = fixture->moveTarget.Get();
  // Placed, turned and scaled, so an identity local transform shows.
  place->GetTransform()->SetPosition({4.0f, 0.0f, -2.0f});
  place->GetTransform()->SetRotation(Quaternion::LookRotation({1.0f, 0.0f, 0.0f}));
  place->GetTransform()->SetLocalScale({2.0f, 2.0f, 2.0f});
  EXPECT_EQ(fixture->GetBrokenMoveTarget(), nullptr);

  BreakAndWaitForMarker(fixture);
  EXPECT_TRUE(fixture->Broken);
  EXPECT_TRUE(place->Blocked());
  EXPECT_EQ(fixture->GetComponent<Clickable>()->State(), ClickableState::Disabled);

  Transform* marker = fixture->brokeTarget.Get()->GetTransform();
  // The marker hangs below the place with an identity local transform, so it takes over the
  // place's position, turn and scale.
  EXPECT_EQ(marker->Parent(), place->GetTransform());
  EXPECT_EQ(marker->LocalPosition(), Vector3::Zero());
  EXPECT_EQ(marker->LocalRotation(), Quaternion::Identity());
  EXPECT_EQ(marker->LocalScale(), Vector3::One());

  MoveTarget* repairPlace = fixture->GetBrokenMoveTarget();
  ASSERT_NE(repairPlace, nullptr);
  EXPECT_EQ(repairPlace->GetGameObject(), fixture->brokeTarget.Get());
  // The marker is a MoveTarget of its own but shares the Target of the fixture's place.
  EXPECT_EQ(repairPlace->Target.Get(), place->Target.Get());

  // Broken already: the blocker holds the place, so nothing happens again.
  fixture->BreakEvent();
  Frames(3);
  // A second break would show as a new save block here or as a third child below the place.
  EXPECT_EQ(MarkerBlocks(), 0);
  EXPECT_EQ(place->GetTransform()->ChildCount(), 2u);  // the blocker and the marker
}

TEST_F(FixtureTest, TheMarkerHoldsSavingUntilTwoEndsOfFrameAfterItExists) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  fixture->BreakEvent();
  // The block is held as soon as BreakEvent returns, before any frame has run, so no save can fall
  // between the break and the marker.
  EXPECT_EQ(MarkerBlocks(), 1);
  int frames = 0;
  while (!fixture->brokeTarget && frames < 10) {
    Frames(1);
    ++frames;
    // The check applies only while the marker is missing; the frame that makes it ends the loop
    // and is judged below.
    if (!fixture->brokeTarget) {
      EXPECT_EQ(MarkerBlocks(), 1);
    }
  }
  ASSERT_TRUE(fixture->brokeTarget);
  // The frame that made the marker ended once; one more end is needed.
  EXPECT_EQ(MarkerBlocks(), 1);
  Frames(1);
  EXPECT_EQ(MarkerBlocks(), 0);
  EXPECT_FALSE(fixture->MakingMarker());
}

TEST_F(FixtureTest, RepairMakesTheFixtureWholeAndRemovesTheMarker) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  BreakAndWaitForMarker(fixture);
  GameObject* marker = fixture->brokeTarget.Get();
  // The id is copied before the repair because the marker and its MoveTarget are gone afterwards,
  // and the registry is then asked for it.
  const std::string markerID = marker->GetComponent<MoveTarget>()->ID;

  fixture->RepairEvent();
  Frames(1);
  EXPECT_FALSE(fixture->Broken);
  EXPECT_FALSE(fixture->moveTarget->Blocked());
  EXPECT_TRUE(fixture->moveTarget->Free());
  EXPECT_EQ(fixture->GetComponent<Clickable>()->State(), ClickableState::Enabled);
  EXPECT_FALSE(fixture->brokeTarget);
  EXPECT_EQ(fixture->GetBrokenMoveTarget(), nullptr);
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID(markerID), nullptr);
  EXPECT_EQ(MarkerBlocks(), 0);
}

TEST_F(FixtureTest, ARepairBeforeTheMarkerExistsLeavesNoMarkerAndNoBlock) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  fixture->BreakEvent();
  // Both conditions make sure the repair falls into the gap between the break and the marker,
  // which is the case under test.
  ASSERT_TRUE(fixture->MakingMarker());
  ASSERT_FALSE(fixture->brokeTarget);

  fixture->RepairEvent();
  // Several frames run so that a marker made late, after the repair, would still be seen.
  Frames(5);
  EXPECT_FALSE(fixture->Broken);
  EXPECT_FALSE(fixture->brokeTarget);
  EXPECT_EQ(MarkerBlocks(), 0);
  // No child is left, so the blocker is gone as well as the marker.
  EXPECT_EQ(fixture->moveTarget->GetTransform()->ChildCount(), 0u);
}

TEST_F(FixtureTest, AFixtureRemovedWhileItsMarkerIsMadeFreesTheSaveBlock) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  fixture->BreakEvent();
  ASSERT_EQ(MarkerBlocks(), 1);
  // Only the component is destroyed, not its object, so the save block has to be released by the
  // fixture's own removal.
  platform::engine::Object::Destroy(fixture);
  Frames(5);
  EXPECT_EQ(MarkerBlocks(), 0);
}

TEST_F(FixtureTest, OnlyABrokenFixtureSavesBrokenAndLoadRestoresIt) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  // A whole fixture writes no key instead of "False".
  EXPECT_FALSE(Saved(fixture)->XmlData->Contains("Broken"));
  BreakAndWaitForMarker(fixture);
  EXPECT_EQ(Saved(fixture)->XmlData->GetStr("Broken"), Str("True"));
  fixture->RepairEvent();
  // No frame runs between the repair and this save: the flag changes within RepairEvent itself.
  EXPECT_FALSE(Saved(fixture)->XmlData->Contains("Broken"));

  // Each row gives the flag before the load, the saved text and the flag expected after it. The
  // last two rows show that a missing key leaves the flag as it was: false stays false and true
  // stays true.
  const struct {
    const char* name;
    bool before;
    Str text;
    bool after;
  } cases[] = {
      {"saved broken", false, std::string("True"), true},
      {"other letter case", false, std::string("true"), true},
      {"saved false", true, std::string("False"), false},
      {"no key keeps a whole fixture", false, std::nullopt, false},
      {"no key keeps a broken fixture", true, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is set directly, without BreakEvent, so no marker is started for the rows.
    fixture->Broken = c.before;
    LoadBroken(fixture, c.text);
    EXPECT_EQ(fixture->Broken, c.after);
  }
}

TEST_F(FixtureTest, ABrokenFlagThatIsNoFlagFailsTheLoadOfThatFixtureOnly) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  fixture->Broken = true;
  // The exception is caught by hand because its text is checked too: it has to name the key that
  // could not be read.
  try {
    LoadBroken(fixture, std::string("kaputt"));
    FAIL() << "no LoadingException";
  } catch (const LoadingException& e) {
    EXPECT_NE(e.ToString().find("Broken: "), std::string::npos) << e.ToString();
  }
  // The flag was true before the failed load and must not have been changed by it.
  EXPECT_TRUE(fixture->Broken);
}

TEST_F(FixtureTest, TheIdleJobWashesHandsAtThePlaceForTwentySeconds) {
  auto* fixture = MakeFixture<Fixture>("Sink");
  // The cast gives null when the fixture hands out another kind of job, and the next line then
  // stops the test.
  auto job = std::dynamic_pointer_cast<IdleJob>(fixture->GetIdleJob());
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->moveTarget.Get(), fixture->moveTarget.Get());
  EXPECT_EQ(job->animation, "WashHands");
  // With equal bounds no room is left for a random length, so the job lasts 20.
  EXPECT_EQ(job->time_min, 20);
  EXPECT_EQ(job->time_max, 20);
  // Breakable answers false here although BreakEvent, called directly, does break a plain Fixture
  // in the tests above.
  EXPECT_FALSE(fixture->Breakable());
  EXPECT_FALSE(MakeFixture<Seat>("Chair")->Breakable());
}

}  // namespace

namespace {

// A fixture broken in a saved game, loaded into a new build of the level.
class FixtureSaveGameTest : public hosptest::HospitalScene {
protected:
  void SetUp() override {
    HospitalScene::SetUp();
    UseTempSaveFolder("fixturesave");
    GameObject::Create("TimeManager")->AddComponent<TimeManager>();
  }
  // The broken markers in the scene.
  static std::vector<GameObject*> Markers() {
    std::vector<GameObject*> found;
    // rfind with start 0 can match only at the beginning of the name, so this is a test for the
    // prefix.
    for (MoveTarget* place : platform::engine::Object::FindObjectsOfType<MoveTarget>())
      if (place->GetGameObject()->Name().rfind("BrokeTarget", 0) == 0) found.push_back(place->GetGameObject());
    return found;
  }
  // Forgets the running game and loads path into a new build of the level
  // (the sink alone); answers the new sink.
  static Fixture* LoadIntoNewLevel(const std::string& path) {
    // The order matters: the old game is forgotten first, then the clock and the sink are built,
    // and only then is the save loaded onto them.
    ForgetTheGameToLoad(path);
    GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    auto* sink = MakeFixture<Fixture>("Sink");
    EXPECT_TRUE(RunSaveGameLoad());
    return sink;
  }
};

// The loaded fixture is linked to its recreated marker again: the repairer's
// place is found, and the repair removes the marker, so none stays standing.
// A save game without the marker's key links the marker below the place.
TEST_F(FixtureSaveGameTest, AFixtureBrokenBeforeTheSaveIsRepairedAfterTheLoadWithItsMarkerRemoved) {
  auto* sink = MakeFixture<Fixture>("Sink");
  sink->BreakEvent();
  // The loop also waits for MakingMarker to end, because the marker's save block is still held for
  // a while after the marker exists.
  for (int i = 0; i < 10 && (!sink->brokeTarget || sink->MakingMarker()); ++i) Frames(1);
  ASSERT_TRUE(sink->brokeTarget);
  const Ptr<SaveGameData> record = sink->Save();
  ASSERT_NE(sink->brokeTarget->GetComponent<MoveTarget>(), nullptr);
  // The record links to the marker by the id of its MoveTarget.
  EXPECT_EQ(record->XmlData->GetStr("BrokeTarget"), Str(sink->brokeTarget->GetComponent<MoveTarget>()->ID));
  const std::string path = UniqueIDManager::Instance()->SaveGame("kaputt");
  ASSERT_FALSE(path.empty());

  const struct {
    const char* what;
    bool withKey;
  } rows[] = {{"the saved link", true}, {"a save game without the marker's key", false}};
  // Both rows load the same save file. The second then cuts the link by hand and loads a record
  // that holds only "Broken", so the marker has to be found below the place.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LogCapture log;
    Fixture* loaded = LoadIntoNewLevel(path);
    ASSERT_EQ(Markers().size(), 1u) << "the save game makes the marker again";
    if (!row.withKey) {
      loaded->brokeTarget = nullptr;
      auto older = std::make_shared<SaveGameData>();
      older->XmlData->Add("Broken", "True");
      loaded->Load(std::make_shared<LoadGameData>(older.get()));
    }
    EXPECT_TRUE(loaded->Broken);
    ASSERT_EQ(loaded->brokeTarget.Get(), Markers().front());
    MoveTarget* repairPlace = loaded->GetBrokenMoveTarget();
    ASSERT_NE(repairPlace, nullptr) << "a repair made after the load finds its place";
    EXPECT_EQ(repairPlace->GetGameObject(), Markers().front());
    EXPECT_EQ(repairPlace->GetTransform()->Parent(), loaded->moveTarget->GetTransform());

    loaded->RepairEvent();
    Frames(1);
    EXPECT_FALSE(loaded->Broken);
    EXPECT_TRUE(Markers().empty()) << "the old marker is removed";
    EXPECT_FALSE(loaded->moveTarget->Blocked());
    // The message after the check is evaluated only when the check fails, so front is not called
    // on an empty list.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  }
}

}  // namespace
