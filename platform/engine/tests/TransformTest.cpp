#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using TransformTest = EngineTest;

#define EXPECT_VEC(actual, ...) EXPECT_TRUE(Vector3::ApproximatelyEqual((actual), Vector3(__VA_ARGS__), 1e-4f)) \
    << (actual).ToString()

std::vector<std::string> ChildNames(const Transform* t) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < t->ChildCount(); ++i) names.push_back(t->GetChild(i)->GetGameObject()->Name());
  return names;
}

TEST_F(TransformTest, WorldPlacementComposesTheParentsScaleRotationAndPosition) {
  Transform* parent = GameObject::Create("Room")->GetTransform();
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  Transform* child = GameObject::Create("Bed", parent)->GetTransform();
  child->SetLocalPosition({0, 0, 1});
  child->SetLocalRotation(Quaternion::Euler(0, 90, 0));

  // Local forward, scaled by 2 and turned to the right, from the room's position.
  EXPECT_VEC(child->Position(), 12, 0, 0);
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(child->Rotation(), Quaternion::Euler(0, 180, 0)));
  EXPECT_VEC(child->Forward(), 0, 0, -1);
  EXPECT_VEC(child->LossyScale(), 2, 2, 2);
  EXPECT_VEC(child->TransformPoint({1, 0, 0}), 10, 0, 0);  // its right points to world -x
  EXPECT_VEC(child->InverseTransformPoint(child->TransformPoint({0.5f, -3, 7})), 0.5f, -3, 7);

  child->SetPosition({10, 4, 0});
  EXPECT_VEC(child->LocalPosition(), 0, 2, 0);
  child->SetRotation(Quaternion::Identity());
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(child->LocalRotation(), Quaternion::Euler(0, -90, 0)));
  child->Translate({1, 0, 0});
  EXPECT_VEC(child->Position(), 11, 4, 0);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
  Transform* a = GameObject::Create("A")->GetTransform();
  a->SetPosition({5, 0, 0});
  a->SetRotation(Quaternion::Euler(0, 45, 0));
  a->SetLocalScale({2, 1, 1});
  Transform* b = GameObject::Create("B")->GetTransform();
  b->SetPosition({1, 2, 3});
  b->SetRotation(Quaternion::Euler(10, 20, 30));

  const Vector3 worldBefore = b->Position();
  const Quaternion rotationBefore = b->Rotation();
  b->SetParent(a);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_VEC(b->Position(), worldBefore.x, worldBefore.y, worldBefore.z);
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(b->Rotation(), rotationBefore));
  b->SetParent(nullptr);
  EXPECT_VEC(b->Position(), 1, 2, 3);
  EXPECT_VEC(b->LocalScale(), 1, 1, 1);

  b->SetLocalPosition({1, 0, 0});
  b->SetParent(a, false);
  EXPECT_VEC(b->LocalPosition(), 1, 0, 0);
  EXPECT_FALSE(Vector3::ApproximatelyEqual(b->Position(), {1, 0, 0}));
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCyclesAreRefused) {
  Transform* root = GameObject::Create("Root")->GetTransform();
  Transform* x = GameObject::Create("x", root)->GetTransform();
  Transform* y = GameObject::Create("y", root)->GetTransform();
  Transform* z = GameObject::Create("z")->GetTransform();
  z->SetParent(root);
  EXPECT_THAT(ChildNames(root), ElementsAre("x", "y", "z"));
  z->SetSiblingIndex(0);
  EXPECT_THAT(ChildNames(root), ElementsAre("z", "x", "y"));
  EXPECT_EQ(y->GetSiblingIndex(), 2u);
  x->SetSiblingIndex(99);
  EXPECT_THAT(ChildNames(root), ElementsAre("z", "y", "x"));
  EXPECT_EQ(root->Find("y"), y);
  EXPECT_EQ(root->Find("w"), nullptr);
  EXPECT_EQ(x->Root(), root);
  EXPECT_TRUE(x->IsChildOf(root));
  EXPECT_FALSE(root->IsChildOf(x));
  EXPECT_THROW(root->GetChild(3), ArgumentOutOfRangeException);

  EXPECT_THROW(root->SetParent(x), ArgumentException);
  EXPECT_THROW(root->SetParent(root), ArgumentException);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_THAT(ChildNames(root), ElementsAre("z", "y", "x"));
}

TEST_F(TransformTest, ReparentingMovesTheObjectIntoTheParentsSceneAndActiveState) {
  SceneManager::RegisterScene("Other", [](Scene) { GameObject::Create("Anchor"); });
  SceneManager::LoadScene("Other", LoadSceneMode::Additive);
  Engine::Step(0.01);
  GameObject* anchor = GameObject::Find("Anchor");
  GameObject* mover = GameObject::Create("Mover");
  mover->AddComponent<Probe>(&journal, "m");
  GameObject::Create("Passenger", mover->GetTransform());
  EXPECT_NE(mover->GetScene(), anchor->GetScene());
  anchor->SetActive(false);
  journal.clear();
  mover->GetTransform()->SetParent(anchor->GetTransform());
  EXPECT_EQ(mover->GetScene(), anchor->GetScene());
  EXPECT_EQ(GameObject::Find("Passenger"), nullptr);  // inactive with its new parent
  EXPECT_FALSE(mover->ActiveInHierarchy());
  EXPECT_TRUE(mover->ActiveSelf());
  EXPECT_THAT(journal, ElementsAre("m.OnDisable"));
  mover->GetTransform()->SetParent(nullptr);
  EXPECT_EQ(mover->GetScene().Name(), "Other");  // a root stays in its scene
  EXPECT_THAT(journal, ElementsAre("m.OnDisable", "m.OnEnable"));
}

}  // namespace
