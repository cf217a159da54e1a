/*
 * Drives scene loading and unloading by hand and checks which objects, scenes and callbacks
 * result. The fixture registers three builders up front, so a test only has to request a scene by
 * name and then call Engine::Step, because a request takes effect in the step and not in the call.
 * Probes added by the builders write their callbacks to a shared journal, which turns the order of
 * events into a list that can be compared. The tests on refused requests and failing builders read
 * a LogCapture as well.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

class SceneTest : public EngineTest {
protected:
  void SetUp() override {
    // Each scene holds one object named after it with a probe.
    for (const char* name : {"StartScene", "Code_Managers", "Code_LevelObjects"}) {
      // Registering builds nothing. The builder runs later, inside Engine::Step, when the loop is
      // over, so it holds its own copy of the name instead of a reference to the loop variable.
      SceneManager::RegisterScene(name, [this, n = std::string(name)](Scene) {
        GameObject::Create(n + " root")->AddComponent<Probe>(&journal, n);
      });
    }
  }

  // Lists scene names in index order. The persistent scene does not appear here, even while it
  // holds objects.
  static std::vector<std::string> LoadedScenes() {
    std::vector<std::string> names;
    for (int i = 0; i < SceneManager::SceneCount(); ++i) names.push_back(SceneManager::GetSceneAt(i).Name());
    return names;
  }
};

TEST_F(SceneTest, LoadsCompleteAtTheNextFrameBoundary) {
  auto load = SceneManager::LoadSceneAsync("StartScene");
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(load->IsDone());
  EXPECT_EQ(load->Progress(), 0.0f);
  EXPECT_EQ(GameObject::Find("StartScene root"), nullptr);
  // One step both completes the load and runs the first frame of the new objects, which is why the
  // journal below already reaches LateUpdate.
  Engine::Step(0.01);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(load->Progress(), 1.0f);
  EXPECT_EQ(load->GetScene().Name(), "StartScene");
  EXPECT_EQ(SceneManager::GetActiveScene(), load->GetScene());
  GameObject* root = GameObject::Find("StartScene root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetScene(), load->GetScene());
  // Built, woken and started within the frame that completed the load.
  EXPECT_THAT(journal, ElementsAre("StartScene.Awake", "StartScene.OnEnable", "StartScene.Start",
                                   "StartScene.Update", "StartScene.LateUpdate"));
}

TEST_F(SceneTest, ASingleLoadDestroysEverythingButThePersistentObjects) {
  SceneManager::LoadScene("StartScene");
  Engine::Step(0.01);
  SceneManager::LoadScene("Code_Managers", LoadSceneMode::Additive);
  Engine::Step(0.01);
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->AddComponent<Probe>(&journal, "keeper");
  // Parented before DontDestroyOnLoad is called on the keeper, so the child moves to the
  // persistent scene along with it.
  GameObject::Create("Keeper child", keeper->GetTransform());
  Object::DontDestroyOnLoad(keeper);
  GameObject* loose = GameObject::Create("Loose");
  // Handles are used because these three objects are about to be destroyed. A handle then tests
  // false, while a raw pointer would dangle.
  Handle<GameObject> looseHandle(loose);
  Handle<GameObject> startRoot(GameObject::Find("StartScene root"));
  Handle<GameObject> managersRoot(GameObject::Find("Code_Managers root"));
  EXPECT_EQ(keeper->GetScene(), SceneManager::PersistentScene());
  EXPECT_EQ(GameObject::Find("Keeper child")->GetScene(), SceneManager::PersistentScene());
  // Drops the callbacks of the setup, so that the first six entries compared below belong to the
  // single load.
  journal.clear();

  SceneManager::LoadScene("Code_LevelObjects");
  Engine::Step(0.01);

  EXPECT_FALSE(startRoot);
  EXPECT_FALSE(managersRoot);
  EXPECT_FALSE(looseHandle);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_NE(GameObject::Find("Keeper child"), nullptr);
  EXPECT_NE(GameObject::Find("Code_LevelObjects root"), nullptr);
  // Five objects existed before the load. The two scene roots and the loose one go, the new root
  // arrives: 5 - 3 + 1 = 3.
  EXPECT_EQ(Engine::ObjectCount(), 3u);
  EXPECT_THAT(LoadedScenes(), ElementsAre("Code_LevelObjects"));
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Code_LevelObjects");
  // The old scenes' objects died before the new scene was built.
  EXPECT_THAT(std::vector<std::string>(journal.begin(), journal.begin() + 6),
              ElementsAre("StartScene.OnDisable", "StartScene.OnDestroy", "Code_Managers.OnDisable",
                          "Code_Managers.OnDestroy", "Code_LevelObjects.Awake", "Code_LevelObjects.OnEnable"));
  // The comparison above stops after six entries, so a later destroy of the keeper would slip past
  // it.
  EXPECT_TRUE(Only("keeper.OnDestroy").empty());
}

TEST_F(SceneTest, AdditiveLoadsKeepTheActiveSceneAndUnloadDestroysOnlyItsObjects) {
  SceneManager::LoadScene("StartScene");
  Engine::Step(0.01);
  SceneManager::LoadScene("Code_Managers", LoadSceneMode::Additive);
  // Both requests are pending together and finish in the same step, in the order they were made.
  SceneManager::LoadScene("Code_LevelObjects", LoadSceneMode::Additive);
  Engine::Step(0.01);
  EXPECT_THAT(LoadedScenes(), ElementsAre("StartScene", "Code_Managers", "Code_LevelObjects"));
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "StartScene");
  ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Code_LevelObjects")));
  // New objects go to the active scene, which ties this one to Code_LevelObjects and makes it
  // disappear with that scene at the end.
  EXPECT_EQ(GameObject::Create("spawned")->GetScene().Name(), "Code_LevelObjects");

  Scene managers = SceneManager::GetSceneByName("Code_Managers");
  auto unload = SceneManager::UnloadSceneAsync(managers);
  ASSERT_NE(unload, nullptr);
  // The unload is deferred too: the scene stays valid until the next step.
  EXPECT_TRUE(managers.IsValid());
  Engine::Step(0.01);
  EXPECT_TRUE(unload->IsDone());
  EXPECT_FALSE(managers.IsValid());
  EXPECT_EQ(GameObject::Find("Code_Managers root"), nullptr);
  EXPECT_NE(GameObject::Find("StartScene root"), nullptr);
  EXPECT_NE(GameObject::Find("spawned"), nullptr);
  EXPECT_THAT(LoadedScenes(), ElementsAre("StartScene", "Code_LevelObjects"));

  // Unloading the active scene hands the role on.
  SceneManager::UnloadSceneAsync("Code_LevelObjects");
  Engine::Step(0.01);
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "StartScene");
  EXPECT_EQ(GameObject::Find("spawned"), nullptr);
}

TEST_F(SceneTest, ABuiltSceneWakesOnlyOnceItIsComplete) {
  std::string seen;
  class Looker : public ScriptBehaviour {
  public:
    std::string* out = nullptr;

  protected:
    void Awake() override { *out = GameObject::Find("Built later") != nullptr ? "found" : "missing"; }
  };
  SceneManager::RegisterScene("Ward", [&seen](Scene) {
    // The pointer is set only after AddComponent returns. If Awake ran inside that call, it would
    // write through a null pointer.
    GameObject::Create("Looker")->AddComponent<Looker>()->out = &seen;
    // Created after the looker on purpose: its Awake can find this object only if waking waits for
    // the builder to return.
    GameObject::Create("Built later");
  });
  SceneManager::LoadScene("Ward");
  Engine::Step(0.01);
  EXPECT_EQ(seen, "found");
}

TEST_F(SceneTest, RefusedRequestsAreLoggedAndChangeNothing) {
  LogCapture log;
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene [Nowhere] cannot be loaded: it has not been registered"));
  // A duplicate name is reported by an exception, unlike an unknown one, which yields null and a
  // log entry.
  EXPECT_THROW(SceneManager::RegisterScene("StartScene", [](Scene) {}), ArgumentException);

  // The only loaded scene, and the persistent one, cannot be unloaded.
  EXPECT_EQ(SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene()), nullptr);
  Object::DontDestroyOnLoad(GameObject::Create("Keeper"));
  EXPECT_EQ(SceneManager::UnloadSceneAsync(SceneManager::PersistentScene()), nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Nowhere"), nullptr);
  EXPECT_FALSE(SceneManager::SetActiveScene(SceneManager::PersistentScene()));
  // Six requests were refused above but only four errors are logged, so callers cannot rely on the
  // log alone and have to look at the return value or exception.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 4u);

  // Only root objects become persistent.
  GameObject* parent = GameObject::Create("Parent");
  GameObject* child = GameObject::Create("Child", parent->GetTransform());
  Object::DontDestroyOnLoad(child);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "DontDestroyOnLoad only works for root objects [Child]"));
  // The refused child stays in the scene it was created in.
  EXPECT_EQ(child->GetScene(), SceneManager::GetActiveScene());
}

TEST_F(SceneTest, AFailingBuilderIsLoggedAndTheSceneKeepsWhatWasBuilt) {
  LogCapture log;
  SceneManager::RegisterScene("Broken", [](Scene) {
    GameObject::Create("First");
    throw std::runtime_error("missing asset");
  });
  auto load = SceneManager::LoadSceneAsync("Broken");
  Engine::Step(0.01);
  // The exception does not escape Engine::Step and the load still counts as done, so IsDone does
  // not prove that a scene was built in full.
  EXPECT_TRUE(load->IsDone());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Exception in building scene Broken: missing asset"));
  EXPECT_NE(GameObject::Find("First"), nullptr);
}

}  // namespace
