/*
 * Checks what the hospital's own character class adds to the general one, using a minimal subclass
 * built from the parts a template would supply. Tests make a visitor, load a model by a coroutine
 * over a few frames where they need one, and then look at the animator names, the save record, the
 * renderers, the outline or the sounds. The class keeps its name lists, its count of characters
 * and a texture in static members, which outlive a test, so the fixture resets them around each
 * one. Two tests at the end stand apart: one covers the range of the mood, the other the entry in
 * the type registry.
 */
#include "hospital/KOVANT_NPC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/XmlData.h"
#include "characters/ModelProperties.h"
#include "characters/tests/CharacterTestSupport.h"
#include "game/core/DisableRenderer.h"
#include "hospital/CharacterStatus.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"

using namespace platform;
using namespace platform::engine;

namespace {

// The smallest concrete game character: it counts how often it is asked
// for work.
class Visitor : public KOVANT_NPC {
public:
  // Counts calls so that tests can tell when the work loop begins and how often it runs.
  int asked = 0;
  void DoSomething() override { ++asked; }
};

// The game's animator parameter names, in the order a save writes them.
const std::vector<std::string> kTriggers = {
    "Sit", "Treat", "Dance", "LayDown", "TriggerLocomotion", "Talking1",
    "Talking2", "VendingMachine", "WashHands", "PushBed", "PullBed", "ActionFinished"};
const std::vector<std::string> kFloats = {"IdleLayingBlend", "AngularSpeed", "Speed"};
// The three lists must match the class's own lists in content and order, since the tests compare
// them element by element.
const std::vector<std::string> kBools = {"ApplyRootMotion", "Unconcious", "PushLeft", "PushRight", "AnimatePush"};

class KovantNpcTest : public chartest::CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    // Brings the static count of characters back to 0, without which the expected number would
    // depend on the tests that ran before.
    KOVANT_NPC::Init();
  }
  void TearDown() override {
    // The lists belong to the class and not to a character, so names left here would reach the
    // next test. They are emptied before the base fixture takes its own things down.
    Character::anim_trigger.clear();
    Character::anim_bool.clear();
    Character::anim_float.clear();
    KOVANT_NPC::Init();
    CharacterFixture::TearDown();
  }

  // A visitor as its template makes it: the shipped controller, an agent,
  // and a body of one skinned and one rigid renderer.
  static Visitor* NewVisitor(const std::string& name = "Visitor") {
    GameObject* go = GameObject::Create(name);
    auto* animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(chartest::Controller());
    animator->SetHasTransformHierarchy(false);
    auto* agent = go->AddComponent<platform::nav::NavMeshAgent>();
    agent->SetSpeed(1.4f);
    agent->SetRadius(0.5f);
    // One renderer of either kind, because the outline takes skinned ones only while hiding
    // concerns both.
    GameObject::Create("Body", go->GetTransform())->AddComponent<SkinnedMeshRenderer>();
    GameObject::Create("Badge", go->GetTransform())->AddComponent<MeshRenderer>();
    // The visitor comes last, so the animator, the agent and the body are already in place when it
    // is added.
    return go->AddComponent<Visitor>();
  }
  // Loads a grown-up model and waits until the load has ended.
  static void LoadGrownup(Visitor* visitor) {
    Coroutine load = visitor->StartCoroutine(visitor->LoadModel(chartest::ModelKey(AgeTypes::Grownup), {}));
    Frames(3);
    // A fatal check in a helper leaves only the helper. The calling test goes on, which is why
    // callers check what they use from the model.
    ASSERT_FALSE(load.IsRunning());
  }
};

TEST_F(KovantNpcTest, EveryCharacterLeavesTheSameAnimatorNameLists) {
  // Stale names show that the lists are replaced and not added to. The second character must not
  // double them either.
  Character::anim_trigger = {"Stale"};
  Character::anim_float = {"Stale"};
  NewVisitor("First");
  NewVisitor("Second");
  EXPECT_EQ(Character::anim_trigger, kTriggers);
  EXPECT_EQ(Character::anim_float, kFloats);
  EXPECT_EQ(Character::anim_bool, kBools);
  // Two visitors were made since SetUp reset the count.
  EXPECT_EQ(KOVANT_NPC::NPCCOUNT, 2);
  KOVANT_NPC::gizmoBackground = std::make_shared<Texture2D>(4, 4);
  KOVANT_NPC::Init();
  EXPECT_EQ(KOVANT_NPC::NPCCOUNT, 0);
  EXPECT_EQ(KOVANT_NPC::gizmoBackground, nullptr);
}

TEST_F(KovantNpcTest, ASaveOfTheAnimatorFlagsFindsEveryParameter) {
  Visitor* visitor = NewVisitor();
  LoadGrownup(visitor);
  // Every name is a parameter of the shipped controller, of its kind.
  const auto controller = chartest::Controller();
  const struct {
    const std::vector<std::string>* names;
    AnimatorControllerParameterType type;
  } kinds[] = {{&kTriggers, AnimatorControllerParameterType::Trigger},
               {&kFloats, AnimatorControllerParameterType::Float},
               {&kBools, AnimatorControllerParameterType::Bool}};
  for (const auto& kind : kinds)
    for (const std::string& name : *kind.names) {
      SCOPED_TRACE(name);
      const int index = controller->FindParameter(name);
      // A missing name gives a negative index, and stopping here keeps it from being used on the
      // parameter array below.
      ASSERT_GE(index, 0);
      EXPECT_EQ(controller->parameters[static_cast<std::size_t>(index)].type, kind.type);
    }

  // One parameter of each kind is moved away from its resting value, so the record has to show
  // live values and not defaults.
  visitor->GetComponent<Animator>()->SetTrigger("Dance");
  visitor->GetComponent<Animator>()->SetBool("PushRight", true);
  visitor->GetComponent<Animator>()->SetFloat("IdleLayingBlend", 0.5f);
  LogCapture log;
  const Ptr<SaveGameData> saved = visitor->Save();
  // The text after the check is evaluated only if the check fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << log.Texts(LogLevel::Warning).front();
  ASSERT_NE(saved->BaseData, nullptr) << "the framework's record of the NPC";
  const Ptr<XmlData> flags = saved->BaseData->XmlData->GetXmlData("Flags");
  ASSERT_NE(flags, nullptr);
  std::vector<std::string> keys;
  for (const auto& [key, value] : flags->Sub) keys.push_back(key);
  std::vector<std::string> expected = kTriggers;
  // The record puts bools before floats, unlike the order in which the lists stand above. The keys
  // are compared in sequence, so this order matters.
  expected.insert(expected.end(), kBools.begin(), kBools.end());
  expected.insert(expected.end(), kFloats.begin(), kFloats.end());
  EXPECT_EQ(keys, expected);
  // Flags are written as words with a capital letter, and the float with a decimal point.
  EXPECT_EQ(flags->GetStr("Dance"), Str("True"));
  EXPECT_EQ(flags->GetStr("PushRight"), Str("True"));
  EXPECT_EQ(flags->GetStr("IdleLayingBlend"), Str("0.5"));
}

TEST_F(KovantNpcTest, TheCharacterAsksForWorkOnlyOnceItsModelIsIn) {
  Visitor* visitor = NewVisitor();
  std::vector<GameObject*> finished;
  Coroutine load = visitor->StartCoroutine(
      visitor->LoadModel(chartest::ModelKey(AgeTypes::Grownup), [&](GameObject* model) { finished.push_back(model); }));
  // Starting the load leaves the work loop off. It is switched on once the model is in, so that a
  // character without a body is not asked for work.
  EXPECT_FALSE(visitor->StateMaschineRunning);
  Frames(1);
  EXPECT_EQ(visitor->asked, 0);
  Frames(3);
  EXPECT_FALSE(load.IsRunning());
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(visitor->StateMaschineRunning);
  EXPECT_EQ(visitor->Properties(), finished[0]->GetComponent<ModelProperties>());
  // How many frames of the wait fell after the load is left open, so the count is taken as it
  // stands and only its growth over one more frame is checked.
  const int asked = visitor->asked;
  EXPECT_GT(asked, 0);
  Frames(1);
  EXPECT_EQ(visitor->asked, asked + 1) << "once per frame without a current action";
}

TEST_F(KovantNpcTest, PropertiesAreModelPropertiesOnly) {
  Visitor* visitor = NewVisitor();
  EXPECT_EQ(visitor->GetPortrait(), nullptr) << "no model, no portrait";
  auto* plain = GameObject::Create("Plain")->AddComponent<ModelPropertiesBase>();
  LogCapture log;
  // The base class is not enough: the object is refused with an error and the properties stay
  // empty.
  visitor->SetProperties(plain);
  EXPECT_EQ(visitor->Properties(), nullptr);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "are no ModelProperties"));
  LoadGrownup(visitor);
  ModelProperties* model = visitor->Properties();
  ASSERT_NE(model, nullptr);
  // The model is put on the portrait layer before the first ask, which is what sets the portrait
  // going.
  model->GetGameObject()->SetLayer(chartest::PortraitLayer());
  // The result of this first call is dropped, because the portrait is expected only after the
  // following frame.
  visitor->GetPortrait();
  Frames(1);
  ASSERT_NE(visitor->GetPortrait(), nullptr);
  EXPECT_EQ(visitor->GetPortrait(), model->Portrait());
}

TEST_F(KovantNpcTest, TheOutlineGoesAroundEverySkinnedRendererOnce) {
  for (const bool outlined : {true, false}) {
    SCOPED_TRACE(outlined ? "with an outline" : "without an outline");
    Visitor* visitor = NewVisitor();
    auto* hidden = GameObject::Create("Cape", visitor->GetTransform());
    auto* cape = hidden->AddComponent<SkinnedMeshRenderer>();
    // The cape is switched off and is still expected among the targets, so the search has to
    // include inactive children.
    hidden->SetActive(false);
    Outlinable* outline = outlined ? visitor->GetGameObject()->AddComponent<Outlinable>() : nullptr;
    LogCapture log;
    // The model's colouring tells its parents (once at the load, once when
    // the model starts).
    LoadGrownup(visitor);
    // One more notice on top of those from the load. Each of them may set up the outline, and the
    // targets must not pile up.
    visitor->SendMessage("OnTexturesLoaded");
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    if (!outlined) {
      EXPECT_EQ(visitor->GetComponent<Outlinable>(), nullptr);
      continue;
    }
    auto* body = visitor->GetTransform()->Find("Body")->GetGameObject()->GetComponent<SkinnedMeshRenderer>();
    // Two targets, the body and the cape. The badge is a rigid renderer and is left out, and
    // repeated notices have added nothing.
    ASSERT_EQ(outline->OutlineTargets().size(), 2u);
    EXPECT_EQ(outline->OutlineTargets()[0].renderer.Get(), body);
    EXPECT_EQ(outline->OutlineTargets()[1].renderer.Get(), cape);
  }
}

TEST_F(KovantNpcTest, HidingRestoresOnlyWhatItSwitchedOff) {
  Visitor* visitor = NewVisitor();
  auto* body = visitor->GetComponentInChildren<SkinnedMeshRenderer>();
  auto* badge = visitor->GetComponentInChildren<MeshRenderer>();
  // Off before the hiding, so that restoring can be told apart from simply switching everything
  // on.
  badge->SetEnabled(false);
  visitor->Hide(true);
  EXPECT_FALSE(body->Enabled());
  LogCapture log;
  // A second hiding is refused with an error. If it noted the renderers again, it would find the
  // body already off and leave it off for good.
  visitor->Hide(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, DisableRenderer::kHiddenTwiceError));
  EXPECT_EQ(visitor->GetComponents<DisableRenderer>().size(), 1u);
  visitor->Hide(false);
  EXPECT_TRUE(body->Enabled());
  EXPECT_FALSE(badge->Enabled()) << "off before the hiding, off after it";
  // The component stays on the character after showing it again and only changes its state.
  EXPECT_FALSE(visitor->GetComponent<DisableRenderer>()->Hidden());
}

TEST_F(KovantNpcTest, FootStepsPlayTheSoundsThatArePresent) {
  struct Case {
    const char* name;
    bool left;
    bool right;
  };
  for (const Case& c : {Case{"both", true, true}, Case{"left only", true, false}, Case{"right only", false, true},
                        Case{"none", false, false}}) {
    SCOPED_TRACE(c.name);
    Visitor* visitor = NewVisitor();
    auto* leftSound = GameObject::Create("LeftFoot", visitor->GetTransform())->AddComponent<AudioSource>();
    auto* rightSound = GameObject::Create("RightFoot", visitor->GetTransform())->AddComponent<AudioSource>();
    // Both sources exist in every case, but only the assigned ones may play. A source found by its
    // name instead would be caught by the counts.
    if (c.left) visitor->LeftFootSound = leftSound;
    if (c.right) visitor->RightFootSound = rightSound;
    LogCapture log;
    // As the walk animation's events arrive.
    visitor->SendMessage("LeftFoot");
    visitor->SendMessage("RightFoot");
    visitor->SendMessage("LeftFoot");
    // Left is stepped twice and right once, so swapped sounds would give wrong counts.
    EXPECT_EQ(leftSound->PlayCount(), c.left ? 2 : 0);
    EXPECT_EQ(rightSound->PlayCount(), c.right ? 1 : 0);
    EXPECT_TRUE(log.Entries().empty());
  }
  // A sound destroyed since is skipped too.
  Visitor* visitor = NewVisitor();
  GameObject* sound = GameObject::Create("LeftFoot");
  visitor->LeftFootSound = sound->AddComponent<AudioSource>();
  // The character still holds its reference to the destroyed sound, so being assigned is not
  // enough: the sound has to be alive too.
  Object::Destroy(sound);
  Frames(1);
  visitor->LeftFoot();
}

TEST_F(KovantNpcTest, TheMoodStaysBetweenZeroAndOne) {
  struct Case {
    float set;
    float mood;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values outside the range are cut to its nearer end, 1.3 to 1 and -0.2 to 0. NaN has no nearer
  // end and must leave the mood of 0.7 as it was.
  for (const Case& c : {Case{1.3f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.4f, 0.4f}, Case{1.0f, 1.0f}, Case{0.0f, 0.0f},
                        Case{nan, 0.7f}}) {
    SCOPED_TRACE(c.set);
    auto* status = GameObject::Create("Nurse")->AddComponent<CharacterStatus>();
    EXPECT_EQ(status->Mood(), 1.0f) << "content at start";
    // Starts from 0.7, a value none of the cases sets, so that an unchanged mood can't be mistaken
    // for a cut one.
    status->SetMood(0.7f);
    LogCapture log;
    status->SetMood(c.set);
    // NaN equals nothing, not even itself, so a stored NaN would fail here as well.
    EXPECT_EQ(status->Mood(), c.mood);
    // Cutting a value to the range is silent; only NaN is reported, and just once.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), std::isnan(c.set) ? 1u : 0u);
  }
}

TEST_F(KovantNpcTest, TheClassIsRegisteredAsAnNpc) {
  NewVisitor();
  // The lookup goes by the name as text, so renaming the class without its registration would be
  // noticed here and not by the compiler.
  const ClassInfo* cls = TypeRegistry::Global().FindClassByFullName("KOVANT_NPC");
  ASSERT_NE(cls, nullptr);
  // Both pointers are checked with a fatal assertion because the last line follows them.
  ASSERT_NE(cls->Base(), nullptr);
  EXPECT_EQ(cls->Base()->Name(), "NPC");
}

}  // namespace
