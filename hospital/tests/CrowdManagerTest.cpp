#include "hospital/CrowdManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/ModelProperties.h"
#include "characters/testing/CharacterContent.h"
#include "hospital/CrowdMember.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::SceneManager;
using platform::engine::Vector3;

namespace {

// The name of an object made from the visitor template.
constexpr const char* kVisitorName = "CrowdMember_Prefab(Clone)";
// A model that carries properties but no definition.
constexpr const char* kBareModelKey = "Tests/Crowd/BareModel";

// A walkable floor, the visitor template, a model manager whose catalogue
// each test fills, and one spawn position.
class CrowdTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(-20.0f, -20.0f, 40.0f, 40.0f, 0.0f));
    RegisterCrowdContent();
    platform::engine::TemplateCatalogue::Register(kBareModelKey, [](GameObject& root) {
      root.AddComponent<ModelProperties>()->colorCombinationsData = chartest::Colors();
    });
    catalogue = GameObject::Create("ModelManager")->AddComponent<ModelManager>();
    spawn = GameObject::Create("Spawn")->GetTransform();
    spawn->SetPosition({2.0f, 0.0f, 3.0f});
  }

  // A catalogue entry for key with the catalogue's gender.
  ModelDefintion* AddModel(const std::string& key, Models::Genders gender) {
    auto* entry = GameObject::Create("Catalogue " + key)->AddComponent<ModelDefintion>();
    entry->AssetBundleName = key;
    entry->Gender = gender;
    catalogue->PatientModels.push_back(entry);
    return entry;
  }
  // The grown-up model (its definition: male) and the old one (female).
  void AddBothGenders() {
    AddModel(chartest::ModelKey(AgeTypes::Grownup), Models::Genders::Male);
    AddModel(chartest::ModelKey(AgeTypes::Old), Models::Genders::Female);
  }

  // A crowd at the spawn position; its first frame has not run yet.
  CrowdManager* MakeCrowd(int initial, int max, float between, bool autoSpawn = true) {
    auto* crowd = GameObject::Create("CrowdManager")->AddComponent<CrowdManager>();
    crowd->InitialSpawnAmount = initial;
    crowd->MaxCrowdNumber = max;
    crowd->TimeBetweenSpawns = between;
    crowd->autoSpawn = autoSpawn;
    crowd->SpawnPositions = {spawn};
    return crowd;
  }

  // The visitors that exist (made by the crowd or by hand).
  static std::vector<CrowdMember*> Visitors() {
    return UniqueIDManager::Instance()->GetUniqueIDComponents<CrowdMember>();
  }
  static std::vector<CrowdMember*> Listed(const CrowdManager& crowd) {
    std::vector<CrowdMember*> listed;
    for (const auto& handle : crowd.CrowdMember) listed.push_back(handle.Get());
    return listed;
  }

  ModelManager* catalogue = nullptr;
  platform::engine::Transform* spawn = nullptr;
};

TEST_F(CrowdTest, PeriodicSpawningStopsOneAboveTheLimit) {
  LogCapture log;
  AddBothGenders();
  CrowdManager* crowd = MakeCrowd(0, 3, 1.0f);
  Seconds(2.5);
  EXPECT_EQ(Listed(*crowd).size(), 2u);
  // The test lets a spawn through while the list holds at most 3: the
  // fourth visitor is the last.
  Seconds(20.0);
  EXPECT_EQ(Listed(*crowd).size(), 4u);
  EXPECT_EQ(Visitors().size(), 4u);
}

TEST_F(CrowdTest, TheInitialSpawnsAllPassTheirTestWhateverTheLimit) {
  LogCapture log;
  AddBothGenders();
  CrowdManager* crowd = MakeCrowd(5, 2, 1.0f);
  Frames(30);
  EXPECT_EQ(Listed(*crowd).size(), 5u);
  // Above the limit now: the periodic spawns add nobody.
  Seconds(10.0);
  EXPECT_EQ(Listed(*crowd).size(), 5u);
  EXPECT_EQ(Visitors().size(), 5u);
}

TEST_F(CrowdTest, WhileTheStartSceneIsActiveOnlyThePeriodicSpawnsRun) {
  LogCapture log;
  AddBothGenders();
  SceneManager::RegisterScene(CrowdManager::kStartScene, [](platform::engine::Scene) {});
  SceneManager::RegisterScene("Ward", [](platform::engine::Scene) {});
  SceneManager::LoadScene(CrowdManager::kStartScene, platform::engine::LoadSceneMode::Additive);
  Frames(1);
  ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName(CrowdManager::kStartScene)));
  CrowdManager* crowd = MakeCrowd(5, 20, 1.0f);
  Seconds(3.5);
  const std::size_t periodic = Listed(*crowd).size();
  EXPECT_GE(periodic, 2u);
  EXPECT_LE(periodic, 3u);

  SceneManager::LoadScene("Ward", platform::engine::LoadSceneMode::Additive);
  Frames(1);
  ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Ward")));
  Frames(30);  // well within the next period
  EXPECT_EQ(Listed(*crowd).size(), periodic + 5);
}

TEST_F(CrowdTest, WithoutAutoSpawnNobodyComesButAVisitorCanBeMadeByHand) {
  LogCapture log;
  AddBothGenders();
  CrowdManager* crowd = MakeCrowd(3, 10, 1.0f, false);
  Seconds(5.0);
  EXPECT_TRUE(Visitors().empty());
  crowd->CreateCrowdMember();
  Frames(30);
  EXPECT_EQ(Listed(*crowd).size(), 1u);
}

TEST_F(CrowdTest, AVisitorStandsAtASpawnPositionInAPatientModelAndIdlesByItsModelsGender) {
  struct Row {
    const char* name;
    std::string key;
    Models::Genders catalogueGender;
    const char* tag;
  };
  const std::vector<Row> rows = {
      {"a male model", chartest::ModelKey(AgeTypes::Grownup), Models::Genders::Male, CrowdManager::kMaleTarget},
      {"a female model", chartest::ModelKey(AgeTypes::Old), Models::Genders::Female, CrowdManager::kFemaleTarget},
      // The definition on the loaded model decides over the catalogue's entry.
      {"a female model listed as male", chartest::ModelKey(AgeTypes::Old), Models::Genders::Male,
       CrowdManager::kFemaleTarget},
      // A model without a definition: the catalogue's entry.
      {"a bare model listed as female", kBareModelKey, Models::Genders::Female, CrowdManager::kFemaleTarget},
      {"a bare model listed as random", kBareModelKey, Models::Genders::Random, CrowdManager::kMaleTarget},
  };
  LogCapture log;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    catalogue->PatientModels.clear();
    AddModel(row.key, row.catalogueGender);
    CrowdManager* crowd = MakeCrowd(1, 10, 1000.0f);
    Frames(30);
    ASSERT_EQ(Listed(*crowd).size(), 1u);
    CrowdMember* visitor = Listed(*crowd).front();
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor->GetGameObject()->Name(), kVisitorName);
    EXPECT_EQ(visitor->IdleTargetNames, std::vector<std::string>{row.tag});
    EXPECT_LT(chartest::Across(visitor->GetTransform()->Position(), spawn->Position()), 0.01f);
    ASSERT_NE(visitor->Model.Get(), nullptr);
    EXPECT_EQ(visitor->Model.Get()->GetTransform()->Parent(), visitor->GetTransform());
    // Dressed, the visitor asks for work.
    EXPECT_TRUE(visitor->StateMaschineRunning);
    Object::Destroy(crowd->GetGameObject());
    UniqueIDManager::Instance()->Destroy(visitor);
    Frames(1);
  }
}

TEST_F(CrowdTest, WithoutAPatientModelThereIsNoVisitorAndAnError) {
  struct Row {
    const char* name;
    bool withManager;
    bool nullEntry;
  };
  for (const Row& row : {Row{"no model manager", false, false}, Row{"an empty catalogue", true, false},
                         Row{"a catalogue of a destroyed entry", true, true}}) {
    SCOPED_TRACE(row.name);
    if (!row.withManager && catalogue != nullptr) {
      Object::Destroy(catalogue->GetGameObject());
      catalogue = nullptr;
      Frames(1);
    }
    if (row.withManager && catalogue == nullptr)
      catalogue = GameObject::Create("ModelManager")->AddComponent<ModelManager>();
    if (catalogue != nullptr) {
      catalogue->PatientModels.clear();
      if (row.nullEntry) catalogue->PatientModels.push_back(nullptr);
    }
    LogCapture log;
    CrowdManager* crowd = MakeCrowd(2, 10, 0.5f);
    Seconds(2.0);
    EXPECT_TRUE(crowd->CrowdMember.empty());
    EXPECT_TRUE(Visitors().empty());
    // Nothing was made from the template only to stand there bare.
    EXPECT_EQ(GameObject::Find(kVisitorName), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, CrowdManager::kNoModelError));
    Object::Destroy(crowd->GetGameObject());
    Frames(1);
  }
}

TEST_F(CrowdTest, WithoutASpawnPositionThereIsNoVisitorAndAnError) {
  AddBothGenders();
  LogCapture log;
  CrowdManager* crowd = MakeCrowd(1, 10, 1000.0f);
  crowd->SpawnPositions = {platform::engine::Handle<platform::engine::Transform>()};
  Frames(10);
  EXPECT_TRUE(Visitors().empty());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no spawn position: no visitor is made"));
}

// ---- Save and load -------------------------------------------------------------------

class CrowdSaveTest : public CrowdTest {
protected:
  static CrowdMember* HandMadeVisitor() {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(CrowdMember::kTemplate);
    return go->GetComponent<CrowdMember>();
  }
  // A record whose "Member" array holds ids, in order.
  static Ptr<LoadGameData> Record(const std::vector<std::string>& ids) {
    auto record = std::make_shared<SaveGameData>();
    for (const std::string& id : ids) record->XmlData->AddToArray(CrowdManager::kMemberArray, std::make_shared<XmlData>(Str(id)));
    return std::make_shared<LoadGameData>(record.get());
  }
};

TEST_F(CrowdSaveTest, ALoadBeforeTheFirstFrameIsKeptAndOnlyVisitorsJoin) {
  LogCapture log;
  AddBothGenders();
  CrowdMember* anna = HandMadeVisitor();
  CrowdMember* bernd = HandMadeVisitor();
  auto* stranger = GameObject::Create("Stranger")->AddComponent<UniqueID>();
  Frames(1);
  ASSERT_FALSE(anna->ID.empty());
  ASSERT_NE(UniqueIDManager::Instance()->GetObjectByUniqueID(stranger->ID), nullptr);

  // The saved crowd was above its limit: the start adds nobody, so the list
  // shows exactly what the load kept.
  CrowdManager* crowd = MakeCrowd(3, 1, 1000.0f);
  crowd->Load(Record({anna->ID, stranger->ID, "Nobody-7", bernd->ID, anna->ID}));
  EXPECT_EQ(Listed(*crowd), (std::vector<CrowdMember*>{anna, bernd}));
  Frames(10);
  EXPECT_EQ(Listed(*crowd), (std::vector<CrowdMember*>{anna, bernd}));
  EXPECT_EQ(Visitors().size(), 2u);
}

TEST_F(CrowdSaveTest, TheRecordListsTheLivingVisitorsByIdAndLoadsBackIntoANewCrowd) {
  LogCapture log;
  AddBothGenders();
  CrowdManager* crowd = MakeCrowd(3, 10, 1000.0f);
  Frames(30);
  ASSERT_EQ(crowd->CrowdMember.size(), 3u);
  const std::vector<CrowdMember*> visitors = Listed(*crowd);
  UniqueIDManager::Instance()->Destroy(visitors[1]);
  Frames(1);

  const Ptr<SaveGameData> saved = crowd->Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(hosptest::Keys(saved->XmlData), (std::vector<std::string>{"Member0", "Member1"}));
  EXPECT_EQ(saved->XmlData->GetStr("Member0"), Str(visitors[0]->ID));
  EXPECT_EQ(saved->XmlData->GetStr("Member1"), Str(visitors[2]->ID));

  Object::Destroy(crowd->GetGameObject());
  Frames(1);
  CrowdManager* loaded = MakeCrowd(0, 10, 1000.0f);
  loaded->Load(std::make_shared<LoadGameData>(saved.get()));
  Frames(1);
  EXPECT_EQ(Listed(*loaded), (std::vector<CrowdMember*>{visitors[0], visitors[2]}));
}

}  // namespace
