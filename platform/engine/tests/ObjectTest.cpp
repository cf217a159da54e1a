/*
 * Exercises the engine's object model: creation, names, look-ups, messages, deferred destruction
 * and the reset between tests. Destroy only queues an object and the following Engine::Step frees
 * it, so many tests step a frame before they look at the outcome. Probes write their callbacks to
 * the fixture's journal, which the attachment and destruction tests clear and then compare with
 * the expected farewells. The later tests hold kind flags and hierarchy look-ups against plain
 * casts and walks over the same objects, including inactive and dying ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/testing/TestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using ObjectTest = EngineTest;

// Gives each marker as "name:value", such as "A:1", so one matcher checks both what was found and
// its order. The pointers must not be null.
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
  // Two game objects, their two transforms and the marker make five; a shared id would collapse in
  // the set and lower the count.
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
  // Destroying the object takes its component along, but until the Step below the handles still
  // read as live.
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
  // Hidden stays active itself; the inactive parent alone takes it out of the search.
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
  // OtherMarker counts as a Marker, so a search for the base lists it too. C is inactive and shows
  // up only when the flag asks for inactive objects.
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

  // The inactive a1 cuts off its whole branch, so deep is missing although it was not switched off
  // itself.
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

// Records the messages it gets. The constructor ties each message name to a method, and
// SendMessage finds the method by that name, so a handler left out there would not be called.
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
    // Recorded before the throw, so a test can see that the failing receiver was reached.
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
  // Both receivers expect a string and each logs its own failure, hence two entries.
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
  // Time scale, frame count and objects are all moved off their starting values, so the hook has
  // something to undo.
  Time::SetTimeScale(0.0f);
  Engine::Step(0.5);
  const int idBefore = GameObject::Create("x")->GetInstanceID();
  platform::testing::RunResetHooks();
  EXPECT_EQ(Engine::ObjectCount(), 0u);
  EXPECT_EQ(Time::FrameCount(), 0);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(Time::ScaledTime(), 0.0f);
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  // Ids start again after the reset, so y gets a lower one than x, which was created after another
  // object and its components.
  EXPECT_LT(GameObject::Create("y")->GetInstanceID(), idBefore);
}

// ---- The kind of an object, kept at creation and attachment -----------------
// The destruction pass reads whether an object is a scene object, and whether
// a component is a script behaviour, from flags set when the object is made
// and when the component is attached, instead of casting. Every way a
// component gets attached must leave the flags answering as the casts do.

// A class that puts another base before the script behaviour, so that its
// script behaviour part does not start where the object does.
struct Labelled {
  virtual ~Labelled() = default;
  std::string label = "labelled";
};
// Labelled must stay the first base. With Probe first, the script part could share the object's
// own address, and a pointer used without adjustment would go unnoticed.
class LabelledProbe : public Labelled, public Probe {
public:
  using Probe::Probe;
};
// A component that is not even a behaviour.
class PlainPart : public Component {};

// Attaches one component of every kind to object; the script kinds write to
// journal under label.
void AttachEveryKind(GameObject& object, Journal* journal, const std::string& label) {
  // Six components, which with the transform make seven on a fresh object. The counts and farewell
  // lists in the tests below rest on this number and this order.
  object.AddComponent<PlainPart>();
  object.AddComponent<AudioSource>();
  object.AddComponent<Marker>();
  object.AddComponent<OtherMarker>();
  object.AddComponent<Probe>(journal, label + " probe");
  object.AddComponent<LabelledProbe>(journal, label + " labelled");
}

// Adds a component from its own Awake, so that attaching happens inside a
// creation callback (and, in a build, after the build ended).
class Spawner : public ScriptBehaviour {
protected:
  // Leaves four more components behind: the transform and OtherMarker of the new child, and a
  // PlainPart and a Marker on its own object.
  void Awake() override {
    GameObject::Create("Spawned", GetTransform())->AddComponent<OtherMarker>();
    GetGameObject()->AddComponent<PlainPart>();
    GetGameObject()->AddComponent<Marker>();
  }
};

// Every live object, and every component of each, answer as the casts do;
// returns how many components were checked.
std::size_t ExpectKindsAnswerAsTheCasts() {
  std::set<GameObject*> objects;
  std::size_t checked = 0;
  // Inactive objects are searched too. Game objects are collected through their components; each
  // has at least its transform, so none is missed, and the set keeps each object once.
  for (Component* c : Object::FindObjectsOfType<Component>(true)) {
    EXPECT_FALSE(c->IsSceneObject()) << c->TypeName();
    EXPECT_EQ(c->IsScriptBehaviour(), dynamic_cast<ScriptBehaviour*>(c) != nullptr) << c->TypeName();
    objects.insert(c->GetGameObject());
    ++checked;
  }
  for (GameObject* go : objects) EXPECT_TRUE(go->IsSceneObject()) << go->Name();
  return checked;
}

TEST_F(ObjectTest, EveryWayOfAttachingKnowsTheComponentsKindAsTheCastsDo) {
  TemplateCatalogue::Register("Prefabs/Kinds", [this](GameObject& root) {
    AttachEveryKind(root, &journal, "template");
    AttachEveryKind(*GameObject::Create("Part", root.GetTransform()), &journal, "template part");
    root.AddComponent<Spawner>();
  });
  SceneManager::RegisterScene("Kinds", [this](Scene) {
    GameObject* root = GameObject::Create("Scene root");
    AttachEveryKind(*root, &journal, "scene");
    root->AddComponent<Spawner>();
  });
  struct Way {
    const char* name;
    std::function<void()> attach;
    std::size_t components;  // transforms included
    std::vector<std::string> probes;  // in the order they say farewell
  };
  // AttachEveryKind on a new object gives 7. A lone Spawner gives 6: its transform, itself and the
  // four components from its Awake. The template has two full objects and a Spawner, so 7 + 7 + 1
  // + 4 = 19; the scene has one full object and a Spawner, so 7 + 1 + 4 = 12.
  const std::vector<Way> ways = {
      {"added", [this] { AttachEveryKind(*GameObject::Create("Added"), &journal, "added"); }, 7, {"added"}},
      {"added from Awake", [] { GameObject::Create("Spawning")->AddComponent<Spawner>(); }, 6, {}},
      {"instantiated", [] { Object::Instantiate(*TemplateCatalogue::Load("Prefabs/Kinds")); }, 19, {"template part", "template"}},
      {"instantiated at the frame boundary",
       [] {
         // The request is carried out at the frame boundary, so the Step is needed before the copy
         // can be counted.
         Object::InstantiateAsync("Prefabs/Kinds", {}, Quaternion::Identity());
         Engine::Step(0.01);
       },
       19,
       {"template part", "template"}},
      {"built with a loaded scene",
       [] {
         SceneManager::LoadScene("Kinds", LoadSceneMode::Additive);
         Engine::Step(0.01);
       },
       12,
       {"scene"}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.attach();
    EXPECT_EQ(ExpectKindsAnswerAsTheCasts(), way.components);
    // The destruction pass takes its callbacks by the flags: every probe says
    // farewell once, through its own script behaviour part.
    journal.clear();
    for (Component* c : Object::FindObjectsOfType<Component>(true)) {
      // Only roots are destroyed, and their hierarchies go with them. A root is passed once for
      // each of its components, so repeated Destroy calls must still lead to one farewell. The
      // listed pointers stay valid because nothing is freed before the Step.
      if (c->GetTransform()->Parent() == nullptr) Object::Destroy(c->GetGameObject());
    }
    Engine::Step(0.01);
    EXPECT_EQ(Engine::ObjectCount(), 0u);
    Journal farewells;
    // The label "scene" gives "scene probe.OnDisable", "scene probe.OnDestroy", "scene
    // labelled.OnDisable" and "scene labelled.OnDestroy". Children come before their parent, so
    // "template part" stands ahead of "template".
    for (const std::string& label : way.probes) {
      for (const char* kind : {" probe", " labelled"}) {
        farewells.push_back(label + kind + ".OnDisable");
        farewells.push_back(label + kind + ".OnDestroy");
      }
    }
    // The whole journal is compared without a filter, so a repeated farewell or any other callback
    // logged in that frame fails too.
    EXPECT_EQ(journal, farewells);
  }
}

TEST_F(ObjectTest, DestroyingOneComponentOfEachKindFreesItAloneWithItsFarewell) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "immediate" : "at the frame's end");
    GameObject* go = GameObject::Create("One by one");
    AttachEveryKind(*go, &journal, "one");
    Engine::Step(0.01);
    // One entry for each component, in the order of AttachEveryKind; the first four write nothing
    // to the journal.
    const std::vector<Journal> farewells = {
        {}, {}, {}, {}, {"one probe.OnDisable", "one probe.OnDestroy"},
        {"one labelled.OnDisable", "one labelled.OnDestroy"}};
    // The component list shrinks by one each round, so index 1 is the next component while the
    // transform keeps index 0.
    for (const Journal& farewell : farewells) {
      // The first component after the transform, in attachment order.
      Component* c = go->GetComponentAt(1);
      SCOPED_TRACE(c->TypeName());
      const std::size_t before = go->ComponentCount();
      journal.clear();
      if (immediate) {
        Object::DestroyImmediate(c);
      } else {
        Object::Destroy(c);
        Engine::Step(0.01);
      }
      EXPECT_EQ(go->ComponentCount(), before - 1);
      Journal said;
      // Probes still alive may log other callbacks during the Step, so only farewell lines are
      // kept.
      for (const std::string& line : journal) {
        if (line.ends_with(".OnDisable") || line.ends_with(".OnDestroy")) said.push_back(line);
      }
      EXPECT_EQ(said, farewell);
    }
    EXPECT_EQ(go->ComponentCount(), 1u);
    // The frame walks still run over what is left.
    Engine::Step(0.01);
    Object::Destroy(go);
    Engine::Step(0.01);
  }
}

// The components of one kind in a hierarchy, found the plain way: each
// visited object's live components by index, cast one by one.
template <class T>
std::vector<T*> PlainComponentsInChildren(const GameObject& root, bool includeInactive) {
  std::vector<T*> found;
  root.VisitHierarchy(includeInactive, [&found](const GameObject& go) {
    for (std::size_t i = 0; i < go.ComponentCount(); ++i) {
      if (auto* t = dynamic_cast<T*>(go.GetComponentAt(i))) found.push_back(t);
    }
    return true;
  });
  return found;
}

template <class T>
void ExpectLookUpsAnswerAsThePlainWalk(const GameObject& root) {
  for (bool includeInactive : {false, true}) {
    EXPECT_EQ(root.GetComponentsInChildren<T>(includeInactive), PlainComponentsInChildren<T>(root, includeInactive));
  }
  std::vector<T*> own;
  for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
    if (auto* t = dynamic_cast<T*>(root.GetComponentAt(i))) own.push_back(t);
  }
  EXPECT_EQ(root.GetComponents<T>(), own);
}

// Component matches everything, ScriptBehaviour and Marker also match kinds derived from them, and
// the last two match just their own kind in these hierarchies.
void ExpectEveryKindAnswersAsThePlainWalk(const GameObject& root) {
  ExpectLookUpsAnswerAsThePlainWalk<Component>(root);
  ExpectLookUpsAnswerAsThePlainWalk<ScriptBehaviour>(root);
  ExpectLookUpsAnswerAsThePlainWalk<Marker>(root);
  ExpectLookUpsAnswerAsThePlainWalk<OtherMarker>(root);
  ExpectLookUpsAnswerAsThePlainWalk<AudioSource>(root);
}

// Checks the look-ups from its own destruction hook, when every component of
// the dying hierarchy is already dead.
class DyingWatcher : public ScriptBehaviour {
public:
  // Set this before the object is destroyed: OnDestroy counts through it without a null check.
  int* checked = nullptr;

protected:
  void OnDestroy() override {
    ExpectEveryKindAnswersAsThePlainWalk(*GetGameObject());
    // Two look-ups that agree could still both list dead components, so the empty result is
    // checked on its own.
    EXPECT_TRUE(GetGameObject()->GetComponentsInChildren<Component>(true).empty());
    ++*checked;
  }
};

TEST_F(ObjectTest, ComponentsInChildrenAnswerAsThePlainWalkOverSeededHierarchies) {
  int dyingChecks = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Takes the generator's raw output, whose sequence the standard fixes, so a seed gives the
    // same draws with every standard library. n must be positive.
    auto draw = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<GameObject*> objects = {GameObject::Create("root")};
    // The bound is drawn afresh before each pass. With i at 1 the condition holds for every draw,
    // so root gets at least one child; the bound is at most 2 + 23 = 25, so at most 24 are made.
    for (int i = 1; i < 2 + draw(24); ++i) {
      // The parent comes from the objects made so far, so the result is one tree under root, with
      // parents ahead of their children in the list.
      GameObject* parent = objects[static_cast<std::size_t>(draw(static_cast<int>(objects.size())))];
      objects.push_back(GameObject::Create("o" + std::to_string(i), parent->GetTransform()));
    }
    for (GameObject* go : objects) {
      for (int k = draw(5); k > 0; --k) {
        switch (draw(4)) {
          case 0: go->AddComponent<Marker>(draw(9)); break;
          case 1: go->AddComponent<OtherMarker>(draw(9)); break;
          case 2: go->AddComponent<AudioSource>(); break;
          default: go->AddComponent<PlainPart>(); break;
        }
      }
      if (go != objects[0] && draw(4) == 0) go->SetActive(false);
    }
    // Some components go at once, some wait for the frame's end.
    for (GameObject* go : objects) {
      if (go->ComponentCount() > 1 && draw(3) == 0) Object::DestroyImmediate(go->GetComponentAt(1));
      // The count is read again because the line above may have removed the only extra component.
      // A transform and one Marker would then be down to a count of 1, and without this check the
      // last index, 0, would be the transform.
      if (go->ComponentCount() > 1 && draw(3) == 0) Object::Destroy(go->GetComponentAt(go->ComponentCount() - 1));
    }
    // This pass runs while some components are queued but not yet freed, the next one after the
    // Step has freed them. Only components were destroyed, so the object pointers stay valid.
    for (GameObject* go : objects) ExpectEveryKindAnswersAsThePlainWalk(*go);
    Engine::Step(0.01);
    for (GameObject* go : objects) ExpectEveryKindAnswersAsThePlainWalk(*go);
    // The watcher makes its checks from OnDestroy during the last Step. That Step frees the whole
    // tree, so the pointers in objects must not be used after it.
    objects[0]->AddComponent<DyingWatcher>()->checked = &dyingChecks;
    Object::Destroy(objects[0]);
    Engine::Step(0.01);
  }
  EXPECT_EQ(dyingChecks, 30);
}

}  // namespace
