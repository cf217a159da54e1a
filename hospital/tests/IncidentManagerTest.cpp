// The incident manager: the weighted draw among the ready incidents and the
// timer chain that draws one incident per random period of game minutes.
#include "hospital/IncidentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/GameStates.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "hospital/Incident.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

// An incident whose readiness the test sets; it records the game seconds at
// which it was started.
class ProbeIncident : public Incident {
public:
  bool ready = true;
  std::vector<std::int32_t> startedAt;
  bool Ready() override { return ready; }
  void StartIncident() override {
    auto* clock = Manager::GetManager<TimeManager>();
    // Without a clock the start is still recorded, with -1 as its time, so counts of starts stay
    // right.
    startedAt.push_back(clock != nullptr ? clock->TimeStamp() : -1);
  }
};

class IncidentManagerTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    // One game second per frame.
    clock->TIMEMODIFIER = 60.0f;
  }

  // A manager on its own object with incidents of the given weights below
  // it (the first on the manager's object itself); one frame runs.
  IncidentManager* MakeManager(const std::vector<float>& weights) {
    GameObject* go = GameObject::Create("IncidentManager");
    // The manager can be added before its incidents because it gathers them when it starts, in the
    // frame at the end of this helper.
    auto* manager = go->AddComponent<IncidentManager>();
    for (std::size_t i = 0; i < weights.size(); ++i) {
      // The first incident sits on the manager's own object and the others on children, so both
      // places are covered whenever more than one weight is given.
      GameObject* holder = i == 0 ? go : GameObject::Create("Incident " + std::to_string(i), go->GetTransform());
      auto* incident = holder->AddComponent<ProbeIncident>();
      incident->Probability = weights[i];
      probes.push_back(incident);
    }
    Frames(1);
    return manager;
  }
  static void SetRunning(bool running) {
    // RunLevel2 stands in for a game that is not running. Going there and back enters Running
    // anew.
    UniqueIDManager::Instance()->SetStateDONOTUSE(running ? GameStates::Running : GameStates::RunLevel2);
  }
  // The game seconds of every start of every probe, in order.
  std::vector<std::int32_t> Starts() const {
    std::vector<std::int32_t> all;
    // Reads through the stored pointers, so a test that destroys the incidents has to clear probes
    // before calling this.
    for (const ProbeIncident* p : probes) all.insert(all.end(), p->startedAt.begin(), p->startedAt.end());
    std::sort(all.begin(), all.end());
    return all;
  }
  // Lets game minutes pass, one game second per frame.
  static void Minutes(int minutes) { Frames(minutes * 60); }

  TimeManager* clock = nullptr;
  std::vector<ProbeIncident*> probes;
};

TEST_F(IncidentManagerTest, TheManagerKeepsTheIncidentsOfItsObjectAndChildrenInHierarchyOrder) {
  IncidentManager* manager = MakeManager({1.0f, 2.0f, 3.0f});
  ASSERT_EQ(manager->incidents.size(), 3u);
  for (std::size_t i = 0; i < probes.size(); ++i) EXPECT_EQ(manager->incidents[i].Get(), probes[i]);
  EXPECT_EQ(manager->MinWaitMinutes, 10);
  EXPECT_EQ(manager->MaxWaitMinutes, 30);
}

TEST_F(IncidentManagerTest, TheDrawWalksTheReadyWeightsAndTheEarlierIncidentWinsABoundary) {
  IncidentManager* manager = MakeManager({1.0f, 1.0f, 2.0f});
  float sum = 0.0f;
  // Besides returning the ready incidents, the call writes the sum of their weights into its
  // argument and the start of each share into calc_offset. With weights 1, 1 and 2 the shares
  // start at 0, 1 and 2 and end at 4.
  const std::vector<Incident*> ready = manager->ReadyIncidents(sum);
  ASSERT_EQ(ready.size(), 3u);
  EXPECT_EQ(sum, 4.0f);
  EXPECT_EQ(probes[0]->calc_offset, 0.0f);
  EXPECT_EQ(probes[1]->calc_offset, 1.0f);
  EXPECT_EQ(probes[2]->calc_offset, 2.0f);

  const struct {
    float r;
    // A share includes its upper end: 1.0 still belongs to the first incident, 1.5 to the second,
    // and 4.0, the whole sum, to the third.
    int chosen;
  } cases[] = {{0.0f, 0}, {0.5f, 0}, {1.0f, 0}, {1.5f, 1}, {2.0f, 1}, {3.0f, 2}, {4.0f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("r = " + std::to_string(c.r));
    for (ProbeIncident* p : probes) p->startedAt.clear();
    // A value passed in replaces the random number, which makes the choice predictable.
    manager->DrawIncident(c.r);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probes[static_cast<std::size_t>(i)]->startedAt.size(), i == c.chosen ? 1u : 0u);
  }
}

TEST_F(IncidentManagerTest, AnIncidentThatIsNotReadyTakesNoShareOfTheWeights) {
  IncidentManager* manager = MakeManager({1.0f, 5.0f, 2.0f});
  probes[1]->ready = false;
  float sum = 0.0f;
  const std::vector<Incident*> ready = manager->ReadyIncidents(sum);
  ASSERT_EQ(ready.size(), 2u);
  // The weight of 5 is left out: 1 + 2 = 3, and the third incident's share moves up to begin at 1.
  // A draw of 2.5 therefore lands in it.
  EXPECT_EQ(sum, 3.0f);
  EXPECT_EQ(probes[2]->calc_offset, 1.0f);
  manager->DrawIncident(2.5f);
  EXPECT_TRUE(probes[1]->startedAt.empty());
  EXPECT_EQ(probes[2]->startedAt.size(), 1u);
}

TEST_F(IncidentManagerTest, ADrawWithNothingToChooseWarnsOrSaysWhatWentWrong) {
  IncidentManager* manager = MakeManager({1.0f, 1.0f, 2.0f});
  {
    for (ProbeIncident* p : probes) p->ready = false;
    // Each block has its own capture, so a message from one case can't satisfy the check of
    // another.
    LogCapture log;
    manager->DrawIncident();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No incident ready"));
    for (ProbeIncident* p : probes) p->ready = true;
  }
  {
    LogCapture log;
    // 4.5 lies beyond the sum of 4, so the walk over the shares ends without a hit. A number drawn
    // within the sum does not get there.
    manager->DrawIncident(4.5f);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Could not find an incident! This should never happen. Random [4.5]. Sum [4]"));
  }
  {
    manager->incidents.clear();
    LogCapture log;
    manager->DrawIncident();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "The incident list is empty"));
  }
  EXPECT_TRUE(Starts().empty());
}

TEST_F(IncidentManagerTest, NothingHappensBeforeTheScenarioStartsIncidentsAndTheGameRuns) {
  IncidentManager* manager = MakeManager({1.0f});
  SetRunning(true);
  // Forty minutes are longer than the longest possible wait of 29, so a chain running by mistake
  // would have shown itself.
  Minutes(40);
  EXPECT_TRUE(Starts().empty());  // never started
  // The game is stopped before the start, otherwise the manager would have no change to Running to
  // wait for.
  SetRunning(false);

  manager->StartIncidents();
  EXPECT_TRUE(manager->WaitingForGameRunning());
  Minutes(40);
  EXPECT_TRUE(Starts().empty());  // started, but the game did not run yet
  EXPECT_FALSE(manager->ChainRunning());
}

TEST_F(IncidentManagerTest, ConsecutiveDrawsOfTheChainLieTenToTwentyNineGameMinutesApart) {
  IncidentManager* manager = MakeManager({1.0f});
  manager->StartIncidents();
  LogCapture log;
  // Taken before the chain begins, so the first period is measured like the later ones.
  const std::int32_t start = clock->TimeStamp();
  SetRunning(true);
  EXPECT_TRUE(manager->ChainRunning());
  EXPECT_FALSE(manager->WaitingForGameRunning());  // the listener removed itself
  // Six waits of at most 29 minutes take 174 minutes. The minute on top covers the one second that
  // a new timer may lose each time.
  Minutes(29 * 6 + 1);
  const std::vector<std::int32_t> starts = Starts();
  ASSERT_GE(starts.size(), 6u);
  std::set<std::int32_t> gaps;
  std::int32_t previous = start;
  for (std::int32_t at : starts) {
    const std::int32_t gap = at - previous;
    // A new timer becomes active at the next frame: one second of slack.
    EXPECT_GE(gap, 10 * 60);
    EXPECT_LE(gap, 29 * 60 + 1);
    // Whole minutes drop that extra second: 601 / 60 is 10, so equal periods are not taken for
    // different ones.
    gaps.insert(gap / 60);
    previous = at;
  }
  // With 20 possible lengths, six equal periods in a row have a chance of about 1 in 3 million.
  EXPECT_GT(gaps.size(), 1u) << "every period was alike";
  int expired = 0;
  for (const std::string& text : log.Texts(LogLevel::Information)) expired += text == "Incident timer expired" ? 1 : 0;
  // One expiry gives exactly one start, since the only incident is ready at any time.
  EXPECT_EQ(expired, static_cast<int>(starts.size()));
}

TEST_F(IncidentManagerTest, ALaterGameRunningOrStartStartsNoSecondChain) {
  IncidentManager* manager = MakeManager({1.0f});
  manager->MinWaitMinutes = 10;
  // The upper limit is exclusive, so limits of 10 and 11 leave 10 as the only possible wait.
  manager->MaxWaitMinutes = 11;  // every period exactly 10 minutes
  manager->StartIncidents();
  SetRunning(true);
  // A pause and a load raise GameRunning again; the scenario may start twice.
  SetRunning(false);
  SetRunning(true);
  manager->StartIncidents();
  SetRunning(false);
  SetRunning(true);
  EXPECT_FALSE(manager->WaitingForGameRunning());
  // Six periods of 10 minutes fit into 61, the last minute covering the timers' delays. A second
  // chain would bring the count to about twelve.
  Minutes(61);
  EXPECT_EQ(Starts().size(), 6u);
}

TEST_F(IncidentManagerTest, ARemovedManagerDrawsNoMore) {
  IncidentManager* manager = MakeManager({1.0f});
  manager->StartIncidents();
  platform::engine::Object::Destroy(manager->GetGameObject());
  // The incident went with the manager's object, so the pointer to it must not be used again.
  probes.clear();
  Frames(1);
  LogCapture log;
  // The manager was still waiting for this change when it was destroyed, so its listener has to be
  // gone by now. The 31 minutes then exceed the longest wait.
  SetRunning(true);
  Minutes(31);
  EXPECT_FALSE(log.Contains(LogLevel::Information, "Incident timer expired"));
}

}  // namespace
