#include "hospital/Equipment.h"

#include <gtest/gtest.h>

#include <memory>

#include "hospital/tests/FixtureTestSupport.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Avatar.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::HumanBodyBones;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// A character whose humanoid right hand is the transform "Hand" below its
// arm, and a prop lying on the floor.
class EquipmentTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    GameObject* character = GameObject::Create("Pflegerin");
    character->GetTransform()->SetPosition({2.0f, 0.0f, 1.0f});
    animator = character->AddComponent<Animator>();
    auto avatar = std::make_shared<platform::engine::Avatar>();
    avatar->isHuman = true;
    avatar->humanBones[HumanBodyBones::RightHand] = "Hand";
    animator->SetAvatar(avatar);
    GameObject* arm = GameObject::Create("Arm", character->GetTransform());
    arm->GetTransform()->SetLocalPosition({0.3f, 1.2f, 0.0f});
    hand = GameObject::Create("Hand", arm->GetTransform())->GetTransform();
    hand->SetLocalPosition({0.1f, -0.4f, 0.2f});
    hand->SetLocalRotation(Quaternion::LookRotation({1.0f, 0.0f, 0.0f}));
    prop = GameObject::Create("Klemmbrett")->AddComponent<Equipment>();
    prop->Bone = HumanBodyBones::RightHand;
    Frames(1);
  }

  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
  }

  Animator* animator = nullptr;
  Transform* hand = nullptr;
  Equipment* prop = nullptr;
};

TEST_F(EquipmentTest, APropWithoutAnimatorStaysWhereItIs) {
  prop->GetTransform()->SetPosition({5.0f, 0.0f, 5.0f});
  Frames(2);
  ExpectNear(prop->GetTransform()->Position(), {5.0f, 0.0f, 5.0f});
  EXPECT_EQ(prop->GetTransform()->Parent(), nullptr);
}

TEST_F(EquipmentTest, AGivenAnimatorTakesThePropAlongWithTheBoneFrameByFrame) {
  prop->SetAnimator(animator);
  EXPECT_EQ(prop->GetTransform()->Parent(), animator->GetTransform());
  EXPECT_EQ(prop->animator.Get(), animator);
  Frames(1);
  ExpectNear(prop->GetTransform()->LocalPosition(), hand->LocalPosition());
  const Vector3 facing = prop->GetTransform()->LocalRotation() * Vector3{0.0f, 0.0f, 1.0f};
  ExpectNear(facing, {1.0f, 0.0f, 0.0f});

  // The hand moves; the prop follows after the next frame's animation.
  hand->SetLocalPosition({-0.2f, 0.1f, 0.5f});
  Frames(1);
  ExpectNear(prop->GetTransform()->LocalPosition(), {-0.2f, 0.1f, 0.5f});
}

}  // namespace
