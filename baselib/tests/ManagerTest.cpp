/*
 * Checks how the manager locator finds, creates, registers and drops manager singletons in a
 * scene. A manager component registers when it is added to a GameObject, and the first one settles
 * the root under which GetManager later searches and creates. The tests ask for managers by type
 * and compare pointers, object counts and log texts. The locator's state is static and separate
 * from the engine's, so tests that build several scenes in a row reset both before each one. Tests
 * that destroy objects run Engine::Step before they look at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace hospital {
// Service singletons of a test scene: a base manager and a subclass.
class BedManager : public Manager {};
// Derives from BedManager, so a lookup of BedManager can be answered by an object of either class.
class WardBedManager : public BedManager {};
class ScoreManager : public Manager {};
}  // namespace hospital

namespace {

using hospital::BedManager;
using hospital::ScoreManager;
using hospital::WardBedManager;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Object;

class ManagerTest : public basetest::BaseLibTest {};

TEST_F(ManagerTest, BeforeAnyManagerInitializedTheLocatorAnswersNull) {
  LogCapture log;
  // Counted before the lookups, so that the last check proves a failed lookup leaves no new object
  // behind.
  const std::size_t objects = Engine::ObjectCount();
  EXPECT_EQ(Manager::GetManager<BedManager>(), nullptr);
  EXPECT_EQ(Manager::GetManager<BedManager>(), nullptr);
  const std::string warning =
      "Trying to Load Manager of Type: hospital.BedManager while no Manager has been initialized. Check your Scene "
      "Loading order!";
  // The warning is not limited to one per type: two lookups give two equal lines.
  EXPECT_EQ(log.Texts(LogLevel::Warning), (std::vector<std::string>{warning, warning}));
  EXPECT_EQ(Engine::ObjectCount(), objects);
}

TEST_F(ManagerTest, TheFirstManagerDecidesTheRoot) {
  struct Case {
    const char* name;
    bool withParent;
    bool sceneHasManagerObject;
  };
  const Case cases[] = {
      {"parent becomes the root", true, true},
      {"scene object Manager", false, true},
      {"new object Manager", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    // The cases share one test body, so the root chosen by the previous case must be dropped along
    // with its scene.
    Manager::ResetOnLoad();
    // The object named Manager has to exist before the score manager is added, because adding that
    // component is what picks the root. In the first case it exists too, which shows that a parent
    // wins over it.
    GameObject* existing = c.sceneHasManagerObject ? GameObject::Create("Manager") : nullptr;
    GameObject* parent = c.withParent ? GameObject::Create("Code_Managers") : nullptr;
    GameObject::Create("Score", parent ? parent->GetTransform() : nullptr)->AddComponent<ScoreManager>();
    platform::engine::Transform* root = Manager::ManagerRoot();
    ASSERT_NE(root, nullptr);
    if (c.withParent) EXPECT_EQ(root, parent->GetTransform());
    else if (existing) EXPECT_EQ(root, existing->GetTransform());
    else EXPECT_EQ(root->GetGameObject()->Name(), "Manager");
  }
}

TEST_F(ManagerTest, MissingManagersAreCreatedOnceUnderTheRoot) {
  GameObject::Create("Score")->AddComponent<ScoreManager>();
  const std::size_t objects = Engine::ObjectCount();
  BedManager* created = Manager::GetManager<BedManager>();
  ASSERT_NE(created, nullptr);
  // Exactly one object is added, the one that carries the new manager. The second lookup below
  // must leave the count there.
  EXPECT_EQ(Engine::ObjectCount(), objects + 1);
  EXPECT_EQ(created->GetGameObject()->Name(), "hospital.BedManager");
  EXPECT_EQ(created->GetTransform()->Parent(), Manager::ManagerRoot());
  EXPECT_EQ(Manager::GetManager<BedManager>(), created);
  EXPECT_EQ(Engine::ObjectCount(), objects + 1);
  // The id is built from "Runtime_", the object's name and the class name. The object is itself
  // named hospital.BedManager, hence the doubled look.
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID("Runtime_hospital.BedManager_BedManager"), created);
}

TEST_F(ManagerTest, SubclassesAndBasesAreFoundInRegistrationOrder) {
  struct Case {
    const char* name;
    bool derivedFirst;
  };
  for (const Case& c : {Case{"base first", false}, Case{"derived first", true}}) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    Manager::ResetOnLoad();
    GameObject::Create("Score")->AddComponent<ScoreManager>();
    BedManager* base = nullptr;
    WardBedManager* derived = nullptr;
    if (c.derivedFirst) derived = GameObject::Create("Ward")->AddComponent<WardBedManager>();
    base = GameObject::Create("Beds")->AddComponent<BedManager>();
    if (!c.derivedFirst) derived = GameObject::Create("Ward")->AddComponent<WardBedManager>();
    // A lookup by base type takes the first registered match. With the ward manager registered
    // first, asking for BedManager answers the ward manager although a plain BedManager exists.
    EXPECT_EQ(Manager::GetManager<BedManager>(), c.derivedFirst ? derived : base);
    // The plain BedManager never answers for the subclass, whichever came first.
    EXPECT_EQ(Manager::GetManager<WardBedManager>(), derived);
  }
}

TEST_F(ManagerTest, ASecondManagerOfTheSameClassStaysOut) {
  auto* first = GameObject::Create("Beds")->AddComponent<BedManager>();
  LogCapture log;
  auto* second = GameObject::Create("Beds 2")->AddComponent<BedManager>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Manager of Type: hospital.BedManager is allready registered! Skipping"));
  // The second component is created all the same; it is only kept out of the list, so lookups go
  // on answering the first.
  EXPECT_EQ(Manager::RegisteredManagers(), std::vector<Manager*>{first});
  EXPECT_EQ(Manager::GetManager<BedManager>(), first);
  (void)second;
}

TEST_F(ManagerTest, AManagerFoundUnderTheRootIsServedBeforeRegistering) {
  GameObject::Create("Score")->AddComponent<ScoreManager>();
  auto* first = GameObject::Create("Beds", Manager::ManagerRoot())->AddComponent<BedManager>();
  auto* duplicate = GameObject::Create("Beds 2", Manager::ManagerRoot())->AddComponent<BedManager>();
  // Destroying the registered manager leaves the list without a BedManager, while the duplicate
  // still sits under the root.
  Object::Destroy(first->GetGameObject());
  Engine::Step(0.02);
  // The duplicate never registered; the root search finds it.
  EXPECT_EQ(Manager::GetManager<BedManager>(), duplicate);
}

TEST_F(ManagerTest, DestroyedManagersAndRootsAreReplaced) {
  auto* beds = GameObject::Create("Beds")->AddComponent<BedManager>();
  platform::engine::Transform* root = Manager::ManagerRoot();
  Object::Destroy(beds->GetGameObject());
  // The root goes in the same frame as the manager, so the next lookup can rely on neither and has
  // to make a new root as well.
  Object::Destroy(root->GetGameObject());
  Engine::Step(0.02);
  EXPECT_TRUE(Manager::RegisteredManagers().empty());
  // The destroyed manager's id must be released too, not just its place in the manager list.
  EXPECT_EQ(UniqueIDManager::Instance()->GetObjectByUniqueID("Runtime_Beds_BedManager"), nullptr);
  BedManager* fresh = Manager::GetManager<BedManager>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(Manager::ManagerRoot(), nullptr);
  EXPECT_EQ(Manager::ManagerRoot()->GetGameObject()->Name(), "Manager");
  EXPECT_EQ(Manager::RegisteredManagers(), std::vector<Manager*>{fresh});

  // Gone without destruction callbacks (an engine reset): not served.
  Engine::Reset();
  EXPECT_EQ(Manager::ManagerRoot(), nullptr);
  BedManager* again = Manager::GetManager<BedManager>();
  ASSERT_NE(again, nullptr);
  // The list holds the new manager alone: the entry for the one lost in the reset must not linger
  // beside it.
  EXPECT_EQ(Manager::RegisteredManagers(), std::vector<Manager*>{again});
}

}  // namespace
