/*
 * Pins when components receive their lifecycle callbacks and when destroyed objects really go.
 * Probes append "label.Callback" lines to the fixture's journal, the tests change the world
 * between or inside engine steps, and the journal is then compared in exact order. Awake, OnEnable
 * and OnDisable come inside the call that causes them, Start waits for a frame's start phase, and
 * a requested destruction marks its target at once but is carried out at the end of the frame.
 * Many tests clear the journal after their setup, so the expected lines cover only what follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Template.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponent) {
  GameObject* go = GameObject::Create("Bed");
  Probe* probe = go->AddComponent<Probe>(&journal, "A");
  // Nothing else ran in between: the callbacks happened during the call.
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
  EXPECT_EQ(probe->GetGameObject(), go);
  EXPECT_TRUE(probe->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, InactiveObjectWakesItsComponentsWhenActivated) {
  GameObject* go = GameObject::Create("Dormant");
  go->SetActive(false);
  // The object is already inactive here, so the probe gets neither Awake nor OnEnable, and the
  // step below gives it no Start or Update either.
  go->AddComponent<Probe>(&journal, "A");
  Engine::Step(0.1);
  EXPECT_TRUE(journal.empty());
  go->SetActive(true);
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable"));
  // Awake belongs to the first activation only. Going off and on again brings just OnDisable and
  // OnEnable.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"));
}

TEST_F(LifecycleTest, ParentActivationReachesDescendantsButNotInactiveOnes) {
  GameObject* root = GameObject::Create("Root");
  root->SetActive(false);
  GameObject* on = GameObject::Create("On", root->GetTransform());
  GameObject* off = GameObject::Create("Off", root->GetTransform());
  // Off carries its own inactive flag besides the one it inherits. Activating the root lifts only
  // the inherited part, so the probe on Off stays asleep while the one on On wakes.
  off->SetActive(false);
  on->AddComponent<Probe>(&journal, "on");
  off->AddComponent<Probe>(&journal, "off");
  EXPECT_FALSE(on->ActiveInHierarchy());
  root->SetActive(true);
  EXPECT_TRUE(on->ActiveInHierarchy());
  EXPECT_FALSE(off->ActiveInHierarchy());
  EXPECT_TRUE(off->ActiveSelf() == false);
  EXPECT_THAT(journal, ElementsAre("on.Awake", "on.OnEnable"));
}

// A component whose Awake reads what the template author assigned, on
// itself and on a child built after it.
class Reader : public ScriptBehaviour {
public:
  int authored = 0;
  // Has no usable default: it must be assigned before Awake runs, because Awake writes through it
  // unchecked.
  std::vector<std::string>* seen = nullptr;

protected:
  void Awake() override {
    // The search finds the marker only if the child was built before Awake; otherwise the line
    // ends in child=-1.
    const Marker* childMarker = GetComponentInChildren<Marker>();
    seen->push_back(Name() + " authored=" + std::to_string(authored) +
                    " child=" + std::to_string(childMarker ? childMarker->value : -1));
  }
};

TEST_F(LifecycleTest, InstantiatedHierarchyIsCompleteBeforeAwake) {
  const Template& bed = TemplateCatalogue::Register("Prefabs/Bed", [this](GameObject& root) {
    // While a template is being built, AddComponent holds Awake back. If it ran here as it does
    // for a plain object, seen would still be null, authored 0 and the frame child not yet made.
    Reader* reader = root.AddComponent<Reader>();
    journal.push_back("built reader");
    reader->seen = &journal;
    reader->authored = 7;  // assigned after AddComponent, as an authored value
    GameObject* frame = GameObject::Create("Frame", root.GetTransform());
    frame->AddComponent<Marker>()->value = 42;
  });
  GameObject* copy = Object::Instantiate(bed);
  EXPECT_EQ(copy->Name(), "Bed(Clone)");
  // The builder's own line comes first, which shows that Awake waited for the whole hierarchy.
  EXPECT_THAT(journal, ElementsAre("built reader", "Bed(Clone) authored=7 child=42"));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
  GameObject::Create("A")->AddComponent<Probe>(&journal, "A");
  // Drops the Awake and OnEnable lines of the creation, leaving only the frame callbacks to
  // compare.
  journal.clear();
  Engine::Step(0.01);
  Engine::Step(0.01);
  EXPECT_THAT(journal, ElementsAre("A.Start", "A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"));
}

// Creates a probe on its first Update.
class Spawner : public Probe {
public:
  using Probe::Probe;

protected:
  void Update() override {
    Probe::Update();
    // The flag limits this to one probe. Without it the second frame would add another "late" and
    // spoil the expected lines.
    if (!spawned) GameObject::Create("Late")->AddComponent<Probe>(m_journal, "late");
    spawned = true;
  }
  bool spawned = false;
};

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
  GameObject::Create("S")->AddComponent<Spawner>(&journal, "S");
  Engine::Step(0.01);
  // The newcomer wakes inside the spawner's Update but sits out the rest of that frame: no Start,
  // and no LateUpdate although that phase is still to come.
  EXPECT_THAT(Only("late"), ElementsAre("late.Awake", "late.OnEnable"));
  Engine::Step(0.01);
  EXPECT_THAT(Only("late"), ElementsAre("late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndNoSecondStart) {
  Probe* a = GameObject::Create("A")->AddComponent<Probe>(&journal, "A");
  Engine::Step(0.01);
  a->SetEnabled(false);
  // This step adds no line at all; the OnDisable in the journal came from SetEnabled itself.
  Engine::Step(0.01);
  // Enabling again brings OnEnable but no second Start, so the component goes straight on to
  // Update.
  a->SetEnabled(true);
  Engine::Step(0.01);
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable",
                                   "A.OnEnable", "A.Update", "A.LateUpdate"));
}

// Destroys a target during its Update.
class Destroyer : public Probe {
public:
  using Probe::Probe;
  Object* target = nullptr;
  // A handle rather than a pointer, so that the test can ask for the object after the request and
  // again after it has been freed.
  Handle<GameObject> observed;
  bool observedAliveAfterRequest = false;

protected:
  void Update() override {
    Probe::Update();
    // The target is cleared after use, so the request is made in one frame only and the object is
    // not touched once it is gone.
    if (target == nullptr) return;
    Object::Destroy(target);
    Object::Destroy(target);  // idempotent
    observedAliveAfterRequest = observed.Get() != nullptr;
    target = nullptr;
  }
};

TEST_F(LifecycleTest, DestroyDuringUpdateRunsOnDestroyAtTheEndOfTheFrame) {
  GameObject* victim = GameObject::Create("Victim");
  victim->AddComponent<Probe>(&journal, "V");
  GameObject* killer = GameObject::Create("Killer");
  auto* destroyer = killer->AddComponent<Destroyer>(&journal, "K");
  // Creation order gives the update order V, K, Z. The victim has therefore updated before the
  // killer asks for its destruction, and Z shows that the others carry on.
  GameObject::Create("After")->AddComponent<Probe>(&journal, "Z");
  Engine::Step(0.01);  // everything started
  // The start frame is dropped so that the journal holds only the frame of the destruction.
  journal.clear();

  Handle<GameObject> handle(victim);
  destroyer->target = victim;
  destroyer->observed = handle;
  Engine::Step(0.01);

  EXPECT_TRUE(destroyer->observedAliveAfterRequest);  // still alive within the frame
  EXPECT_EQ(handle, nullptr);                         // and gone after it
  EXPECT_FALSE(handle);
  // The victim updated before the request; after it, no further callbacks
  // until its destruction, which comes after every LateUpdate.
  EXPECT_THAT(journal, ElementsAre("V.Update", "K.Update", "Z.Update", "K.LateUpdate", "Z.LateUpdate", "V.OnDisable",
                                   "V.OnDestroy"));
  // The killer and the object named After are left.
  EXPECT_EQ(Engine::ObjectCount(), 2u);
}

TEST_F(LifecycleTest, DestroyGoesChildrenFirstAndSkipsComponentsThatNeverWoke) {
  GameObject* root = GameObject::Create("Root");
  root->AddComponent<Probe>(&journal, "root");
  GameObject* child = GameObject::Create("Child", root->GetTransform());
  child->AddComponent<Probe>(&journal, "child");
  GameObject* grandchild = GameObject::Create("Grandchild", child->GetTransform());
  grandchild->AddComponent<Probe>(&journal, "grandchild");
  GameObject* asleep = GameObject::Create("Asleep", root->GetTransform());
  // Must come before the component is added: on an active object the probe would wake at once. As
  // it never wakes, it is freed without OnDisable or OnDestroy.
  asleep->SetActive(false);
  asleep->AddComponent<Probe>(&journal, "asleep");
  journal.clear();

  Object::Destroy(root);
  // The request on the root can be read two levels down at once, before any frame runs.
  EXPECT_TRUE(grandchild->IsDestroyRequested());
  Engine::Step(0.01);
  EXPECT_THAT(journal, ElementsAre("grandchild.OnDisable", "grandchild.OnDestroy", "child.OnDisable",
                                   "child.OnDestroy", "root.OnDisable", "root.OnDestroy"));
  EXPECT_EQ(Engine::ObjectCount(), 0u);
}

// Counts its constructions and destructions.
struct Lifetime {
  // Shared by all Counted objects and kept for the whole process, so a test using it sets it to
  // zero first.
  static inline int alive = 0;
};
class Counted : public ScriptBehaviour {
public:
  Counted() { ++Lifetime::alive; }
  // Counts the end of the object itself, not the OnDestroy callback, so the test can tell when the
  // memory is released.
  ~Counted() override { --Lifetime::alive; }
};

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObjectAndFreesTheComponent) {
  Lifetime::alive = 0;
  GameObject* go = GameObject::Create("Holder");
  auto* counted = go->AddComponent<Counted>();
  // A second component that must outlive the first, showing that the request does not spread to
  // its neighbours.
  go->AddComponent<Marker>(5);
  Handle<Counted> handle(counted);
  Object::Destroy(counted);
  EXPECT_EQ(Lifetime::alive, 1);  // memory is freed only at the end of the frame
  Engine::Step(0.01);
  EXPECT_EQ(Lifetime::alive, 0);
  EXPECT_FALSE(handle);
  EXPECT_EQ(go->GetComponent<Counted>(), nullptr);
  ASSERT_NE(go->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(go->ComponentCount(), 2u);  // the transform and the marker
}

TEST_F(LifecycleTest, ObjectReparentedOutOfADoomedParentSurvives) {
  GameObject* doomed = GameObject::Create("Doomed");
  GameObject* child = GameObject::Create("Child", doomed->GetTransform());
  Object::Destroy(doomed);
  EXPECT_TRUE(child->IsDestroyRequested());
  // The child was doomed only through its parent, so leaving that parent lifts the request. This
  // has to happen before the step, which carries the destruction out.
  child->GetTransform()->SetParent(nullptr);
  EXPECT_FALSE(child->IsDestroyRequested());
  Handle<GameObject> handle(child);
  Engine::Step(0.01);
  EXPECT_TRUE(handle);
  // Only the child is left; the doomed parent went at the end of the frame.
  EXPECT_EQ(Engine::ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingATransformAloneIsRefused) {
  // Set up before the request so that the refusal is captured whenever it is logged.
  LogCapture log;
  GameObject* go = GameObject::Create("Solid");
  Object::Destroy(go->GetTransform());
  Engine::Step(0.01);
  EXPECT_TRUE(go->IsAlive());
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "A transform cannot be destroyed on its own; destroy its object instead [Solid]"));
}

// Adds a probe to a new object during its LateUpdate, once.
class LateSpawner : public Probe {
public:
  using Probe::Probe;

protected:
  // By this phase the frame's start phase is over, so the new probe cannot start before the next
  // frame.
  void LateUpdate() override {
    Probe::LateUpdate();
    if (!spawned) GameObject::Create("Late")->AddComponent<Probe>(m_journalOut, "late");
    spawned = true;
  }

public:
  // The creator sets this after AddComponent and before the first step, since the first LateUpdate
  // hands it to the new probe.
  Journal* m_journalOut = nullptr;
  bool spawned = false;
};

// However a component comes to take part late (added between frames or in
// a LateUpdate, enabled or activated after every other component has
// started), it starts in the next frame's start phase, before its first
// Update.
TEST_F(LifecycleTest, ComponentsThatJoinAfterTheOthersStartedStartInTheNextFrame) {
  enum class Way { AddedBetweenFrames, AddedInLateUpdate, EnabledLater, ActivatedLater, ParentActivatedLater };
  const struct {
    const char* name;
    Way way;
  } cases[] = {{"added between frames", Way::AddedBetweenFrames},
               {"added in a LateUpdate", Way::AddedInLateUpdate},
               {"enabled later", Way::EnabledLater},
               {"activated later", Way::ActivatedLater},
               {"parent activated later", Way::ParentActivatedLater}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with an empty world. The journal is cleared after the reset, so lines
    // written while the previous world is torn down go too.
    Engine::Reset();
    journal.clear();
    GameObject::Create("First")->AddComponent<Probe>(&journal, "first");
    Probe* late = nullptr;
    GameObject* parent = GameObject::Create("Parent");
    if (c.way == Way::EnabledLater || c.way == Way::ActivatedLater || c.way == Way::ParentActivatedLater) {
      GameObject* holder = GameObject::Create("Holder", parent->GetTransform());
      // The two inactive cases switch off the holder or its parent before the probe is added, so
      // it does not even wake. In the enabled case it wakes first and is then switched off, before
      // a frame could start it.
      if (c.way == Way::ActivatedLater) holder->SetActive(false);
      if (c.way == Way::ParentActivatedLater) parent->SetActive(false);
      late = holder->AddComponent<Probe>(&journal, "late");
      if (c.way == Way::EnabledLater) late->SetEnabled(false);
    }
    // Frames in which every component that can start has started.
    for (int i = 0; i < 3; ++i) Engine::Step(0.01);
    journal.clear();
    switch (c.way) {
      case Way::AddedBetweenFrames:
        GameObject::Create("Late")->AddComponent<Probe>(&journal, "late");
        break;
      case Way::AddedInLateUpdate:
        GameObject::Create("Spawner")->AddComponent<LateSpawner>(&journal, "spawner")->m_journalOut = &journal;
        // This case spends a whole frame here, yet the probe must still be without its Start
        // afterwards, as the check below the switch demands.
        Engine::Step(0.01);  // the spawner starts and spawns
        break;
      case Way::EnabledLater:
        late->SetEnabled(true);
        break;
      case Way::ActivatedLater:
        late->GetGameObject()->SetActive(true);
        break;
      case Way::ParentActivatedLater:
        parent->SetActive(true);
        break;
    }
    EXPECT_THAT(Only("late."), ::testing::Not(::testing::Contains("late.Start")));
    Engine::Step(0.01);
    const auto lines = Only("late.");
    const auto start = std::find(lines.begin(), lines.end(), "late.Start");
    ASSERT_NE(start, lines.end());
    // Compared from Start onwards because the lines before it differ: a probe that was only
    // disabled gives OnEnable, the others give Awake and OnEnable.
    EXPECT_THAT(std::vector<std::string>(start, lines.end()), ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
    // One more frame shows that Start does not come a second time.
    Engine::Step(0.01);
    const auto after = Only("late.");
    EXPECT_EQ(std::count(after.begin(), after.end(), "late.Start"), 1);
  }
}

// A destruction request reaches the components of the object and of its
// descendants at once, also those added afterwards; a child moved out of the
// doomed object takes part again.
TEST_F(LifecycleTest, ComponentsFollowTheDestroyRequestOfTheirObjectAndItsAncestors) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child", root->GetTransform());
  GameObject* grandchild = GameObject::Create("Grandchild", child->GetTransform());
  GameObject* moved = GameObject::Create("Moved", root->GetTransform());
  GameObject* bystander = GameObject::Create("Bystander");
  Probe* onRoot = root->AddComponent<Probe>(&journal, "root");
  Probe* onGrandchild = grandchild->AddComponent<Probe>(&journal, "grandchild");
  Probe* onMoved = moved->AddComponent<Probe>(&journal, "moved");
  Probe* onBystander = bystander->AddComponent<Probe>(&journal, "bystander");
  Engine::Step(0.01);
  journal.clear();

  Object::Destroy(child);
  // Added below an object that is already doomed, both this probe and the object born next must
  // carry the request from the beginning.
  Probe* addedLater = grandchild->AddComponent<Probe>(&journal, "added");
  GameObject* bornLater = GameObject::Create("BornLater", grandchild->GetTransform());
  Probe* onBornLater = bornLater->AddComponent<Probe>(&journal, "born");
  // Dooms the moved object too, which is still a child of the root here. Moving it out afterwards
  // tests that a request is lifted, not merely that it never arrived.
  Object::Destroy(root);
  moved->GetTransform()->SetParent(nullptr);
  const struct {
    const char* name;
    const Component* component;
    bool requested;
  } cases[] = {{"root", onRoot, true},
               {"grandchild", onGrandchild, true},
               {"added to the grandchild", addedLater, true},
               {"born under the grandchild", onBornLater, true},
               {"moved out", onMoved, false},
               {"bystander", onBystander, false},
               {"the moved object's transform", moved->GetTransform(), false},
               {"the grandchild's transform", grandchild->GetTransform(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.component->IsDestroyRequested(), c.requested);
    // A component and its object must agree in every case, transforms included.
    EXPECT_EQ(c.component->IsDestroyRequested(), c.component->GetGameObject()->IsDestroyRequested());
  }
  Engine::Step(0.01);
  EXPECT_THAT(Only("moved."), ElementsAre("moved.Update", "moved.LateUpdate"));
  EXPECT_THAT(Only("bystander."), ElementsAre("bystander.Update", "bystander.LateUpdate"));
  EXPECT_THAT(Only("root."), ElementsAre("root.OnDisable", "root.OnDestroy"));
  // Exactly one OnDisable and one OnDestroy, although both the child and the root above it were
  // requested. No Update precedes them, as the requests came before the step.
  EXPECT_THAT(Only("grandchild."), ElementsAre("grandchild.OnDisable", "grandchild.OnDestroy"));
  // The moved object and the bystander remain.
  EXPECT_EQ(Engine::ObjectCount(), 2u);
}

// Freeing components and objects keeps the others updating in creation
// order, also across later additions and frees.
TEST_F(LifecycleTest, FreeingComponentsKeepsTheOthersInCreationOrder) {
  // Index and label differ by one: probes[1] is "2" and probes[3] is "4". Entries are not removed
  // when their probe is freed, so the later indexes still fit, but a freed entry must not be used
  // again.
  std::vector<Probe*> probes;
  for (int i = 1; i <= 5; ++i) {
    probes.push_back(GameObject::Create("P" + std::to_string(i))->AddComponent<Probe>(&journal, std::to_string(i)));
  }
  Engine::Step(0.01);
  const auto updates = [this] {
    std::vector<std::string> out;
    for (const auto& line : journal) {
      // Keeps the label only, so "3.Update" becomes "3".
      if (line.ends_with(".Update")) out.push_back(line.substr(0, line.find('.')));
    }
    // Clearing here makes each call report just the updates since the previous one.
    journal.clear();
    return out;
  };
  // Called for its clearing alone, to throw away the first frame.
  updates();
  Object::Destroy(probes[1]);                 // a component
  Object::Destroy(probes[3]->GetGameObject());  // an object
  Engine::Step(0.01);
  // Both requests came before the step, so "2" and "4" miss this frame already. The next step
  // repeats the check with the two freed.
  EXPECT_THAT(updates(), ElementsAre("1", "3", "5"));
  Engine::Step(0.01);
  EXPECT_THAT(updates(), ElementsAre("1", "3", "5"));
  probes.push_back(GameObject::Create("P6")->AddComponent<Probe>(&journal, "6"));
  // Destroyed between frames without waiting for the end of one, so the next step runs with a gap
  // at the front and a new probe at the back.
  Object::DestroyImmediate(probes[0]);
  Engine::Step(0.01);
  EXPECT_THAT(updates(), ElementsAre("3", "5", "6"));
  // This is the probe labelled "5", now in the middle of those left.
  Object::Destroy(probes[4]);
  Engine::Step(0.01);
  EXPECT_THAT(updates(), ElementsAre("3", "6"));
  Engine::Step(0.01);
  EXPECT_THAT(updates(), ElementsAre("3", "6"));
  // Six objects were made and only P4 was destroyed as an object. P1, P2 and P5 lost their probe
  // but still exist, which leaves five.
  EXPECT_EQ(Engine::ObjectCount(), 5u);
}

}  // namespace
