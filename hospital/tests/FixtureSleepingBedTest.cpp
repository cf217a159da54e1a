// The sleeping bed: the player's doctor put into it below a holder, and taken
// out again.
#include "hospital/SleepingBedInteraction.h"

#include <gtest/gtest.h>

#include "baselib/TimeManager.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Transform;

namespace {

// Each test gets its own bed, clock and doctor. The members are bare pointers to components in the
// scene and are set again in SetUp for every test.
class FixtureSleepingBedTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    GameObject* bed = GameObject::Create("SleepingBed");
    bed->GetTransform()->SetPosition({3.0f, 0.0f, 3.0f});
    GameObject* lay = GameObject::Create("LayTarget", bed->GetTransform());
    // The lay target stands away from the bed's own position, so a doctor laid at the bed's origin
    // would fail the position check.
    lay->GetTransform()->SetPosition({3.5f, 0.4f, 2.0f});
    interaction = bed->AddComponent<SleepingBedInteraction>();
    interaction->LayTarget = lay->GetTransform();
    doctor = MakeSitter("Doctor");
    // One frame runs so the new components have started before a test calls them.
    Frames(1);
  }
  // Whether the animator got the trigger.
  static bool GotTrigger(const Animator* animator, const std::string& trigger) {
    // The whole record of animator calls is searched, so a trigger counts no matter when it was
    // set.
    for (const auto& call : animator->Calls())
      if (call.kind == Animator::Call::Kind::SetTrigger && call.name == trigger) return true;
    return false;
  }

  TimeManager* clock = nullptr;
  SleepingBedInteraction* interaction = nullptr;
  hosptest::Sitter* doctor = nullptr;
};

TEST_F(FixtureSleepingBedTest, TheDoctorLiesDownBelowAHolderAtTheLayTargetUntilTheAnimatorLeavesLocomotion) {
  auto routine = interaction->StartCoroutine(interaction->PutIntoBed(doctor));
  // The loop fixes no frame in which the holder must appear; it stops at the first parent found
  // and gives up after ten frames.
  for (int i = 0; i < 10 && doctor->GetTransform()->Parent() == nullptr; ++i) Frames(1);
  Transform* holder = doctor->GetTransform()->Parent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Parent(), interaction->GetTransform());
  EXPECT_EQ(doctor->GetTransform()->Position(), interaction->LayTarget->Position());
  EXPECT_FALSE(doctor->GetComponent<platform::nav::NavMeshAgent>()->Enabled());
  auto* animator = doctor->GetComponent<Animator>();
  EXPECT_TRUE(GotTrigger(animator, "LayDown"));

  // The routine waits while the animator is still in "Locomotion" and ends
  // at the first end of frame that finds another state.
  EXPECT_TRUE(routine.IsRunning());
  int frames = 0;
  // Before each further frame the animator must still be in "Locomotion", and after the loop it
  // must not be. Together the two checks tie the routine's end to the state change. The limit of
  // 120 frames keeps a routine that never ends from hanging the test.
  for (; frames < 120 && routine.IsRunning(); ++frames) {
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
    Frames(1);
  }
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_GT(frames, 1);
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));

  // The clock is set away from 1 first, so the later check for 1 shows that ending the interaction
  // really resets it.
  clock->SetClockspeed(4.0f);
  GameObject* holderObject = holder->GetGameObject();
  // The handle is taken while the holder still exists; it tests false once the object is gone,
  // which a bare pointer could not show.
  platform::engine::Handle<GameObject> held(holderObject);
  interaction->EndInteraction(doctor);
  Frames(1);
  EXPECT_EQ(doctor->GetTransform()->Parent(), nullptr);
  EXPECT_FALSE(held);
  EXPECT_EQ(clock->Clockspeed(), 1.0f);
  EXPECT_TRUE(GotTrigger(animator, "ActionFinished"));
}

TEST_F(FixtureSleepingBedTest, TakingOutADoctorThatNeverLayInTheBedKeepsItsParent) {
  GameObject* stretcher = GameObject::Create("Stretcher");
  // The parent is an object the bed did not make. Ending the interaction still detaches the
  // doctor, but it must leave the stretcher alive and log a warning.
  doctor->GetTransform()->SetParent(stretcher->GetTransform());
  LogCapture log;
  interaction->EndInteraction(doctor);
  Frames(1);
  EXPECT_EQ(doctor->GetTransform()->Parent(), nullptr);
  EXPECT_NE(platform::engine::Handle<GameObject>(stretcher).Get(), nullptr);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "the doctor lay in no holder of this bed"));
  interaction->EndInteraction(nullptr);  // nothing to take out: an error, no crash
}

}  // namespace
