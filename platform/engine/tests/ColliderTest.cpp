/*
 * Pins down the box collider's defaults, how it takes its layer and size, and the conditions under
 * which it counts as active. The fixture resets the engine after each test, so neither test
 * destroys the objects it creates.
 */
#include <gtest/gtest.h>

#include "platform/engine/BoxCollider.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;

namespace {

using ColliderTest = EngineTest;

TEST_F(ColliderTest, ABoxColliderIsFoundAsAColliderAndTakesItsObjectsLayer) {
  GameObject* room = GameObject::Create("TreatmentRoom");
  auto* box = room->AddComponent<BoxCollider>();
  EXPECT_EQ(room->GetComponent<Collider>(), box);
  EXPECT_TRUE(box->Enabled());
  EXPECT_FALSE(box->IsTrigger());
  EXPECT_EQ(box->Center(), Vector3::Zero());
  EXPECT_EQ(box->Size(), Vector3::One());

  EXPECT_EQ(box->Layer(), 0);
  room->SetLayer(2);  // the layer that ray casts ignore
  EXPECT_EQ(box->Layer(), 2);

  // Negative extents read back as their absolute values: -4 becomes 4 and -0.5 becomes 0.5, while
  // 3 stays as it is.
  box->SetSize(Vector3(-4.0f, 3.0f, -0.5f));
  EXPECT_EQ(box->Size(), Vector3(4.0f, 3.0f, 0.5f));
  box->SetCenter(Vector3(0.0f, 1.5f, 0.0f));
  EXPECT_EQ(box->Center(), Vector3(0.0f, 1.5f, 0.0f));
}

TEST_F(ColliderTest, AColliderTakesPartOnlyWhileEnabledOnAnActiveObject) {
  GameObject* bed = GameObject::Create("Bed");
  // The frame is a child of the bed, so switching the bed off further down has to reach the
  // collider through its parent.
  GameObject* frame = GameObject::Create("Frame", bed->GetTransform());
  auto* box = frame->AddComponent<BoxCollider>();
  EXPECT_TRUE(box->IsActiveAndEnabled());
  box->SetEnabled(false);
  EXPECT_FALSE(box->IsActiveAndEnabled());
  box->SetEnabled(true);
  bed->SetActive(false);
  EXPECT_FALSE(box->IsActiveAndEnabled());
  EXPECT_TRUE(box->Enabled());  // the own switch is untouched
  bed->SetActive(true);
  EXPECT_TRUE(box->IsActiveAndEnabled());
  box->SetIsTrigger(true);
  EXPECT_TRUE(box->IsTrigger());
  Engine::Step(0.02);  // a collider takes no frame callbacks
  EXPECT_TRUE(box->IsActiveAndEnabled());
}

}  // namespace
