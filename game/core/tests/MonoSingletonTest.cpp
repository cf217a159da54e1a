/*
 * Checks how a MonoSingleton class finds, creates and releases its one registered component.
 * Instance() answers the registered component, else one found in the scene, else a new one on an
 * object named after the class. The registration outlives single calls, so the tests follow it
 * through duplicates and destruction, with an engine step after each Destroy.
 */
#include "game/core/MonoSingleton.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Object;

namespace {

class TestService : public MonoSingleton<TestService> {
public:
  int awakened = 0;

protected:
  // Counts the wake-ups, so that a test can tell one creation from two.
  void Awake() override { ++awakened; }
};

class OtherService : public MonoSingleton<OtherService> {};
// Derives from the singleton base of another class: a wrong kind.
class Impostor : public MonoSingleton<OtherService> {};

TEST(MonoSingletonTest, TwoCallsInAnEmptySceneMakeOneObjectNamedAfterTheClass) {
  TestService* first = TestService::Instance();
  TestService* second = TestService::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->awakened, 1);
  EXPECT_EQ(Object::FindObjectsOfType<TestService>(true).size(), 1u);
  EXPECT_EQ(GameObject::Find("TestService"), first->GetGameObject());
}

TEST(MonoSingletonTest, AComponentAlreadyInTheSceneIsRegistered) {
  auto* placed = GameObject::Create("Managers")->AddComponent<TestService>();
  EXPECT_EQ(TestService::Instance(), placed);
  // The placed component was taken over, so no object with the class name was made beside it.
  EXPECT_EQ(GameObject::Find("TestService"), nullptr);
}

TEST(MonoSingletonTest, AFoundComponentOfAnotherKindIsATypeError) {
  // Impostor shares the singleton base of OtherService but is not an OtherService, so the scene
  // search finds it and the cast then fails.
  GameObject::Create("Wrong")->AddComponent<Impostor>();
  EXPECT_THROW(OtherService::Instance(), InvalidCastException);
}

TEST(MonoSingletonTest, OnlyTheRegisteredInstanceClearsTheSlotWhenDestroyed) {
  TestService* registered = TestService::Instance();
  auto* duplicate = GameObject::Create("Duplicate")->AddComponent<TestService>();
  // The duplicate never held the slot, so its end must leave the registration alone.
  Object::Destroy(duplicate->GetGameObject());
  Engine::Step(0.02);
  ASSERT_TRUE(registered->IsAlive());
  EXPECT_EQ(TestService::Instance(), registered);
  EXPECT_EQ(Object::FindObjectsOfType<TestService>(true).size(), 1u);

  // Here the component itself is destroyed, not its game object as with the duplicate above.
  Object::Destroy(registered);
  Engine::Step(0.02);
  EXPECT_FALSE(TestService::HasInstance());
  TestService* fresh = TestService::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->IsAlive());
  EXPECT_EQ(Object::FindObjectsOfType<TestService>(true).size(), 1u);
}

}  // namespace
