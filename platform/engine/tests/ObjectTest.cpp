#include <gtest/gtest.h>

#include <set>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/testing/TestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using ObjectTest = EngineTest;

std::vector<std::string> Names(const std::vector<Marker*>& markers) {
  std::vector<std::string> names;
  for (const Marker* m : markers) names.push_back(m->Name() + ":" + std::to_string(m->value));
  return names;
}

TEST_F(ObjectTest, ObjectsHaveNamesTagsLayersAndUniqueIds) {
  GameObject* a = GameObject::Create("Bed 1");
  GameObject* b = GameObject::Create();
  EXPECT_EQ(a->Name(), "Bed 1");
  EXPECT_EQ(b->Name(), "New Game Object");
  EXPECT_EQ(a->Tag(), "Untagged");
  a->SetTag("MoveTargetBlocker");
  EXPECT_TRUE(a->CompareTag("MoveTargetBlocker"));
  a->SetLayer(31);
  EXPECT_EQ(a->Layer(), 31);
  EXPECT_THROW(a->SetLayer(32), ArgumentOutOfRangeException);
  EXPECT_THROW(a->SetLayer(-1), ArgumentOutOfRangeException);
  Marker* m = a->AddComponent<Marker>();
  m->SetName("Bed 2");
  EXPECT_EQ(a->Name(), "Bed 2");
  const std::set<int> ids{a->GetInstanceID(), b->GetInstanceID(), m->GetInstanceID(),
                          a->GetTransform()->GetInstanceID(), b->GetTransform()->GetInstanceID()};
  EXPECT_EQ(ids.size(), 5u);
}

TEST_F(ObjectTest, HandlesReadNullOnceTheObjectIsDestroyed) {
  GameObject* go = GameObject::Create("Temp");
  Marker* marker = go->AddComponent<Marker>(3);
  Handle<GameObject> object(go);
  Handle<Marker> component(marker);
  Handle<ScriptBehaviour> widened = component;
  Handle<GameObject> empty;
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(object->Name(), "Temp");
  EXPECT_EQ(widened.Get(), marker);
  Object::Destroy(go);
  Object::Destroy(nullptr);
  EXPECT_TRUE(object);
  Engine::Step(0.01);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(widened);
  EXPECT_EQ(object, empty);
  EXPECT_THROW((void)object->Name(), NullReferenceException);
  Object::Destroy(object.Get());  // null: nothing
  Engine::Step(0.01);
}

TEST_F(ObjectTest, FindLooksAtActiveObjectsOnly) {
  GameObject* first = GameObject::Create("Manager");
  GameObject* second = GameObject::Create("Manager");
  first->SetActive(false);
  EXPECT_EQ(GameObject::Find("Manager"), second);
  GameObject* parent = GameObject::Create("Parent");
  GameObject::Create("Hidden", parent->GetTransform());
  parent->SetActive(false);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("Nobody"), nullptr);

  GameObject* n1 = GameObject::Create("Nurse 1");
  GameObject* n2 = GameObject::Create("Nurse 2");
  GameObject* n3 = GameObject::Create("Nurse 3");
  for (GameObject* n : {n1, n2, n3}) n->SetTag("Nurse");
  n2->SetActive(false);
  EXPECT_EQ(GameObject::FindWithTag("Nurse"), n1);
  EXPECT_THAT(GameObject::FindGameObjectsWithTag("Nurse"), ElementsAre(n1, n3));
  EXPECT_EQ(GameObject::FindWithTag("Doctor"), nullptr);
}

TEST_F(ObjectTest, FindObjectsOfTypeSearchesEveryActiveObjectInCreationOrder) {
  GameObject::Create("A")->AddComponent<Marker>(1);
  GameObject* b = GameObject::Create("B");
  b->AddComponent<OtherMarker>(2);
  GameObject* c = GameObject::Create("C");
  c->AddComponent<Marker>(3);
  c->SetActive(false);
  EXPECT_THAT(Names(Object::FindObjectsOfType<Marker>()), ElementsAre("A:1", "B:2"));
  EXPECT_THAT(Names(Object::FindObjectsOfType<Marker>(true)), ElementsAre("A:1", "B:2", "C:3"));
  EXPECT_EQ(Object::FindObjectOfType<OtherMarker>()->value, 2);
  EXPECT_EQ(Object::FindObjectOfType<Probe>(), nullptr);
}

TEST_F(ObjectTest, ComponentLookupsWalkChildrenDepthFirstSelfFirst) {
  // root(1) -> a(2) -> a1(3, inactive) ; root -> b(4) ; a1 -> deep(5)
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", root->GetTransform());
  GameObject* a1 = GameObject::Create("a1", a->GetTransform());
  GameObject* b = GameObject::Create("b", root->GetTransform());
  GameObject* deep = GameObject::Create("deep", a1->GetTransform());
  int n = 0;
  for (GameObject* go : {root, a, a1, b, deep}) go->AddComponent<Marker>(++n);
  a1->SetActive(false);

  EXPECT_THAT(Names(root->GetComponentsInChildren<Marker>()), ElementsAre("root:1", "a:2", "b:4"));
  EXPECT_THAT(Names(root->GetComponentsInChildren<Marker>(true)), ElementsAre("root:1", "a:2", "a1:3", "deep:5", "b:4"));
  EXPECT_EQ(a->GetComponentInChildren<Marker>()->value, 2);
  EXPECT_EQ(a1->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(a1->GetComponentInChildren<Marker>(true)->value, 3);
  EXPECT_EQ(deep->GetComponentInParent<Marker>()->value, 2);  // deep and a1 are inactive and skipped
  EXPECT_EQ(deep->GetComponentInParent<Marker>(true)->value, 5);
  EXPECT_THAT(Names(deep->GetComponentsInParent<Marker>(true)), ElementsAre("deep:5", "a1:3", "a:2", "root:1"));
  EXPECT_EQ(b->GetComponentInParent<OtherMarker>(), nullptr);
  EXPECT_EQ(b->GetComponent<Marker>()->GetComponentInParent<Marker>()->value, 4);

  root->AddComponent<OtherMarker>(9);
  EXPECT_THAT(Names(root->GetComponents<Marker>()), ElementsAre("root:1", "root:9"));
  OtherMarker* other = nullptr;
  EXPECT_TRUE(root->TryGetComponent(other));
  EXPECT_EQ(other->value, 9);
  EXPECT_EQ(root->ComponentCount(), 3u);
  EXPECT_EQ(root->GetComponentAt(0), root->GetTransform());
}

class Receiver : public ScriptBehaviour {
public:
  Receiver() {
    RegisterMessage("OnAdmit", &Receiver::OnAdmit);
    RegisterMessage("OnPing", &Receiver::OnPing);
  }
  std::vector<std::string> got;

private:
  void OnAdmit(const std::string& who) { got.push_back("admit " + who); }
  void OnPing() {
    got.push_back("ping");
    if (fail) throw std::runtime_error("receiver failed");
  }

public:
  bool fail = false;
};

TEST_F(ObjectTest, MessagesReachTheMethodsRegisteredUnderTheirName) {
  LogCapture log;
  GameObject* bed = GameObject::Create("Bed");
  Receiver* first = bed->AddComponent<Receiver>();
  Receiver* second = bed->AddComponent<Receiver>();
  first->fail = true;
  EXPECT_TRUE(bed->SendMessage("OnAdmit", std::string("Ms Weber")));
  EXPECT_TRUE(bed->SendMessage("OnPing"));
  EXPECT_THAT(first->got, ElementsAre("admit Ms Weber", "ping"));
  EXPECT_THAT(second->got, ElementsAre("admit Ms Weber", "ping"));  // the failure of the first did not stop it
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Exception in message OnPing of"));

  log.Clear();
  EXPECT_FALSE(bed->SendMessage("OnNothing"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SendMessage OnNothing has no receiver [Bed]"));
  log.Clear();
  EXPECT_FALSE(bed->SendMessage("OnNothing", {}, SendMessageOptions::DontRequireReceiver));
  EXPECT_TRUE(log.Entries().empty());
  // An argument of another type is logged as a failure of that receiver.
  bed->SendMessage("OnAdmit", 5);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

TEST_F(ObjectTest, BroadcastReachesTheWholeHierarchy) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child", root->GetTransform());
  GameObject* grandchild = GameObject::Create("Grandchild", child->GetTransform());
  Receiver* r1 = root->AddComponent<Receiver>();
  Receiver* r3 = grandchild->AddComponent<Receiver>();
  EXPECT_TRUE(root->BroadcastMessage("OnAdmit", std::string("all")));
  EXPECT_THAT(r1->got, ElementsAre("admit all"));
  EXPECT_THAT(r3->got, ElementsAre("admit all"));
  EXPECT_TRUE(r3->SendMessage("OnPing"));
  EXPECT_THAT(r3->got, ElementsAre("admit all", "ping"));
}

TEST_F(ObjectTest, TheResetHookGivesEveryTestAFreshEngine) {
  GameObject::Create("Left over")->AddComponent<Marker>();
  Time::SetTimeScale(0.0f);
  Engine::Step(0.5);
  const int idBefore = GameObject::Create("x")->GetInstanceID();
  platform::testing::RunResetHooks();
  EXPECT_EQ(Engine::ObjectCount(), 0u);
  EXPECT_EQ(Time::FrameCount(), 0);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(Time::ScaledTime(), 0.0f);
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_LT(GameObject::Create("y")->GetInstanceID(), idBefore);
}

}  // namespace
