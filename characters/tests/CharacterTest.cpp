/*
 * Checks how a character takes on a model, loads one by key, and saves and restores itself.
 * Characters and models are made from the registered templates, and Frames moves the engine on,
 * because much of the work is spread over frames: SetModel stores the model at once but applies
 * its values at the end of the frame, and Load restores the model, the animator and the transform
 * one after another. A save refers to its model either by object ID or by content key, depending
 * on how the model arrived. Faults are mostly checked through the log, since the character reports
 * them and carries on.
 */
#include "characters/Character.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelProperties.h"
#include "characters/tests/CharacterTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/nav/NavMeshAgent.h"

using namespace platform;
using namespace platform::engine;
using platform::nav::NavMeshAgent;

namespace {

class CharacterTest : public chartest::CharacterFixture {
protected:
  // The name lists are static and decide which animator parameters are saved. Names left over from
  // one test would appear in the saves of the next.
  void TearDown() override {
    Character::anim_trigger.clear();
    Character::anim_bool.clear();
    Character::anim_float.clear();
    CharacterFixture::TearDown();
  }
  static Character* NewCharacter() { return Make(chartest::kCharacterKey)->GetComponent<Character>(); }
  // Only makes the model and hangs it under the character; the character does not use it before
  // SetModel is called.
  static GameObject* NewModel(Character* owner, AgeTypes age = AgeTypes::Grownup) {
    GameObject* model = Make(chartest::ModelKey(age));
    model->GetTransform()->SetParent(owner->GetTransform(), false);
    return model;
  }
};

TEST_F(CharacterTest, AModelArrivingLateIsAdoptedInTheFrameItIsSet) {
  Character* character = NewCharacter();
  auto* agent = character->GetComponent<NavMeshAgent>();
  auto* animator = character->GetComponent<Animator>();
  // Without a model the character runs for some frames on the template's own values: speed 1.4 and
  // no avatar.
  Frames(3);
  EXPECT_EQ(agent->speed(), 1.4f);
  EXPECT_EQ(animator->avatar(), nullptr);
  GameObject* model = NewModel(character, AgeTypes::Kid);
  // Read before SetModel, because adoption removes the model's own animator and the avatar could
  // not be fetched from it afterwards.
  const auto avatar = model->GetComponent<Animator>()->avatar();
  LogCapture log;
  character->SetModel(model);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Set model: " + model->Name()));
  EXPECT_EQ(character->Model.Get(), model);
  EXPECT_EQ(character->Properties(), model->GetComponent<ModelProperties>());
  EXPECT_EQ(agent->speed(), 1.4f) << "adopted at the end of the frame";
  // The end of this frame moves the avatar to the root animator and gives the agent the kid
  // model's speed and radius.
  Frames(1);
  EXPECT_EQ(animator->avatar(), avatar);
  EXPECT_EQ(agent->speed(), 2.0f);
  EXPECT_EQ(agent->radius(), 0.3f);
  EXPECT_EQ(model->GetComponent<Animator>(), nullptr) << "the model's own animator is gone";
  EXPECT_EQ(model->GetComponent<ModelProperties>()->Head()->GetGameObject()->Name(), chartest::kHeadBone)
      << "the root animator drives the model's skeleton";
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

// A faulty model is reported but still adopted, so each case also checks that its radius reached
// the agent, even when it is 0.
TEST_F(CharacterTest, ModelSetUpFaultsAreReported) {
  struct Case {
    const char* name;
    float radius;
    bool modelHierarchy;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"radius 0", 0.0f, false,
       {"has a radius of <= 0 which can cause problems with the pathfinding. The character might not move in this "
        "case."}},
      {"unoptimised model", 0.3f, true,
       {"is no optimized. This is bad for performance.", "has a different value for \"hasTransformHierarchy\". This "
                                                         "will cause the model to look like it has exploded."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Character* character = NewCharacter();
    GameObject* model = NewModel(character);
    // The faults are put in before SetModel, since these values are read when the model is
    // adopted.
    model->GetComponent<ModelProperties>()->Radius = c.radius;
    model->GetComponent<Animator>()->SetHasTransformHierarchy(c.modelHierarchy);
    LogCapture log;
    character->SetModel(model);
    Frames(1);
    for (const auto& e : c.errors) EXPECT_TRUE(log.ContainsPart(LogLevel::Error, e)) << e;
    // The exact number shows that a fault brings no further errors: one for the radius, two for
    // the unoptimised model.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), c.errors.size());
    EXPECT_EQ(character->GetComponent<NavMeshAgent>()->radius(), c.radius);
  }
}

// A load that succeeds calls the callback once with the new model. One that fails logs an error,
// does not call the callback and leaves the character without a model; the coroutine ends in both
// cases.
TEST_F(CharacterTest, LoadModelAdoptsTheInstanceOrEndsWithAnError) {
  struct Case {
    const char* key;
    bool loads;
  };
  for (const Case& c : {Case{"Characters/Models/Senior", true}, Case{"Characters/Models/Nobody", false}}) {
    SCOPED_TRACE(c.key);
    Character* character = NewCharacter();
    // The callback writes into this local by reference, so the coroutine has to be over before the
    // loop body ends; the IsRunning check below confirms it.
    std::vector<GameObject*> finished;
    // Opened before the coroutine starts, because the first message is logged inside
    // StartCoroutine, before any frame has run.
    LogCapture log;
    Coroutine load = character->StartCoroutine(
        character->LoadModel(c.key, [&](GameObject* model) { finished.push_back(model); }));
    EXPECT_TRUE(log.Contains(LogLevel::Information, std::string("Trying to load:") + c.key));
    Frames(3);
    EXPECT_FALSE(load.IsRunning());
    if (c.loads) {
      ASSERT_EQ(finished.size(), 1u);
      EXPECT_EQ(finished[0]->GetTransform()->Parent(), character->GetTransform());
      EXPECT_EQ(character->Model.Get(), finished[0]);
      EXPECT_EQ(character->GetComponent<NavMeshAgent>()->speed(), 1.3f);
      character->UnloadModel();
      // The model reference is checked a frame after the unload.
      Frames(1);
      EXPECT_EQ(character->Model.Get(), nullptr);
    } else {
      EXPECT_TRUE(finished.empty());
      EXPECT_EQ(character->Model.Get(), nullptr);
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error, std::string("The model [") + c.key + "] could not be loaded"));
    }
  }
}

// The "Flags" record is written even when no parameter names are set; it is then present but
// empty. The transform and animator records do not depend on the names.
TEST_F(CharacterTest, SavingWithoutParameterNamesWritesEmptyFlags) {
  Character* character = NewCharacter();
  Frames(1);
  const Ptr<SaveGameData> saved = character->Save();
  ASSERT_TRUE(saved->BaseData == nullptr || saved->BaseData->XmlData != nullptr);
  const Ptr<XmlData> flags = saved->XmlData->GetXmlData("Flags");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->Sub.Count(), 0u);
  EXPECT_NE(saved->XmlData->GetXmlData("Transform"), nullptr);
  EXPECT_NE(saved->XmlData->GetXmlData("Animator"), nullptr);
  EXPECT_EQ(saved->XmlData->GetXmlData("Model"), nullptr) << "no model, no reference";
}

// Saves a character in a known state, changes all of it, loads, and checks in which frame each
// part comes back: the model and its speed during Load, the animator after one frame, the
// transform after two.
TEST_F(CharacterTest, SaveAndLoadRestoreTransformAnimatorStateAndFlags) {
  // The names must be set before Save, since flags are written only for the parameters listed
  // here. A loaded flag can be told from a default only if some are set and some are not.
  Character::anim_trigger = {"Sit", "LayDown"};
  Character::anim_bool = {"Unconcious", "MoveBack"};
  Character::anim_float = {"AngularSpeed"};
  Character* character = NewCharacter();
  GameObject* model = NewModel(character);
  character->SetModel(model);
  Frames(1);
  auto* animator = character->GetComponent<Animator>();
  const Vector3 position(3.0f, 0.0f, 4.5f);
  const Quaternion rotation = Quaternion::Euler(0.0f, 30.0f, 0.0f);
  character->GetTransform()->SetPositionAndRotation(position, rotation);
  animator->Play("lying", 0, 0.25f);
  animator->SetBool("MoveBack", true);
  animator->SetFloat("AngularSpeed", 0.75f);
  animator->SetTrigger("Sit");
  // Saved without a frame in between, so the trigger is still set and is written as "True".
  const Ptr<SaveGameData> saved = character->Save();

  const Ptr<XmlData> flags = saved->XmlData->GetXmlData("Flags");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->GetStr("Sit"), Str("True"));
  EXPECT_EQ(flags->GetStr("LayDown"), Str("False"));
  EXPECT_EQ(flags->GetStr("Unconcious"), Str("False"));
  EXPECT_EQ(flags->GetStr("MoveBack"), Str("True"));
  // Flags are stored as text: bools and triggers as "True" or "False", floats as their decimal
  // value.
  EXPECT_EQ(flags->GetStr("AngularSpeed"), Str("0.75"));
  const UniqueID* modelId = model->GetComponent<UniqueID>();
  EXPECT_EQ(saved->XmlData->GetStr("Model"), Str(modelId->ID));
  // The model is also listed as a required object, because its saved ID is of use only if that
  // object exists when the character is loaded.
  EXPECT_EQ(saved->RequiredObjects, std::vector<std::string>{modelId->ID});

  // Everything changes before the load.
  animator->ResetTrigger("Sit");
  animator->SetBool("MoveBack", false);
  animator->SetFloat("AngularSpeed", 0.0f);
  animator->Play("Locomotion", 0, 0.0f);
  character->GetTransform()->SetPositionAndRotation({9.0f, 0.0f, 9.0f}, Quaternion::Identity());
  // Only the reference is cleared. The model object lives on under its ID, which is how Load finds
  // it again.
  character->Model = nullptr;

  LogCapture log;
  character->Load(std::make_shared<LoadGameData>(saved.get()));
  EXPECT_EQ(character->Model.Get(), model);
  // Already the grown-up model's speed, before any frame has run.
  EXPECT_FLOAT_EQ(character->GetComponent<NavMeshAgent>()->speed(), 1.8f);
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("lying"));
  EXPECT_TRUE(animator->IsTriggerSet("Sit"));
  EXPECT_FALSE(animator->IsTriggerSet("LayDown"));
  EXPECT_TRUE(animator->GetBool("MoveBack"));
  EXPECT_FALSE(animator->GetBool("Unconcious"));
  EXPECT_EQ(animator->GetFloat("AngularSpeed"), 0.75f);
  EXPECT_EQ(character->GetTransform()->Position(), Vector3(9.0f, 0.0f, 9.0f)) << "the transform comes a frame later";
  Frames(1);
  EXPECT_TRUE(Vector3::ApproximatelyEqual(character->GetTransform()->Position(), position, 1e-4f));
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(character->GetTransform()->Rotation(), rotation, 1e-4f));
}

// An ID that cannot be resolved gives warnings instead of a failure: the character stays without a
// model and keeps the template's speed of 1.4.
TEST_F(CharacterTest, LoadingBeforeTheModelIsAdoptedWarnsAndKeepsTheSpeed) {
  Character* character = NewCharacter();
  Frames(1);
  const Ptr<SaveGameData> saved = character->Save();
  // The save was made without a model, so this entry is the only reference in it, and it names an
  // ID that no object has.
  saved->XmlData->Add("Model", "RuntimeID_404_Nobody_ModelDefintion");
  LogCapture log;
  character->Load(std::make_shared<LoadGameData>(saved.get()));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "Could not set the speed for uID [" + character->ID + "] GO [" +
                                                      character->Name() + "]: Properties: [] NavMeshAgent: [" +
                                                      character->Name()));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, "[RuntimeID_404_Nobody_ModelDefintion] is not registered"));
  EXPECT_EQ(character->Model.Get(), nullptr);
  EXPECT_EQ(character->GetComponent<NavMeshAgent>()->speed(), 1.4f);
  // Later frames do not bring the model either.
  Frames(2);
  EXPECT_EQ(character->Model.Get(), nullptr);
}

// A model made by LoadModel comes from the content system, which a save game
// cannot replay: it leaves the identity registry and is saved by its key.
TEST_F(CharacterTest, AModelLoadedByKeyIsSavedByItsKeyAndLeavesTheRegistry) {
  const std::string key = chartest::ModelKey(AgeTypes::Senior);
  Character* character = NewCharacter();
  character->StartCoroutine(character->LoadModel(key, nullptr));
  // Gives the load time to finish; the model is needed for the checks below.
  Frames(2);
  GameObject* model = character->Model.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(character->ModelKey(), key);
  // The model's children are checked as well as its root. The comparison is with the object
  // itself, so an ID that finds nothing or finds another object passes too.
  for (const UniqueID* u : model->GetComponentsInChildren<UniqueID>(true)) {
    SCOPED_TRACE(u->ID);
    EXPECT_NE(UniqueIDManager::Instance()->GetObjectByUniqueID(u->ID), u);
  }
  const Ptr<SaveGameData> saved = character->Save();
  EXPECT_EQ(saved->XmlData->GetStr("ModelKey"), Str(key));
  // The two ways of naming a model exclude each other: a save with "ModelKey" has no "Model" entry
  // and requires no other object.
  EXPECT_FALSE(saved->XmlData->Contains("Model"));
  EXPECT_TRUE(saved->RequiredObjects.empty());

  // A model set by other means is no longer the one of the key.
  GameObject* other = NewModel(character, AgeTypes::Kid);
  character->SetModel(other);
  // SetModel drops the remembered key. Otherwise the next save would name the senior model while
  // the character wears the kid.
  EXPECT_EQ(character->ModelKey(), "");
  const Ptr<SaveGameData> again = character->Save();
  EXPECT_FALSE(again->XmlData->Contains("ModelKey"));
  EXPECT_EQ(again->XmlData->GetStr("Model"), Str(other->GetComponent<UniqueID>()->ID));
}

// Loads saves with different "ModelKey" entries into a new character and checks which model it
// wears afterwards and what is logged. An empty key counts as no entry, an unknown key is an
// error, and a character that already has a model keeps it.
TEST_F(CharacterTest, LoadingAModelKeyMakesTheModelAnewOrSaysWhyNot) {
  const std::string senior = chartest::ModelKey(AgeTypes::Senior);
  struct Case {
    const char* name;
    Str key;             // the saved "ModelKey"; none: no model entry at all
    bool dressed;        // the character wears the kid model already
    std::string wears;   // the key of the model worn afterwards
    LogLevel level;      // the level of the one line expected
    std::string line;    // a part of it; empty: no warning and no error
  };
  const std::vector<Case> cases = {
      {"a key", senior, false, senior, LogLevel::Warning, ""},
      // A save without the entry loads as before: the speed is left unset.
      {"no model entry", std::nullopt, false, "", LogLevel::Warning, "Could not set the speed for uID ["},
      {"a key the content no longer has", Str("Characters/Models/Gone"), false, "", LogLevel::Error,
       "The model [Characters/Models/Gone] could not be loaded for "},
      {"an empty key", Str(""), false, "", LogLevel::Warning, "Could not set the speed for uID ["},
      {"a key while dressed", senior, true, chartest::ModelKey(AgeTypes::Kid), LogLevel::Warning,
       "]: the saved model [" + senior + "] is not made; the character keeps its model "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Character* character = NewCharacter();
    if (c.dressed) {
      character->StartCoroutine(character->LoadModel(chartest::ModelKey(AgeTypes::Kid), nullptr));
      // The kid model has to be in place before the load, and its messages must fall before the
      // capture below begins.
      Frames(2);
    }
    // The save comes from another character that has no model, so the key added next is its only
    // model entry.
    const Ptr<SaveGameData> saved = NewCharacter()->Save();
    if (c.key) saved->XmlData->Add("ModelKey", c.key);
    LogCapture log;
    character->Load(std::make_shared<LoadGameData>(saved.get()));
    // Making a model from its key takes frames, so the result is read only after these.
    Frames(3);
    // An empty expected key means that no model is worn.
    EXPECT_EQ(character->ModelKey(), c.wears);
    if (!c.wears.empty()) {
      ASSERT_NE(character->Model.Get(), nullptr);
      EXPECT_EQ(character->Model.Get()->GetTransform()->Parent(), character->GetTransform());
    } else {
      EXPECT_EQ(character->Model.Get(), nullptr);
    }
    // Errors and warnings are joined so that the faultless case can demand that neither was
    // logged. The other cases only look for their one line and allow more.
    std::vector<std::string> faults = log.Texts(LogLevel::Error);
    for (const std::string& w : log.Texts(LogLevel::Warning)) faults.push_back(w);
    if (c.line.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      // The senior model's 1.3 in place of the template's 1.4 shows that the model was really
      // adopted, not just created.
      EXPECT_FLOAT_EQ(character->GetComponent<NavMeshAgent>()->speed(), 1.3f) << "the model's speed";
    } else {
      EXPECT_TRUE(log.ContainsPart(c.level, c.line)) << c.line;
    }
  }
}

// Uses a character without animator and agent, then a model without ModelProperties. Each gap is
// reported, and SetModel, Save and Load still run to their end.
TEST_F(CharacterTest, MissingPartsAreReportedAndSkipped) {
  Character* bare = GameObject::Create("Bare")->AddComponent<Character>();
  GameObject* model = NewModel(bare);
  LogCapture log;
  bare->SetModel(model);
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not find an animator"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "The character Bare has no NavMeshAgent"));
  // The model is kept although there was no animator and no agent to apply it to.
  EXPECT_EQ(bare->Model.Get(), model);

  // Emptied between the steps so that an earlier message cannot satisfy a later check.
  log.Clear();
  GameObject* lookless = GameObject::Create("Lookless", bare->GetTransform());
  bare->SetModel(lookless);
  // Checked without running a frame: this report comes from SetModel itself.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The model Lookless has no ModelProperties"));
  EXPECT_EQ(bare->Model.Get(), lookless);
  const Ptr<SaveGameData> saved = bare->Save();
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "The model Lookless of "));
  EXPECT_EQ(saved->XmlData->GetXmlData("Model"), nullptr);
  EXPECT_EQ(saved->XmlData->GetXmlData("Flags"), nullptr) << "no animator, no animator record";

  log.Clear();
  // The save holds no animator record and the character has no animator, so loading leaves a
  // warning and goes on.
  bare->Load(std::make_shared<LoadGameData>(saved.get()));
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "ID [" + bare->ID + "]: Animator is null?"));
}

}  // namespace
