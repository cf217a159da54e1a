/*
 * Checks how global signals keep their listeners and call them. The tests fetch a signal by its
 * class through Signals::Get, add methods or lambdas that write to the fixture's journal,
 * dispatch, and compare the journal with the exact sequence expected. Since a signal instance is
 * shared by whoever asks for its class, listeners from one step are still there in the next unless
 * they are removed or the engine is reset. The middle tests change the listener list or throw
 * while a dispatch is running, and the last one ties listening to the life of a component.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Signals.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;

namespace {

// Signal classes declared inside their owner, as the game declares them.
struct Panel {
  class SignalCmd_Refresh : public Signal<> {};
  class SignalCmd_Show : public Signal<bool> {};
  class SignalInfo_Scored : public Signal<std::string, int> {};
  class SignalInfo_Budget : public Signal<std::string, int, int> {};
  // Same arguments as SignalCmd_Show, but a signal of its own.
  class SignalCmd_Hide : public Signal<bool> {};
};

using SignalsTest = EngineTest;

// A listener with methods, noting each call in a journal.
struct Listener {
  // Not owned: the journal belongs to the fixture and must outlive the listener. The struct has no
  // constructor, so the tests can fill it with braces, also as a base class.
  Journal* journal;
  std::string name;
  void OnRefresh() { journal->push_back(name + ".Refresh"); }
  void OnShow(bool show) { journal->push_back(name + ".Show(" + (show ? "true" : "false") + ")"); }
};

TEST_F(SignalsTest, EachSignalClassHasOneGlobalInstanceWhoseListenersRunInTheOrderAdded) {
  auto& show = Signals::Get<Panel::SignalCmd_Show>();
  EXPECT_EQ(&show, &Signals::Get<Panel::SignalCmd_Show>());
  // The two signals are of different classes, so their addresses can be compared only after a cast
  // to void*.
  EXPECT_NE(static_cast<void*>(&show), static_cast<void*>(&Signals::Get<Panel::SignalCmd_Hide>()));
  // Looks for a part of the name, so that an enclosing namespace in front of it does not matter.
  EXPECT_NE(show.Name().find("Panel::SignalCmd_Show"), std::string::npos) << show.Name();

  Listener first{&journal, "first"};
  Listener second{&journal, "second"};
  // The second listener is added before the first on purpose: the journal then shows the order of
  // adding and not, say, the order of declaration.
  Signals::Get<Panel::SignalCmd_Refresh>().AddListener(&second, &Listener::OnRefresh);
  Signals::Get<Panel::SignalCmd_Refresh>().AddListener(&first, &Listener::OnRefresh);
  show.AddListener(&first, &Listener::OnShow);
  // A lambda between two methods shows that both kinds of listener share one order.
  show.AddListener([this](bool s) { journal.push_back(std::string("lambda.Show(") + (s ? "true" : "false") + ")"); });
  show.AddListener(&second, &Listener::OnShow);
  Signals::Get<Panel::SignalInfo_Scored>().AddListener(
      [this](const std::string& text, int points) { journal.push_back(text + " " + std::to_string(points)); });
  Signals::Get<Panel::SignalInfo_Budget>().AddListener([this](const std::string& reason, int amount, int budget) {
    journal.push_back(reason + " " + std::to_string(amount) + " " + std::to_string(budget));
  });

  Signals::Get<Panel::SignalCmd_Refresh>().Dispatch();
  show.Dispatch(true);
  Signals::Get<Panel::SignalCmd_Hide>().Dispatch(false);  // nobody listens to this one
  Signals::Get<Panel::SignalInfo_Scored>().Dispatch("Gute Frage", 25);
  Signals::Get<Panel::SignalInfo_Budget>().Dispatch("IncreaseBudget", 500, 1500);
  // Seven entries from five dispatches: 2 for the refresh, 3 for the show, 0 for the hide, and 1
  // for each of the two with text.
  EXPECT_EQ(journal, (Journal{"second.Refresh", "first.Refresh", "first.Show(true)", "lambda.Show(true)",
                              "second.Show(true)", "Gute Frage 25", "IncreaseBudget 500 1500"}));
}

TEST_F(SignalsTest, AReceiverAndMethodListenOnceAndAreRemovedByTheSamePair) {
  auto& show = Signals::Get<Panel::SignalCmd_Show>();
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  // An id of 0 is the answer for "nothing was added", as the empty handler and the null receiver
  // below get it, so a real listener must have another one.
  const SignalListenerId id = show.AddListener(&a, &Listener::OnShow);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(show.AddListener(&a, &Listener::OnShow), id);  // kept once
  show.AddListener(&b, &Listener::OnShow);
  EXPECT_EQ(show.ListenerCount(), 2u);
  EXPECT_TRUE(show.HasListener(&a, &Listener::OnShow));
  EXPECT_EQ(show.AddListener(Signal<bool>::Handler()), 0u);  // an empty handler adds nothing
  // The cast gives the null pointer a type, which the call needs to match receiver and method.
  EXPECT_EQ(show.AddListener(static_cast<Listener*>(nullptr), &Listener::OnShow), 0u);

  show.Dispatch(true);
  EXPECT_TRUE(show.RemoveListener(&a, &Listener::OnShow));
  EXPECT_FALSE(show.RemoveListener(&a, &Listener::OnShow));  // already gone
  // The pair and the id name the same entry. Once it is removed by the pair, the old id finds
  // nothing and the call reports false.
  EXPECT_FALSE(show.RemoveListener(id));
  EXPECT_FALSE(show.HasListener(&a, &Listener::OnShow));
  show.Dispatch(false);
  // The entry "a.Show(true)" appears once although the pair was added twice, and a is missing from
  // the second dispatch.
  EXPECT_EQ(journal, (Journal{"a.Show(true)", "b.Show(true)", "b.Show(false)"}));

  // Removal by id, and of everything a receiver listens with.
  journal.clear();
  // A lambda has no receiver to be found by, so its id is kept for the removal.
  const SignalListenerId lambda = show.AddListener([this](bool) { journal.push_back("lambda"); });
  auto& refresh = Signals::Get<Panel::SignalCmd_Refresh>();
  refresh.AddListener(&b, &Listener::OnRefresh);
  EXPECT_FALSE(refresh.RemoveListener(lambda));  // an id of another signal
  EXPECT_TRUE(show.RemoveListener(lambda));
  // A receiver is removed per signal: b listens to both, and each call takes out and counts the
  // one entry in its own signal.
  EXPECT_EQ(show.RemoveListeners(&b), 1u);
  EXPECT_EQ(refresh.RemoveListeners(&b), 1u);
  show.Dispatch(true);
  refresh.Dispatch();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(show.ListenerCount(), 0u);

  // A method of a base class, on a receiver of a class derived from it.
  struct Counter {
    // This member gives the first base a size, so the Listener part of a LoudListener lies behind
    // it. A pointer to the whole object and a pointer to its Listener part then hold different
    // addresses, although they mean the same receiver.
    int calls = 0;
  };
  struct LoudListener : Counter, Listener {
    LoudListener(Journal* j) : Listener{j, "loud"} {}
  };
  LoudListener loud(&journal);
  const SignalListenerId loudId = show.AddListener(&loud, &Listener::OnShow);
  // Gives the address of the Listener part where the line above gave that of the whole object.
  // Getting the same id back means the two were recognised as one receiver; a plain comparison of
  // the addresses passed in would have added a second entry.
  EXPECT_EQ(show.AddListener(static_cast<Listener*>(&loud), &Listener::OnShow), loudId);  // the same listener
  EXPECT_TRUE(show.HasListener(&loud, &Listener::OnShow));
  show.Dispatch(true);
  EXPECT_EQ(journal, (Journal{"loud.Show(true)"}));
  // Here no method is given, and the address of the whole object must still find the entry.
  EXPECT_EQ(show.RemoveListeners(&loud), 1u);
  EXPECT_EQ(show.ListenerCount(), 0u);
}

// What each listener of a dispatch does to the listeners while the dispatch runs.
struct RemovalCase {
  std::string name;
  // Which of the listeners "A", "B", "C" removes which, when it is called.
  std::vector<std::pair<std::string, std::string>> removes;
  Journal firstDispatch;
  // Also tells how many listeners are left at the end, because a remaining listener writes one
  // entry per dispatch.
  Journal secondDispatch;
};

TEST_F(SignalsTest, AListenerRemovedDuringADispatchIsNotCalledAgainEvenInThatDispatch) {
  // A removal counts from the moment it is made. When C removes A, A has already run, so the first
  // dispatch shows all three and the second shows B and C. In the last case A removes B before its
  // turn, so B's own removal of C does not happen and C stays in both dispatches.
  const RemovalCase cases[] = {
      {"A removes itself", {{"A", "A"}}, {"A", "B", "C"}, {"B", "C"}},
      {"A removes the later B", {{"A", "B"}}, {"A", "C"}, {"A", "C"}},
      {"C removes the earlier A", {{"C", "A"}}, {"A", "B", "C"}, {"B", "C"}},
      {"B removes all", {{"B", "A"}, {"B", "B"}, {"B", "C"}}, {"A", "B"}, {}},
      {"A removes B, B would remove C", {{"A", "B"}, {"B", "C"}}, {"A", "C"}, {"A", "C"}},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& refresh = Signals::Get<Panel::SignalCmd_Refresh>();
    // The cases share one global signal. Listeners left by the case before would add entries, and
    // they refer to an ids map that ended with its loop pass.
    refresh.RemoveAllListeners();
    journal.clear();
    std::map<std::string, SignalListenerId> ids;
    for (const std::string name : {"A", "B", "C"}) {
      // The map is captured by reference because it is still being filled: A is added first, yet
      // by the time it runs it can look up the ids of B and C. The name is copied, since the loop
      // variable changes.
      ids[name] = refresh.AddListener([this, &c, &ids, &refresh, name] {
        journal.push_back(name);
        for (const auto& [who, whom] : c.removes) {
          // A listener may remove itself here and then go on with the loop. In "B removes all" B
          // still has to remove C after its own removal, so the signal must keep a running handler
          // alive until it returns. In the second dispatch A may try an id that is already gone,
          // which does nothing.
          if (who == name) refresh.RemoveListener(ids[whom]);
        }
      });
    }
    refresh.Dispatch();
    EXPECT_EQ(journal, c.firstDispatch);
    journal.clear();
    refresh.Dispatch();
    EXPECT_EQ(journal, c.secondDispatch);
    EXPECT_EQ(refresh.ListenerCount(), c.secondDispatch.size());
  }
}

TEST_F(SignalsTest, AListenerAddedDuringADispatchIsFirstCalledByTheNextOne) {
  auto& show = Signals::Get<Panel::SignalCmd_Show>();
  int added = 0;
  show.AddListener([&](bool s) {
    journal.push_back(std::string("adder(") + (s ? "true" : "false") + ")");
    // Adds the late listener on the first call only: added is 0 then and 1 in the second dispatch.
    // Otherwise the list would grow with each dispatch.
    if (added++ == 0) {
      show.AddListener([this](bool t) { journal.push_back(std::string("late(") + (t ? "true" : "false") + ")"); });
    }
  });
  show.Dispatch(true);
  EXPECT_EQ(journal, (Journal{"adder(true)"}));
  journal.clear();
  show.Dispatch(false);
  EXPECT_EQ(journal, (Journal{"adder(false)", "late(false)"}));

  // A dispatch from inside a listener is a dispatch of its own: it reaches
  // the listener that was added just before it.
  journal.clear();
  auto& refresh = Signals::Get<Panel::SignalCmd_Refresh>();
  bool nested = false;
  refresh.AddListener([&] {
    journal.push_back("outer");
    // The inner dispatch calls this same listener again; without this return it would start
    // dispatches without end.
    if (nested) return;
    nested = true;
    refresh.AddListener([this] { journal.push_back("added"); });
    refresh.Dispatch();
  });
  refresh.Dispatch();
  // The outer dispatch writes the first "outer", the inner one writes "outer" and "added". Back in
  // the outer dispatch the new listener is not called, as it was added after that dispatch began.
  EXPECT_EQ(journal, (Journal{"outer", "outer", "added"}));
}

TEST_F(SignalsTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  auto& show = Signals::Get<Panel::SignalCmd_Show>();
  show.AddListener([this](bool) { journal.push_back("before"); });
  // Stands between two others, so the test sees that the throw neither undoes the call before it
  // nor stops the one after it.
  show.AddListener([](bool) { throw std::runtime_error("boom"); });
  show.AddListener([this](bool) { journal.push_back("after"); });
  show.Dispatch(true);
  EXPECT_EQ(journal, (Journal{"before", "after"}));
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Exception in a listener of " + show.Name() + ": boom");
  EXPECT_EQ(show.ListenerCount(), 3u);  // it stays a listener
}

// A component that listens from creation until it is destroyed, or forgets to stop.
class ShowListener : public Probe {
public:
  ShowListener(Journal* journal, std::string label, bool removes) : Probe(journal, std::move(label)), m_removes(removes) {}
  void OnShow(bool) { Note("OnShow"); }

protected:
  // Listening starts inside AddComponent, which is why the test counts two listeners right after
  // creating the two components.
  void Awake() override { Signals::Get<Panel::SignalCmd_Show>().AddListener(this, &ShowListener::OnShow); }
  void OnDestroy() override {
    // Without the removal the signal still holds an entry for this component when it is destroyed;
    // the test expects that entry to be dropped too.
    if (m_removes) Signals::Get<Panel::SignalCmd_Show>().RemoveListener(this, &ShowListener::OnShow);
  }

private:
  bool m_removes;
};

TEST_F(SignalsTest, ADestroyedComponentIsNeverCalledAndTheResetDropsEveryListener) {
  auto& show = Signals::Get<Panel::SignalCmd_Show>();
  auto* tidy = GameObject::Create("Tidy")->AddComponent<ShowListener>(&journal, "tidy", true);
  auto* careless = GameObject::Create("Careless")->AddComponent<ShowListener>(&journal, "careless", false);
  EXPECT_EQ(show.ListenerCount(), 2u);
  show.Dispatch(true);
  EXPECT_EQ(Only("tidy.OnShow").size(), 1u);
  EXPECT_EQ(Only("careless.OnShow").size(), 1u);

  Object::Destroy(tidy->GetGameObject());
  Object::Destroy(careless->GetGameObject());
  show.Dispatch(true);  // destruction waits for the end of the frame: both still listen
  Engine::Step(0.02);
  show.Dispatch(true);
  // One entry from each of the first two dispatches; the third, after the frame, adds none.
  EXPECT_EQ(Only("tidy.OnShow").size(), 2u);
  EXPECT_EQ(Only("careless.OnShow").size(), 2u);  // not called on its freed memory
  EXPECT_EQ(show.ListenerCount(), 0u);

  int calls = 0;
  show.AddListener([&calls](bool) { ++calls; });
  Signals::Get<Panel::SignalCmd_Refresh>().AddListener([&calls] { ++calls; });
  // Drops the listeners of two different signals at once. The reference taken before the reset
  // stays usable.
  Engine::Reset();
  show.Dispatch(true);
  Signals::Get<Panel::SignalCmd_Refresh>().Dispatch();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(&show, &Signals::Get<Panel::SignalCmd_Show>());  // the instance itself stays
}

}  // namespace
