/*
 * Steps ModelManager's routines by hand and checks what they yield, what they log and what ends up
 * in ActiveModels. Records get there in two ways: GetModel loads a template by key and records the
 * result, while AddActiveModel records an object that already exists. Looking a model up by ID
 * then works on those records alone. Routines go through one helper that runs them to their end
 * and keeps live objects apart from null handles, because the tests treat a yielded null and no
 * yield at all as different answers.
 */
#include "characters/ModelManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CharactersTypes.h"
#include "characters/ModelProperties.h"
#include "characters/tests/CharacterTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/XmlObjectSerializer.h"

using namespace platform;
using namespace platform::engine;

namespace {

class ModelManagerTest : public chartest::CharacterFixture {
protected:
  ModelManager* Manager() { return GameObject::Create("Models")->AddComponent<ModelManager>(); }
  // Steps the routine by hand, a frame between steps; answers what it yielded.
  std::vector<GameObject*> Run(Routine routine, bool& yieldedNull) {
    std::vector<GameObject*> yielded;
    yieldedNull = false;
    // The bound of 20 steps keeps a routine that never ends from hanging the test; the IsDone
    // check after the loop fails instead.
    for (int i = 0; i < 20 && routine.MoveNext(); ++i) {
      // Yields that hold something other than an object handle are passed over, so they count
      // neither as a model nor as a null.
      if (const auto* h = routine.Current().ValueAs<Handle<GameObject>>()) {
        if (h->Get() != nullptr) {
          yielded.push_back(h->Get());
        } else {
          yieldedNull = true;
        }
      }
      // Frames go by between steps, so anything the routine waits for in the engine can move on.
      Frames(1);
    }
    EXPECT_TRUE(routine.IsDone());
    return yielded;
  }
};

TEST_F(ModelManagerTest, GetModelYieldsTheNewModelOnceAndRecordsIt) {
  ModelManager* models = Manager();
  LogCapture log;
  bool yieldedNull = false;
  const auto made = Run(models->GetModel(chartest::ModelKey(AgeTypes::Midage)), yieldedNull);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "trying to load:" + chartest::ModelKey(AgeTypes::Midage)));
  ASSERT_EQ(made.size(), 1u);
  // The model arrives at the root of the scene, not below the manager's object.
  EXPECT_EQ(made[0]->GetTransform()->Parent(), nullptr);
  ASSERT_EQ(models->ActiveModels.size(), 1u);
  const auto& entry = models->ActiveModels[0];
  // The ID is the engine's instance ID written as decimal text, and this is the text GetModelByID
  // has to be given later.
  EXPECT_EQ(entry->ID, std::to_string(made[0]->GetInstanceID()));
  EXPECT_EQ(entry->AssetBundleName, chartest::ModelKey(AgeTypes::Midage));
  EXPECT_EQ(entry->Instance.Get(), made[0]);
  ASSERT_NE(entry->Data, nullptr);
  // The record has its Data from the start, even though no appearance was set here: the index
  // stands at -1 and there is no skin colour.
  EXPECT_EQ(entry->Data->bodyIndex, -1);
  EXPECT_EQ(entry->Data->skinColor, nullptr);

  // The entry has to survive being written and read through the registry, including an index of
  // -1.
  const std::string xml = XmlObjectSerializer::Write(characters::Registry(), entry);
  EXPECT_NE(xml.find("<AssetBundleName>Characters/Models/Midage</AssetBundleName>"), std::string::npos) << xml;
  const auto back = XmlObjectSerializer::ReadText<Ptr<ActiveModelData>>(characters::Registry(), xml);
  EXPECT_EQ(back->ID, entry->ID);
  EXPECT_EQ(back->Data->eyewearIndex, -1);

  log.Clear();
  // An unknown key yields nothing, not even a null handle, and adds no record: the count stays at
  // the 1 left by the first load.
  const auto none = Run(models->GetModel("Characters/Models/Nobody"), yieldedNull);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(yieldedNull);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The model [Characters/Models/Nobody] could not be loaded"));
  EXPECT_EQ(models->ActiveModels.size(), 1u);
}

TEST_F(ModelManagerTest, AddActiveModelKeepsAFullAppearanceRecord) {
  ModelManager* models = Manager();
  GameObject* model = Make(chartest::ModelKey(AgeTypes::Kid));
  auto* properties = model->GetComponent<ModelProperties>();
  auto full = std::make_shared<ModelPropertiesData>();
  full->topsIndex = 3;
  full->skinColor = std::make_shared<SkinValue>();
  properties->SetData(full);
  models->AddActiveModel("kid", model);
  // This compares pointers: the record shares the component's data object instead of holding a
  // copy.
  EXPECT_EQ(models->ActiveModels.back()->Data, full) << "a full record is kept as it is";

  // Base data lacks the fields of the full type, so the record gets a new full object: hatsIndex 2
  // is carried over and the skin colour stays null.
  auto base = std::make_shared<ModelPropertiesBaseData>();
  base->hatsIndex = 2;
  properties->SetData(base);
  models->AddActiveModel("kid", model);
  const auto& copied = models->ActiveModels.back()->Data;
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->hatsIndex, 2);
  EXPECT_EQ(copied->skinColor, nullptr);

  GameObject* bare = GameObject::Create("Bare");
  LogCapture log;
  // An object without properties is still recorded, with null Data, so code that reads the records
  // has to expect that.
  models->AddActiveModel("bare", bare);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no ModelPropertiesBase"));
  EXPECT_EQ(models->ActiveModels.back()->Data, nullptr);
}

TEST_F(ModelManagerTest, GetModelByIdFindsRecordedModels) {
  ModelManager* models = Manager();
  GameObject* kept = Make(chartest::ModelKey(AgeTypes::Kid));
  GameObject* gone = Make(chartest::ModelKey(AgeTypes::Old));
  models->AddActiveModel("kid", kept);
  models->AddActiveModel("old", gone);
  // The ID is copied while the model is alive; the record outlives the object, and its handle then
  // reads null.
  const std::string goneId = models->ActiveModels[1]->ID;
  Object::Destroy(gone);
  Frames(1);
  struct Case {
    std::string id;
    GameObject* found;
    bool yieldsNull;
    const char* error;
  };
  // There are three outcomes: a live model is yielded without any log entry, a recorded but
  // destroyed one yields a null handle and an error, and an ID that was never recorded yields
  // nothing and an error.
  const std::vector<Case> cases = {
      {models->ActiveModels[0]->ID, kept, false, nullptr},
      {goneId, nullptr, true, "IMPLEMENT!: Hier muss das Model nachgeladne werden beim (Speichern / Laden)"},
      {"999", nullptr, false, "No Active model with ID: 999 could be found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    LogCapture log;
    bool yieldedNull = false;
    const auto found = Run(models->GetModelByID(c.id), yieldedNull);
    EXPECT_EQ(found.size(), c.found != nullptr ? 1u : 0u);
    if (c.found != nullptr && !found.empty()) {
      EXPECT_EQ(found[0], c.found);
    }
    EXPECT_EQ(yieldedNull, c.yieldsNull);
    if (c.error != nullptr) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    } else {
      EXPECT_TRUE(log.Entries().empty());
    }
  }
}

}  // namespace
