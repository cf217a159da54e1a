/*
 * Checks animator playback against numbers worked out by hand, against the character controller in
 * the content folder, and against plainer second implementations of the rules run beside it on
 * seeded random input. Tests that need only playback call Animator::Update with a chosen step;
 * those that depend on frame phases, message hooks or end-of-frame destruction run whole frames
 * with Engine::Step. The plain models get the same parameters and steps as the animator, and where
 * floats are compared bit for bit they must keep the same order of operations. An Engine::Reset
 * inside a loop ends the round's objects, so no pointer outlives it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/testing/FileText.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;

namespace {

// A small controller: walking, a door to open on a trigger (2 s, then back
// by exit time), a loop that waves while a bool holds, a fall from any state.
const char* kNurse = R"({
  "name": "Nurse",
  "parameters": [
    {"name": "Speed", "type": "Float"},
    {"name": "Turn", "type": "Float"},
    {"name": "Count", "type": "Int", "default": 2},
    {"name": "Wave", "type": "Bool"},
    {"name": "Open", "type": "Trigger"},
    {"name": "Fall", "type": "Trigger"}
  ],
  "layers": [
    {"name": "Base Layer", "defaultState": "Walk",
     "states": [
       {"name": "Walk", "length": 1.0, "rootMotion": {"speed": "Speed", "turn": "Turn"},
        "transitions": [{"to": "OpenDoor", "conditions": [{"parameter": "Open", "mode": "If"}], "duration": 0.25},
                        {"to": "Waving", "conditions": [{"parameter": "Wave", "mode": "If"},
                                                        {"parameter": "Count", "mode": "Greater", "threshold": 1}],
                         "exitTime": 0.5, "duration": 0}]},
       {"name": "OpenDoor", "tag": "Action", "length": 2.0, "loop": false, "rootMotion": {"velocity": [0, 0, 0.5]},
        "transitions": [{"to": "Walk", "exitTime": 0.9, "duration": 0.2}]},
       {"name": "Waving", "length": 0.5, "transitions": [{"to": "Walk", "conditions": [{"parameter": "Wave", "mode": "IfNot"}]}]},
       {"name": "Fallen", "length": 1.0}
     ],
     "anyState": [{"to": "Fallen", "conditions": [{"parameter": "Fall", "mode": "If"}], "duration": 0.1}]},
    {"name": "Face", "states": [{"name": "Neutral"}, {"name": "Smile"}]}
  ]
})";

// The path is joined to the content folder with a slash, so it is given without a leading one.
// Tests that use it depend on the asset as it stands there, and renaming a state or parameter in
// the asset shows up here.
std::string ReadAsset(const std::string& relative) {
  return platform::testing::FileText(Paths::ContentFolder() + "/" + relative);
}

class AnimatorTest : public EngineTest {
protected:
  // Every call parses the text again, so a test that changes one controller in place leaves the
  // other animators' controllers as they were. The object's name matters too: the expected warning
  // texts end in "[Nurse]".
  Animator* Make(const char* json = kNurse) {
    GameObject* go = GameObject::Create("Nurse");
    Animator* a = go->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(AnimatorController::ReadJson(json, "nurse.json"));
    return a;
  }
  // Steps the animator alone, in frames of dt, for seconds.
  static void Run(Animator* a, float seconds, float dt = 1.0f / 60.0f) {
    // The step count is rounded, not cut off, because a float quotient may land just below a whole
    // number: 0.3 s in steps of 1/60 s must give 18 steps and not 17. A time that is no multiple
    // of dt is thus played to the nearest step.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) a->Update(dt);
  }
  // While a transition runs, the current state is still the one being left. The answer for the
  // destination therefore turns true only once the transition has ended, which makes this a check
  // for arrival and not for departure.
  static bool In(const Animator* a, const char* state, int layer = 0) {
    return a->GetCurrentAnimatorStateInfo(layer).IsName(state);
  }
};

TEST_F(AnimatorTest, TheCharacterControllerHasWhatCharactersUse) {
  const auto c = AnimatorController::ReadJson(ReadAsset("Characters/Character.controller.json"),
                                              "Characters/Character.controller.json");
  using Type = AnimatorControllerParameterType;
  struct Param {
    const char* name;
    Type type;
  };
  for (const Param& p : {Param{"Speed", Type::Float}, Param{"AngularSpeed", Type::Float},
                         Param{"ApplyRootMotion", Type::Bool}, Param{"ActionFinished", Type::Trigger},
                         Param{"Sit", Type::Trigger}}) {
    SCOPED_TRACE(p.name);
    const int i = c->FindParameter(p.name);
    // Stops the test before a negative index is turned into a huge unsigned one on the next line.
    // The look-up of ApplyRootMotion after the loop relies on this check as well, since that name
    // is among those looped over.
    ASSERT_GE(i, 0);
    EXPECT_EQ(c->parameters[static_cast<std::size_t>(i)].type, p.type);
  }
  EXPECT_TRUE(c->parameters[static_cast<std::size_t>(c->FindParameter("ApplyRootMotion"))].defaultBool);

  Animator* a = GameObject::Create("Patient")->AddComponent<Animator>();
  a->SetRuntimeAnimatorController(c);
  EXPECT_TRUE(In(a, "Locomotion"));
  EXPECT_TRUE(a->GetBool("ApplyRootMotion"));
  // Sitting down and standing up again.
  a->SetTrigger("Sit");
  // These 18 steps must cover the whole transition into the sitting state, since In still answers
  // with the state being left until the transition is over.
  Run(a, 0.3f);
  EXPECT_TRUE(In(a, "stand_to_sit"));
  Run(a, 2.5f);
  // Asks only that the character has not gone back by itself: without "ActionFinished" it must
  // stay out of locomotion, in whichever state it has reached by now.
  EXPECT_FALSE(In(a, "Locomotion"));
  a->SetTrigger("ActionFinished");
  Run(a, 3.0f);
  EXPECT_TRUE(In(a, "Locomotion"));
  // The loop below uses the same animator, so it needs a settled start. Each trigger in turn
  // begins where the one before it ended, and an action that did not return would make the
  // following ones fail as well.
  EXPECT_FALSE(a->IsInTransition(0));
  // Every action goes back to locomotion on "ActionFinished".
  for (const char* trigger : {"LayDown", "PullBed", "PushBed", "Treat", "WashHands"}) {
    SCOPED_TRACE(trigger);
    a->SetTrigger(trigger);
    Run(a, 3.0f);
    EXPECT_FALSE(In(a, "Locomotion"));
    a->SetTrigger("ActionFinished");
    Run(a, 1.0f);
    EXPECT_TRUE(In(a, "Locomotion"));
  }
}

TEST_F(AnimatorTest, ControllerFaultsNameTheFileAndPlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each text is paired with the start of the message it must give. Some hold two mistakes and so
  // pin the order of the checks: the unknown key "colour" is told before the empty layer list, the
  // parameter type 'Text' before the layers are looked at, and mixed root motion before the
  // missing parameter 'S'.
  const Case cases[] = {
      {"{", "nurse.json: byte 2: the text is not JSON"},
      {"1E99999", "nurse.json: a number is out of range"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "length": -1e400}]}]})",
       "nurse.json: a number is out of range"},
      {"[]", "nurse.json: /: an object was expected"},
      {R"({"name": "N"})", "nurse.json: /layers: missing"},
      {R"({"name": "N", "layers": [], "colour": 1})", "nurse.json: /colour: unknown key"},
      {R"({"name": "N", "layers": []})", "nurse.json: /layers: a controller needs a layer"},
      {R"({"name": "N", "layers": [{"name": "L", "states": []}]})", "nurse.json: /layers/0/states: a layer needs a state"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})",
       "nurse.json: /layers/0/states/1/name: the state 'A' is there twice"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "length": 0}]}]})",
       "nurse.json: /layers/0/states/0/length: not a positive length in seconds"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "length": "2"}]}]})",
       "nurse.json: /layers/0/states/0/length: a number was expected"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "B"}]}]}]})",
       "nurse.json: /layers/0/states/0/transitions/0/to: the layer has no state 'B'"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A",
          "transitions": [{"to": "A", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]}]})",
       "nurse.json: /layers/0/states/0/transitions/0/conditions/0/parameter: there is no parameter 'Go'"},
      {R"({"name": "N", "parameters": [{"name": "Go", "type": "Float"}], "layers": [{"name": "L", "states": [{"name": "A",
          "transitions": [{"to": "A", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]}]})",
       "nurse.json: /layers/0/states/0/transitions/0/conditions/0/mode: the mode does not fit the type of 'Go'"},
      {R"({"name": "N", "parameters": [{"name": "Go", "type": "Text"}], "layers": []})",
       "nurse.json: /parameters/0/type: 'Text' is not Float, Int, Bool or Trigger"},
      {R"({"name": "N", "parameters": [{"name": "Go", "type": "Trigger", "default": true}], "layers": []})",
       "nurse.json: /parameters/0/default: a trigger has no default"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "rootMotion": {"speed": "Speed"}}]}]})",
       "nurse.json: /layers/0/states/0/rootMotion: there is no float parameter 'Speed'"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "rootMotion": {"speed": "S", "turnRate": 1}}]}]})",
       "nurse.json: /layers/0/states/0/rootMotion: root motion is either driven"},
      {R"({"name": "N", "layers": [{"name": "L", "defaultState": "B", "states": [{"name": "A"}]}]})",
       "nurse.json: /layers/0/defaultState: the layer has no state 'B'"},
      {R"({"name": "N", "layers": [{"name": "L", "states": [{"name": "A", "speed": 1e300}]}]})",
       "nurse.json: /layers/0/states/0/speed: not a number within 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AnimatorController::ReadJson(c.json, "nurse.json");
      // Reached only when the text was read without an exception. An exception of another type
      // than FormatException is not caught here and fails the test by escaping it.
      ADD_FAILURE() << "read";
    } catch (const FormatException& e) {
      // Searching backwards from position 0 can match at position 0 only, so this asks whether the
      // message starts with the expected text. The case on mixed root motion uses that and leaves
      // the rest of its sentence open.
      EXPECT_EQ(e.MessageText().rfind(c.message, 0), 0u) << e.MessageText();
    }
  }
  // A controller made in code must be validated before an animator takes it.
  auto raw = std::make_shared<AnimatorController>();
  // One state with one transition back to itself, named by text and leaving at half of the loop.
  // Validate turns such names into the indices that playback follows. The refusal below is not for
  // every controller that skipped it: the hand-made one without transitions, further down, is
  // taken as it is.
  raw->layers.push_back({"L", "", {AnimatorState{"A", "", 1.0f, true, 1.0f, {}, {{"A", {}, true, 0.5f}}}}, {}});
  Animator* a = GameObject::Create("Nurse")->AddComponent<Animator>();
  EXPECT_THROW(a->SetRuntimeAnimatorController(raw), ArgumentException);
  raw->Validate();
  a->SetRuntimeAnimatorController(raw);
  EXPECT_TRUE(In(a, "A"));
}

// Follows one trigger through its life: set, used up at the start of the transition and not at its
// end, then set again where nothing asks for it. The first step only starts the 0.25 s transition,
// so the current state is still Walk while OpenDoor is already the next one.
TEST_F(AnimatorTest, ATriggerIsUsedUpWhenItsTransitionStarts) {
  Animator* a = Make();
  a->SetTrigger("Open");
  EXPECT_TRUE(a->GetBool("Open"));  // a trigger reads true while set
  a->Update(1.0f / 60.0f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("OpenDoor"));
  EXPECT_FALSE(a->GetBool("Open"));
  // Set again while no transition of the playing state tests it, it stays.
  Run(a, 0.5f);
  // Half a second is enough for the 0.25 s transition. OpenDoor has then played about 0.5 s, and
  // the further second brings it to 1.5 of its 2 s, or 0.75, short of its exit at 0.9. Its only
  // transition has no condition, so nothing could use the second trigger up.
  EXPECT_TRUE(In(a, "OpenDoor"));
  a->SetTrigger("Open");
  Run(a, 1.0f);
  EXPECT_TRUE(a->IsTriggerSet("Open"));
  a->ResetTrigger("Open");
  EXPECT_FALSE(a->GetBool("Open"));
}

TEST_F(AnimatorTest, AnAnimatorTakingAControllerChangedSinceAnotherTookItFollowsTheChange) {
  // One shared controller object is changed in place between the two takings. Anything the first
  // taking worked out and left for reuse must not be given to the second animator, or it would
  // still go to "Waving" with a count of 2.
  const auto controller = AnimatorController::ReadJson(kNurse, "nurse.json");
  Animator* first = GameObject::Create("First")->AddComponent<Animator>();
  first->SetRuntimeAnimatorController(controller);
  // "Waving" now needs a count above 5; the count stays at its default 2.
  controller->layers[0].states[0].transitions[1].conditions[1].threshold = 5.0f;
  Animator* second = GameObject::Create("Second")->AddComponent<Animator>();
  second->SetRuntimeAnimatorController(controller);
  Animator* plain = Make();  // the unchanged controller, for contrast
  for (Animator* a : {second, plain}) {
    a->SetBool("Wave", true);
    // One second carries Walk past its exit point at 0.5 s. With the threshold at 1 the count of 2
    // passes and the transition, which takes no time, is over in that same step; with the
    // threshold at 5 the condition does not hold and Walk goes on looping.
    Run(a, 1.0f);
  }
  EXPECT_TRUE(In(second, "Walk"));
  EXPECT_FALSE(second->IsInTransition(0));
  EXPECT_TRUE(In(plain, "Waving"));
}

TEST_F(AnimatorTest, ExitTimesAndConditionsStartTransitions) {
  // OpenDoor lasts 2 s and leaves at 0.9: after 1.8 s of the state.
  Animator* a = Make();
  a->Play("OpenDoor");
  // 105 steps of 1/60 s bring the state to 1.75 of 2 s, which is 0.875 and still below 0.9. Six
  // more steps bring it to 1.85 s, or 0.925; the transition has begun by then but, lasting 0.2 s,
  // has not yet ended.
  Run(a, 1.75f);
  EXPECT_FALSE(a->IsInTransition(0));
  Run(a, 0.1f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Walk"));

  // Walk loops each second and may go to Waving in the step that passes half
  // a loop, when Wave holds and Count > 1; the transition takes no time.
  struct Case {
    const char* what;
    bool wave;
    int count;
    float seconds;
    const char* state;
  };
  // Walk is 1 s long, so seconds and normalized time are the same number here. 0.45 s stops short
  // of the exit point at 0.5 and 0.55 s is just past it, while 1.55 s passes it twice and gives
  // the last two cases two chances that they must not take.
  const Case cases[] = {
      {"before the exit time", true, 2, 0.45f, "Walk"},
      {"at the exit time", true, 2, 0.55f, "Waving"},
      {"in the next loop", true, 2, 1.55f, "Waving"},
      {"bool not set", false, 2, 1.55f, "Walk"},
      {"count too low", true, 1, 1.55f, "Walk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One animator serves all the cases, so each puts back everything it depends on: the state and
    // its time, Wave and Count. Before the first case the animator is even in the middle of a
    // transition, which Play has to end.
    a->Play("Walk", 0, 0.0f);
    a->SetBool("Wave", c.wave);
    a->SetInteger("Count", c.count);
    // The case is picked by its text, so the text in the table and the one here must be changed
    // together.
    if (std::string(c.what) == "in the next loop") {
      // Wave comes too late for the first loop's exit time.
      a->SetBool("Wave", false);
      // Wave is off at 0.5 s and on from 0.75 s. The remaining 0.8 s pass 1.5 s, the same exit
      // point in the second loop; an exit time that counted only in the first loop would leave the
      // animator in Walk.
      Run(a, 0.75f);
      a->SetBool("Wave", true);
      Run(a, c.seconds - 0.75f);
    } else {
      Run(a, c.seconds);
    }
    EXPECT_TRUE(In(a, c.state));
  }
  // Waving ends as soon as Wave is false.
  a->Play("Waving");
  a->SetBool("Wave", false);
  a->Update(1.0f / 60.0f);
  // This transition has no exit time, so its condition alone starts it in the first step. Its text
  // gives no duration either, and the check needs the default to be above zero: with none, the
  // animator would be in Walk already.
  EXPECT_TRUE(a->IsInTransition(0));
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateButTheirOwn) {
  Animator* a = Make();
  for (const char* from : {"Walk", "OpenDoor", "Waving"}) {
    SCOPED_TRACE(from);
    a->Play(from);
    a->SetTrigger("Fall");
    // Starts the 0.1 s transition, which the two steps of 0.05 s after it complete. From "Waving"
    // two transitions are ready in this step, as Wave is false and would lead to Walk; the check
    // thus also shows that transitions from any state are tried before the state's own.
    a->Update(0.05f);
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Fallen"));
    Run(a, 0.1f, 0.05f);
    EXPECT_TRUE(In(a, "Fallen"));
  }
  // The animator is in "Fallen" now, the destination of the any-state transition, so that one is
  // passed over. Only a transition that starts uses a trigger up, hence the trigger is still set
  // afterwards.
  a->SetTrigger("Fall");
  a->Update(0.05f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->IsTriggerSet("Fall"));
}

TEST_F(AnimatorTest, ATransitionLastsItsDurationWhileBothStatesPlay) {
  for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.05f}) {
    SCOPED_TRACE(dt);
    Animator* a = Make();
    a->SetTrigger("Open");
    a->Update(dt);  // the transition starts at the end of this step
    // Read after the step that started the transition. That step gave its time to Walk alone, so
    // from here on Walk's time is this value plus the time elapsed, and that of OpenDoor counts
    // from zero.
    const float walkAt = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    float elapsed = 0.0f;
    // The limit of one second only keeps a transition that never ends from hanging the test; the
    // checks on elapsed after the loop would then fail.
    while (a->IsInTransition(0) && elapsed < 1.0f) {
      a->Update(dt);
      elapsed += dt;
      if (a->IsInTransition(0)) {
        // Times are shares of each state's own length. OpenDoor lasts 2 s and gains half of the
        // elapsed seconds, Walk lasts 1 s and gains all of them; both must go on while the
        // transition runs.
        EXPECT_NEAR(a->GetNextAnimatorStateInfo(0).normalizedTime, elapsed / 2.0f, 1e-4f);
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, walkAt + elapsed, 1e-4f);
      }
    }
    // The transition ends in the first step whose sum reaches 0.25 s, so it may run over by less
    // than one step. At 1/30 s that is the eighth step, about 0.267 s.
    EXPECT_GE(elapsed, 0.25f - 1e-4f);
    EXPECT_LT(elapsed, 0.25f + dt);
    EXPECT_TRUE(In(a, "OpenDoor"));
    // The time by which the last step ran over is kept: after about 0.267 s the door stands at
    // about 0.133 and is not put back to where 0.25 s would have left it.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, elapsed / 2.0f, 1e-4f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Action"));
    Engine::Reset();
  }
  // A cross-fade lasts its share of the current state's length (Walk: 1 s).
  Animator* a = Make();
  // Half of Walk's one second gives 0.5 s, which is nine steps of 0.05 s still in transition and a
  // tenth that ends it. The next state is known right after the call, before any step, and a
  // cross-fade of zero, as at the end of this test, arrives without a step too.
  a->CrossFade("Fallen", 0.5f);
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Fallen"));
  Run(a, 0.45f, 0.05f);
  EXPECT_TRUE(a->IsInTransition(0));
  Run(a, 0.05f, 0.05f);
  EXPECT_TRUE(In(a, "Fallen"));
  EXPECT_FALSE(a->IsInTransition(0));
  a->CrossFade(Animator::StringToHash("Walk"), 0.0f);
  EXPECT_TRUE(In(a, "Walk"));
}

TEST_F(AnimatorTest, DampedFloatsSettleLikeACriticallyDampedSpring) {
  // From 0 towards 1 with a damping time of T: (1 + 2t/T) e^(-2t/T) of the
  // way is left after t, whatever the frame rate.
  struct Case {
    float dt;
    float t;
  };
  for (const Case c : {Case{1.0f / 60.0f, 0.1f}, Case{1.0f / 60.0f, 0.3f}, Case{1.0f / 30.0f, 0.3f},
                       Case{0.1f, 0.3f}, Case{1.0f / 60.0f, 1.0f}}) {
    SCOPED_TRACE(std::to_string(c.dt) + " s steps for " + std::to_string(c.t) + " s");
    Animator* a = Make();
    float previous = 0.0f;
    for (int i = 0, n = static_cast<int>(std::lround(c.t / c.dt)); i < n; ++i) {
      // Each call moves the parameter one step closer to the target, so the number of calls and
      // the dt passed make up the time; the animator itself is never updated here.
      a->SetFloat("Speed", 1.0f, 0.1f, c.dt);
      EXPECT_GE(a->GetFloat("Speed"), previous);  // never back
      EXPECT_LE(a->GetFloat("Speed"), 1.0f);      // never beyond
      previous = a->GetFloat("Speed");
    }
    // For t = 0.1 s and a damping time of 0.1 s, x is 2, the share left is 3 e^-2 = 0.406, and
    // about 0.594 is expected. After 0.3 s x is 6 and only about 0.017 is left. The tolerance of
    // 0.03 leaves room for stepping instead of the exact curve.
    const float x = 2.0f * c.t / 0.1f;
    EXPECT_NEAR(a->GetFloat("Speed"), 1.0f - (1.0f + x) * std::exp(-x), 0.03f);
    Engine::Reset();
  }
  Animator* a = Make();
  // With a damping time of zero the value must arrive in one call. The plain setter below must do
  // the same and may go beyond 1, since parameters have no upper limit of that kind.
  a->SetFloat("Speed", 0.7f, 0.0f, 0.02f);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.7f);
  a->SetFloat("Speed", 3.0f);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 3.0f);
}

TEST_F(AnimatorTest, LocomotionMovesTheCharacterBySpeedAndTurnRate) {
  const auto c = AnimatorController::ReadJson(ReadAsset("Characters/Character.controller.json"), "Character");
  struct Case {
    const char* what;
    float speed, turn;  // m/s, rad/s
    Vector3 end;        // after 1 s, starting at the origin facing +z
    float yaw;          // degrees
  };
  // Walking at speed v while turning at w runs along a circle of radius v / w. For 1.2 m/s and a
  // quarter turn per second that is about 0.764 m, and after the quarter circle the character
  // stands one radius ahead and one radius to the right.
  const float r = 1.2f / (3.14159265f / 2.0f);
  const Case cases[] = {
      {"straight on", 1.2f, 0.0f, {0.0f, 0.0f, 1.2f}, 0.0f},
      {"a quarter turn to the right", 1.2f, 3.14159265f / 2.0f, {r, 0.0f, r}, 90.0f},
      {"turning on the spot", 0.0f, -1.0f, {0.0f, 0.0f, 0.0f}, -57.29578f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject* go = GameObject::Create("Patient");
    Animator* a = go->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(c);
    a->SetApplyRootMotion(true);
    a->SetFloat("Speed", k.speed);
    a->SetFloat("AngularSpeed", k.turn);
    // Whole frames are needed here, because the check is on the object's transform and on how the
    // frame's time reaches the animator. Sixty frames make the one second that the table's ends
    // are worked out for.
    for (int i = 0; i < 60; ++i) Engine::Step(1.0 / 60.0);
    EXPECT_LT(Vector3::Distance(go->GetTransform()->Position(), k.end), 0.01f);
    const Quaternion want = Quaternion::AngleAxis(k.yaw, Vector3::Up());
    EXPECT_LT(Quaternion::Angle(go->GetTransform()->Rotation(), want), 0.5f);
    // The last step moves along the heading of its middle, while Forward is the heading at its
    // end. In the quarter turn a step turns 1.5 degrees, so the two are 0.75 degrees apart, or
    // about 0.016 m/s at 1.2 m/s, well inside the tolerance.
    EXPECT_LT(Vector3::Distance(a->velocity(), go->GetTransform()->Forward() * k.speed), 0.05f);
    // The time scale slows the animation phase down.
    Time::SetTimeScale(0.0f);
    // With a time scale of zero the frame's delta is zero, so the position must stay exactly the
    // same even though Speed is still set. The reset that follows also puts the time scale back
    // for the next case.
    const Vector3 at = go->GetTransform()->Position();
    Engine::Step(1.0 / 60.0);
    EXPECT_EQ(go->GetTransform()->Position(), at);
    Engine::Reset();
  }
}

// Takes the root motion itself, as the path follower does.
class RootTaker : public ScriptBehaviour {
public:
  explicit RootTaker(Journal* journal) : m_journal(journal) {
    RegisterMessage("OnAnimatorMove", &RootTaker::OnAnimatorMove);
  }
  // The step's motion is already worked out when the message comes. This handler only adds it up
  // and leaves the transform alone, so the test can tell motion that was handed over from motion
  // that was applied.
  void OnAnimatorMove() {
    Animator* a = GetComponent<Animator>();
    m_journal->push_back("OnAnimatorMove");
    moved += a->deltaPosition();
  }
  void Update() override { m_journal->push_back("Update"); }
  void LateUpdate() override { m_journal->push_back("LateUpdate"); }
  Vector3 moved;

private:
  Journal* m_journal;
};

TEST_F(AnimatorTest, AHookReplacesTheRootMotionInItsPhase) {
  Animator* a = Make();
  GameObject* go = a->GetGameObject();
  a->SetApplyRootMotion(true);
  a->SetFloat("Speed", 2.0f);
  auto* taker = go->AddComponent<RootTaker>(&journal);
  // The previous handler is kept and put back right after the one frame, because this one captures
  // the fixture and must not be called once the test is over.
  auto previous = Engine::SetPhaseHandler(Engine::Phase::Navigation, [this] { journal.push_back("Navigation"); });
  // A quarter of a second is below the longest frame the clock passes on uncut (a third of a
  // second), so at 2 m/s the root moves the full 0.5 m. The journal then shows the hook running
  // after Navigation and before LateUpdate.
  Engine::Step(0.25);
  Engine::SetPhaseHandler(Engine::Phase::Navigation, previous);
  EXPECT_EQ(journal, (Journal{"Update", "Navigation", "OnAnimatorMove", "LateUpdate"}));
  EXPECT_EQ(go->GetTransform()->Position(), Vector3::Zero());
  EXPECT_LT(Vector3::Distance(taker->moved, {0.0f, 0.0f, 0.5f}), 1e-5f);
  // Even while a hook takes the motion and the transform stays at the origin, the animator still
  // tells where the root would have gone.
  EXPECT_LT(Vector3::Distance(a->rootPosition(), {0.0f, 0.0f, 0.5f}), 1e-5f);

  // A disabled hook does not count: root motion moves the object again.
  taker->SetEnabled(false);
  Engine::Step(0.25);
  EXPECT_LT(Vector3::Distance(go->GetTransform()->Position(), {0.0f, 0.0f, 0.5f}), 1e-5f);
  // Without applyRootMotion nothing moves it.
  a->SetApplyRootMotion(false);
  Engine::Step(0.25);
  EXPECT_LT(Vector3::Distance(go->GetTransform()->Position(), {0.0f, 0.0f, 0.5f}), 1e-5f);
  // A switched-off animator does not play.
  a->SetEnabled(false);
  const float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  Engine::Step(0.25);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
}

TEST_F(AnimatorTest, EveryStepTurnsByItsOwnTurnRate) {
  // The turn of a step follows the parameter from step to step, also when it
  // comes back to a rate it had before or changes only its sign.
  Animator* a = Make();
  a->SetApplyRootMotion(true);
  a->SetFloat("Speed", 1.0f);
  const float dt = 1.0f / 60.0f;
  // The list repeats a rate, flips a sign, passes through both zeros and returns to earlier rates.
  // A turn kept from an earlier step and reused for the wrong rate would show in one of these
  // changes.
  const float rates[] = {0.5f, 0.5f, -0.5f, 0.0f, -0.0f, 0.5f, 2.0f, 2.0f, 0.25f, 0.5f};
  Transform* t = a->GetTransform();
  for (const float rate : rates) {
    SCOPED_TRACE(rate);
    a->SetFloat("Turn", rate);
    const Quaternion before = t->Rotation();
    a->Update(dt);
    const Quaternion want = Quaternion::AngleAxis(rate * dt * 57.29577951308232f, Vector3::Up());
    // Compared as bytes, which is stricter than ==: a zero with the other sign or a difference in
    // the last digit counts as a failure. The expected value must therefore be worked out with the
    // same operations in the same order.
    EXPECT_EQ(std::memcmp(&a->deltaRotation(), &want, sizeof want), 0);
    const Quaternion root = (want * before).Normalized();
    EXPECT_EQ(std::memcmp(&a->rootRotation(), &root, sizeof root), 0);
    // The rotation is written by the test, so each step starts from the result of the one before
    // it and the order of the product, the turn before the old rotation, is tried on turned
    // objects too.
    t->SetRotation(a->rootRotation());
  }
}

TEST_F(AnimatorTest, ARootMotionParameterThatIsMissingWarnsOnceAndDrivesNothing) {
  // A controller made in code and never validated may name a parameter it
  // lacks, or one of another type: the root stands, with one warning each.
  auto c = std::make_shared<AnimatorController>();
  c->name = "Hand made";
  // Speed is an Int with a default of 3. Were it taken as a speed after all, each step of 0.1 s
  // would move the root by 0.3 m. "Lean" is not in this list at all.
  c->parameters = {{"Speed", AnimatorControllerParameterType::Int, 0.0f, 3, false},
                   {"Turn", AnimatorControllerParameterType::Float, 0.5f, 0, false}};
  AnimatorState walk;
  walk.name = "Walk";
  walk.rootMotion.kind = AnimatorRootMotion::Kind::Driven;
  walk.rootMotion.speedParameter = "Speed";
  walk.rootMotion.turnParameter = "Lean";
  AnimatorState turn = walk;
  turn.name = "Turn";
  // An empty name means that nothing drives the speed: it gives no motion and, unlike a wrong
  // name, no warning, so the count of warnings at the end of the test stays at two.
  turn.rootMotion.speedParameter = "";
  turn.rootMotion.turnParameter = "Turn";
  c->layers = {AnimatorControllerLayer{"Base Layer", "", {walk, turn}, {}}};
  GameObject* go = GameObject::Create("Nurse");
  Animator* a = go->AddComponent<Animator>();
  a->SetRuntimeAnimatorController(c);
  LogCapture log;
  // Three steps ask for the same two names three times over, yet one warning for each is expected,
  // the speed before the turn.
  for (int i = 0; i < 3; ++i) a->Update(0.1f);
  EXPECT_EQ(a->deltaPosition(), Vector3::Zero());
  EXPECT_EQ(a->deltaRotation(), Quaternion::Identity());
  EXPECT_EQ(log.Texts(LogLevel::Warning), (std::vector<std::string>{
                                              "Animator.GetFloat: parameter 'Speed' does not exist [Nurse]",
                                              "Animator.GetFloat: parameter 'Lean' does not exist [Nurse]",
                                          }));
  // The state that names a float parameter turns by it.
  a->Play("Turn");
  a->Update(0.1f);
  // The default of 0.5 rad/s over 0.1 s makes 0.05 rad, about 2.86 degrees. That Turn is a Float
  // is what makes it count here, where the Int did not.
  EXPECT_EQ(a->deltaRotation(), Quaternion::AngleAxis(0.5f * 0.1f * 57.29577951308232f, Vector3::Up()));
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
}

// Has a handler named like the hook but is no script: it does not take the
// root motion.
class NamedLikeAHook : public Component {
public:
  // Registers the right name from a class that derives from Component and not from
  // ScriptBehaviour. Finding the handler by name alone would therefore call it and hold the root
  // motion back.
  NamedLikeAHook() { RegisterMessage("OnAnimatorMove", &NamedLikeAHook::Called); }
  void Called() { ++calls; }
  int calls = 0;
};

TEST_F(AnimatorTest, OnlyScriptsTakeTheRootMotion) {
  Animator* a = Make();
  GameObject* go = a->GetGameObject();
  a->SetApplyRootMotion(true);
  a->SetFloat("Speed", 2.0f);
  auto* other = go->AddComponent<NamedLikeAHook>();
  Engine::Step(0.25);
  EXPECT_EQ(other->calls, 0);
  EXPECT_LT(Vector3::Distance(go->GetTransform()->Position(), {0.0f, 0.0f, 0.5f}), 1e-5f);
  // A script without the message neither.
  go->AddComponent<Probe>(&journal, "probe");
  // The second frame adds another 0.5 m, so the object stands at 1 m. A script alone does not hold
  // the motion back; it must also have a handler for the message.
  Engine::Step(0.25);
  EXPECT_LT(Vector3::Distance(go->GetTransform()->Position(), {0.0f, 0.0f, 1.0f}), 1e-5f);
}

// A hook that writes its name and then does what it was given.
class NamedHook : public ScriptBehaviour {
public:
  NamedHook(Journal* journal, std::string name, std::function<void(NamedHook&)> then = {})
      : m_journal(journal), m_name(std::move(name)), m_then(std::move(then)) {
    RegisterMessage("OnAnimatorMove", &NamedHook::Moved);
  }
  void Moved() {
    m_journal->push_back(m_name);
    // The function is moved out of the member before it is called. It thus runs once, and it also
    // outlives this hook when the call destroys the hook at once; for the same reason nothing of
    // the hook is touched after the call.
    if (m_then) std::exchange(m_then, {})(*this);  // once
  }

private:
  Journal* m_journal;
  std::string m_name;
  std::function<void(NamedHook&)> m_then;
};

TEST_F(AnimatorTest, HooksRunInComponentOrderAsTheListChangesUnderThem) {
  // Each hook runs at its index among the object's live components at the
  // time: a component a hook adds is reached in the same step; one a hook
  // destroys at once is not; when a hook destroys one before itself, the
  // next index is one further along the shortened list.
  struct Case {
    const char* what;
    int actor;  // the hook (0..2 of A, B, C) that acts in the first step
    // A plain function pointer, so the cases' lambdas capture nothing and are given the list of
    // hooks and the journal as arguments.
    void (*act)(NamedHook& self, std::vector<NamedHook*>& hooks, Journal* journal);
    Journal first, second;
  };
  // With the transform at 0 and the animator at 1, the hooks A, B and C have the indices 2, 3 and
  // 4. When B destroys A, C moves from 4 to 3 while the walk goes on to 4, finds nothing and
  // leaves C out for that step; the next step runs B and C. B destroying itself moves C in the
  // same way. When A destroys B, C moves to 3, which is just the next index, and still runs.
  const Case cases[] = {
      {"nothing changes", -1, nullptr, {"A", "B", "C"}, {"A", "B", "C"}},
      {"a hook adds one", 0,
       [](NamedHook& self, std::vector<NamedHook*>&, Journal* journal) {
         self.GetGameObject()->AddComponent<NamedHook>(journal, "D");
       },
       {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
      {"a hook destroys a later one", 0,
       [](NamedHook&, std::vector<NamedHook*>& hooks, Journal*) { Object::DestroyImmediate(hooks[1]); },
       {"A", "C"}, {"A", "C"}},
      {"a hook destroys an earlier one", 1,
       [](NamedHook&, std::vector<NamedHook*>& hooks, Journal*) { Object::DestroyImmediate(hooks[0]); },
       {"A", "B"}, {"B", "C"}},
      {"a hook destroys itself", 1,
       [](NamedHook& self, std::vector<NamedHook*>&, Journal*) { Object::DestroyImmediate(&self); },
       {"A", "B"}, {"A", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Animator* a = Make();
    GameObject* go = a->GetGameObject();
    journal.clear();
    std::vector<NamedHook*> hooks;
    for (const char* name : {"A", "B", "C"}) {
      const int index = static_cast<int>(hooks.size());
      std::function<void(NamedHook&)> then;
      // The lambda refers to the list and the case instead of copying them, so it sees all three
      // hooks although the list is still being filled here. Both last until the end of the round,
      // and the hooks act during the first step only.
      if (index == c.actor)
        then = [&hooks, &c, this](NamedHook& self) { c.act(self, hooks, &journal); };
      hooks.push_back(go->AddComponent<NamedHook>(&journal, name, std::move(then)));
    }
    Engine::Step(0.1);
    EXPECT_EQ(journal, c.first);
    journal.clear();
    Engine::Step(0.1);
    // The second step shows the settled list: nobody acts any more, so every hook still there
    // runs, also one that was left out in the step of the change. The list of hooks may hold a
    // freed one by now and is not read again.
    EXPECT_EQ(journal, c.second);
    Object::Destroy(go);  // out of the next case's steps
  }
}

// A script that acts on its object when its hook runs, by a script of
// moves shared by twin objects: add a hook, destroy a component at once,
// give a plain script the hook's handler, switch a hook off or on.
class Twin : public ScriptBehaviour {
public:
  // The moves are shared by all the scripts of one object and taken from the back. Which script
  // makes which move thus depends on the order in which the hooks run, so one hook run out of
  // order changes all that follows.
  Twin(Journal* journal, std::string name, std::vector<int>* moves, bool hook)
      : m_journal(journal), m_name(std::move(name)), m_moves(moves) {
    if (hook) Arm();
  }
  void Arm() { RegisterMessage("OnAnimatorMove", &Twin::Moved); }
  void Moved() {
    m_journal->push_back(m_name);
    if (m_moves->empty()) return;
    // One number holds both choices: the remainder by 8 is the action and the quotient picks the
    // target. For 26 the action is 2, destroy, and the quotient 3; with six slots the target is
    // slot 2 + 3 % 4 = 5.
    const int move = m_moves->back();
    m_moves->pop_back();
    GameObject* go = GetGameObject();
    const std::size_t n = go->ComponentSlots().size();
    // The component the move aims at: never the transform or the animator.
    const auto target = [&]() -> Component* {
      // This script fills a slot itself, so there are at least three and the division is never by
      // zero. The slot may hold a component that is already dead, which then counts as no target.
      Component* c = go->ComponentSlots()[2 + static_cast<std::size_t>(move / 8) % (n - 2)].get();
      return c->IsAlive() ? c : nullptr;
    };
    switch (move % 8) {
      case 0: go->AddComponent<Twin>(m_journal, m_name + "+", m_moves, true); break;
      case 1: go->AddComponent<Twin>(m_journal, m_name + "-", m_moves, false); break;
      case 2:
        // With only three slots the target would be the one script left, and no hook would remain
        // to run. The target may also be this script, so nothing of it is used after the call.
        if (Component* c = target(); c != nullptr && n > 3) Object::DestroyImmediate(c);
        break;
      case 3:
        // The target may be null or already have the handler. The cast passes null on, and
        // registering the same handler again changes nothing that the journal shows.
        if (auto* t = dynamic_cast<Twin*>(target())) t->Arm();
        break;
      case 4:
        if (auto* t = dynamic_cast<Twin*>(target())) t->SetEnabled(!t->Enabled());
        break;
      default: break;  // most hooks only write their name
    }
  }

private:
  Journal* m_journal;
  std::string m_name;
  std::vector<int>* m_moves;
};

// The walk the animation phase makes over an object's hooks, asking every
// component each time (the kept hook slots must give the same order).
void WalkEveryComponent(GameObject& go) {
  // The walk goes by index and reads the list afresh each time, because a hook may add components
  // and so move the list's storage, or remove some and shift the rest.
  const auto& components = go.ComponentSlots();
  std::size_t live = 0;
  for (std::size_t r = 0; r < components.size(); ++r) {
    Component* c = components[r].get();
    if (!c->IsAlive()) continue;
    // Counts the live components up to and including this one. It is therefore also the index,
    // among the live ones, of the component that must come next.
    ++live;
    if (!c->ReceivesMessage("OnAnimatorMove")) continue;
    auto* script = dynamic_cast<ScriptBehaviour*>(c);
    if (script == nullptr || !script->IsActiveAndEnabled()) continue;
    script->ReceiveMessage("OnAnimatorMove", std::any());
    // The short way for a hook that changed nothing before itself: the component is still in its
    // slot, alive, with as many live ones before it as were counted. Components added or removed
    // behind it need no care, since the loop reads them when it gets there.
    if (r < components.size() && components[r].get() == c && c->IsAlive()) {
      std::size_t before = 0;
      for (std::size_t k = 0; k < r; ++k) before += components[k]->IsAlive() ? 1 : 0;
      if (before + 1 == live) continue;
    }
    // Otherwise the place is looked up again, as the live component with index `live`. With the
    // transform, the animator and the hooks A, B and C, B is the fourth live one; if it destroys
    // A, four are left with indices 0 to 3, there is none at 4, and the walk ends without C.
    std::size_t seen = 0;
    r = components.size();
    for (std::size_t k = 0; k < components.size(); ++k) {
      if (!components[k]->IsAlive()) continue;
      if (seen++ == live) {
        r = k;
        break;
      }
    }
    if (r == components.size()) break;
    // Makes up for the loop's own increment. At least one live component lies before the one
    // found, so r is above zero here.
    --r;
  }
}

TEST_F(AnimatorTest, KeptHookSlotsRunTheHooksAsAWalkOverEveryComponent) {
  // Twin objects with the same components and the same moves: one stepped
  // by the animation phase, the other walked component by component.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<int> moves;
    for (int i = 0; i < 40; ++i) moves.push_back(static_cast<int>(random() % 64));
    // Each object uses up its own copy, as both must meet the same moves in the same order.
    std::vector<int> twinMoves = moves;
    std::vector<bool> hooks;
    // Gives three to seven scripts, the bound being drawn anew at each check. The first always has
    // the hook, so that there is something to run; of the others about two in three have it.
    for (int i = 0; i < 3 + static_cast<int>(random() % 5); ++i) hooks.push_back(i == 0 || random() % 3 != 0);
    Journal phase, walk;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->AddComponent<Animator>();
    // The twin keeps an animator so that its slots match those of the first object, since the
    // moves choose their target by slot. Switched off, it does not run the hooks, which are left
    // to the walk below.
    b->AddComponent<Animator>()->SetEnabled(false);
    for (std::size_t i = 0; i < hooks.size(); ++i) {
      a->AddComponent<Twin>(&phase, std::to_string(i), &moves, hooks[i]);
      b->AddComponent<Twin>(&walk, std::to_string(i), &twinMoves, hooks[i]);
    }
    for (int frame = 0; frame < 12; ++frame) {
      Engine::Step(0.1);
      WalkEveryComponent(*b);
      // The journals grow over all the frames, so this compares the whole history. It stops at the
      // first difference, because from there on the two objects take different moves.
      ASSERT_EQ(phase, walk) << "frame " << frame;
    }
    // Two empty journals would be equal as well. These two checks make sure that hooks ran and
    // that moves were made.
    EXPECT_FALSE(phase.empty());
    EXPECT_LT(moves.size(), 40u);
    // The scripts point to this round's journals and moves, which end with the round. An object
    // whose destruction is requested is left out of the animation phase, so the next round's first
    // frame does not run their hooks.
    Object::Destroy(a);
    Object::Destroy(b);
  }
}

// A hook whose handler, when it runs, gives itself or another hook a new
// handler under the same name (a handler the hook slots may have kept).
class Swapper : public ScriptBehaviour {
public:
  Swapper(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {
    RegisterMessage("OnAnimatorMove", &Swapper::First);
  }
  Swapper* swapOnRun = nullptr;  // whose handler the first run replaces
  // Writes the name before it swaps, so a hook that replaces its own handler still appears under
  // the plain name in that run and with the mark from the next one. Clearing the pointer keeps the
  // swap to a single run.
  void First() {
    m_journal->push_back(m_name);
    if (swapOnRun != nullptr) swapOnRun->Swap();
    swapOnRun = nullptr;
  }
  void Second() { m_journal->push_back(m_name + "'"); }
  void Swap() { RegisterMessage("OnAnimatorMove", &Swapper::Second); }

private:
  Journal* m_journal;
  std::string m_name;
};

TEST_F(AnimatorTest, AHandlerReplacedWhileTheHooksRunIsTheOneCalledFromThenOn) {
  struct Case {
    const char* what;
    int swapper;  // which hook swaps, 0 or 1
    int swapped;  // whose handler
    Journal expected;
  };
  // A replaced handler counts from the next call, not from the next frame. When the first hook
  // swaps the second's, the second has not run yet and shows "b'" in that same frame. When the
  // second swaps the first's, "a" has been written already and "a'" comes one frame later.
  const Case cases[] = {
      {"the first replaces the second's", 0, 1, {"a", "b'", "a", "b'", "a", "b'"}},
      {"the second replaces the first's", 1, 0, {"a", "b", "a'", "b", "a'", "b"}},
      {"the first replaces its own", 0, 0, {"a", "b", "a'", "b", "a'", "b"}},
      {"the second replaces its own", 1, 1, {"a", "b", "a", "b'", "a", "b'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    GameObject* go = GameObject::Create("Swapping");
    go->AddComponent<Animator>();
    Swapper* hooks[] = {go->AddComponent<Swapper>(&journal, "a"), go->AddComponent<Swapper>(&journal, "b")};
    // Without this frame the handlers would first be looked for in the frame of the swap, and a
    // handler kept from an earlier frame would not be put to the test.
    Engine::Step(0.1);  // the hook slots are found
    journal.clear();
    hooks[c.swapper]->swapOnRun = hooks[c.swapped];
    for (int frame = 0; frame < 3; ++frame) Engine::Step(0.1);
    EXPECT_EQ(journal, c.expected);
    Object::Destroy(go);
    // This frame carries out the destruction while the round's own journal still exists, which the
    // hooks write to.
    Engine::Step(0.1);
  }
}

TEST_F(AnimatorTest, PlayFindsStatesByNameOrSavedHash) {
  LogCapture log;
  Animator* a = Make();
  const int open = Animator::StringToHash("Base Layer.OpenDoor");
  struct Case {
    const char* what;
    void (*play)(Animator*);
    int layer;
    const char* state;
  };
  // A layer of -1 leaves the choice of the layer to the animator: "Smile" is found in the second
  // layer, "Face", by its hash alone. The functions capture nothing, so plain function pointers
  // can hold them.
  const Case cases[] = {
      {"by name", [](Animator* x) { x->Play("OpenDoor", 0, 0.25f); }, 0, "OpenDoor"},
      {"by full path", [](Animator* x) { x->Play("Base Layer.Waving", -1, 0.25f); }, 0, "Waving"},
      {"by full path hash", [](Animator* x) { x->Play(Animator::StringToHash("Base Layer.OpenDoor"), 0, 0.25f); }, 0,
       "OpenDoor"},
      {"by short hash", [](Animator* x) { x->Play(Animator::StringToHash("Fallen"), 0, 0.25f); }, 0, "Fallen"},
      {"by hash on the layer that has it", [](Animator* x) { x->Play(Animator::StringToHash("Smile"), -1, 0.25f); }, 1,
       "Smile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.play(a);
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(c.layer);
    EXPECT_TRUE(info.IsName(c.state));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
    // What is saved plays back the same.
    a->Play("Walk", 0);
    // The full path hash, the layer and the normalized time are what a saved game would need. The
    // state's name is not used, and Walk is played in between so that layer 0 has really left the
    // state.
    a->Play(info.fullPathHash, c.layer, info.normalizedTime);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(c.layer).fullPathHash, info.fullPathHash);
  }
  // Unknown names: one warning each, nothing changes.
  a->Play(open, 0, 0.5f);
  // Three rounds, and still one warning for each problem. GetFloat("Mood") answers 0 and adds no
  // line of its own after the warning from SetFloat, so for a missing parameter it is the name
  // that is warned about once, not each method that asks for it.
  for (int i = 0; i < 3; ++i) {
    a->Play("Dance");
    a->Play(12345);
    a->SetFloat("Mood", 1.0f);
    a->SetTrigger("Speed");  // a float is no trigger
    EXPECT_EQ(a->GetFloat("Mood"), 0.0f);
  }
  EXPECT_TRUE(In(a, "OpenDoor"));
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  const auto warnings = log.Texts(LogLevel::Warning);
  // In the order in which the problems first came up. A parameter of the wrong type is told in the
  // same words as one that is missing.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Animator.Play: state 'Dance' could not be found in layer Base Layer [Nurse]",
                          "Animator.Play: state 12345 could not be found in layer Base Layer [Nurse]",
                          "Animator.SetFloat: parameter 'Mood' does not exist [Nurse]",
                          "Animator.SetTrigger: parameter 'Speed' does not exist [Nurse]",
                      }));
}

TEST_F(AnimatorTest, MatchTargetBringsTheBodyPartThereByTheTargetTime) {
  Animator* a = Make();
  auto avatar = std::make_shared<Avatar>();
  avatar->isHuman = true;
  // Puts the body 1 m above the root. A target height for the body is therefore 1 m more than the
  // height the root has to reach: 0.75 m for the body means -0.25 m for the root.
  avatar->targetOffsets[static_cast<std::size_t>(AvatarTarget::Body)] = Vector3(0.0f, 1.0f, 0.0f);
  a->SetAvatar(avatar);
  GameObject* go = a->GetGameObject();
  go->GetTransform()->SetPosition({2.0f, 0.0f, 3.0f});
  a->SetApplyRootMotion(true);
  a->Play("OpenDoor");  // 2 s long, moves 0.5 m/s forward
  // Sit the body at 0.75 m: the root goes 0.25 m down between 40 % and 90 %.
  a->MatchTarget({9.0f, 0.75f, 9.0f}, Quaternion::Identity(), AvatarTarget::Body, {{0.0f, 1.0f, 0.0f}, 0.0f}, 0.4f,
                 0.9f);
  // Only the y of the position has weight, so the 9 in x and z must have no effect. That is what
  // the checks on p.x and p.z below look at.
  EXPECT_TRUE(a->isMatchingTarget());
  a->MatchTarget({0.0f, 5.0f, 0.0f}, Quaternion::Identity(), AvatarTarget::Body, {{1.0f, 1.0f, 1.0f}, 0.0f}, 0.0f,
                 0.5f);  // ignored while the first runs
  struct Check {
    float until;  // normalized time
    float y;
  };
  float t = 0.0f;
  // The window is 0.5 wide, so 0.65 is its middle and half of the 0.25 m must be done there. The
  // time t runs on from one check to the next and is not restarted.
  for (const Check c : {Check{0.4f, 0.0f}, Check{0.65f, -0.125f}, Check{0.9f, -0.25f}}) {
    SCOPED_TRACE(c.until);
    while (t < c.until) {
      Engine::Step(1.0 / 60.0);
      t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    }
    const Vector3 p = go->GetTransform()->Position();
    EXPECT_NEAR(p.y, c.y, 0.01f);
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    // The state moves 0.5 m/s for 2 s, so a normalized time t adds one metre times t to the start
    // at 3.
    EXPECT_NEAR(p.z, 3.0f + 0.5f * 2.0f * t, 0.01f);  // the clip's own motion stays
  }
  EXPECT_FALSE(a->isMatchingTarget());
  // Interrupted with completion, the root jumps to the target.
  a->Play("OpenDoor");
  a->MatchTarget({0.0f, 0.5f, 0.0f}, Quaternion::Identity(), AvatarTarget::Body, {{0.0f, 1.0f, 0.0f}, 0.0f}, 0.0f,
                 1.0f);
  // No step lies between the two calls, so the interruption itself has to move the root: the
  // body's 0.5 m less its offset of 1 m gives -0.5 m.
  a->InterruptMatchTarget(true);
  EXPECT_NEAR(go->GetTransform()->Position().y, -0.5f, 1e-5f);
}

TEST_F(AnimatorTest, TheAvatarNamesTheHumanBones) {
  GameObject* root = GameObject::Create("Patient");
  // The head is a grandchild of the animator's object, so finding it takes a search through all
  // levels and not just among the children.
  GameObject* hips = GameObject::Create("mixamorig:Hips", root->GetTransform());
  GameObject* head = GameObject::Create("mixamorig:Head", hips->GetTransform());
  Animator* a = root->AddComponent<Animator>();
  EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Head), nullptr);
  auto avatar = std::make_shared<Avatar>();
  avatar->name = "Patient_Male";
  avatar->humanBones[HumanBodyBones::Hips] = "mixamorig:Hips";
  avatar->humanBones[HumanBodyBones::Head] = "mixamorig:Head";
  a->SetAvatar(avatar);
  // Naming the bones is not enough: as long as the avatar does not say that it is human, no bone
  // is given out. The flag is then changed on the shared avatar without setting it again, and the
  // animator must see the change.
  EXPECT_FALSE(a->isHuman());
  EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Head), nullptr);
  avatar->isHuman = true;
  EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Head), head->GetTransform());
  EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Hips), hips->GetTransform());
  // A bone the avatar has no name for gives null, even though the avatar is human.
  EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::LeftHand), nullptr);
  head->SetActive(false);  // inactive bones still count
  EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Head), head->GetTransform());
  EXPECT_TRUE(a->hasTransformHierarchy());
  a->SetHasTransformHierarchy(false);
  EXPECT_FALSE(a->hasTransformHierarchy());
}

}  // namespace

namespace {

// The transition rules written out plainly on the controller's records,
// parameters looked up by name: what an animator's layers must do step by
// step, to compare it with.
class PlainLayers {
public:
  // One record for every type. A parameter uses the field of its own type, and a trigger shares b
  // with the bools.
  struct Param {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  // A next of -1 means that no transition runs. The two times are shares of the states' lengths,
  // while elapsed and duration are in seconds.
  struct Layer {
    int state = 0;
    int next = -1;
    float time = 0.0f;
    float nextTime = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
  };

  // Keeps a reference to the controller, which must outlive the model, and reads the transitions'
  // destination indices, so the controller must have been validated. A layer without a named
  // default state starts in its first.
  explicit PlainLayers(const AnimatorController& c) : m_c(c) {
    for (const auto& p : c.parameters) m_params.push_back(Param{p.defaultFloat, p.defaultInt, p.defaultBool});
    for (std::size_t l = 0; l < c.layers.size(); ++l) {
      Layer layer;
      if (!c.layers[l].defaultState.empty()) layer.state = c.FindState(static_cast<int>(l), c.layers[l].defaultState);
      m_layers.push_back(layer);
    }
  }
  // The name must exist: a negative answer from the look-up would become a huge index.
  Param& At(const std::string& name) { return m_params[static_cast<std::size_t>(m_c.FindParameter(name))]; }
  const std::vector<Layer>& Layers() const { return m_layers; }

  void Update(float dt) {
    // The layers advance in order and share the parameters, so a trigger that starts a transition
    // in one layer is already used up for the layers after it in the same step.
    for (std::size_t l = 0; l < m_layers.size(); ++l) Advance(l, dt);
  }

private:
  bool Holds(const AnimatorCondition& cond) {
    const int index = m_c.FindParameter(cond.parameter);
    const Param& p = m_params[static_cast<std::size_t>(index)];
    const bool isInt = m_c.parameters[static_cast<std::size_t>(index)].type == AnimatorControllerParameterType::Int;
    // An Int is compared as a float for Greater and Less, so 2 > 1.5 holds. Equals and NotEqual
    // cut the threshold to a whole number instead, which makes Equals 1.5 hold for 1.
    const float v = isInt ? static_cast<float>(p.i) : p.f;
    switch (cond.mode) {
      case AnimatorConditionMode::If: return p.b;
      case AnimatorConditionMode::IfNot: return !p.b;
      case AnimatorConditionMode::Greater: return v > cond.threshold;
      case AnimatorConditionMode::Less: return v < cond.threshold;
      case AnimatorConditionMode::Equals: return p.i == static_cast<int>(cond.threshold);
      case AnimatorConditionMode::NotEqual: return p.i != static_cast<int>(cond.threshold);
    }
    return false;
  }
  bool Ready(const AnimatorStateTransition& t, const AnimatorState& s, float before, float after) {
    if (t.hasExitTime) {
      if (s.loop && t.exitTime < 1.0f) {
        // Asks whether this step passed the exit point of some loop. For an exit time of 0.5,
        // going from 0.49 to 0.51 takes the floor from -1 to 0, and from 1.49 to 1.51 from 0 to 1,
        // so both count; from 0.75 to 0.77 it stays at 0. A state that does not loop, or an exit
        // time of 1 or more, only needs the time to have been reached and stays ready afterwards.
        if (!(std::floor(after - t.exitTime) > std::floor(before - t.exitTime))) return false;
      } else if (after < t.exitTime) {
        return false;
      }
    } else if (t.conditions.empty()) {
      return false;
    }
    for (const auto& cond : t.conditions)
      if (!Holds(cond)) return false;
    return true;
  }
  void Start(Layer& l, const AnimatorStateTransition& t) {
    // Every trigger among the conditions is used up, whether or not the transition takes any time.
    for (const auto& cond : t.conditions) {
      const int index = m_c.FindParameter(cond.parameter);
      if (m_c.parameters[static_cast<std::size_t>(index)].type == AnimatorControllerParameterType::Trigger)
        m_params[static_cast<std::size_t>(index)].b = false;
    }
    // Without a duration the destination takes over at once, starting at the transition's offset;
    // the time of the state being left is dropped.
    if (!(t.duration > 0.0f)) {
      l = Layer{t.destinationIndex, -1, t.offset, 0.0f, 0.0f, 0.0f};
      return;
    }
    l.next = t.destinationIndex;
    l.nextTime = t.offset;
    l.elapsed = 0.0f;
    l.duration = t.duration;
  }
  void Advance(std::size_t index, float dt) {
    Layer& l = m_layers[index];
    const auto& cl = m_c.layers[index];
    const AnimatorState& s = cl.states[static_cast<std::size_t>(l.state)];
    const float before = l.time;
    // The order of these operations is part of the model: the test compares the results bit for
    // bit, and dt * (speed / length) could round differently.
    l.time += dt * s.speed / s.length;
    if (l.next >= 0) {
      const AnimatorState& ns = cl.states[static_cast<std::size_t>(l.next)];
      l.nextTime += dt * ns.speed / ns.length;
      l.elapsed += dt;
      // The new current state keeps the time it gained during the transition. The return below
      // covers this step as well, so a transition can start in the step after the end of the last
      // one at the earliest.
      if (l.elapsed >= l.duration) l = Layer{l.next, -1, l.nextTime, 0.0f, 0.0f, 0.0f};
      return;
    }
    // Transitions from any state come before the state's own, and within each list the first one
    // that is ready wins. One that leads to the current state is passed over here, while a state's
    // own transition may lead back to itself.
    for (const auto& t : cl.anyStateTransitions) {
      if (t.destinationIndex != l.state && Ready(t, s, before, l.time)) return Start(l, t);
    }
    for (const auto& t : s.transitions) {
      if (Ready(t, s, before, l.time)) return Start(l, t);
    }
  }

  const AnimatorController& m_c;
  std::vector<Param> m_params;
  std::vector<Layer> m_layers;
};

// A random valid controller: a few parameters of every type, layers of
// states with transitions (on exit times, conditions of every mode, both or
// neither) and any-state transitions.
std::shared_ptr<AnimatorController> RandomController(std::mt19937& rng) {
  // Each call takes one number from the generator, so the order of the calls is part of what a
  // seed stands for: one more draw anywhere changes every controller after it.
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto from = [&](std::initializer_list<float> values) { return *(values.begin() + pick(static_cast<int>(values.size()))); };
  auto c = std::make_shared<AnimatorController>();
  c->name = "random";
  const int paramCount = 1 + pick(6);
  for (int p = 0; p < paramCount; ++p) {
    AnimatorControllerParameter param;
    param.name = "p" + std::to_string(p);
    param.type = static_cast<AnimatorControllerParameterType>(pick(4));
    param.defaultFloat = from({0.0f, 0.5f, 1.0f});
    param.defaultInt = pick(3);
    param.defaultBool = pick(2) == 0;
    c->parameters.push_back(param);
  }
  const auto transition = [&](int states) {
    AnimatorStateTransition t;
    // Destinations are written as names that match the "s0", "s1" and so on given to the states
    // below; validation at the end resolves them.
    t.destination = "s" + std::to_string(pick(states));
    t.hasExitTime = pick(2) == 0;
    t.exitTime = from({0.0f, 0.3f, 0.5f, 0.9f, 1.0f, 1.5f});
    t.duration = from({0.0f, 0.1f, 0.25f});
    t.offset = from({0.0f, 0.2f});
    for (int k = pick(4); k > 0; --k) {
      AnimatorCondition cond;
      const auto& param = c->parameters[static_cast<std::size_t>(pick(paramCount))];
      cond.parameter = param.name;
      using Mode = AnimatorConditionMode;
      // The mode must fit the parameter's type, as validation refuses any other pair. For an Int
      // this counts on the enumerators 2 to 5 being the four modes that compare numbers.
      switch (param.type) {
        case AnimatorControllerParameterType::Bool:
        case AnimatorControllerParameterType::Trigger: cond.mode = pick(2) == 0 ? Mode::If : Mode::IfNot; break;
        case AnimatorControllerParameterType::Float: cond.mode = pick(2) == 0 ? Mode::Greater : Mode::Less; break;
        case AnimatorControllerParameterType::Int: cond.mode = static_cast<Mode>(2 + pick(4)); break;
      }
      cond.threshold = from({-1.0f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f});
      t.conditions.push_back(cond);
    }
    return t;
  };
  for (int l = 1 + pick(3); l > 0; --l) {
    AnimatorControllerLayer layer;
    layer.name = "L" + std::to_string(c->layers.size());
    const int states = 1 + pick(5);
    // Half of the layers name their default state; the others leave it empty and so must start in
    // the first.
    if (pick(2) == 0) layer.defaultState = "s" + std::to_string(pick(states));
    for (int s = 0; s < states; ++s) {
      AnimatorState state;
      state.name = "s" + std::to_string(s);
      state.length = from({0.2f, 0.5f, 1.0f, 2.0f});
      state.loop = pick(2) == 0;
      state.speed = from({0.5f, 1.0f, 2.0f});
      for (int t = pick(4); t > 0; --t) state.transitions.push_back(transition(states));
      layer.states.push_back(state);
    }
    for (int t = pick(3); t > 0; --t) layer.anyStateTransitions.push_back(transition(states));
    c->layers.push_back(layer);
  }
  // Fills in the destination indices that the plain model follows, and makes sure that only
  // controllers an animator would accept come out of here.
  c->Validate();
  return c;
}

}  // namespace

// Changes up to two random parameters of both the animator and its plain
// model, as scripts change them between steps; a float takes one of
// `floats` values, half a unit apart from -floatLow.
void ChangeRandomParameters(std::mt19937& rng, const AnimatorController& c, PlainLayers& plain, Animator& a,
                            int floats, float floatLow) {
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Makes zero to two changes, which may hit the same parameter twice. Each is made in the model
  // and in the animator together; a change to one alone would make all later steps differ.
  for (int n = pick(3); n > 0; --n) {
    const auto& param = c.parameters[static_cast<std::size_t>(pick(static_cast<int>(c.parameters.size())))];
    auto& mine = plain.At(param.name);
    switch (param.type) {
      case AnimatorControllerParameterType::Float:
        // With 5 values from -0.5 a float lies between -0.5 and 1.5, and with 7 values from -1.5
        // between -1.5 and 1.5. Halves are exact in binary, so values equal to a threshold do come
        // up.
        mine.f = static_cast<float>(pick(floats)) * 0.5f - floatLow;
        a.SetFloat(param.name, mine.f);
        break;
      case AnimatorControllerParameterType::Int:
        mine.i = pick(4) - 1;
        a.SetInteger(param.name, mine.i);
        break;
      case AnimatorControllerParameterType::Bool:
        mine.b = pick(2) == 0;
        a.SetBool(param.name, mine.b);
        break;
      case AnimatorControllerParameterType::Trigger:
        mine.b = pick(3) != 0;
        if (mine.b) a.SetTrigger(param.name);
        else a.ResetTrigger(param.name);
        break;
    }
  }
}

TEST_F(AnimatorTest, TransitionsFollowThePlainRulesOnRandomControllers) {
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a failing
  // round and step can be run again.
  std::mt19937 rng(20261229u);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const float steps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.05f, 0.2f};
  int transitions = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("controller " + std::to_string(round));
    const auto c = RandomController(rng);
    Animator* a = GameObject::Create("Random")->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(c);
    PlainLayers plain(*c);
    for (int step = 0; step < 120; ++step) {
      // Parameters change between steps, as scripts change them.
      ChangeRandomParameters(rng, *c, plain, *a, 5, 0.5f);
      const float dt = steps[pick(4)];
      a->Update(dt);
      plain.Update(dt);
      for (std::size_t l = 0; l < plain.Layers().size(); ++l) {
        const auto& want = plain.Layers()[l];
        const auto& states = c->layers[l].states;
        const int layer = static_cast<int>(l);
        const AnimatorStateInfo current = a->GetCurrentAnimatorStateInfo(layer);
        // State names are unique within a layer, so equal hashes of the names stand for the same
        // state.
        ASSERT_EQ(current.shortNameHash, Animator::StringToHash(states[static_cast<std::size_t>(want.state)].name))
            << "layer " << l << " step " << step;
        // An exact comparison keeps small differences from adding up unseen until they start a
        // transition one step early or late.
        ASSERT_EQ(std::memcmp(&current.normalizedTime, &want.time, sizeof want.time), 0) << "step " << step;
        ASSERT_EQ(a->IsInTransition(layer), want.next >= 0) << "layer " << l << " step " << step;
        if (want.next >= 0) {
          const AnimatorStateInfo next = a->GetNextAnimatorStateInfo(layer);
          ASSERT_EQ(next.shortNameHash, Animator::StringToHash(states[static_cast<std::size_t>(want.next)].name));
          ASSERT_EQ(std::memcmp(&next.normalizedTime, &want.nextTime, sizeof want.nextTime), 0);
          // Elapsed is zero only in the step that starts a transition, since every step here is
          // longer than zero, so each is counted once. Those without a duration are not counted,
          // as they never show a next state.
          transitions += want.elapsed == 0.0f ? 1 : 0;
        }
      }
      for (const auto& param : c->parameters) {
        if (param.type == AnimatorControllerParameterType::Trigger) {
          // A trigger left set, or used up by a transition that did not start, would show only
          // much later in the states; here it shows in the same step.
          ASSERT_EQ(a->IsTriggerSet(param.name), plain.At(param.name).b) << param.name << " step " << step;
        }
      }
    }
    // No frame is run in this test, so a normal request would never be carried out and the objects
    // would pile up over the rounds.
    Object::DestroyImmediate(a->GetGameObject());
  }
  // The controllers do start transitions, from states and from any state.
  EXPECT_GT(transitions, 500);
}

namespace {

// Gives the states of layer 0 random root motion: none, fixed (velocities
// and turn rates with signed zeros among them) or driven by parameters
// that are floats, of another type, missing, or not named at all. Made
// after validation, which would refuse the parameters that do not fit.
void AddRandomRootMotion(AnimatorController& c, std::mt19937& rng) {
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto from = [&](std::initializer_list<float> values) { return *(values.begin() + pick(static_cast<int>(values.size()))); };
  // One in four names is empty, one in four is missing from the controller, and the rest are taken
  // from all its parameters whatever their type, so only some of them can drive the root.
  const auto parameter = [&]() -> std::string {
    switch (pick(4)) {
      case 0: return "";
      case 1: return "missing";
      default: return c.parameters[static_cast<std::size_t>(pick(static_cast<int>(c.parameters.size())))].name;
    }
  };
  for (AnimatorState& s : c.layers[0].states) {
    auto& rm = s.rootMotion;
    rm = AnimatorRootMotion{};
    switch (pick(3)) {
      case 0: break;
      case 1:
        rm.kind = AnimatorRootMotion::Kind::Fixed;
        // The negative zeros matter because the results are compared as bytes, where -0.0 and 0.0
        // differ.
        rm.velocity = Vector3(from({0.0f, -0.0f, 0.3f}), from({0.0f, -0.25f}), from({-0.0f, 0.5f, 1.25f}));
        rm.turnRate = from({0.0f, -0.0f, 0.7f, -1.5f});
        break;
      default:
        rm.kind = AnimatorRootMotion::Kind::Driven;
        rm.speedParameter = parameter();
        rm.turnParameter = parameter();
        break;
    }
  }
}

// The root motion of a step written out plainly on the controller's
// records, parameters by name: a float parameter drives, any other named
// one drives nothing.
struct PlainRoot {
  Vector3 delta;
  Quaternion turn;
};
PlainRoot PlainRootMotion(const AnimatorController& c, const PlainLayers& plain,
                          const std::function<float(const std::string&)>& floatOf, const Quaternion& rotation,
                          float dt) {
  PlainRoot out{Vector3::Zero(), Quaternion::Identity()};
  // A step without time moves nothing and does not even ask for the parameters, so it must not
  // cause a warning either.
  if (!(dt > 0.0f)) return out;
  const auto& states = c.layers[0].states;
  const auto motion = [&](int index, Vector3& velocity, float& turn) {
    const AnimatorState& s = states[static_cast<std::size_t>(index)];
    const auto& rm = s.rootMotion;
    velocity = Vector3::Zero();
    turn = 0.0f;
    if (rm.kind == AnimatorRootMotion::Kind::Fixed) {
      // Fixed motion belongs to the state and scales with its speed. Driven motion takes the
      // parameters' values as they are, in m/s and rad/s, whatever the state's speed.
      velocity = rm.velocity * s.speed;
      turn = rm.turnRate * s.speed;
    } else if (rm.kind == AnimatorRootMotion::Kind::Driven) {
      if (!rm.speedParameter.empty()) velocity.z = floatOf(rm.speedParameter);
      if (!rm.turnParameter.empty()) turn = floatOf(rm.turnParameter);
    }
  };
  // Only the first layer moves the root. Its state is read after the step, so a step that ends a
  // transition already moves by the new state alone.
  const auto& l = plain.Layers()[0];
  Vector3 velocity;
  float turn = 0.0f;
  motion(l.state, velocity, turn);
  if (l.next >= 0) {
    Vector3 nextVelocity;
    float nextTurn = 0.0f;
    // The next state is asked after the current one, and in each the speed before the turn; this
    // order decides the order of the expected warnings.
    motion(l.next, nextVelocity, nextTurn);
    // The weight is the share of the transition that has passed: 0.05 s of 0.25 s gives 0.2, and
    // speeds of 1 and 2 m/s blend to 1.2 m/s. In the step that starts the transition it is 0, yet
    // the next state's parameters are read.
    const float w = l.duration > 0.0f ? std::clamp(l.elapsed / l.duration, 0.0f, 1.0f) : 1.0f;
    velocity = Vector3::Lerp(velocity, nextVelocity, w);
    turn += (nextTurn - turn) * w;
  }
  constexpr float kRadToDeg = 57.29577951308232f;
  out.turn = Quaternion::AngleAxis(turn * dt * kRadToDeg, Vector3::Up());
  // The step moves along the heading it has halfway through its turn, which follows an arc better
  // than the heading at its start. A turn of 90 degrees per second over 0.2 s makes 18 degrees,
  // and the motion points 9 degrees off the old heading.
  const Quaternion middle = Quaternion::AngleAxis(turn * dt * 0.5f * kRadToDeg, Vector3::Up()) * rotation;
  out.delta = middle * (velocity * dt);
  return out;
}

// Tells 0.0 from -0.0, which == does not. It is meant for types without padding bytes, whose
// content would not be defined.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST_F(AnimatorTest, RootMotionFollowsThePlainRulesOnRandomControllers) {
  std::mt19937 rng(20261230u);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const float steps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.05f, 0.2f, 0.0f};
  int moved = 0, turned = 0, blended = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("controller " + std::to_string(round));
    const auto c = RandomController(rng);
    AddRandomRootMotion(*c, rng);
    GameObject* go = GameObject::Create("Random");
    Transform* t = go->GetTransform();
    t->SetPositionAndRotation(Vector3(static_cast<float>(pick(7)) - 3.0f, 0.5f, static_cast<float>(pick(5)) * 0.7f),
                              Quaternion::AngleAxis(static_cast<float>(pick(360)), Vector3::Up()));
    Animator* a = go->AddComponent<Animator>();
    LogCapture log;
    a->SetRuntimeAnimatorController(c);
    PlainLayers plain(*c);
    // The names a step asked for that are not float parameters, in order.
    std::vector<std::string> warned;
    // Looks the value up in the model and notes the warning that the animator should give for the
    // same question. The list keeps each text once, in the order of first use, and is compared
    // with the log at the end of the round.
    const auto floatOf = [&](const std::string& name) {
      const int index = c->FindParameter(name);
      if (index >= 0 && c->parameters[static_cast<std::size_t>(index)].type == AnimatorControllerParameterType::Float)
        return plain.At(name).f;
      const std::string text = "Animator.GetFloat: parameter '" + name + "' does not exist [Random]";
      if (std::find(warned.begin(), warned.end(), text) == warned.end()) warned.push_back(text);
      return 0.0f;
    };
    for (int step = 0; step < 90; ++step) {
      ChangeRandomParameters(rng, *c, plain, *a, 7, 1.5f);
      const float dt = steps[pick(5)];
      // Taken before the update, because the step's motion starts from here.
      const Vector3 position = t->Position();
      const Quaternion rotation = t->Rotation();
      a->Update(dt);
      plain.Update(dt);
      const PlainRoot want = PlainRootMotion(*c, plain, floatOf, rotation, dt);
      const Vector3 root = position + want.delta;
      const Quaternion rootRotation = (want.turn * rotation).Normalized();
      ASSERT_TRUE(SameBits(a->deltaRotation(), want.turn)) << "step " << step;
      ASSERT_TRUE(SameBits(a->rootPosition(), root)) << "step " << step;
      ASSERT_TRUE(SameBits(a->rootRotation(), rootRotation)) << "step " << step;
      // The reported delta is the difference of the two positions and not want.delta: adding the
      // motion to the position rounds it, and taking the difference keeps that rounding, so the
      // two may differ in their last bits.
      const Vector3 delta = root - position;
      ASSERT_TRUE(SameBits(a->deltaPosition(), delta)) << "step " << step;
      moved += delta != Vector3::Zero() ? 1 : 0;
      turned += !(want.turn == Quaternion::Identity()) ? 1 : 0;
      blended += plain.Layers()[0].next >= 0 && delta != Vector3::Zero() ? 1 : 0;
      // Applies the step by hand, so that the next one starts from a moved and turned object.
      t->SetPositionAndRotation(a->rootPosition(), a->rootRotation());
    }
    EXPECT_EQ(log.Texts(LogLevel::Warning), warned);
    Object::DestroyImmediate(a);
    Object::Destroy(go);
  }
  // The root moves and turns, also while transitions blend two states.
  EXPECT_GT(moved, 2000);
  EXPECT_GT(turned, 1000);
  EXPECT_GT(blended, 100);
}

TEST_F(AnimatorTest, AnAnimatorTakingAControllerWithChangedStatesPlaysThemAsChanged) {
  // Each change to a state's numbers or root motion, made after one animator
  // took the controller: the next animator to take it plays as one that took
  // a copy of the changed controller, bit for bit.
  struct Case {
    const char* what;
    std::function<void(AnimatorController&)> change;
  };
  // State 0 is Walk, driven by parameters, and state 1 is OpenDoor, with a fixed velocity; the
  // changes to OpenDoor show only once the door is opened.
  const Case cases[] = {
      {"speed", [](AnimatorController& c) { c.layers[0].states[0].speed = 1.5f; }},
      {"length", [](AnimatorController& c) { c.layers[0].states[0].length = 0.75f; }},
      {"loop", [](AnimatorController& c) { c.layers[0].states[0].loop = false; }},
      {"fixed velocity", [](AnimatorController& c) { c.layers[0].states[1].rootMotion.velocity = {0.1f, 0.0f, 0.5f}; }},
      {"fixed turn", [](AnimatorController& c) { c.layers[0].states[1].rootMotion.turnRate = 0.4f; }},
      {"driver", [](AnimatorController& c) { c.layers[0].states[0].rootMotion.turnParameter = "Speed"; }},
      {"driver unnamed", [](AnimatorController& c) { c.layers[0].states[0].rootMotion.speedParameter.clear(); }},
      {"now fixed",
       [](AnimatorController& c) {
         auto& rm = c.layers[0].states[0].rootMotion;
         rm.kind = AnimatorRootMotion::Kind::Fixed;
         rm.velocity = {0.0f, 0.0f, 0.3f};
       }},
  };
  // Both animators get the same parameters, then the same steps: the wave
  // at step 35, the door at 40.
  const auto prepare = [](Animator* a) {
    a->SetFloat("Speed", 1.25f);
    a->SetFloat("Turn", 0.5f);
  };
  const auto stepBoth = [](Animator* x, Animator* y, int i) {
    if (i == 40) {
      x->SetTrigger("Open");
      y->SetTrigger("Open");
    }
    // Looping Walk has passed its exit point at 0.5 by now, so the wave waits for 1.5 and the door
    // at step 40 comes first. With the loop switched off, this step reaches 0.6, which is beyond
    // 0.5, and leaves for "Waving" at once; that is what makes the "loop" case differ.
    if (i == 35) {
      x->SetBool("Wave", true);
      y->SetBool("Wave", true);
    }
    x->Update(1.0f / 60.0f);
    y->Update(1.0f / 60.0f);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto controller = AnimatorController::ReadJson(kNurse, "nurse.json");
    // This animator is never stepped. It is there only to take the controller before the change,
    // so that anything kept from that taking exists when the second one takes it.
    Animator* first = GameObject::Create("First")->AddComponent<Animator>();
    first->SetRuntimeAnimatorController(controller);
    k.change(*controller);
    Animator* second = GameObject::Create("Second")->AddComponent<Animator>();
    second->SetRuntimeAnimatorController(controller);
    Animator* fresh = GameObject::Create("Fresh")->AddComponent<Animator>();
    // A copy is a different object that no animator has taken before, so what it plays can come
    // only from the changed values.
    fresh->SetRuntimeAnimatorController(std::make_shared<AnimatorController>(*controller));
    prepare(second);
    prepare(fresh);
    for (int i = 0; i < 150; ++i) {
      stepBoth(second, fresh, i);
      const AnimatorStateInfo s = second->GetCurrentAnimatorStateInfo(0);
      const AnimatorStateInfo f = fresh->GetCurrentAnimatorStateInfo(0);
      ASSERT_EQ(s.fullPathHash, f.fullPathHash) << "step " << i;
      ASSERT_TRUE(SameBits(s.normalizedTime, f.normalizedTime)) << "step " << i;
      ASSERT_TRUE(SameBits(second->deltaPosition(), fresh->deltaPosition())) << "step " << i;
      ASSERT_TRUE(SameBits(second->deltaRotation(), fresh->deltaRotation())) << "step " << i;
    }
    // The change shows: the controller as it was plays otherwise.
    bool differs = false;
    Animator* before = GameObject::Create("Before")->AddComponent<Animator>();
    before->SetRuntimeAnimatorController(AnimatorController::ReadJson(kNurse, "nurse.json"));
    prepare(before);
    Animator* after = GameObject::Create("After")->AddComponent<Animator>();
    after->SetRuntimeAnimatorController(std::make_shared<AnimatorController>(*controller));
    prepare(after);
    for (int i = 0; i < 150 && !differs; ++i) {
      stepBoth(before, after, i);
      differs = !SameBits(before->GetCurrentAnimatorStateInfo(0).normalizedTime,
                          after->GetCurrentAnimatorStateInfo(0).normalizedTime) ||
                !SameBits(before->deltaPosition(), after->deltaPosition()) ||
                !SameBits(before->deltaRotation(), after->deltaRotation());
    }
    EXPECT_TRUE(differs);
    Engine::Reset();
  }
}

namespace {

// A hook that writes its name when it runs and, when it dies, steps the
// animator of its object itself (as a destruction callback may).
class DyingHook : public ScriptBehaviour {
public:
  DyingHook(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {
    RegisterMessage("OnAnimatorMove", &DyingHook::Moved);
  }
  void Moved() { m_journal->push_back(m_name); }
  bool stepWhenDying = false;
  Animator* animator = nullptr;

protected:
  // Runs while the hook is still in its object's list. When the whole object dies the animator is
  // dying too, but it can still be used here, as components are freed only after the callbacks.
  void OnDestroy() override {
    if (!stepWhenDying) return;
    m_journal->push_back("(" + m_name + " dies)");
    animator->Step(0.1f);
  }

private:
  Journal* m_journal;
  std::string m_name;
};

}  // namespace

// The step knows its hooks' liveness from the last count while no object's
// liveness changed since. A hook that dies (or whose object dies) is dead
// before its destruction callbacks run, still in its object's list: a step
// made then passes it by, whichever objects changed before.
TEST_F(AnimatorTest, AStepWhileHooksDiePassesTheDeadOnesBy) {
  struct Case {
    const char* what;
    int dying;         // the hook (0..2 of A, B, C) that is destroyed and steps
    bool wholeObject;  // the object is destroyed, not the hook alone
    bool otherChange;  // another object is made and destroyed before
    Journal expected;
  };
  // "The first dies" in full: the request only marks A, so the phase runs A, B and C; at the end
  // of the frame A's callback writes "(A dies)" and steps the animator, which must call B and C
  // only. When the object dies, the phase leaves it out and all three hooks are dead by the time
  // of the callback, so the callback's own line is the only one.
  const Case cases[] = {
      // The frame of the request: the hook still runs (an object about to
      // die is left out of the phase); at its end the step from the
      // callback.
      {"the first dies", 0, false, false, {"A", "B", "C", "(A dies)", "B", "C"}},
      {"the middle one dies", 1, false, false, {"A", "B", "C", "(B dies)", "A", "C"}},
      {"the last dies", 2, false, true, {"A", "B", "C", "(C dies)", "A", "B"}},
      {"the object dies", 1, true, false, {"(B dies)"}},
      {"the object dies after another change", 0, true, true, {"(A dies)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    GameObject* go = GameObject::Create("Dying");
    Animator* animator = go->AddComponent<Animator>();
    std::vector<DyingHook*> hooks;
    for (const char* name : {"A", "B", "C"}) {
      hooks.push_back(go->AddComponent<DyingHook>(&journal, name));
      hooks.back()->animator = animator;
    }
    Engine::Step(0.1);  // the hooks are found and counted
    Engine::Step(0.1);  // counted as found
    journal.clear();
    // Requested before the hook, so that another object's liveness has changed in the same frame
    // by the time the hook dies.
    if (c.otherChange) Object::Destroy(GameObject::Create("Other"));
    hooks[static_cast<std::size_t>(c.dying)]->stepWhenDying = true;
    // The cast gives both branches the common type Object*, which the conditional needs.
    Object::Destroy(c.wholeObject ? static_cast<Object*>(go) : hooks[static_cast<std::size_t>(c.dying)]);
    Engine::Step(0.1);
    EXPECT_EQ(journal, c.expected);
    // A whole object was freed by the frame above, so its pointer may not be used again. Otherwise
    // the object goes in the frame below, while the round's journal still exists.
    if (!c.wholeObject) Object::Destroy(go);
    Engine::Step(0.1);
  }
}
