/*
 * Checks how templates are registered under a key and turned into objects. A template is a builder
 * function that fills a fresh root object; Instantiate runs it, places and names the copy, and
 * wakes the components once the build is complete. The asynchronous forms deliver their result in
 * the next Engine::Step. The fixture registers one patient template whose component writes its
 * life cycle to the journal, which lets the tests check when copies wake.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Handle.h"
#include "platform/engine/InstantiateOperation.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

class TemplateTest : public EngineTest {
protected:
  void SetUp() override {
    // The builder runs for each copy, not at registration. It captures the fixture to reach the
    // journal, so the template must not be used after the test object is gone.
    TemplateCatalogue::Register("Prefabs/Patient_Prefab", [this](GameObject& root) {
      root.AddComponent<Probe>(&journal, "patient");
      GameObject* head = GameObject::Create("Head", root.GetTransform());
      head->GetTransform()->SetLocalPosition({0, 1.7f, 0});
    });
  }
};

TEST_F(TemplateTest, RegisteringNamesTheRootAfterTheLastPathPart) {
  const Template* found = TemplateCatalogue::Load("Prefabs/Patient_Prefab");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name(), "Patient_Prefab");
  EXPECT_EQ(found->Key(), "Prefabs/Patient_Prefab");
  // The third argument names the root directly, instead of the name being taken from the key.
  const Template& keyed = TemplateCatalogue::Register("ambulance", [](GameObject&) {}, "Ambulance");
  EXPECT_EQ(keyed.Name(), "Ambulance");
  EXPECT_THAT(TemplateCatalogue::Keys(), ElementsAre("Prefabs/Patient_Prefab", "ambulance"));
  EXPECT_EQ(TemplateCatalogue::Load("Prefabs/Nothing"), nullptr);
  // A key that is in use is refused rather than replaced. An empty key throws the same type, while
  // a missing builder has an exception type of its own.
  EXPECT_THROW(TemplateCatalogue::Register("ambulance", [](GameObject&) {}), ArgumentException);
  EXPECT_THROW(TemplateCatalogue::Register("", [](GameObject&) {}), ArgumentException);
  EXPECT_THROW(TemplateCatalogue::Register("empty", nullptr), ArgumentNullException);
}

TEST_F(TemplateTest, InstantiatePlacesTheCopyAndNamesItsRoot) {
  GameObject* ward = GameObject::Create("Ward");
  ward->GetTransform()->SetPosition({10, 0, 0});
  const Template& patient = *TemplateCatalogue::Load("Prefabs/Patient_Prefab");
  // The position is meant in world space: with the ward at x = 10, a copy placed at x = 12 ends up
  // with local x = 2.
  GameObject* copy = Object::Instantiate(patient, {12, 0, 3}, Quaternion::Euler(0, 90, 0), ward->GetTransform());
  EXPECT_EQ(copy->Name(), "Patient_Prefab(Clone)");
  EXPECT_EQ(copy->GetTransform()->Parent(), ward->GetTransform());
  EXPECT_TRUE(Vector3::ApproximatelyEqual(copy->GetTransform()->Position(), {12, 0, 3}));
  EXPECT_TRUE(Vector3::ApproximatelyEqual(copy->GetTransform()->LocalPosition(), {2, 0, 3}));
  Transform* head = copy->GetTransform()->Find("Head");
  ASSERT_NE(head, nullptr);
  // The head sits 1.7 above the root. A turn of 90 degrees about the vertical axis does not move
  // it, so just the root's position is added.
  EXPECT_TRUE(Vector3::ApproximatelyEqual(head->Position(), {12, 1.7f, 3}));
  // Awake and OnEnable have run when Instantiate returns; Start waits for a frame.
  EXPECT_THAT(journal, ElementsAre("patient.Awake", "patient.OnEnable"));

  GameObject* second = Object::Instantiate(patient);
  EXPECT_NE(second->GetInstanceID(), copy->GetInstanceID());
  EXPECT_EQ(second->GetTransform()->Parent(), nullptr);
}

TEST_F(TemplateTest, AsyncInstantiationCompletesAtTheNextFrameWithProgress) {
  auto op = Object::InstantiateAsync("Prefabs/Patient_Prefab", {1, 0, 0}, Quaternion::Identity());
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(op->Progress(), 0.0f);
  EXPECT_EQ(op->Result(), nullptr);
  bool notified = false;
  // Registered before the frame that completes the operation. The callback already sees the
  // operation as done.
  op->OnCompleted([&notified](AsyncOperation& done) { notified = done.IsDone(); });
  Engine::Step(0.01);
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(notified);
  EXPECT_EQ(op->Progress(), 1.0f);
  ASSERT_NE(op->Result(), nullptr);
  EXPECT_EQ(op->Result()->Name(), "Patient_Prefab(Clone)");
  // The copy is made early enough in the frame to go through its whole first cycle in it, from
  // Awake to LateUpdate.
  EXPECT_THAT(Only("patient"), ElementsAre("patient.Awake", "patient.OnEnable", "patient.Start", "patient.Update",
                                           "patient.LateUpdate"));
}

TEST_F(TemplateTest, AsyncRequestsForMissingKeysCompleteEmpty) {
  LogCapture log;
  // A missing key is not an exception here. Both operations still complete in the next frame, so a
  // caller that waits goes on, but it must check the result for null.
  auto request = TemplateCatalogue::LoadAsync("dlc/unknown");
  auto op = Object::InstantiateAsync("dlc/unknown", {}, Quaternion::Identity());
  Engine::Step(0.01);
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), nullptr);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(op->Result(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not instantiate [dlc/unknown]: no template is registered under this key"));

  auto found = TemplateCatalogue::LoadAsync("Prefabs/Patient_Prefab");
  Engine::Step(0.01);
  ASSERT_NE(found->Result(), nullptr);
  EXPECT_EQ(found->Result()->Name(), "Patient_Prefab");
}

TEST_F(TemplateTest, ABuilderThatThrowsLeavesNoWokenHalfCopy) {
  const Template& broken = TemplateCatalogue::Register("Prefabs/Broken", [this](GameObject& root) {
    // Added before the throw, so there is a half-built object with a component to get rid of.
    root.AddComponent<Probe>(&journal, "half");
    throw std::runtime_error("bad template");
  });
  EXPECT_THROW(Object::Instantiate(broken), std::runtime_error);
  // A frame is run before the checks, since a component left behind could still be woken or
  // started in it. The count of 0 shows that the root is gone as well.
  Engine::Step(0.01);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(Engine::ObjectCount(), 0u);
}

TEST_F(TemplateTest, NestedInstantiationWaitsForTheOuterBuild) {
  TemplateCatalogue::Register("Prefabs/Room", [this](GameObject& root) {
    root.AddComponent<Probe>(&journal, "room");
    // Instantiates within a running build. The inner copy is complete when this returns, but it is
    // not awake yet.
    Object::Instantiate(*TemplateCatalogue::Load("Prefabs/Patient_Prefab"), root.GetTransform());
    journal.push_back("room built");
  });
  GameObject* room = Object::Instantiate(*TemplateCatalogue::Load("Prefabs/Room"));
  // Waking starts after the outer builder has returned, hence "room built" comes first. Then the
  // parent wakes before the child.
  EXPECT_THAT(journal, ElementsAre("room built", "room.Awake", "room.OnEnable", "patient.Awake", "patient.OnEnable"));
  EXPECT_NE(room->GetTransform()->Find("Patient_Prefab(Clone)"), nullptr);
}

}  // namespace
