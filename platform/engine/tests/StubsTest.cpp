/*
 * Checks that the mixer and the animator remember what they were asked to do, and that the
 * platform answer can be overridden. The mixer keeps a list of its snapshot transitions, and the
 * animator keeps a current and a next state per layer beside a list of calls, so a test can make
 * requests and read them back. The last test shows that an override lasts until the engine is
 * reset.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Platform.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using StubsTest = EngineTest;

TEST_F(StubsTest, MixerSnapshotsRecordTheirTransitions) {
  auto mixer = AudioMixer::Create("Master");
  auto paused = mixer->AddSnapshot("Paused");
  auto normal = mixer->AddSnapshot("Normal");
  // A name is kept once: adding it again returns the snapshot that exists.
  EXPECT_EQ(mixer->AddSnapshot("Paused"), paused);
  EXPECT_EQ(mixer->FindSnapshot("Normal"), normal);
  EXPECT_EQ(mixer->FindSnapshot("SpeedUp"), nullptr);
  EXPECT_EQ(paused->Mixer(), mixer);
  EXPECT_EQ(mixer->CurrentSnapshot(), "");
  paused->TransitionTo(0.0f);
  normal->TransitionTo(0.1f);
  EXPECT_EQ(mixer->CurrentSnapshot(), "Normal");
  ASSERT_EQ(mixer->Transitions().size(), 2u);
  EXPECT_EQ(mixer->Transitions()[0].snapshot, "Paused");
  EXPECT_FLOAT_EQ(mixer->Transitions()[1].seconds, 0.1f);
  // A snapshot does not keep its mixer alive. This drops the mixer while normal is still held, and
  // from then on the snapshot reports null as its mixer.
  mixer.reset();
  normal->TransitionTo(1.0f);  // the mixer is gone: nothing happens
  EXPECT_EQ(normal->Mixer(), nullptr);
}

TEST_F(StubsTest, AnimatorKeepsStatesPerLayerAndRecordsCalls) {
  Animator* animator = GameObject::Create("Patient")->AddComponent<Animator>();
  EXPECT_EQ(animator->LayerCount(), 1);
  // Layer 0, "Base Layer", is there from the start, so the first layer added gets index 1.
  EXPECT_EQ(animator->AddLayer("Upper Body"), 1);
  EXPECT_EQ(animator->GetLayerName(1), "Upper Body");
  EXPECT_EQ(Animator::StringToHash("Idle"), Animator::StringToHash("Idle"));
  EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("Walk"));

  animator->Play("Idle");
  AnimatorStateInfo idle = animator->GetCurrentAnimatorStateInfo(0);
  // The hash covers the layer name, a dot and the state name, even though the state was played by
  // its short name. IsName accepts both forms.
  EXPECT_EQ(idle.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
  EXPECT_TRUE(idle.IsName("Idle"));
  EXPECT_TRUE(idle.IsName("Base Layer.Idle"));
  EXPECT_FALSE(animator->IsInTransition(0));

  animator->Play("Wave", 1, 0.25f);
  // Mind the order of arguments: Play takes the layer second and the start time third, while
  // CrossFade takes the duration second and the layer third.
  animator->CrossFade("Point", 0.3f, 1);
  EXPECT_TRUE(animator->IsInTransition(1));
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(1).fullPathHash, Animator::StringToHash("Upper Body.Point"));
  // While the fade runs, "Wave" stays the current state with its start time 0.25 and "Point" is
  // the next one.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.25f);
  // A hash of 0 means there is no such state; layer 0 has no fade running.
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).fullPathHash, 0);

  // A state played by hash comes back with that hash (how saved states return).
  animator->Play(idle.fullPathHash, 1, 0.5f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).fullPathHash, idle.fullPathHash);
  EXPECT_FALSE(animator->IsInTransition(1));

  animator->SetTrigger("Sit");
  EXPECT_TRUE(animator->IsTriggerSet("Sit"));
  animator->ResetTrigger("Sit");
  EXPECT_FALSE(animator->IsTriggerSet("Sit"));

  using Kind = Animator::Call::Kind;
  std::vector<Kind> kinds;
  for (const auto& call : animator->Calls()) kinds.push_back(call.kind);
  // Changes are listed in the order made; the queries in between leave no entry.
  EXPECT_THAT(kinds, ElementsAre(Kind::Play, Kind::Play, Kind::CrossFade, Kind::Play, Kind::SetTrigger,
                                 Kind::ResetTrigger));
  EXPECT_EQ(animator->Calls()[2].name, "Point");
  EXPECT_FLOAT_EQ(animator->Calls()[2].value, 0.3f);
}

TEST_F(StubsTest, AnimatorRefusesLayersItDoesNotHave) {
  LogCapture log;
  Animator* animator = GameObject::Create("Doctor")->AddComponent<Animator>();
  animator->Play("Run", 4);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator.Play: invalid layer index 4 [Doctor]"));
  // A refused Play is still listed as a call, but it changes no state. Asking for the state of a
  // layer that does not exist throws instead of warning.
  EXPECT_EQ(animator->Calls().size(), 1u);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
  EXPECT_THROW(animator->GetCurrentAnimatorStateInfo(4), ArgumentOutOfRangeException);
}

TEST_F(StubsTest, OurLinuxBuildIsTheDesktopPlayer) {
  EXPECT_TRUE(Platform::IsDesktopPlayer());
  Platform::SetDesktopPlayerOverride(false);
  EXPECT_FALSE(Platform::IsDesktopPlayer());
  // The reset clears the override, so it cannot reach a later test that resets the engine.
  Engine::Reset();
  EXPECT_TRUE(Platform::IsDesktopPlayer());
}

}  // namespace
