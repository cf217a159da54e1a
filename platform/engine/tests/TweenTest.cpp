/*
 * Checks how tweens move a value over frames: when they start and end, how time scale, loops,
 * killing and completing act on them, and what happens when a target dies or a callback throws.
 * Apart from being completed by hand, a tween moves only when a test calls Engine::Step, so the
 * lengths of the steps give the expected values. Progress is read from a group's alpha or from the
 * fixture's own number. Steps such as 0.25 are exact in binary, which allows comparisons without
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;

namespace {

class TweenTest : public EngineTest {
protected:
  CanvasGroup* MakeGroup(float alpha = 1.0f) {
    auto* group = GameObject::Create("Icons")->AddComponent<CanvasGroup>();
    group->SetAlpha(alpha);
    return group;
  }
  // A tween of a plain number, for the timing rules.
  Tween Move(float end, float duration) {
    // Both functions hold this, so the tween must not run on after the fixture is gone. It is not
    // tied to any group, and killing by a group's target leaves it running.
    return Tween::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
  }

  float value = 0.0f;
};

TEST_F(TweenTest, AFadeMovesTheAlphaFrameByFrameWithTheDefaultEasingAndCompletesOnce) {
  CanvasGroup* group = MakeGroup();
  int completed = 0;
  Tween fade = group->Fade(0.0f, 1.0f).OnComplete([&completed] { ++completed; });
  EXPECT_EQ(fade.GetEase(), Tween::Ease::OutQuad);
  EXPECT_EQ(group->Alpha(), 1.0f);  // nothing moves before the next frame
  // Out-quad: 1 - t * (2 - t) of the way from 1 down to 0.
  const float expected[] = {0.5625f, 0.25f, 0.0625f, 0.0f};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(fade.IsActive());
    Engine::Step(0.25);
    EXPECT_FLOAT_EQ(group->Alpha(), expected[frame]);
    EXPECT_EQ(completed, frame == 3 ? 1 : 0);
  }
  EXPECT_FALSE(fade.IsActive());
  EXPECT_TRUE(fade.IsComplete());
  EXPECT_FALSE(Tween::IsTweening(group));
  Engine::Step(0.25);
  EXPECT_EQ(completed, 1);

  // Ten frames of 0.1 s end a one-second tween in the tenth, despite rounding.
  Tween ten = Move(1.0f, 1.0f).SetEase(Tween::Ease::Linear);
  for (int frame = 1; frame <= 10; ++frame) {
    Engine::Step(0.1);
    EXPECT_EQ(ten.IsActive(), frame < 10) << "frame " << frame;
  }
  EXPECT_EQ(value, 1.0f);
}

// A component that starts a fade in its Update, as the game's panels do.
class FadeOnUpdate : public Probe {
public:
  using Probe::Probe;
  // Has to be set before the first Update, which calls through it.
  CanvasGroup* group = nullptr;
  Tween fade;

protected:
  void Update() override {
    // A default Tween is neither active nor complete, so the first Update starts the fade. From
    // then on one of the two holds and no second fade starts; after a kill neither would, and the
    // next Update would start another.
    if (!fade.IsActive() && !fade.IsComplete()) fade = group->Fade(0.0f, 0.5f).SetEase(Tween::Ease::Linear);
  }
};

TEST_F(TweenTest, ATweenStartsInTheFrameAfterItWasMadeFromTheValueItFindsThen) {
  CanvasGroup* group = MakeGroup(1.0f);
  // The end value equals the alpha at this moment. Had the tween taken its start now, it would run
  // from 1 to 1 and the check would read 1 instead of 0.5.
  Tween fade = group->Fade(1.0f, 0.5f).SetEase(Tween::Ease::Linear);
  group->SetAlpha(0.0f);  // set after the fade was made: the fade starts here
  Engine::Step(0.25);
  EXPECT_FLOAT_EQ(group->Alpha(), 0.5f);

  // Made during a frame's Update: that frame does not move it.
  CanvasGroup* other = MakeGroup(1.0f);
  auto* starter = GameObject::Create("Starter")->AddComponent<FadeOnUpdate>(&journal, "starter");
  starter->group = other;
  Engine::Step(0.25);
  ASSERT_TRUE(starter->fade.IsActive());
  EXPECT_EQ(other->Alpha(), 1.0f);
  Engine::Step(0.25);
  EXPECT_FLOAT_EQ(other->Alpha(), 0.5f);
  Engine::Step(0.25);
  EXPECT_EQ(other->Alpha(), 0.0f);
  EXPECT_TRUE(starter->fade.IsComplete());
}

TEST_F(TweenTest, PausedTimeHoldsATweenUnlessItIsIndependentOfTheTimeScale) {
  CanvasGroup* scaled = MakeGroup(0.0f);
  CanvasGroup* unscaled = MakeGroup(0.0f);
  Tween a = scaled->Fade(1.0f, 1.0f).SetEase(Tween::Ease::Linear);
  Tween b = unscaled->Fade(1.0f, 1.0f).SetEase(Tween::Ease::Linear).SetUpdate(true);
  Time::SetTimeScale(0.0f);
  Engine::Step(0.5);
  EXPECT_EQ(scaled->Alpha(), 0.0f);
  EXPECT_FLOAT_EQ(unscaled->Alpha(), 0.5f);
  // Time lost during the pause is not made up: the scaled alpha goes from 0 by 0.25 * 2 to 0.5,
  // the other from 0.5 by 0.25 to 0.75.
  Time::SetTimeScale(2.0f);
  Engine::Step(0.25);
  EXPECT_FLOAT_EQ(scaled->Alpha(), 0.5f);  // twice the frame time
  EXPECT_FLOAT_EQ(unscaled->Alpha(), 0.75f);

  // The default for new tweens, as the loading overlay switches it.
  EXPECT_FALSE(Tween::DefaultTimeScaleIndependent());
  // The default counts when a tween is made: c keeps it after it is switched back, and d, made
  // later, does not get it.
  Tween::SetDefaultTimeScaleIndependent(true);
  Tween c = MakeGroup()->Fade(0.0f, 1.0f);
  Tween::SetDefaultTimeScaleIndependent(false);
  Tween d = MakeGroup()->Fade(0.0f, 1.0f);
  EXPECT_TRUE(c.IsIndependentOfTimeScale());
  EXPECT_FALSE(d.IsIndependentOfTimeScale());
  // Left on, so that the check after the reset shows Reset restoring it.
  Tween::SetDefaultTimeScaleIndependent(true);
  Engine::Reset();
  EXPECT_FALSE(Tween::DefaultTimeScaleIndependent());
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  EXPECT_FALSE(c.IsActive());  // a handle kept across the reset reads killed
}

TEST_F(TweenTest, KillStopsWhereItStandsAndKillWithCompleteJumpsToTheEnd) {
  CanvasGroup* group = MakeGroup(0.0f);
  int completed = 0;
  Tween fade = group->Fade(1.0f, 1.0f).SetEase(Tween::Ease::Linear).OnComplete([&completed] { ++completed; });
  Engine::Step(0.25);
  fade.Kill();
  Engine::Step(0.25);
  EXPECT_FLOAT_EQ(group->Alpha(), 0.25f);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(fade.IsComplete());

  // Kill by target: every running tween of the group, none of others.
  Tween first = group->Fade(1.0f, 2.0f).OnComplete([&completed] { ++completed; });
  Tween second = group->Fade(0.5f, 2.0f);
  Tween elsewhere = Move(1.0f, 2.0f);
  EXPECT_TRUE(Tween::IsTweening(group));
  // The count is 2 because the fade killed earlier no longer belongs to the running ones. Only
  // first has a callback, so completed becomes 1.
  EXPECT_EQ(Tween::Kill(group, true), 2u);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(group->Alpha(), 0.5f);  // completed in order: the second wrote last
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(elsewhere.IsActive());
  EXPECT_EQ(Tween::Kill(group), 0u);
  fade.Complete();  // a killed tween stays killed
  EXPECT_EQ(completed, 1);
}

// One row of the loop table. The number of values also sets how many frames the row runs.
struct LoopCase {
  std::string name;
  int loops;
  Tween::LoopType type;
  std::vector<float> values;  // after each frame of a quarter second
  bool activeAtEnd;
};

TEST_F(TweenTest, LoopsRestartOrRunBackAndForth) {
  const LoopCase cases[] = {
      {"one loop", 1, Tween::LoopType::Restart, {0.5f, 1.0f}, false},
      {"restart twice", 2, Tween::LoopType::Restart, {0.5f, 0.0f, 0.5f, 1.0f}, false},
      {"yoyo twice ends at the start", 2, Tween::LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f}, false},
      {"yoyo three times", 3, Tween::LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, false},
      {"yoyo for ever", -1, Tween::LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f}, true},
      {"zero loops count as one", 0, Tween::LoopType::Yoyo, {0.5f, 1.0f}, false},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    value = 0.0f;
    // A pass lasts two frames. Where one pass ends and another follows, Restart already shows the
    // start value, so two loops read 0.5, 0, 0.5, 1. Yoyo shows the turning point and runs back,
    // so an even number of loops ends at the start.
    Tween tween = Move(1.0f, 0.5f).SetEase(Tween::Ease::Linear).SetLoops(c.loops, c.type);
    std::vector<float> seen;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      Engine::Step(0.25);
      seen.push_back(value);
    }
    EXPECT_EQ(seen, c.values);
    EXPECT_EQ(tween.IsActive(), c.activeAtEnd);
    // The endless yoyo would otherwise go on writing value during the next row.
    tween.Kill();
  }
  // Completing a yoyo of two loops puts it back to its start value.
  value = 0.25f;
  Tween yoyo = Move(1.0f, 1.0f).SetLoops(2, Tween::LoopType::Yoyo);
  yoyo.Complete();
  EXPECT_EQ(value, 0.25f);
  EXPECT_TRUE(yoyo.IsComplete());
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenWithoutTheCallback) {
  CanvasGroup* group = MakeGroup(1.0f);
  CanvasGroup* immediate = MakeGroup(1.0f);
  int completed = 0;
  Tween fade = group->Fade(0.0f, 1.0f).OnComplete([&completed] { ++completed; });
  Tween other = immediate->Fade(0.0f, 1.0f).OnComplete([&completed] { ++completed; });
  Engine::Step(0.25);
  Object::Destroy(group->GetGameObject());
  // Removes the component at once, so its tween must read as ended before another frame runs,
  // while the Destroy above waits for the end of a frame.
  Object::DestroyImmediate(immediate);
  EXPECT_FALSE(other.IsActive());
  other.Complete();  // must not touch the freed group
  Engine::Step(0.25);  // the object dies at the end of this frame
  Engine::Step(0.25);
  EXPECT_FALSE(fade.IsActive());
  fade.Kill(true);
  Engine::Step(1.0);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, FailingCallbacksAreLoggedAndEndTheTween) {
  LogCapture log;
  Tween broken = Tween::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
  int completed = 0;
  Tween failingEnd = Move(1.0f, 0.5f).OnComplete([&completed] {
    ++completed;
    throw std::runtime_error("callback broke");
  });
  // The setter throws in its first frame, which ends that tween. The other one throws from its
  // callback in the second frame, yet still counts as complete, and the third frame shows that the
  // callback is not tried again.
  Engine::Step(0.25);
  EXPECT_FALSE(broken.IsActive());
  Engine::Step(0.25);
  Engine::Step(0.25);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(failingEnd.IsComplete());
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"Exception in a tween: setter broke", "Exception in a tween: callback broke"}));
}

TEST_F(TweenTest, ATweenMadeByACompletionCallbackRunsFromTheNextFrame) {
  // Fade in, then out again, as a sequence of two tweens.
  CanvasGroup* group = MakeGroup(0.0f);
  // Neither handle is kept, and both tweens run all the same. The second is made in the frame that
  // reaches 1, which it leaves alone, so the way back begins with 0.5 one frame later.
  group->Fade(1.0f, 0.5f).SetEase(Tween::Ease::Linear).OnComplete([group] {
    group->Fade(0.0f, 0.5f).SetEase(Tween::Ease::Linear);
  });
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    Engine::Step(0.25);
    seen.push_back(group->Alpha());
  }
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f, 0.0f}));
}

TEST_F(TweenTest, ZeroNegativeAndNotFiniteDurationsJumpToTheEndInTheFirstFrame) {
  const float durations[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
  for (float duration : durations) {
    SCOPED_TRACE(duration);
    value = 0.0f;
    Tween tween = Move(0.75f, duration);
    EXPECT_EQ(tween.Duration(), 0.0f);
    EXPECT_EQ(value, 0.0f);
    // A frame of no length is enough: the jump needs the frame, not passing time.
    Engine::Step(0.0);
    EXPECT_EQ(value, 0.75f);
    EXPECT_TRUE(tween.IsComplete());
  }
}

TEST_F(TweenTest, EasingCurvesRunFromZeroToOneAndMeetInTheMiddle) {
  struct Row {
    Tween::Ease ease;
    float quarter;
    float half;
  };
  const Row rows[] = {
      {Tween::Ease::Linear, 0.25f, 0.5f},   {Tween::Ease::InQuad, 0.0625f, 0.25f},
      {Tween::Ease::OutQuad, 0.4375f, 0.75f}, {Tween::Ease::InOutQuad, 0.125f, 0.5f},
      {Tween::Ease::InOutExpo, 0.015625f, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.ease));
    // Exactly 0 is asked for, also from InOutExpo, whose usual formula 2^(20t - 10) / 2 would give
    // about 0.0005 at t = 0.
    EXPECT_EQ(Tween::Evaluate(row.ease, 0.0f), 0.0f);
    EXPECT_EQ(Tween::Evaluate(row.ease, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Tween::Evaluate(row.ease, 0.25f), row.quarter);
    EXPECT_FLOAT_EQ(Tween::Evaluate(row.ease, 0.5f), row.half);
    EXPECT_EQ(Tween::Evaluate(row.ease, 1.5f), 1.0f);  // clamped
    EXPECT_EQ(Tween::Evaluate(row.ease, std::nanf("")), 0.0f);
  }
}

TEST_F(TweenTest, ACanvasGroupKeepsItsAlphaWithinZeroAndOne) {
  CanvasGroup* group = MakeGroup();
  EXPECT_TRUE(group->Interactable());
  EXPECT_TRUE(group->BlocksRaycasts());
  const std::pair<float, float> rows[] = {
      {0.5f, 0.5f}, {1.3f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const auto& [in, out] : rows) {
    SCOPED_TRACE(in);
    group->SetAlpha(in);
    EXPECT_EQ(group->Alpha(), out);
  }
  // A fade past the range stops at its edge.
  group->SetAlpha(0.5f);
  // Halfway from 0.5 to 2 is 1.25, which SetAlpha's range cuts to 1.
  group->Fade(2.0f, 0.5f).SetEase(Tween::Ease::Linear);
  Engine::Step(0.25);
  EXPECT_EQ(group->Alpha(), 1.0f);
}

}  // namespace
