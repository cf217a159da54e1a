// The three incidents: a fixture breaking down, an overloaded laboratory and
// an overloaded nurse.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/GameStates.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "game/core/GameEvents.h"
#include "game/core/LocalizationService.h"
#include "game/core/MessageData.h"
#include "hospital/BrokenFixture.h"
#include "hospital/CharacterStatus.h"
#include "hospital/DelayLabs.h"
#include "hospital/Fixture.h"
#include "hospital/IncidentManager.h"
#include "hospital/MadNurses.h"
#include "hospital/NurseManager.h"
#include "hospital/OverviewMonitor.h"
#include "hospital/Seat.h"
#include "hospital/Sink.h"
#include "hospital/Staff.h"
#include "hospital/VendingMachine.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/engine/GameObject.h"

using platform::engine::GameObject;

namespace {

// A pool that answers the nurses the test binds.
class NursePool : public INurseManagerLogic {
public:
  // Can be filled after the pool is made, since AssignedNurses reads it afresh and hands out a
  // copy.
  std::vector<Staff*> nurses;
  void AddJob(Ptr<NPCAction>) override {}
  std::vector<Staff*> AssignedNurses() const override { return nurses; }
};

// A member of staff with empty reactions, so that being asked for work while frames run does
// nothing that could disturb a test.
class IdleNurse : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};

// An incident that is always ready and counts its starts.
class OtherIncident : public Incident {
public:
  int started = 0;
  bool Ready() override { return true; }
  void StartIncident() override { ++started; }
};

class IncidentKindsTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    clock->TIMEMODIFIER = 60.0f;  // one game second per frame
    messages.Listen();
  }
  // Sets the state directly. Incidents react within the call, so the tests check their lists right
  // after it without running a frame.
  static void SetState(GameStates state) { UniqueIDManager::Instance()->SetStateDONOTUSE(state); }
  template <class T>
  static T* MakeIncident(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent != nullptr ? parent->GetTransform() : nullptr);
    T* incident = go->AddComponent<T>();
    // The frame lets the incident start, which is when it looks at a game that is already running.
    Frames(1);
    return incident;
  }
  static IdleNurse* MakeNurse(const std::string& name, float mood) {
    GameObject* go = GameObject::Create(name);
    // The status has its mood before any frame runs. The pool made next, or the incident, supplies
    // that frame.
    go->AddComponent<CharacterStatus>()->SetMood(mood);
    return go->AddComponent<IdleNurse>();
  }
  static NursePool* MakePool(const std::string& name, std::vector<Staff*> nurses) {
    auto* pool = GameObject::Create(name)->AddComponent<NursePool>();
    pool->nurses = std::move(nurses);
    Frames(1);
    return pool;
  }
  // Sixty frames make a game minute only with the time modifier chosen in SetUp.
  static void Minutes(int minutes) { Frames(minutes * 60); }

  TimeManager* clock = nullptr;
  hosptest::MessageRecorder messages;
  // An alias into the recorder, so clearing it clears the recorded messages too. It has to stay
  // declared after messages, because members are initialised in the order of their declaration.
  std::vector<hosptest::ShownMessage>& shown = messages.shown;
};

// ---- BrokenFixture --------------------------------------------------------------------

TEST_F(IncidentKindsTest, FixturesAreGatheredOnTheFirstGameRunningWithoutRunLevelThree) {
  auto* sink = MakeFixture<Sink>("Sink");
  auto* monitor = MakeFixture<OverviewMonitor>("Monitor");
  auto* machine = MakeFixture<VendingMachine>("Snacks");
  // The chair is the counterexample: it is a fixture and is gathered, but it must not be among the
  // breakable ones.
  auto* seat = MakeFixture<Seat>("Chair");
  auto* incident = MakeIncident<BrokenFixture>("BrokenFixture");
  EXPECT_FALSE(incident->Ready());  // nothing gathered yet
  EXPECT_TRUE(incident->fixtures.empty());

  SetState(GameStates::Running);
  EXPECT_EQ(incident->fixtures.size(), 4u);
  std::vector<Fixture*> breakable;
  for (const auto& f : incident->breakable_fixtures) breakable.push_back(f.Get());
  EXPECT_EQ(breakable.size(), 3u);
  for (Fixture* f : {static_cast<Fixture*>(sink), static_cast<Fixture*>(monitor), static_cast<Fixture*>(machine)})
    EXPECT_NE(std::find(breakable.begin(), breakable.end(), f), breakable.end()) << f->Name();
  EXPECT_EQ(std::find(breakable.begin(), breakable.end(), seat), breakable.end());
  EXPECT_TRUE(incident->Ready());

  // A later GameRunning (a load) leaves the lists as they are.
  MakeFixture<Sink>("Sink 2");
  // The state has to leave Running first so that it can be entered anew, as happens with a load.
  SetState(GameStates::RunLevel2);
  SetState(GameStates::Running);
  // Five fixtures exist by now, yet the list still has four.
  EXPECT_EQ(incident->fixtures.size(), 4u);
  // Run level three gathers again.
  SetState(GameStates::RunLevel3);
  // The new sink raises both lists by one: from 4 to 5 fixtures and from 3 to 4 breakable ones,
  // the chair making the difference.
  EXPECT_EQ(incident->fixtures.size(), 5u);
  EXPECT_EQ(incident->breakable_fixtures.size(), 4u);
}

TEST_F(IncidentKindsTest, AnIncidentStartedIntoARunningGameGathersAtOnce) {
  MakeFixture<Sink>("Sink");
  SetState(GameStates::Running);
  // The change to Running happened before the incident existed, so it can't count on hearing of it
  // and has to look at the current state when it starts.
  auto* incident = MakeIncident<BrokenFixture>("BrokenFixture");
  EXPECT_EQ(incident->breakable_fixtures.size(), 1u);
  EXPECT_TRUE(incident->Ready());
}

TEST_F(IncidentKindsTest, EachStartBreaksAnotherWholeFixtureUntilNoneIsLeft) {
  std::vector<Fixture*> sinks = {MakeFixture<Sink>("Sink 1"), MakeFixture<Sink>("Sink 2"),
                                 MakeFixture<Sink>("Sink 3")};
  auto* incident = MakeIncident<BrokenFixture>("BrokenFixture");
  SetState(GameStates::Running);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(incident->Ready());
    incident->StartIncident();
    Frames(3);
    int broken = 0;
    for (Fixture* f : sinks) broken += f->Broken ? 1 : 0;
    // After round i exactly i sinks are broken. Picking one that was broken already would leave
    // the number behind.
    EXPECT_EQ(broken, i);
    // One message per breakdown, so the messages add up in step with the broken sinks.
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(i));
  }
  EXPECT_FALSE(incident->Ready());
  // The repaired sink is now the only whole one, which makes the next random choice certain. It
  // also shows that readiness follows the state of the fixtures and is not settled once.
  sinks[1]->RepairEvent();
  EXPECT_TRUE(incident->Ready());
  incident->StartIncident();
  EXPECT_TRUE(sinks[1]->Broken);
}

TEST_F(IncidentKindsTest, ARemovedFixtureIsNoCandidate) {
  auto* sink = MakeFixture<Sink>("Sink");
  auto* incident = MakeIncident<BrokenFixture>("BrokenFixture");
  SetState(GameStates::Running);
  // The sink was gathered before it is destroyed, so its entry outlives it and has to be
  // recognised as dead.
  platform::engine::Object::Destroy(sink->GetGameObject());
  Frames(1);
  EXPECT_FALSE(incident->Ready());
  incident->StartIncident();  // nothing to break, nothing fails
  EXPECT_TRUE(shown.empty());
}

// ---- DelayLabs ------------------------------------------------------------------------

TEST_F(IncidentKindsTest, TheLabOverloadIsAnnouncedAndEndsTenGameMinutesLater) {
  auto* labs = MakeIncident<DelayLabs>("DelayLabs");
  EXPECT_TRUE(labs->Ready());
  labs->StartIncident();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].sender, "SeniorPhysician");
  EXPECT_EQ(shown[0].type, MessageTypes::Message);
  EXPECT_EQ(shown[0].text, "Das Labor ist zur Zeit überlastet und die Laborergebnisse werden verzögert.");
  // The remaining minutes also tell whether an overload is running: the incident is ready at 0 and
  // not while they count down.
  EXPECT_EQ(labs->minutes, 10);
  EXPECT_FALSE(labs->Ready());

  Minutes(9);
  // Nine minutes are 540 frames, and 10 less 9 leaves 1. No second message has come yet.
  EXPECT_EQ(labs->minutes, 1);
  EXPECT_EQ(shown.size(), 1u);
  // The last minute takes 60 frames; two more absorb the delay with which a timer begins to count.
  Frames(62);
  EXPECT_EQ(labs->minutes, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].sender, "SeniorPhysician");
  EXPECT_EQ(shown[1].text, "Das Labor ist wieder voll einsatzfähig.");
  EXPECT_TRUE(labs->Ready());
  Minutes(5);
  EXPECT_EQ(shown.size(), 2u);  // the timer stopped
}

TEST_F(IncidentKindsTest, ARunningLabOverloadIsSkippedByLaterDraws) {
  GameObject* root = GameObject::Create("IncidentManager");
  // The lab is made first, so its share of the draw begins at 0 and a value of 0.5 falls into it.
  auto* labs = MakeIncident<DelayLabs>("DelayLabs", root);
  auto* other = MakeIncident<OtherIncident>("Other", root);
  // The manager gathers the incidents below it when it starts.
  auto* manager = root->AddComponent<IncidentManager>();
  Frames(1);
  ASSERT_EQ(manager->incidents.size(), 2u);
  manager->DrawIncident(0.5f);  // the lab's share
  ASSERT_EQ(labs->minutes, 10);
  // The draws come at minutes 0 to 8 of the overload and the loop ends after nine minutes with one
  // left, so the lab is busy at each of them.
  for (int minute = 0; minute < 9; ++minute) {
    manager->DrawIncident(0.5f);  // the lab is not ready: the other takes the whole range
    Minutes(1);
  }
  EXPECT_EQ(other->started, 9);
  EXPECT_EQ(shown.size(), 1u);
  Frames(62);
  ASSERT_EQ(shown.size(), 2u);
  // The same 0.5 hits the lab again now that it is ready and has its share back, and the count of
  // the other incident stays at nine.
  manager->DrawIncident(0.5f);
  EXPECT_EQ(labs->minutes, 10);
  EXPECT_EQ(other->started, 9);
}

// ---- MadNurses ------------------------------------------------------------------------

TEST_F(IncidentKindsTest, WithoutANurseInAnyPoolTheNursesCannotBeOverloaded) {
  auto* mad = MakeIncident<MadNurses>("MadNurses");
  EXPECT_FALSE(mad->Ready());  // no pool
  // A pool without nurses has to count the same as no pool.
  MakePool("Empty pool", {});
  EXPECT_FALSE(mad->Ready());
  mad->StartIncident();  // asked anyway: nothing is told, nothing fails
  EXPECT_TRUE(shown.empty());
  MakePool("Ward pool", {MakeNurse("Nurse", 1.0f)});
  // The answer changes with the pool just made, so readiness is worked out when asked and not
  // remembered from the earlier calls.
  EXPECT_TRUE(mad->Ready());
}

TEST_F(IncidentKindsTest, AnOverloadedNurseIsAnnouncedAndOneNurseOfAllPoolsLosesHerMood) {
  // The table supplies the text behind the key, so the expected message proves that the incident
  // goes through the localization.
  LocalizationService::Instance()->LoadTable(R"({"Code_NurseOverloaded": "Die Pflege ist überlastet."})", "test");
  std::vector<IdleNurse*> nurses = {MakeNurse("Nurse 1", 0.8f), MakeNurse("Nurse 2", 0.8f),
                                    MakeNurse("Nurse 3", 0.8f)};
  MakePool("Ward pool", {nurses[0], nurses[1]});
  MakePool("Ambulance pool", {nurses[2]});
  auto* mad = MakeIncident<MadNurses>("MadNurses");
  // Two nurses from the first pool and one from the second: the choice is made over all pools
  // together and not within one.
  EXPECT_EQ(MadNurses::AllNurses().size(), 3u);

  std::vector<int> hit(nurses.size(), 0);
  for (int round = 0; round < 60; ++round) {
    // Moods are put back in each round, so a mood of exactly 0 can only come from the start just
    // below. No frame runs in between.
    for (IdleNurse* n : nurses) n->GetComponent<CharacterStatus>()->SetMood(0.8f);
    shown.clear();
    mad->StartIncident();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].sender, "Nurse");
    EXPECT_EQ(shown[0].type, MessageTypes::Message);
    EXPECT_EQ(shown[0].text, "Die Pflege ist überlastet.");
    int moodless = 0;
    for (std::size_t i = 0; i < nurses.size(); ++i) {
      if (nurses[i]->GetComponent<CharacterStatus>()->Mood() == 0.0f) {
        ++moodless;
        ++hit[i];
      }
    }
    ASSERT_EQ(moodless, 1);
  }
  // With even chances a given nurse is missed in all 60 rounds with a probability of (2/3)^60,
  // about 3 in 100 billion, so a failure points to the draw and not to bad luck.
  for (std::size_t i = 0; i < nurses.size(); ++i) EXPECT_GT(hit[i], 0) << "nurse " << i << " was never drawn";
}

}  // namespace
