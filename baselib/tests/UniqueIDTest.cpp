/*
 * Checks the registry that hands ids to components and finds them again: how ids are built, what a
 * duplicate id does, how runtime copies are numbered, and how save data refers to components and
 * shared objects. The early tests set up a small scene, act on it and compare ids, look-ups and
 * log texts with literal values. The later ones replay seeded random operations on the registry
 * and on a plain model side by side; the last one runs two ways of registering on the same seeds
 * and compares what was seen. The manager is reached through static state, so tests that rebuild
 * it call Engine::Reset and UniqueIDManager::ResetStatics before making a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/BaseLibTypes.h"
#include "baselib/ISavable.h"
#include "baselib/SerializableDictionary.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TemplateCatalogue.h"
#include "baselib/tests/BaseLibTestSupport.h"

namespace {

using basetest::Bed;
using basetest::Frame;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Routine;
using platform::engine::TemplateCatalogue;

// Registry() dereferences Instance() without a check. Instance() returns null once the manager has
// been destroyed, so a test that destroys it has to work with the raw pointers instead, as
// WithoutRegistryComponentsWaitAndComplain does.
class UniqueIDTest : public basetest::BaseLibTest {
protected:
  // The registry, made on demand.
  UniqueIDManager& Registry() { return *UniqueIDManager::Instance(); }

};

// A template "Prefabs/Bed": a root with an authored Bed and a child "Frame"
// with a Frame.
void RegisterBedTemplate() {
  TemplateCatalogue::Register("Prefabs/Bed", [](GameObject& root) {
    // The authored id is there to be replaced: a copy made through the registry's Instantiate
    // carries a numbered id such as RuntimeID_0_Bed(Clone)_Bed.
    root.AddComponent<Bed>()->ID = "AuthoredBed";
    // The Frame sits on a child, so tests can see that one number covers a whole hierarchy and not
    // just its root.
    GameObject::Create("Frame", root.GetTransform())->AddComponent<Frame>();
  });
}

// A component without an id gets "Runtime_" + object name + "_" + class name as soon as it is
// added. Two beds on objects named "Bed 3" therefore both arrive at Runtime_Bed 3_Bed; the first
// one holds the entry, while the second keeps the text but has no entry.
TEST_F(UniqueIDTest, EmptyIdsGetRuntimeNamesAndCollisionsStayUnregistered) {
  auto* ward = GameObject::Create("Bed 3");
  auto* bed = ward->AddComponent<Bed>();
  auto* frame = ward->AddComponent<Frame>();
  auto* twin = GameObject::Create("Bed 3")->AddComponent<Bed>();
  struct Case {
    const char* name;
    UniqueID* component;
    std::string id;
    bool registered;
  };
  const Case cases[] = {
      {"first bed", bed, "Runtime_Bed 3_Bed", true},
      {"frame on the same object", frame, "Runtime_Bed 3_Frame", true},
      {"same name and class", twin, "Runtime_Bed 3_Bed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.component->ID, c.id);
    // For the twin the look-up does find something, namely the first bed, so the comparison is
    // false, which is what its row expects.
    EXPECT_EQ(Registry().GetObjectByUniqueID(c.id) == c.component, c.registered);
  }
  EXPECT_EQ(Registry().GetUniqueIDComponents<Bed>(), std::vector<Bed*>{bed});
  // Asking for the base type returns components of derived classes too, in the order they were
  // registered. The twin is absent although its ID reads the same as the first bed's.
  EXPECT_EQ(Registry().GetUniqueIDComponents<UniqueID>(), (std::vector<UniqueID*>{bed, frame}));
  EXPECT_EQ(bed->ToString(), "{ID [Runtime_Bed 3_Bed] Name[Bed 3]}");
}

// The twin's ID text equals that of the registered bed. Unregistering by text alone would throw
// out the wrong component, so the entry may go only when it belongs to the component being
// destroyed.
TEST_F(UniqueIDTest, DestroyingANeverRegisteredDuplicateKeepsTheHolder) {
  auto* bed = GameObject::Create("Bed 3")->AddComponent<Bed>();
  auto* twin = GameObject::Create("Bed 3")->AddComponent<Bed>();
  platform::engine::Object::Destroy(twin->GetGameObject());
  // Destroy is completed by the frame step; the look-up that follows is meant to see the state
  // after the twin's destruction hook has run.
  Engine::Step(0.02);
  EXPECT_EQ(Registry().GetObjectByUniqueID("Runtime_Bed 3_Bed"), bed);
  platform::engine::Object::Destroy(bed->GetGameObject());
  Engine::Step(0.02);
  EXPECT_EQ(Registry().GetObjectByUniqueID("Runtime_Bed 3_Bed"), nullptr);
  EXPECT_EQ(Registry().RegisteredCount(), 0u);
}

TEST_F(UniqueIDTest, DuplicateIdsRaiseOnlyWithShowIDErrors) {
  for (bool show : {false, true}) {
    SCOPED_TRACE(show);
    // Both passes use the name "Bed 3". Without a fresh engine and manager, the bed of the first
    // pass would still hold the id in the second, and the first creation would already be a
    // duplicate.
    Engine::Reset();
    UniqueIDManager::ResetStatics();
    Registry().ShowIDErrors = show;
    auto* bed = GameObject::Create("Bed 3")->AddComponent<Bed>();
    // Capturing starts after the first bed, so an error found here can come only from the second
    // one.
    LogCapture log;
    GameObject::Create("Bed 3")->AddComponent<Bed>();
    // The message names the holder of the id, not the newcomer. With ShowIDErrors off the
    // collision passes without this error, but the outcome in the registry is the same.
    EXPECT_EQ(log.ContainsPart(LogLevel::Error,
                               "The id [Runtime_Bed 3_Bed] is already registered as GO [Bed 3] Component [Bed]"),
              show);
    EXPECT_EQ(Registry().GetObjectByUniqueID("Runtime_Bed 3_Bed"), bed);
  }
}

// The number counts calls of Instantiate, not components: the first call gives 0 to both the root
// and its child, the second gives 1 to both, and the counter then stands at 2. Only the root's
// name has "(Clone)" in it.
TEST_F(UniqueIDTest, RuntimeObjectsAreNumberedOncePerObject) {
  RegisterBedTemplate();
  GameObject* first = Registry().Instantiate("Prefabs/Bed");
  GameObject* second = Registry().Instantiate("Prefabs/Bed");
  struct Case {
    GameObject* root;
    std::string bed, frame;
  };
  const Case cases[] = {
      {first, "RuntimeID_0_Bed(Clone)_Bed", "RuntimeID_0_Frame_Frame"},
      {second, "RuntimeID_1_Bed(Clone)_Bed", "RuntimeID_1_Frame_Frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bed);
    EXPECT_EQ(c.root->GetComponent<Bed>()->ID, c.bed);
    EXPECT_EQ(Registry().GetObjectByUniqueID(c.frame), c.root->GetComponentInChildren<Frame>());
  }
  ASSERT_EQ(Registry().RuntimeObjects().size(), 2u);
  EXPECT_EQ(Registry().RuntimeObjects()[1].Path, "Prefabs/Bed");
  EXPECT_EQ(Registry().RuntimeObjects()[1].ID, "RuntimeID_1_Bed(Clone)_Bed");
  EXPECT_EQ(Registry().ObjectIdCounter(), 2);
  // The flag has to be down again after the call, or components created later by other means would
  // be taken for parts of a runtime object.
  EXPECT_FALSE(Registry().Instantiating());

  // Unregistering the root's id drops its runtime entry.
  Registry().Destroy(first->GetComponent<Bed>());
  // No Engine::Step lies between Destroy and these checks. The registry has to drop the ids of the
  // whole hierarchy at once, including that of the child Frame, rather than leave it to the
  // destruction hooks.
  EXPECT_EQ(Registry().RuntimeObjects().size(), 1u);
  EXPECT_EQ(Registry().GetObjectByUniqueID("RuntimeID_0_Frame_Frame"), nullptr);
}

// A bed whose creation builds a nested runtime object and wakes a component
// outside its own hierarchy.
class Ward : public UniqueID {
public:
  // Runs while the outer Instantiate is still under way. The nested call takes a number of its
  // own, the Janitor lies outside the hierarchy and gets a plain id, and the Frame added last must
  // be back under the outer number. The order matters: late comes after nested, so it shows that
  // the outer prefix is restored.
  void Initialize() override {
    nested = UniqueIDManager::Instance()->Instantiate("Prefabs/Bed", {}, {}, GetTransform());
    outside = GameObject::Create("Janitor")->AddComponent<Frame>();
    late = GetGameObject()->AddComponent<Frame>();
  }
  GameObject* nested = nullptr;
  Frame* outside = nullptr;
  Frame* late = nullptr;
};

TEST_F(UniqueIDTest, RuntimePrefixStaysInsideItsHierarchyAndSurvivesNesting) {
  RegisterBedTemplate();
  TemplateCatalogue::Register("Prefabs/Ward", [](GameObject& root) { root.AddComponent<Ward>(); });
  GameObject* ward = Registry().Instantiate("Prefabs/Ward");
  Ward* w = ward->GetComponent<Ward>();
  EXPECT_EQ(w->ID, "RuntimeID_0_Ward(Clone)_Ward");
  // The outer object took number 0 before its Initialize ran, so the nested bed gets 1.
  EXPECT_EQ(w->nested->GetComponent<Bed>()->ID, "RuntimeID_1_Bed(Clone)_Bed");
  EXPECT_EQ(w->outside->ID, "Runtime_Janitor_Frame");
  EXPECT_EQ(w->late->ID, "RuntimeID_0_Ward(Clone)_Frame");
  // Two calls of Instantiate, two entries: the Janitor and the late Frame add none.
  EXPECT_EQ(Registry().RuntimeObjects().size(), 2u);
}

TEST_F(UniqueIDTest, MissingTemplatesRaiseAndCountNothing) {
  EXPECT_THROW(
      {
        try {
          Registry().Instantiate("Prefabs/Nothing");
        } catch (const platform::Exception& e) {
          EXPECT_EQ(e.MessageText(), "Could not find the resource [Prefabs/Nothing]");
          // Rethrown after the text has been compared, because EXPECT_THROW around the block still
          // has to see the exception and its type.
          throw;
        }
      },
      platform::Exception);
  // The failed call must not use up a number: the next object made would still be RuntimeID_0.
  EXPECT_EQ(Registry().ObjectIdCounter(), 0);
  EXPECT_TRUE(Registry().RuntimeObjects().empty());
}

// Runs a routine by hand across frames and keeps its last yielded object.
class Loader : public platform::engine::ScriptBehaviour {
public:
  // Holds the object of the latest yield that carried a handle, and stays unset until one arrives.
  Handle<GameObject> result;
  bool done = false;
  // Steps the inner routine by hand and gives up one frame after each of its steps. The key is
  // taken by value because the coroutine outlives the call that started it; a reference could
  // dangle after the first suspension. done is set only after MoveNext has returned false, so a
  // load that breaks off leaves it false.
  Routine Load(std::string key) {
    Routine inner = UniqueIDManager::InstantiateAsync(std::move(key), {}, {}, nullptr);
    while (inner.MoveNext()) {
      // ValueAs gives null for a yield of another type, such as a plain wait, and result then
      // keeps what it had.
      if (auto* h = inner.Current().ValueAs<Handle<GameObject>>()) result = *h;
      co_yield nullptr;
    }
    done = true;
  }
};

TEST_F(UniqueIDTest, AsynchronousCreationYieldsTheNewObject) {
  RegisterBedTemplate();
  // Called for its effect alone: the manager exists before the static InstantiateAsync is used.
  Registry();
  auto* loader = GameObject::Create("Loader")->AddComponent<Loader>();
  LogCapture log;
  loader->StartCoroutine(loader->Load("Prefabs/Bed"));
  // At most four frames, so a load that never ends fails the assertion below instead of hanging
  // the test.
  for (int i = 0; i < 4 && !loader->done; ++i) Engine::Step(0.02);
  ASSERT_TRUE(loader->done);
  ASSERT_TRUE(loader->result);
  EXPECT_EQ(loader->result->GetComponent<Bed>()->ID, "RuntimeID_0_Bed(Clone)_Bed");
  EXPECT_TRUE(log.Contains(LogLevel::Information, "UniqueIDManager Loading parvane: Prefabs/Bed 0"));

  auto* failing = GameObject::Create("Loader")->AddComponent<Loader>();
  failing->StartCoroutine(failing->Load("Prefabs/Nothing"));
  for (int i = 0; i < 4; ++i) Engine::Step(0.02);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Could not find the ressource with key [Prefabs/Nothing]"));
  // After four frames the statement behind the loop in Load has not been reached: a failed load
  // does not look like a finished one. The error appears in the log, as there is no caller left to
  // catch it.
  EXPECT_FALSE(failing->done);
}

// Only the digits behind "RuntimeID_" change. In RuntimeID_7_Bed_Frame_Bed the rest contains
// underscores itself, so the id has to be cut after the number and not split into a fixed count of
// parts; 7 to 3 gives RuntimeID_3_Bed_Frame_Bed.
TEST_F(UniqueIDTest, RenumberingKeepsObjectAndClassParts) {
  struct Case {
    std::string id;
    int to;
    std::string renamed;
  };
  const Case cases[] = {
      {"RuntimeID_7_Bed_Frame_Bed", 3, "RuntimeID_3_Bed_Frame_Bed"},
      {"RuntimeID_12_Patient_Prefab(Clone)_PatientController", 0, "RuntimeID_0_Patient_Prefab(Clone)_PatientController"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto* go = GameObject::Create("Bed");
    auto* bed = go->AddComponent<Bed>();
    // The new bed is first registered as Runtime_Bed_Bed. Rename demands a registered component,
    // and it also frees that id again, so the bed of the next case can register under the same
    // name.
    Registry().Rename(bed, c.id);
    Registry().SetObjectID(go, c.to);
    EXPECT_EQ(bed->ID, c.renamed);
    EXPECT_EQ(Registry().GetObjectByUniqueID(c.renamed), bed);
    EXPECT_EQ(Registry().GetObjectByUniqueID(c.id), nullptr);
    EXPECT_EQ(UniqueIDManager::GetObjectID(c.renamed), c.to);
  }
  auto* plain = GameObject::Create("Plain")->AddComponent<Bed>();
  // An id without a number cannot be renumbered: the call throws and leaves both the text and the
  // entry alone.
  EXPECT_THROW(Registry().SetObjectID(plain->GetGameObject(), 1), platform::Exception);
  EXPECT_EQ(plain->ID, "Runtime_Plain_Bed");
  EXPECT_THROW(UniqueIDManager::GetObjectID("Runtime_Plain_Bed"), platform::Exception);
}

TEST_F(UniqueIDTest, RenumberingLogsWhatItCannotFind) {
  auto* a = GameObject::Create("A")->AddComponent<Bed>();
  auto* b = GameObject::Create("B")->AddComponent<Bed>();
  Registry().Rename(a, "RuntimeID_1_A_Bed");
  Registry().Rename(b, "RuntimeID_2_A_Bed");
  LogCapture log;
  // Number 1 would turn b's id into RuntimeID_1_A_Bed, which a holds. Unlike Rename, which throws
  // on a taken id, renumbering logs an error and carries on; a keeps its entry.
  Registry().SetObjectID(b->GetGameObject(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RegisteredComponents already contains key: RuntimeID_1_A_Bed"));
  EXPECT_EQ(Registry().GetObjectByUniqueID("RuntimeID_1_A_Bed"), a);
  Registry().IgnoreUniqueID(a->ID);
  // a still has its ID text but no entry. Renumbering reports that the old id is not in the table
  // and yet enters the component under the new one, so this call also brings a forgotten component
  // back.
  Registry().SetObjectID(a->GetGameObject(), 5);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Did not found the game object for ID [RuntimeID_1_A_Bed] in the registeredComponents list"));
  EXPECT_EQ(Registry().GetObjectByUniqueID("RuntimeID_5_A_Bed"), a);
}

// Rename must check everything before it changes anything. After a failure the ID text and the
// table still agree for both components.
TEST_F(UniqueIDTest, RenameToATakenIdChangesNothing) {
  auto* a = GameObject::Create("A")->AddComponent<Bed>();
  auto* b = GameObject::Create("B")->AddComponent<Bed>();
  try {
    Registry().Rename(a, b->ID);
    // Reached only when Rename did not throw; FAIL ends the test there, so the catch block is the
    // one way on.
    FAIL();
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.MessageText(), "The key [Runtime_B_Bed] is already registered");
  }
  EXPECT_EQ(a->ID, "Runtime_A_Bed");
  EXPECT_EQ(Registry().GetObjectByUniqueID("Runtime_A_Bed"), a);
  EXPECT_EQ(Registry().GetObjectByUniqueID("Runtime_B_Bed"), b);

  // Forgetting an id removes the entry and leaves a->ID as it was. The target "Free" is not taken,
  // so the second failure comes from the source alone, and the message names the old id.
  Registry().IgnoreUniqueID(a->ID);
  try {
    Registry().Rename(a, "Free");
    FAIL();
  } catch (const platform::Exception& e) {
    EXPECT_TRUE(e.MessageText().find("[Runtime_A_Bed]") != std::string::npos);
    EXPECT_TRUE(e.MessageText().ends_with(" , which is not registered"));
  }
}

TEST_F(UniqueIDTest, IgnoredIdsAreNeitherFoundNorKept) {
  std::vector<std::string> lines;
  // The Logger is set before the beds are made. The exact comparison below therefore also shows
  // that registering writes nothing to it, and that forgetting writes one line per id in the order
  // given.
  Registry().Logger = [&](UniqueIDManager::LogType type, const std::string& text) {
    EXPECT_EQ(type, UniqueIDManager::LogType::GSM);
    lines.push_back(text);
  };
  auto* a = GameObject::Create("A")->AddComponent<Bed>();
  auto* b = GameObject::Create("B")->AddComponent<Bed>();
  Registry().IgnoreUniqueIDs({a->ID, b->ID});
  EXPECT_EQ(lines, (std::vector<std::string>{"Ignore uID [Runtime_A_Bed]", "Ignore uID [Runtime_B_Bed]"}));
  EXPECT_EQ(Registry().RegisteredCount(), 0u);
}

// A component whose destruction hook forgets to call the base.
class Careless : public UniqueID {
protected:
  // Without the base hook nothing unregisters the id when the engine destroys the object, so the
  // entry outlives its component until CheckRegisteredComponents or Reset removes it.
  void OnDestroy() override {}
};

// By the time of the check the table holds two entries: the bed, now "Moved", and the dead
// Runtime_Lost_Careless. The check removes the dead one, which leaves 1. A runtime object that
// cannot be found is merely reported; its entry stays in the list.
TEST_F(UniqueIDTest, CheckDropsDestroyedComponentsAndReportsMissingRuntimeObjects) {
  RegisterBedTemplate();
  GameObject* bed = Registry().Instantiate("Prefabs/Bed");
  Registry().IgnoreUniqueID("RuntimeID_0_Frame_Frame");
  auto* careless = GameObject::Create("Lost")->AddComponent<Careless>();
  platform::engine::Object::Destroy(careless->GetGameObject());
  Engine::Step(0.02);
  // Rename changes the id in the table but not in the list of runtime objects, which still says
  // RuntimeID_0_Bed(Clone)_Bed. That mismatch is what the second report is about.
  Registry().Rename(bed->GetComponent<Bed>(), "Moved");
  LogCapture log;
  Registry().CheckRegisteredComponents();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "The registered ID [Runtime_Lost_Careless] does not exist anymore. We will delete for you "
                           "now, but this is most likely an error that should be fixed"));
  EXPECT_EQ(Registry().RegisteredCount(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Runtime object [RuntimeID_0_Bed(Clone)_Bed] is not present in the current scene"));
  EXPECT_EQ(Registry().RuntimeObjects().size(), 1u);
}

// Registering, unregistering, renaming, forgetting, destroying (also
// components that leave their id behind), checking and resetting in a
// seeded order keeps the registry as an insertion-ordered dictionary of the
// old rules: the same components in the same order, the same count, the same
// answers by id, the same failures and the same check reports.
TEST_F(UniqueIDTest, TheRegistryAnswersAsAnOrderedDictionaryOverSeededRuns) {
  for (unsigned seed : {21u, 22u, 23u, 24u, 25u, 26u}) {
    SCOPED_TRACE(seed);
    // Careless components destroyed at the end of a run leave entries behind. Clearing the table
    // makes the registry start level with the empty model.
    Registry().Reset();
    std::mt19937 rng(seed);
    // The raw output of mt19937 is fixed by the standard, while the results of the library's
    // distributions are not, so a failing seed gives the same steps everywhere. n must be above
    // zero, as it is the divisor.
    auto draw = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // The old container; a component destroyed without unregistering
    // stays as null.
    Serialization::SerializableDictionary<std::string, UniqueID*> model;
    std::vector<UniqueID*> live;
    // Needs a non-empty list. The first branch of a step creates a bed whenever live is empty, so
    // the later branches may call this freely.
    auto pickLive = [&] { return live[static_cast<std::size_t>(draw(static_cast<int>(live.size())))]; };
    // About three in four ids have the form a new Bed gets, so they often hit entries; the rest
    // can come only from a rename. Forty-eight numbers are few enough for frequent collisions.
    auto someId = [&] {
      const int k = draw(48);
      return draw(4) == 0 ? "Renamed " + std::to_string(k) : "Runtime_Bed " + std::to_string(k) + "_Bed";
    };
    auto unregister = [&](UniqueID* u) {
      // Checks the holder and not just the key, since a duplicate that never got in carries the
      // same text.
      if (const auto* held = model.Find(u->ID); held != nullptr && *held == u) model.Remove(u->ID);
    };
    auto dies = [&](UniqueID* u, bool careless) {
      if (!careless) {
        unregister(u);
      } else if (const auto* held = model.Find(u->ID); held != nullptr && *held == u) {
        // The key stays and its value becomes null: it still counts in RegisteredCount and still
        // blocks the id for newcomers, but no component stands behind it.
        model.Set(u->ID, nullptr);
      }
      std::erase(live, u);
    };
    auto expected = [&] {
      std::vector<UniqueID*> order;
      for (const auto& [id, u] : model)
        if (u != nullptr) order.push_back(u);
      return order;
    };
    for (int step = 0; step < 500; ++step) {
      // The weights out of 100: 34 create, 10 unregister, 12 rename, 8 forget, 10 destroy through
      // the engine, 10 destroy through the registry, 6 check, 1 reset. The remaining 9 change
      // nothing and merely compare.
      const int roll = draw(100);
      if (roll < 34 || live.empty()) {
        GameObject* go = GameObject::Create("Bed " + std::to_string(draw(48)));
        UniqueID* u = draw(5) == 0 ? static_cast<UniqueID*>(go->AddComponent<Careless>()) : go->AddComponent<Bed>();
        // First come, first served: a taken id leaves the model as it was, also when the entry
        // belongs to a dead component. The newcomer joins live all the same, so later steps also
        // act on unregistered components.
        if (!model.ContainsKey(u->ID)) model.Set(u->ID, u);
        live.push_back(u);
      } else if (roll < 44) {
        UniqueID* u = pickLive();
        unregister(u);
        Registry().UnregisterID(u);
      } else if (roll < 56) {
        UniqueID* u = pickLive();
        const std::string newId = someId();
        const auto* held = model.Find(u->ID);
        const bool mine = held != nullptr && *held == u;
        // Worked out before the call, because Rename changes u->ID. It fails when u does not hold
        // its own id, or when the new id is another one that is taken. Renaming a holder to the id
        // it already has succeeds and changes nothing.
        const bool fails = !mine || (newId != u->ID && model.ContainsKey(newId));
        const std::string oldId = u->ID;
        bool failed = false;
        try {
          Registry().Rename(u, newId);
        } catch (const platform::Exception&) {
          failed = true;
        }
        ASSERT_EQ(failed, fails) << "step " << step;
        if (!fails && newId != oldId) {
          // Removed and set again rather than changed in place, so the component comes back as a
          // new entry and loses its old position in the order.
          model.Remove(oldId);
          model.Set(newId, u);
        }
        EXPECT_EQ(u->ID, fails ? oldId : newId);
      } else if (roll < 64) {
        const std::string id = someId();
        model.Remove(id);
        Registry().IgnoreUniqueID(id);
      } else if (roll < 74) {
        UniqueID* u = pickLive();
        // The model goes first: it reads the ID and the class of u, which may be gone once the
        // frame has ended.
        dies(u, dynamic_cast<Careless*>(u) != nullptr);
        platform::engine::Object::Destroy(u->GetGameObject());
        // A step of zero seconds ends the frame, and with it the pending destruction, without
        // moving time on.
        Engine::Step(0.0);
      } else if (roll < 84) {
        UniqueID* u = pickLive();
        // The registry's own Destroy unregisters before the object dies. Even a Careless component
        // leaves nothing behind here, unlike in the branch above; dies then finds no entry to turn
        // into null.
        unregister(u);
        dies(u, dynamic_cast<Careless*>(u) != nullptr);
        Registry().Destroy(u);
        Engine::Step(0.0);
      } else if (roll < 90) {
        std::vector<std::string> reports;
        std::vector<std::string> gone;
        for (const auto& [id, u] : model)
          if (u == nullptr) gone.push_back(id);
        // The dead ids were collected beforehand, because removing from the model while walking
        // through it would upset the iteration. The reports are expected in the order of the
        // table. No runtime objects are made in this test, so these are the sole errors a check
        // can log.
        for (const std::string& id : gone) {
          reports.push_back("The registered ID [" + id +
                            "] does not exist anymore. We will delete for you now, but this is most likely an "
                            "error that should be fixed");
          model.Remove(id);
        }
        LogCapture log;
        Registry().CheckRegisteredComponents();
        EXPECT_EQ(log.Texts(LogLevel::Error), reports) << "step " << step;
      } else if (roll < 91) {
        // The components live on with their ids but without entries, so the following steps
        // unregister and rename components the registry no longer knows.
        Registry().Reset();
        model.Clear();
      }
      ASSERT_EQ(Registry().GetUniqueIDComponents<UniqueID>(), expected()) << "step " << step;
      // The count includes entries of dead components, while the list above leaves them out;
      // comparing both tells a dead entry from a removed one.
      ASSERT_EQ(Registry().RegisteredCount(), model.Count()) << "step " << step;
      for (int probe = 0; probe < 3; ++probe) {
        const std::string id = someId();
        const auto* held = model.Find(id);
        // An id unknown to the table and one whose component has died both answer null.
        EXPECT_EQ(Registry().GetObjectByUniqueID(id), held != nullptr ? *held : nullptr) << id;
      }
    }
    for (UniqueID* u : live) platform::engine::Object::Destroy(u->GetGameObject());
    Engine::Step(0.0);
  }
}

TEST_F(UniqueIDTest, ResetStartsNumbersAgainAndSetsTheRunLevel) {
  RegisterBedTemplate();
  EXPECT_EQ(Registry().State(), GameStates::Initializing);
  Registry().Instantiate("Prefabs/Bed");
  Registry().Reset();
  EXPECT_EQ(Registry().State(), GameStates::Resetted);
  EXPECT_EQ(Registry().ObjectIdCounter(), 0);
  EXPECT_EQ(Registry().RegisteredCount(), 0u);
  EXPECT_TRUE(Registry().RuntimeObjects().empty());
  // Reset emptied the table and set the counter back, so the id that the first object received is
  // free and can be given out again without a collision.
  EXPECT_EQ(Registry().Instantiate("Prefabs/Bed")->GetComponent<Bed>()->ID, "RuntimeID_0_Bed(Clone)_Bed");
}

TEST_F(UniqueIDTest, WithoutRegistryComponentsWaitAndComplain) {
  UniqueIDManager* first = UniqueIDManager::Instance();
  ASSERT_NE(first, nullptr);
  platform::engine::Object::Destroy(first->GetGameObject());
  Engine::Step(0.02);
  // Once the manager has been destroyed, Instance() gives null instead of making another one on
  // demand.
  EXPECT_EQ(UniqueIDManager::Instance(), nullptr);

  LogCapture log;
  auto* bed = GameObject::Create("Bed")->AddComponent<Bed>();
  std::vector<int> complaints;
  for (int frame = 1; frame <= 26; ++frame) {
    Engine::Step(0.02);
    if (log.Contains(LogLevel::Error, "RETRY COUNTER!")) complaints.push_back(frame);
    // Cleared each frame, so that a complaint counts for the frame it was logged in and not for
    // the ones after it.
    log.Clear();
  }
  // The first twenty frames pass quietly; from then on the waiting component complains in every
  // second frame. Its id stays unset for as long as it has not registered.
  EXPECT_EQ(complaints, (std::vector<int>{21, 23, 25}));
  EXPECT_TRUE(bed->ID.empty());

  // A scene brings its own registry: the waiting component registers.
  auto* second = GameObject::Create("UniqueIDManager")->AddComponent<UniqueIDManager>();
  EXPECT_EQ(UniqueIDManager::Instance(), second);
  // Retries come two frames apart, going by the complaints above, so two steps give the waiting
  // component its next chance to register.
  Engine::Step(0.02);
  Engine::Step(0.02);
  EXPECT_EQ(second->GetObjectByUniqueID("Runtime_Bed_Bed"), bed);
}

TEST_F(UniqueIDTest, TreeIdHelpersStoreAndFindComponents) {
  auto* bed = GameObject::Create("Bed")->AddComponent<Bed>();
  XmlData node;
  // The cast selects the overload for components, as Add takes strings too. A null component
  // writes no node at all, so a later reader finds the key absent.
  EXPECT_EQ(node.Add("none", static_cast<const UniqueID*>(nullptr)), nullptr);
  EXPECT_FALSE(node.Contains("none"));
  node.Add("bed", bed);
  // Runtime_Gone_Bed was never registered, so this key exists in the node while its id leads
  // nowhere.
  node.Add("stale", "Runtime_Gone_Bed");
  node.Add("empty", "");
  struct Case {
    const char* key;
    UniqueID* found;
  };
  const Case cases[] = {{"bed", bed}, {"stale", nullptr}, {"empty", nullptr}, {"absent", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int calls = 0;
    EXPECT_EQ(node.GetUniqueID(c.key, [&](UniqueID* u) {
      ++calls;
      EXPECT_EQ(u, c.found);
    }),
              c.found);
    // The callback runs once for a component that was found and not at all otherwise, so callers
    // need no null check inside it.
    EXPECT_EQ(calls, c.found ? 1 : 0);
  }

  for (bool loadFirst : {true, false}) {
    SCOPED_TRACE(loadFirst);
    SaveGameData record;
    record.Save_uID_Ref("bed", bed, loadFirst);
    record.Save_uID_Ref("none", nullptr, loadFirst);
    EXPECT_EQ(record.XmlData->GetStr("bed"), "Runtime_Bed_Bed");
    EXPECT_FALSE(record.XmlData->Contains("none"));
    // With loadFirst the id is also listed as required, next to being stored in the tree. The null
    // reference saved before adds to neither, so the list has exactly one entry.
    EXPECT_EQ(record.RequiredObjects, loadFirst ? std::vector<std::string>{"Runtime_Bed_Bed"} : std::vector<std::string>{});
    EXPECT_EQ(LoadGameData(&record).Load_uID_Ref("bed"), bed);
  }
}

TEST_F(UniqueIDTest, FirstRunIsFalseWhileASaveGameIsPending) {
  EXPECT_TRUE(UniqueIDManager::FirstRun());
  UniqueIDManager::pathToLoad = "KOVANT/Notfall_27_12_2026_17_30.ksg";
  EXPECT_FALSE(UniqueIDManager::FirstRun());
  // pathToLoad is static and FirstRun reads it anew on each call, so putting the value back is
  // enough to turn the answer round.
  UniqueIDManager::pathToLoad = "";
  EXPECT_TRUE(UniqueIDManager::FirstRun());
}

TEST_F(UniqueIDTest, LoadingExceptionNamesTheComponent) {
  auto* bed = GameObject::Create("Bed 3")->AddComponent<Bed>();
  // The text is put together from the component's id, its class and the name of its object,
  // followed by the message passed in.
  LoadingException e(bed, "missing key");
  EXPECT_EQ(e.ToString(), "Loading ID [Runtime_Bed 3_Bed] component [Bed] GO [Bed 3] Msg: missing key");
}

TEST_F(UniqueIDTest, SaveBlocksAreHeldUntilFreed) {
  auto a = Registry().BlockSave("writing evaluation");
  auto b = Registry().BlockSave("loading case");
  EXPECT_EQ(Registry().HeldSaveBlocks().size(), 2u);
  EXPECT_EQ(a->info(), "writing evaluation");
  EXPECT_NE(a->block_id_DONOTUSE, b->block_id_DONOTUSE);
  a->Free();
  // The pointers themselves are compared: freeing a takes out its own block, and the one still
  // held is the very object that BlockSave returned as b.
  EXPECT_EQ(Registry().HeldSaveBlocks(), std::vector<std::shared_ptr<UniqueIDManager::BlockInfo>>{b});
}

}  // namespace

// ---- The reference table of shared plain objects.

// A shared memo, saved by reference with its own record.
class Memo : public platform::Reflectable, public ISavable {
public:
  std::string text;
  // A missing record and a record without a "text" entry lead to the same result, so loading does
  // not depend on either being there.
  void Load(const Ptr<XmlData>& data) override { text = data ? data->GetStr("text").value_or("") : ""; }
  Ptr<XmlData> Save() override {
    auto node = std::make_shared<XmlData>();
    node->Add("text", Str(text));
    return node;
  }
};

// The type registry is global to the process, and the once_flag keeps a second call from adding
// the module again. Namespace and class together give the type name "Test.Memo", which a hand-made
// entry below has to use for the object to be created.
void RegisterMemo() {
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("baselib_uniqueid_test", [](platform::TypeModule& m) {
      m.Class<Memo>("Memo").Namespace("Test");
    });
  });
}

// The text a saved entry of the table holds.
std::string SavedText(const UniqueIDManager::ObjectInfo& e) {
  // A saved entry keeps the object's own record one level down, under "Data"; the node above it
  // carries the type name.
  const Ptr<XmlData> data = e.data ? e.data->GetXmlData("Data") : nullptr;
  return data ? data->GetStr("text").value_or("") : "";
}

TEST_F(UniqueIDTest, TheReferenceTableAnswersAsASearchInTableOrderAlsoWhenChangedFromOutside) {
  RegisterMemo();
  UniqueIDManager& r = Registry();
  constexpr int kMemos = 40;
  std::vector<std::shared_ptr<Memo>> memos;
  std::vector<std::string> ids;
  for (int i = 0; i < kMemos; ++i) {
    memos.push_back(std::make_shared<Memo>());
    memos.back()->text = "Memo " + std::to_string(i);
    ids.push_back(r.SaveReference(memos.back()));
  }
  // Saving again counts the reference of the same entry, in any order.
  for (int i = kMemos - 1; i >= 0; --i) EXPECT_EQ(r.SaveReference(memos[static_cast<std::size_t>(i)]), ids[static_cast<std::size_t>(i)]);
  ASSERT_EQ(r.objects_to_save.size(), static_cast<std::size_t>(kMemos));
  for (const auto& e : r.objects_to_save) EXPECT_EQ(e.counter, 2) << e.ID;

  // An entry whose object was dropped in place no longer stands for it: the
  // object gets a new entry of its own.
  r.objects_to_save[5].Reference.reset();
  const std::string again = r.SaveReference(memos[5]);
  EXPECT_NE(again, ids[5]);
  ASSERT_EQ(r.objects_to_save.size(), static_cast<std::size_t>(kMemos + 1));
  EXPECT_EQ(r.objects_to_save.back().ID, again);
  EXPECT_EQ(r.objects_to_save.back().counter, 1);
  // The abandoned entry keeps its id, its count and its saved record, so the references already
  // written with ids[5] can still be loaded.
  EXPECT_EQ(r.objects_to_save[5].counter, 2);

  // A load in a new session: the table is refilled from outside in another
  // order, a repeated id comes last, and only the saved forms remain.
  std::vector<UniqueIDManager::ObjectInfo> refilled(r.objects_to_save.rbegin(), r.objects_to_save.rend());
  UniqueIDManager::ObjectInfo twin = r.objects_to_save[7];
  // A new node is needed here: the copied entry shares its data pointer with entry 7, and writing
  // through it would change the text of both.
  twin.data = std::make_shared<XmlData>(Str("Test.Memo"));
  twin.data->Add("Data")->Add("text", "the twin");
  refilled.push_back(twin);
  r.objects_to_save = refilled;
  // With the objects let go, LoadReference has to build them from the saved records and cannot
  // hand back the memos made above.
  for (auto& e : r.objects_to_save) e.Reference.reset();
  struct Case {
    std::string id;
    std::string text;  // empty: no such entry
  };
  // ids[7] appears twice to show that the second load returns the object of the first. The entries
  // again and ids[5] hold the same text but must give two separate objects.
  const std::vector<Case> cases = {
      {ids[0], "Memo 0"}, {ids[7], "Memo 7"}, {again, "Memo 5"}, {ids[5], "Memo 5"},
      {ids[kMemos - 1], "Memo 39"}, {"ObjectReference_999", ""}, {ids[7], "Memo 7"},
  };
  LogCapture log;
  // Keeps the loaded objects alive, so the pointer comparisons below cannot be fooled by an
  // address used twice.
  std::vector<std::shared_ptr<platform::Reflectable>> first(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    first[i] = r.LoadReference(c.id);
    if (c.text.empty()) {
      EXPECT_EQ(first[i], nullptr);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "No saved object with the reference [" + c.id + "]"));
      continue;
    }
    auto* memo = dynamic_cast<Memo*>(first[i].get());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->text, c.text) << "the first entry with the id answers";
  }
  EXPECT_EQ(first[1], first[6]) << "an entry is created once";
  EXPECT_NE(first[2], first[3]) << "two entries, two objects";
  for (const auto& e : r.objects_to_save) {
    if (e.ID == ids[7] && SavedText(e) == "Memo 7") {
      // Each load takes one off the counter: the entry was saved twice and loaded twice, so it
      // goes 2, 1, 0. The text is compared as well, because the twin has the same id.
      EXPECT_EQ(e.counter, 0);
    }
  }
  EXPECT_EQ(r.objects_to_save.back().Reference, nullptr) << "the repeated id is never read";
  // The one error belongs to ObjectReference_999; the other six loads log none.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

namespace {

// Creating, destroying, renumbering and forgetting runtime objects in a
// seeded order keeps the list of runtime objects exactly as a plain list
// with the old rules (an id forgotten: every entry with it erased; an object
// renumbered: the first entry with each old id renamed), read at random
// moments and after every run, and the reports of the check name the same
// entries in the same order.
TEST_F(UniqueIDTest, RuntimeObjectsStayAsAPlainListOverSeededRuns) {
  RegisterBedTemplate();
  // No component with an id is in this template, so its copies enter the list without one and
  // several entries can look alike.
  TemplateCatalogue::Register("Prefabs/Bare", [](GameObject& root) { GameObject::Create("Leg", root.GetTransform()); });
  using Entries = std::vector<std::pair<std::string, std::string>>;
  auto listed = [&] {
    Entries entries;
    for (const auto& e : Registry().RuntimeObjects()) entries.emplace_back(e.Path, e.ID);
    return entries;
  };
  auto forget = [](Entries& model, const std::string& id) {
    std::erase_if(model, [&](const auto& e) { return e.second == id; });
  };
  for (unsigned seed : {11u, 12u, 13u, 14u, 15u}) {
    SCOPED_TRACE(seed);
    Registry().Reset();
    std::mt19937 rng(seed);
    auto draw = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Entries model;
    std::vector<GameObject*> beds;
    // Starts with the id that Bare entries carry, so drawing is possible from the first step and
    // one call to forget can remove several entries together.
    std::vector<std::string> ids{""};
    int reads = 0;
    for (int step = 0; step < 600; ++step) {
      // Two branches also need a bed. While there is none, their rolls fall through to the next
      // branch that fits: 40 to 61 forget an id, 72 to 83 read the list.
      const int roll = draw(100);
      if (roll < 35) {
        GameObject* bed = Registry().Instantiate("Prefabs/Bed");
        beds.push_back(bed);
        model.emplace_back("Prefabs/Bed", bed->GetComponent<Bed>()->ID);
        ids.push_back(bed->GetComponent<Bed>()->ID);
        // A child's id heads no entry in the list, so forgetting it later must leave the list as
        // it is.
        ids.push_back(bed->GetComponentInChildren<Frame>()->ID);
      } else if (roll < 40) {
        Registry().Instantiate("Prefabs/Bare");
        model.emplace_back("Prefabs/Bare", "");
      } else if (roll < 62 && !beds.empty()) {
        const std::size_t at = static_cast<std::size_t>(draw(static_cast<int>(beds.size())));
        for (UniqueID* u : beds[at]->GetComponentsInChildren<UniqueID>())
          if (Registry().GetObjectByUniqueID(u->ID) == u) forget(model, u->ID);
        Registry().Destroy(beds[at]->GetComponent<Bed>());
        // The frame is not ended here, so the object may still be pending; taking it out of beds
        // keeps a later step from using it again.
        beds.erase(beds.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (roll < 72) {
        const std::string id = ids[static_cast<std::size_t>(draw(static_cast<int>(ids.size())))];
        forget(model, id);
        Registry().IgnoreUniqueID(id);
      } else if (roll < 84 && !beds.empty()) {
        GameObject* bed = beds[static_cast<std::size_t>(draw(static_cast<int>(beds.size())))];
        std::vector<std::string> before;
        for (UniqueID* u : bed->GetComponentsInChildren<UniqueID>()) before.push_back(u->ID);
        // Numbers from 0 to 39 soon clash with those of other beds. The errors logged for that are
        // expected, so they are caught here and not looked at.
        LogCapture quiet;
        Registry().SetObjectID(bed, draw(40));
        std::size_t i = 0;
        for (UniqueID* u : bed->GetComponentsInChildren<UniqueID>()) {
          // Pairs old and new ids by position, which relies on both walks through the hierarchy
          // returning the components in the same order.
          const std::string& old = before[i++];
          auto first = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.second == old; });
          if (first != model.end()) first->second = u->ID;
          ids.push_back(u->ID);
        }
      } else if (roll < 92) {
        ++reads;
        // Several changes usually lie between two reads, so work that the manager puts off until
        // the list is asked for gets tested in batches.
        ASSERT_EQ(listed(), model) << "step " << step;
      } else if (roll < 96) {
        LogCapture log;
        Registry().CheckRegisteredComponents();
        std::vector<std::string> expected;
        // Reports follow the order of the list, with one line per entry, so two entries with the
        // same unknown id give two lines.
        for (const auto& [path, id] : model)
          if (Registry().GetObjectByUniqueID(id) == nullptr)
            expected.push_back("Runtime object [" + id + "] is not present in the current scene");
        EXPECT_EQ(log.Texts(LogLevel::Error), expected) << "step " << step;
      } else if (roll < 99) {
        Engine::Step(0.0);
      } else {
        for (GameObject* bed : beds) Registry().Destroy(bed->GetComponent<Bed>());
        beds.clear();
        Engine::Step(0.0);
        Registry().Reset();
        model.clear();
      }
    }
    // About 48 reads are expected per run, 8 in 100 of 600 steps. The bound makes sure that a run
    // compares the lists often enough to mean something.
    EXPECT_GT(reads, 20);
    EXPECT_EQ(listed(), model);
    for (GameObject* bed : beds) Registry().Destroy(bed->GetComponent<Bed>());
    Engine::Step(0.0);
  }
}

// Unregistering a component that a registry removed before skips the look-up
// while no entry has been set since. Over seeded runs of registering again,
// unregistering twice, renaming, forgetting, resetting and destroying (both
// ways, with and without the destruction hook's unregister), with a second
// registry beside the first, each registry answers as a plain dictionary fed
// the same operations.
TEST_F(UniqueIDTest, UnregisteringAgainAnswersAsTheLookUpWhateverHappenedBetween) {
  for (unsigned seed : {31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u}) {
    SCOPED_TRACE(seed);
    // Fresh registries each run, which may stand where the last run's did.
    Engine::Reset();
    UniqueIDManager::ResetStatics();
    // The elements of a braced list are evaluated from left to right, so the on-demand manager is
    // made first and the second registry after it. The other order would change which one is live.
    UniqueIDManager* registries[2] = {&Registry(),
                                      GameObject::Create("Second registry")->AddComponent<UniqueIDManager>()};
    // The newer registry is the live one: components register with it, and
    // their destruction hook unregisters from it.
    ASSERT_EQ(UniqueIDManager::Existing(), registries[1]);
    // Index of the live registry. Creation and the destruction hook work on this one, whichever
    // registry a step has drawn.
    const int L = 1;
    for (UniqueIDManager* r : registries) r->Reset();
    std::mt19937 rng(seed);
    auto draw = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Per registry the old container; an entry whose component died without
    // leaving it reads null.
    Serialization::SerializableDictionary<std::string, UniqueID*> models[2];
    std::vector<UniqueID*> live;
    auto pickLive = [&] { return live[static_cast<std::size_t>(draw(static_cast<int>(live.size())))]; };
    auto someId = [&] { return "Runtime_Bed " + std::to_string(draw(16)) + "_Bed"; };
    auto unregister = [&](int r, UniqueID* u) {
      if (const auto* held = models[r].Find(u->ID); held != nullptr && *held == u) models[r].Remove(u->ID);
    };
    auto dies = [&](UniqueID* u) {
      for (auto& model : models) {
        // A component can stand in one table under two ids. Say both registries hold it as A: a
        // rename through the first makes it B there, the second still has A, and registering it
        // again with the second adds B beside A. The keys are collected first and set to null
        // afterwards, so the model is not changed while it is being walked.
        std::vector<std::string> held;
        for (const auto& [id, v] : model)
          if (v == u) held.push_back(id);
        for (const std::string& id : held) model.Set(id, nullptr);
      }
      std::erase(live, u);
    };
    auto expected = [&](int r) {
      std::vector<UniqueID*> order;
      for (const auto& [id, u] : models[r])
        if (u != nullptr) order.push_back(u);
      return order;
    };
    for (int step = 0; step < 400; ++step) {
      const int roll = draw(100);
      // One step in three acts on the older registry, the others on the live one.
      const int r = draw(3) == 0 ? 0 : 1;
      UniqueIDManager& registry = *registries[r];
      if (roll < 16 || live.empty()) {
        GameObject* go = GameObject::Create("Bed " + std::to_string(draw(16)));
        UniqueID* u = draw(4) == 0 ? static_cast<UniqueID*>(go->AddComponent<Careless>()) : go->AddComponent<Bed>();
        if (!models[L].ContainsKey(u->ID)) models[L].Set(u->ID, u);
        live.push_back(u);
      } else if (roll < 36) {
        UniqueID* u = pickLive();
        // Registering changes nothing when the id is taken, whether by another component or by
        // this one.
        if (!models[r].ContainsKey(u->ID)) models[r].Set(u->ID, u);
        registry.RegisterID(u);
      } else if (roll < 60) {
        // Often the same component twice in a row.
        UniqueID* u = pickLive();
        for (int times = 1 + draw(2); times > 0; --times) {
          // In the second round the entry is already gone, so the model does nothing and the
          // registry has to agree, with or without a look-up.
          unregister(r, u);
          registry.UnregisterID(u);
        }
      } else if (roll < 68) {
        UniqueID* u = pickLive();
        const std::string newId = someId();
        const auto* held = models[r].Find(u->ID);
        const bool fails = held == nullptr || *held != u || (newId != u->ID && models[r].ContainsKey(newId));
        const std::string oldId = u->ID;
        bool failed = false;
        try {
          // The new id is written to the component, which both registries share, while only this
          // registry moves its entry. The other one keeps the old key, and a later unregister
          // there looks for the new id.
          registry.Rename(u, newId);
        } catch (const platform::Exception&) {
          failed = true;
        }
        ASSERT_EQ(failed, fails) << "step " << step;
        if (!fails && newId != oldId) {
          models[r].Remove(oldId);
          models[r].Set(newId, u);
        }
      } else if (roll < 74) {
        const std::string id = someId();
        models[r].Remove(id);
        registry.IgnoreUniqueID(id);
      } else if (roll < 84) {
        // The registry's Destroy, then the hook's unregister with the live
        // registry at the frame's end.
        UniqueID* u = pickLive();
        unregister(r, u);
        // The hook goes to the live registry even when the first one was asked to destroy, and
        // Careless has no such hook. Entries left after both calls read null from then on, which
        // is what dies records.
        if (dynamic_cast<Careless*>(u) == nullptr) unregister(L, u);
        dies(u);
        registry.Destroy(u);
        Engine::Step(0.0);
      } else if (roll < 94) {
        UniqueID* u = pickLive();
        // Destroyed past the registries, so nothing but the hook unregisters, and that only with
        // the live one. An entry in the older registry stays and turns to null.
        if (dynamic_cast<Careless*>(u) == nullptr) unregister(L, u);
        dies(u);
        platform::engine::Object::Destroy(u->GetGameObject());
        Engine::Step(0.0);
      } else if (roll < 96) {
        registry.Reset();
        models[r].Clear();
      }
      // Both are compared although the step acted on one, because an operation on one registry
      // must not show in the other.
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(registries[k]->GetUniqueIDComponents<UniqueID>(), expected(k)) << "step " << step << " registry " << k;
        ASSERT_EQ(registries[k]->RegisteredCount(), models[k].Count()) << "step " << step << " registry " << k;
      }
    }
    for (UniqueID* u : live) platform::engine::Object::Destroy(u->GetGameObject());
    Engine::Step(0.0);
  }
}

}  // namespace

namespace former_awake {

// Who ran Initialize, in order, over both kinds of component.
std::vector<std::string>& Initialized() {
  // One list for both variants of the classes, so a run has to clear it before it starts and copy
  // it before the next one begins.
  static std::vector<std::string> list;
  return list;
}

// A persistent component; Former registers as components did before Awake
// registered at once: through the registration routine.
template <bool Former>
class Bed : public UniqueID {
public:
  // Records the text with the id in it, so the comparison also shows whether the component was
  // already registered when Initialize ran.
  void Initialize() override { Initialized().push_back(ToString()); }

protected:
  void Awake() override {
    if constexpr (Former) {
      // StartCoroutine runs the routine up to its first wait before it returns. With a registry
      // present, the id is therefore set by the time Initialize is called, as in the direct way.
      StartCoroutine(WaitForGSM());
      Initialize();
    } else {
      UniqueID::Awake();
    }
  }
};
// Adds nothing but a second class name, so that one object name can lead to two ids, such as
// Runtime_Bed 0_Bed and Runtime_Bed 0_Frame.
template <bool Former>
class Frame : public Bed<Former> {};

}  // namespace former_awake

// Awake registers at once when a registry exists; the registration routine
// did the same in its first step. Seeded runs of creations in every state
// (registry present or not, duplicate ids with and without errors shown,
// disabled components and inactive objects woken later, template copies)
// must leave the same registry, the same log, the same Initialize calls
// and, once a frame has passed, the same running routines.
TEST_F(UniqueIDTest, RegisteringAtAwakeAnswersAsTheRegistrationRoutine) {
  struct Seen {
    std::vector<std::string> log;          // level and text, the class names cut
    std::vector<std::string> registered;   // id -> object after each step
    std::vector<std::string> initialized;
    std::vector<std::size_t> routinesAfterFrames;
  };
  const auto run = [](unsigned seed, auto former) {
    // The variant is chosen by the type of the argument, true_type or false_type, as template
    // arguments need a value known at compile time.
    constexpr bool kFormer = decltype(former)::value;
    using B = former_awake::Bed<kFormer>;
    using F = former_awake::Frame<kFormer>;
    Engine::Reset();
    UniqueIDManager::ResetStatics();
    former_awake::Initialized().clear();
    // Registered anew for each run, since the template has to build the classes of the variant
    // being tested.
    TemplateCatalogue::Register("Prefabs/WardBed", [](GameObject& root) {
      root.AddComponent<B>();
      GameObject::Create("Frame", root.GetTransform())->AddComponent<F>();
    });
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Seen seen;
    std::vector<GameObject*> sleeping;  // inactive objects with components to wake
    LogCapture log;
    const auto note = [&] {
      std::string line;
      // Existing() and not Instance(): the latter would make a registry on demand, and merely
      // looking would end the state without one.
      if (UniqueIDManager* registry = UniqueIDManager::Existing()) {
        // Covers the names used below: 0 to 3 for objects made awake, 4 to 7 for those made
        // asleep. Template copies have numbered ids that are not asked for here, but they show in
        // the count at the end of the line.
        for (int i = 0; i < 8; ++i)
          for (const char* cls : {"Bed", "Frame"}) {
            const std::string id = "Runtime_Bed " + std::to_string(i) + "_" + cls;
            if (UniqueID* held = registry->GetObjectByUniqueID(id)) line += id + "=" + held->ToString() + ";";
          }
        line += "#" + std::to_string(registry->RegisteredCount());
      } else {
        line = "no registry";
      }
      seen.registered.push_back(line);
    };
    for (int step = 0; step < 40; ++step) {
      switch (pick(8)) {
        case 0:
        case 1: {  // a bed on a new object, maybe a second of the same name
          GameObject* go = GameObject::Create("Bed " + std::to_string(pick(4)));
          if (pick(2) == 0) go->AddComponent<B>(); else go->AddComponent<F>();
          break;
        }
        case 2: {  // made asleep, maybe disabled, woken later
          GameObject* go = GameObject::Create("Bed " + std::to_string(4 + pick(4)));
          // Put to sleep before the component is added, so Awake does not run until case 3 wakes
          // the object, by which time a registry may have come or the id may be taken.
          go->SetActive(false);
          auto* bed = go->AddComponent<B>();
          if (pick(2) == 0) bed->SetEnabled(false);
          sleeping.push_back(go);
          break;
        }
        case 3:
          if (!sleeping.empty()) {
            const auto at = sleeping.begin() + pick(static_cast<int>(sleeping.size()));
            (*at)->SetActive(true);
            sleeping.erase(at);
          }
          break;
        case 4:  // a registry now (made on demand), or errors shown or not
          if (UniqueIDManager* registry = UniqueIDManager::Instance()) registry->ShowIDErrors = pick(2) == 0;
          break;
        case 5:
          // Does nothing while there is no registry. Creating one is left to case 4, so a run can
          // go through many steps without it.
          if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->Instantiate("Prefabs/WardBed");
          break;
        case 6:
        case 7:
          Engine::Step(0.02);
          // Counted only after a frame, because within one the former way may still have a routine
          // open that the direct way never started.
          seen.routinesAfterFrames.push_back(Engine::RunningRoutineCount());
          break;
      }
      note();
    }
    Engine::Step(0.02);
    seen.routinesAfterFrames.push_back(Engine::RunningRoutineCount());
    for (const platform::LogEntry& e : log.Entries()) {
      std::string text = e.text;
      // The class names differ between the variants in their template argument, which would make
      // equal logs look different. The replacement holds none of the searched names, so the inner
      // loop comes to an end.
      for (const char* kind : {"former_awake::Bed<true>", "former_awake::Bed<false>", "former_awake::Frame<true>",
                               "former_awake::Frame<false>"})
        for (std::size_t at; (at = text.find(kind)) != std::string::npos;)
          text.replace(at, std::string_view(kind).size(), "Kind");
      seen.log.push_back(std::to_string(static_cast<int>(e.level)) + " " + text);
    }
    seen.initialized = former_awake::Initialized();
    return seen;
  };
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    // Both runs draw from the same seed. Some draws depend on the state, such as whether a
    // registry exists, so a difference in behaviour also changes the steps that follow and shows
    // up clearly.
    const Seen before = run(seed, std::true_type{});
    const Seen now = run(seed, std::false_type{});
    EXPECT_EQ(now.registered, before.registered);
    EXPECT_EQ(now.log, before.log);
    EXPECT_EQ(now.initialized, before.initialized);
    EXPECT_EQ(now.routinesAfterFrames, before.routinesAfterFrames);
  }
  // Clears away the objects, the template and the manager of the last run, so they do not reach a
  // test that runs afterwards.
  Engine::Reset();
  UniqueIDManager::ResetStatics();
}
