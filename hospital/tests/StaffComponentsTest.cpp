/*
 * Checks how staff, hand targets and the seated marker are found and lost again on bare engine
 * objects, with no hospital scene around them. Objects are created in the engine's global state,
 * and destroyed ones are looked for after the engine has been stepped once. Each test therefore
 * ends with a reset of the engine.
 */
#include <gtest/gtest.h>

#include "hospital/GrabObject.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/SitPositionAdjuster.h"
#include "hospital/Staff.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace {

using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Transform;

// Elapsed seconds for one step, about 0.0167.
constexpr double kFrame = 1.0 / 60.0;

// Empty overrides make a staff member that can be added to an object and does nothing by itself.
class Porter : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};
class Visitor : public KOVANT_NPC {
public:
  void DoSomething() override {}
};

class StaffComponentsTest : public ::testing::Test {
protected:
  // The objects belong to the engine and would otherwise still be there in the next test.
  void TearDown() override { Engine::Reset(); }
};

TEST_F(StaffComponentsTest, OnlyStaffCharactersCarryTheStaffComponent) {
  // What a bed asks of the occupants of its staff places.
  GameObject* porter = GameObject::Create("Porter");
  auto* staff = porter->AddComponent<Porter>();
  GameObject* visitor = GameObject::Create("Visitor");
  visitor->AddComponent<Visitor>();
  // The lookup goes by base class: a Porter answers to Staff and, through it, to KOVANT_NPC.
  EXPECT_EQ(porter->GetComponent<Staff>(), staff);
  EXPECT_NE(porter->GetComponent<KOVANT_NPC>(), nullptr);
  EXPECT_EQ(visitor->GetComponent<Staff>(), nullptr);
}

TEST_F(StaffComponentsTest, EachHandHoldsItsTargetUntilClearedOrTheTargetIsGone) {
  GameObject* bed = GameObject::Create("Bed");
  // Both targets are children of the bed, so destroying the bed below takes them along.
  Transform* left = GameObject::Create("LeftHandGrabTarget", bed->GetTransform())->GetTransform();
  Transform* right = GameObject::Create("RightHandGrabTarget", bed->GetTransform())->GetTransform();
  auto* grab = GameObject::Create("Pusher")->AddComponent<GrabObject>();
  EXPECT_EQ(grab->LeftHandObj, nullptr);
  EXPECT_EQ(grab->RightHandObj, nullptr);

  grab->LeftHandObj = left;
  grab->RightHandObj = right;
  EXPECT_EQ(grab->LeftHandObj.Get(), left);
  EXPECT_EQ(grab->RightHandObj.Get(), right);

  // None releases one hand; the other keeps holding.
  grab->LeftHandObj = nullptr;
  EXPECT_EQ(grab->LeftHandObj, nullptr);
  EXPECT_EQ(grab->RightHandObj.Get(), right);

  // A bed destroyed under the hands leaves them free, not dangling.
  Object::Destroy(bed);
  // Destruction is carried out by the step, so the hand is checked after it.
  Engine::Step(kFrame);
  EXPECT_EQ(grab->RightHandObj, nullptr);
}

TEST_F(StaffComponentsTest, TheSeatedMarkerIsFoundBelowTheCharacterUntilRemoved) {
  GameObject* character = GameObject::Create("Visitor");
  GameObject* mesh = GameObject::Create("Body", character->GetTransform());
  auto* adjuster = mesh->AddComponent<SitPositionAdjuster>();
  EXPECT_EQ(mesh->GetComponent<SitPositionAdjuster>(), adjuster);
  // The search through the children reaches the mesh, while the plain lookup on the character sees
  // just its own components and finds nothing.
  EXPECT_EQ(character->GetComponentInChildren<SitPositionAdjuster>(), adjuster);
  EXPECT_EQ(character->GetComponent<SitPositionAdjuster>(), nullptr);

  // The component is destroyed, not its object, so the mesh and its Transform have to survive.
  Object::Destroy(adjuster);
  Engine::Step(kFrame);
  EXPECT_EQ(mesh->GetComponent<SitPositionAdjuster>(), nullptr);
  EXPECT_NE(mesh->GetComponent<Transform>(), nullptr);
}

}  // namespace
