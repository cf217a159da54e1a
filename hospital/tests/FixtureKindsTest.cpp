// The fixture kinds: their actions at the place, what breaks them and what
// the player is told, the screens they open and the visits those screens end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "characters/CharacterRandom.h"
#include "characters/NPCAction.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/FileCabinet.h"
#include "hospital/Fixture.h"
#include "hospital/OverviewMonitor.h"
#include "hospital/Pissior.h"
#include "hospital/Reception.h"
#include "hospital/Room.h"
#include "hospital/Seat.h"
#include "hospital/Sideboard.h"
#include "hospital/Sink.h"
#include "hospital/VendingMachine.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
namespace menus = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

// The user-interface frame: records the windows it is asked to open.
class RecordingScreens : public IUIController {
public:
  // Window ids in the order they were opened. Closing a menu removes nothing here, so IsWindowOpen
  // stays true after the first window until a test clears the list.
  std::vector<std::string> opened;
  bool IsWindowOpen() const override { return !opened.empty(); }
  void ShowPanel(Ptr<PanelData>) override {}
  void OpenWindow(const std::string& windowId) override { opened.push_back(windowId); }
};

// A room for the overview monitor to find above it.
class PlainRoom : public Room {
public:
  // Characters and patients are both refused; the tests need this class only as something that is
  // a Room.
  bool AddCharacter(KOVANT_NPC*) override { return false; }
  RoomTypes GetRoomType() override { return RoomTypes::None; }
  std::string CanAddPatient(PatientController*) override { return "nein"; }
};

// Adds to the furniture fixture a recording user interface, a recorder for the player's messages,
// a way to write actions as short text, and one table of fixture kinds that several tests walk
// through.
class FixtureKindsTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    UIControllerService::Register(&screens);
    messages.Listen();
  }
  void TearDown() override {
    // The service was given the address of a member of this fixture, so it has to let go of it
    // before the fixture is destroyed.
    UIControllerService::Reset();
    FurnitureFixture::TearDown();
  }

  // The shape of an action: its class, and for a chain its steps in order
  // ("Chain[Turn,Animation:Sit]"); "-" for none.
  static std::string Shape(const Ptr<NPCAction>& action) {
    if (!action) return "-";
    if (auto chain = std::dynamic_pointer_cast<ChainJob>(action)) {
      std::string text = "Chain[";
      // A comma goes before each step but the first, and a step that is itself a chain is written
      // by the same function. A chain of a turn and a chain holding one NopAction gives
      // "Chain[Turn,Chain[Nop]]"; an empty chain gives "Chain[]".
      for (std::size_t i = 0; i < chain->action_queue.size(); ++i)
        text += (i > 0 ? "," : "") + Shape(chain->action_queue[i]);
      return text + "]";
    }
    // The first cast that fits names the action, so an object of a class derived from one listed
    // earlier gets the earlier name. What fits none becomes "?", as the last two steps of the
    // seat's chain do.
    if (std::dynamic_pointer_cast<TurnToAction>(action)) return "Turn";
    if (std::dynamic_pointer_cast<LambdaAction>(action)) return "Lambda";
    if (std::dynamic_pointer_cast<PlaySoundAction>(action)) return "Sound";
    if (auto a = std::dynamic_pointer_cast<AnimationAction>(action)) return "Animation:" + a->Trigger;
    if (std::dynamic_pointer_cast<AnimationStopAction>(action)) return "AnimationStop";
    if (std::dynamic_pointer_cast<NopAction>(action)) return "Nop";
    return "?";
  }
  static std::string BeginShape(const Fixture* f) {
    const MoveTarget* place = f->moveTarget.Get();
    // "unset" means that there is no place or that no begin function was given to it. That differs
    // from "-", which Shape answers when the function was called and returned no action.
    return place != nullptr && place->Begin ? Shape(place->Begin()) : "unset";
  }
  static std::string EndShape(const Fixture* f) {
    const MoveTarget* place = f->moveTarget.Get();
    return place != nullptr && place->End ? Shape(place->End()) : "unset";
  }
  // Runs the first step of the place's begin chain (the screen's call).
  static void RunScreenStep(Fixture* f) {
    auto chain = std::dynamic_pointer_cast<ChainJob>(f->moveTarget->Begin());
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(chain, nullptr);
    auto call = std::dynamic_pointer_cast<LambdaAction>(chain->action_queue.front());
    ASSERT_NE(call, nullptr);
    // The lambda is called directly, without a character or a frame, so the later steps of the
    // chain, such as the turn, do not run.
    call->action();
  }
  static void CloseAnyMenu() {
    auto e = std::make_shared<menus::OnMenuClosed>();
    // A menu that none of the tested fixtures opens, which shows that the closing of any menu
    // counts and not just that of their own window.
    e->MenuName = MenuNames::Notes;
    EventManager::Raise(e);
  }

  // One kind of fixture: how to make it, the shapes of its begin and end
  // actions at the place, and whether an incident may break it.
  struct Kind {
    const char* name;
    // Takes the name of the new object, so several fixtures of one kind can stand in one scene
    // under different names.
    std::function<Fixture*(const std::string&)> make;
    const char* begin;
    const char* end;
    // What Breakable answers while the place is free; for the vending machine it changes once
    // somebody uses it.
    bool breakable;
  };

  // Every kind of fixture made on its own object, by name.
  static const std::vector<Kind>& Kinds() {
    // Built at the first call and then shared by the tests. That is harmless because the rows hold
    // only text, flags and functions, and each call of make creates a new fixture in the current
    // scene.
    static const std::vector<Kind> kinds = {
        {"Fixture", [](const std::string& n) { return MakeFixture<Fixture>(n); }, "unset", "unset", false},
        {"FileCabinet", [](const std::string& n) { return MakeFixture<FileCabinet>(n); }, "Chain[Lambda,Turn]",
         "unset", false},
        {"Seat", [](const std::string& n) { return MakeFixture<Seat>(n); }, "Chain[Turn,Animation:Sit,?,?]",
         "AnimationStop", false},
        {"Reception", [](const std::string& n) { return MakeFixture<Reception>(n); }, "Chain[Lambda,Turn]", "unset",
         false},
        {"OverviewMonitor", [](const std::string& n) { return MakeFixture<OverviewMonitor>(n); },
         "Chain[Lambda,Turn]", "unset", true},
        {"Sink", [](const std::string& n) { return MakeFixture<Sink>(n); }, "Chain[Turn,Sound,Animation:WashHands]",
         "AnimationStop", true},
        {"VendingMachine", [](const std::string& n) { return MakeFixture<VendingMachine>(n); },
         "Chain[Turn,Animation:VendingMachine]", "AnimationStop", true},
        {"Pissior", [](const std::string& n) { return MakeFixture<Pissior>(n); }, "Turn", "Nop", false},
        {"Sideboard", [](const std::string& n) { return MakeFixture<Sideboard>(n); }, "unset", "unset", false},
    };
    return kinds;
  }

  RecordingScreens screens;
  hosptest::MessageRecorder messages;
  // Another name for the recorder's own list and not a copy, so shown.clear() empties the recorder
  // too.
  std::vector<hosptest::ShownMessage>& shown = messages.shown;
};

TEST_F(FixtureKindsTest, EachKindSetsItsActionsAtThePlaceAndSaysWhetherItCanBreak) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    Fixture* f = k.make(std::string(k.name) + "_1");
    // BeginShape and EndShape would answer "unset" for a missing place, which is also what some
    // rows expect. This check keeps the two cases apart.
    ASSERT_NE(f->moveTarget.Get(), nullptr);
    EXPECT_EQ(BeginShape(f), k.begin);
    EXPECT_EQ(EndShape(f), k.end);
    EXPECT_EQ(f->Breakable(), k.breakable);
  }
}

TEST_F(FixtureKindsTest, EveryTurnFacesTheFixturesOwnPlaceAndTheSinkPlaysItsSound) {
  auto* sink = MakeFixture<Sink>("Sink");
  auto* sound = sink->GetGameObject()->AddComponent<platform::engine::AudioSource>();
  // The sound is set after the sink was made and still reaches the action, because the chain is
  // built anew when Begin is called and reads the field then.
  sink->InteractionSound = sound;
  auto chain = std::dynamic_pointer_cast<ChainJob>(sink->moveTarget->Begin());
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<TurnToAction>(chain->action_queue[0])->GetTarget(), sink->moveTarget.Get());
  EXPECT_EQ(std::dynamic_pointer_cast<PlaySoundAction>(chain->action_queue[1])->source.Get(), sound);

  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    Fixture* f = k.make(std::string(k.name) + "_turn");
    // Kinds without a begin action, shown as "unset" in the table, have no turn to check.
    if (!f->moveTarget->Begin) continue;
    Ptr<NPCAction> begin = f->moveTarget->Begin();
    // The begin action is either the turn itself, as at the Pissior, or a chain with the turn
    // among its steps. This cast covers the first case and the loop below the second, at whatever
    // position the turn stands.
    std::shared_ptr<TurnToAction> turn = std::dynamic_pointer_cast<TurnToAction>(begin);
    if (auto c = std::dynamic_pointer_cast<ChainJob>(begin)) {
      for (const auto& step : c->action_queue)
        if (auto t = std::dynamic_pointer_cast<TurnToAction>(step)) turn = t;
    }
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->GetTarget(), f->moveTarget.Get());
  }
}

TEST_F(FixtureKindsTest, TheSinkAndTheSnackMachineTellThePlayerOnlyWhenTheyBroke) {
  const struct {
    const char* name;
    std::function<Fixture*(const std::string&)> make;
    const char* text;
  } kinds[] = {
      {"sink", [](const std::string& n) { return MakeFixture<Sink>(n); },
       "Ein Waschbecken ist bis auf weiteres ausgefallen und kann zur Zeit nicht benutzt werden."},
      {"vending machine", [](const std::string& n) { return MakeFixture<VendingMachine>(n); },
       "Ein Snackautomat ist bis auf weiteres ausgefallen und kann zur Zeit nicht benutzt werden."},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // In use: it stays whole, and there is nothing to tell.
    Fixture* used = k.make(std::string(k.name) + " in use");
    used->moveTarget->SetOccupant(MakeMover(std::string("Visitor at ") + k.name)->GetGameObject());
    // The list is shared by both rows, so it is emptied here for the size checks below to count
    // this kind's messages only.
    shown.clear();
    used->BreakEvent();
    EXPECT_FALSE(used->Broken);
    // An event that is turned down must leave the place usable as well, not just the Broken flag.
    EXPECT_FALSE(used->moveTarget->Blocked());
    EXPECT_TRUE(shown.empty());

    Fixture* f = k.make(k.name);
    // A second fixture of the same kind, now with a free place, breaks within the call; the
    // message is there before another frame has run.
    f->BreakEvent();
    EXPECT_TRUE(f->Broken);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].sender, "Janitor");
    EXPECT_EQ(shown[0].type, MessageTypes::Message);
    EXPECT_EQ(shown[0].text, k.text);

    // Broken already: no second message.
    Frames(3);
    f->BreakEvent();
    EXPECT_EQ(shown.size(), 1u);
  }
}

TEST_F(FixtureKindsTest, ASnackMachineInUseCannotBeBrokenWhenAsked) {
  auto* machine = MakeFixture<VendingMachine>("Snacks");
  EXPECT_TRUE(machine->Breakable());
  Move* visitor = MakeMover("Visitor");
  // A place counts as taken in two ways: locked by somebody's Move, or occupied by an object.
  // Either one is enough to make Breakable false, and Release ends both.
  machine->moveTarget->LockMoveTarget(visitor);
  EXPECT_FALSE(machine->Breakable());
  machine->moveTarget->Release();
  machine->moveTarget->SetOccupant(visitor->GetGameObject());
  EXPECT_FALSE(machine->Breakable());
  machine->moveTarget->Release();
  EXPECT_TRUE(machine->Breakable());
  // With no place at all the answer is false as well, so Breakable can be asked of a fixture whose
  // moveTarget is empty.
  machine->moveTarget = nullptr;
  EXPECT_FALSE(machine->Breakable());
}

TEST_F(FixtureKindsTest, TheFileCabinetNeverBreaks) {
  auto* cabinet = MakeFixture<FileCabinet>("Cabinet");
  // The event is raised directly, without asking Breakable first, so the cabinet itself must
  // refuse it. The frames that follow show that nothing happens later either.
  cabinet->BreakEvent();
  Frames(3);
  EXPECT_FALSE(cabinet->Broken);
  EXPECT_FALSE(cabinet->moveTarget->Blocked());
  EXPECT_FALSE(cabinet->brokeTarget);
  EXPECT_TRUE(shown.empty());
}

TEST_F(FixtureKindsTest, UsingAScreenFixtureOpensItsWindow) {
  const struct {
    const char* name;
    std::function<Fixture*(const std::string&)> make;
    const char* window;
  } kinds[] = {
      {"file cabinet", [](const std::string& n) { return MakeFixture<FileCabinet>(n); }, "CaseSummaryMenu"},
      {"reception", [](const std::string& n) { return MakeFixture<Reception>(n); }, "WaitingArea"},
      {"overview monitor", [](const std::string& n) { return MakeFixture<OverviewMonitor>(n); },
       "OverviewMonitorMenu"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    Fixture* f = k.make(k.name);
    // The recorder keeps the window of the previous row, so it is emptied before this row expects
    // exactly one entry.
    screens.opened.clear();
    // Making the actions opens nothing; their first step does.
    f->moveTarget->Begin();
    EXPECT_TRUE(screens.opened.empty());
    RunScreenStep(f);
    EXPECT_EQ(screens.opened, std::vector<std::string>{k.window});
  }
}

TEST_F(FixtureKindsTest, ClosingAnyMenuEndsTheVisitOfTheReceptionAndTheMonitor) {
  const struct {
    const char* name;
    // Typed as ScreenFixture and not as Fixture, because the test reads move_target, which is
    // declared for fixtures with a screen.
    std::function<ScreenFixture*(const std::string&)> make;
  } kinds[] = {
      {"reception", [](const std::string& n) { return MakeFixture<Reception>(n); }},
      {"overview monitor", [](const std::string& n) { return MakeFixture<OverviewMonitor>(n); }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    ScreenFixture* f = k.make(k.name);
    MoveTarget* place = f->moveTarget.Get();
    GameObject* doctor = MakeMover(std::string("Doctor at ") + k.name)->GetGameObject();

    // No window opened from here: a closing menu leaves the place as it is.
    place->SetOccupant(doctor);
    CloseAnyMenu();
    EXPECT_EQ(place->Occupant(), doctor);

    RunScreenStep(f);
    // move_target marks the visit in progress. The screen step sets it to the place, and the next
    // closing of a menu releases that place and empties it again. While it is empty a closing is
    // ignored, which is why the doctor stays in the first and the last part of this test.
    EXPECT_EQ(f->move_target.Get(), place);
    CloseAnyMenu();
    EXPECT_EQ(place->Occupant(), nullptr);
    EXPECT_FALSE(f->move_target);

    // The visit is over: a further closing touches the next visitor no more.
    place->SetOccupant(doctor);
    CloseAnyMenu();
    EXPECT_EQ(place->Occupant(), doctor);
  }
}

TEST_F(FixtureKindsTest, ARemovedReceptionListensNoMore) {
  auto* desk = MakeFixture<Reception>("Desk");
  MoveTarget* place = desk->moveTarget.Get();
  // Opens a visit first. Without it the closing menu would leave the occupant alone even if the
  // desk still listened, and the test would show nothing.
  RunScreenStep(desk);
  GameObject* doctor = MakeMover("Doctor")->GetGameObject();
  place->SetOccupant(doctor);
  // Only the component is destroyed and not its game object, so the place can still be read
  // afterwards.
  platform::engine::Object::Destroy(desk);
  Frames(1);
  CloseAnyMenu();
  EXPECT_EQ(place->Occupant(), doctor);
}

TEST_F(FixtureKindsTest, ThePlayerIsAtTheReceptionOnlyWhenThePlayersDoctorStandsAtTheLastDesk) {
  EXPECT_FALSE(Reception::PlayerAtReception());  // no desk yet
  hosptest::Sitter* doctor = MakeSitter("Doctor");
  hosptest::Sitter* visitor = MakeSitter("Visitor");
  hosptest::OneDoctor doctors;
  doctors.player = doctor;
  DoctorService::Register(&doctors);

  auto* first = MakeFixture<Reception>("Desk 1");
  // Making a desk is enough to set the shared instance, and PlayerAtReception asks that desk
  // alone.
  EXPECT_EQ(Reception::instance.Get(), first);
  EXPECT_FALSE(Reception::PlayerAtReception());  // nobody there
  first->moveTarget->SetOccupant(visitor->GetGameObject());
  // Somebody standing there is not enough: the occupant has to be the doctor that the service
  // names as the player's.
  EXPECT_FALSE(Reception::PlayerAtReception());
  first->moveTarget->Release();
  first->moveTarget->SetOccupant(doctor->GetGameObject());
  EXPECT_TRUE(Reception::PlayerAtReception());

  // The desk that started last is the one asked.
  auto* second = MakeFixture<Reception>("Desk 2");
  EXPECT_EQ(Reception::instance.Get(), second);
  // The player's doctor still stands at "Desk 1", but the question now goes to "Desk 2", whose
  // place is empty.
  EXPECT_FALSE(Reception::PlayerAtReception());
  platform::engine::Object::Destroy(second->GetGameObject());
  Frames(1);
  // The role does not fall back to an earlier desk. The doctor has not left "Desk 1", yet with the
  // last desk gone the answer stays false.
  EXPECT_FALSE(Reception::PlayerAtReception());
  // The service holds the address of a local variable, so it is taken back before the test
  // returns.
  DoctorService::Unregister(&doctors);
}

TEST_F(FixtureKindsTest, TheOverviewMonitorFindsTheRoomAboveIt) {
  GameObject* ward = GameObject::Create("Ward");
  auto* room = ward->AddComponent<PlainRoom>();
  // Put together by hand and not with MakeFixture, because the object must hang below the ward
  // before the monitor is added; only then is there a room above it to find.
  GameObject* go = GameObject::Create("Monitor", ward->GetTransform());
  go->AddComponent<MoveTarget>()->Target = go->GetTransform();
  auto* monitor = go->AddComponent<OverviewMonitor>();
  auto* alone = MakeFixture<OverviewMonitor>("Monitor alone");
  EXPECT_EQ(monitor->room.Get(), room);
  // A monitor with no room above it keeps an empty reference, so code that uses room has to allow
  // for that.
  EXPECT_FALSE(alone->room);
}

TEST_F(FixtureKindsTest, AUrinalWithoutPlaceSaysSoTwice) {
  // The messages are written while the fixture is being made, so the capture has to start before
  // it.
  LogCapture log;
  MakeFixture<Pissior>("Urinal", true, false);
  int count = 0;
  // Only exact matches are counted, so other errors do not disturb the result. One urinal is
  // expected to write this line twice.
  for (const std::string& text : log.Texts(LogLevel::Error)) count += text == "NO MOVE TARGET FOUND: Urinal" ? 1 : 0;
  EXPECT_EQ(count, 2);
}

TEST_F(FixtureKindsTest, IdleJobsWaitTheirKindsWholeSecondsAtThePlace) {
  const struct {
    const char* name;
    std::function<Fixture*(const std::string&)> make;
    const char* animation;
    // The bounds are inclusive and count whole seconds; equal bounds stand for a fixed time.
    int least;
    int most;
  } kinds[] = {
      {"seat", [](const std::string& n) { return MakeFixture<Seat>(n); }, "Sit", 50, 99},
      {"sideboard", [](const std::string& n) { return MakeFixture<Sideboard>(n); }, "WashHands", 30, 119},
      {"sink", [](const std::string& n) { return MakeFixture<Sink>(n); }, "WashHands", 20, 20},
      {"urinal", [](const std::string& n) { return MakeFixture<Pissior>(n); }, "WashHands", 20, 20},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    Fixture* f = k.make(k.name);
    // Both starting values lie outside the ranges in the table, so the first job replaces them.
    int least = 1000;
    int most = -1;
    // Each call draws its time anew, so many jobs are needed to meet both ends. The sideboard has
    // the widest range with 90 values, 30 to 119. If they are equally likely, 3000 draws miss a
    // given end with a chance of (89/90)^3000, about 3 in 10^15.
    for (int i = 0; i < 3000; ++i) {
      auto job = std::dynamic_pointer_cast<IdleJob>(f->GetIdleJob());
      ASSERT_NE(job, nullptr);
      ASSERT_EQ(job->moveTarget.Get(), f->moveTarget.Get());
      ASSERT_EQ(job->animation, k.animation);
      // The time is already drawn when the job is made: both limits carry the same number, so it
      // makes no difference which of them is read below.
      ASSERT_EQ(job->time_min, job->time_max);
      least = std::min(least, job->time_min);
      most = std::max(most, job->time_max);
    }
    // The ends must be reached and not merely respected. A seat that drew only 51 to 98 would fail
    // here, as would one that drew 100.
    EXPECT_EQ(least, k.least);
    EXPECT_EQ(most, k.most);
  }
}

}  // namespace
