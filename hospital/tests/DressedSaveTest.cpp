// Characters dressed in a model of the patient model catalogue, a patient
// and a visitor, saved through the save game and loaded into a new build of
// the level: the load ends, both wear the model they wore, and the visitor
// idles again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/StockJobs.h"
#include "characters/testing/CharacterContent.h"
#include "characters/testing/MoveContent.h"
#include "hospital/CrowdManager.h"
#include "hospital/CrowdMember.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientModelCatalogue.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/testing/TestSupport.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

constexpr const char* kAnna = "Tests/Dressed/Anna";
constexpr const char* kBernd = "Tests/Dressed/Bernd";
// Both models; the visitor draws one of them.
const std::string kCatalogue = std::string(kAnna) + " Female Grownup Normal\n" + kBernd + " Male Old Big\n";

class DressedSaveTest : public hosptest::PatientFixture {
public:
  void SetUp() override {
    PatientFixture::SetUp();
    UseTempSaveFolder("dressedsave");
    AddQuietActions();
    RegisterCrowdContent();
  }

protected:
  struct Level {
    ModelManager* models = nullptr;
    CrowdManager* crowd = nullptr;
    MoveTarget* sink = nullptr;
  };

  static void AddQuietActions() {
    PatientTemplateHooks::Add("actions", [](GameObject& root) { root.AddComponent<hosptest::QuietActionManager>(); });
  }

  // The authored part of the level: the model manager holding the
  // catalogue, the idle places, one sink whose place both visitor tags
  // name, and a crowd that makes visitors only when asked.
  static Level BuildAuthored(const std::string& catalogue) {
    Level level;
    const std::vector<PatientModelEntry> entries = ReadPatientModels(catalogue);
    RegisterPatientModelTemplates(entries);
    level.models = GameObject::Create("ModelManager")->AddComponent<ModelManager>();
    FillPatientModels(*level.models, entries);
    GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
    GameObject* sink = GameObject::Create("Sink");
    sink->GetTransform()->SetPosition({-3.0f, 0.0f, 2.0f});
    level.sink = sink->AddComponent<MoveTarget>();
    level.sink->Target = sink->GetTransform();
    level.sink->IdleTags = {CrowdManager::kFemaleTarget, CrowdManager::kMaleTarget};
    sink->AddComponent<Fixture>();
    GameObject* spawn = GameObject::Create("CrowdSpawn");
    spawn->GetTransform()->SetPosition({3.0f, 0.0f, -2.0f});
    level.crowd = GameObject::Create("CrowdManager")->AddComponent<CrowdManager>();
    level.crowd->autoSpawn = false;
    level.crowd->InitialSpawnAmount = 0;
    level.crowd->TimeBetweenSpawns = 10000.0f;
    level.crowd->SpawnPositions = {spawn->GetTransform()};
    return level;
  }

  // A patient made through the identity registry and dressed as the spawn
  // dresses one.
  static PatientController* DressedPatient(const std::string& key) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(
        PatientController::kTemplate, {4.0f, 0.0f, 4.0f}, platform::engine::Quaternion::Identity(), nullptr);
    auto* patient = go->GetComponent<PatientController>();
    patient->SetCase(hosptest::ChainCase("P-7", 2, "Anna", "Alt"));
    patient->StartCoroutine(patient->CreateModel(key));
    return patient;
  }

  // Forgets the running game and loads path into a new build of the level
  // with the given catalogue; answers whether the load ended.
  bool LoadIntoNewLevel(const std::string& path, const std::string& catalogue, Level& level) {
    platform::testing::RunResetHooks();
    chartest::RegisterContent();
    chartest::RegisterMoveContent();
    RegisterBedTypes();
    RegisterBedContent();
    PatientTemplateHooks::Reset();
    AddQuietActions();
    RegisterPatientContent();
    RegisterCrowdContent();
    Hospital::Directory::Reset();
    UniqueIDManager::pathToLoad = path;
    MakeWardPool();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    level = BuildAuthored(catalogue);
    return RunSaveGameLoad();
  }

  template <class T>
  static T* Loaded(const std::string& id) {
    return dynamic_cast<T*>(UniqueIDManager::Instance()->GetObjectByUniqueID(id));
  }

  // The content key of the model a character wears: its definition's.
  static std::string WornKey(const Character& character) {
    GameObject* model = character.Model.Get();
    const auto* definition = model != nullptr ? model->GetComponent<ModelDefintion>() : nullptr;
    return definition != nullptr ? definition->AssetBundleName : std::string();
  }

  // A dressed patient and a dressed visitor idling at the sink, saved.
  struct Saved {
    std::string path, patientId, visitorId, visitorKey;
  };
  Saved SaveDressedPair() {
    Level level = BuildAuthored(kCatalogue);
    Frames(1);
    PatientController* patient = DressedPatient(kBernd);
    level.crowd->CreateCrowdMember();
    Frames(30);
    EXPECT_EQ(level.crowd->CrowdMember.size(), 1u);
    CrowdMember* visitor = level.crowd->CrowdMember.empty() ? nullptr : level.crowd->CrowdMember.front().Get();
    if (visitor == nullptr) return {};
    EXPECT_EQ(WornKey(*patient), kBernd);
    EXPECT_EQ(patient->ModelKey(), kBernd);
    EXPECT_FALSE(visitor->ModelKey().empty());
    EXPECT_EQ(WornKey(*visitor), visitor->ModelKey());
    EXPECT_NE(std::dynamic_pointer_cast<IdleJob>(visitor->CurrentAction()), nullptr) << "the visitor idles";
    Saved saved{UniqueIDManager::Instance()->SaveGame("dressed"), patient->ID, visitor->ID, visitor->ModelKey()};
    return saved;
  }
};

TEST_F(DressedSaveTest, ADressedPatientAndVisitorLoadBackInTheirModelsAndTheVisitorIdlesAgain) {
  RunScenario();
  const Saved saved = SaveDressedPair();
  ASSERT_FALSE(saved.path.empty());
  // The file names the models by key and holds no record of a model or of
  // a catalogue entry, which no load could make again.
  std::string text;
  ASSERT_FALSE(platform::ReadWholeFile(saved.path, text));
  EXPECT_NE(text.find(kBernd), std::string::npos);
  EXPECT_EQ(text.find("ModelDefintion"), std::string::npos);
  EXPECT_EQ(text.find("PatientModels/"), std::string::npos);

  LogCapture log;
  Level level;
  ASSERT_TRUE(LoadIntoNewLevel(saved.path, kCatalogue, level)) << "the load waits for ever";
  Frames(3);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();

  auto* patient = Loaded<PatientController>(saved.patientId);
  ASSERT_NE(patient, nullptr);
  ASSERT_NE(patient->Model.Get(), nullptr);
  EXPECT_EQ(patient->Model.Get()->GetTransform()->Parent(), patient->GetTransform());
  EXPECT_EQ(patient->ModelKey(), kBernd);
  EXPECT_EQ(WornKey(*patient), kBernd);
  EXPECT_NE(patient->Properties(), nullptr);
  EXPECT_EQ(patient->GetFullName(), "Anna Alt");

  auto* visitor = Loaded<CrowdMember>(saved.visitorId);
  ASSERT_NE(visitor, nullptr);
  ASSERT_NE(visitor->Model.Get(), nullptr);
  EXPECT_EQ(visitor->Model.Get()->GetTransform()->Parent(), visitor->GetTransform());
  EXPECT_EQ(visitor->ModelKey(), saved.visitorKey);
  EXPECT_EQ(WornKey(*visitor), saved.visitorKey);
  EXPECT_NE(visitor->Properties(), nullptr);
  EXPECT_EQ(level.crowd->CrowdMember.size(), 1u);
  ASSERT_FALSE(level.crowd->CrowdMember.empty());
  EXPECT_EQ(level.crowd->CrowdMember.front().Get(), visitor);

  // Once the game runs again, the visitor walks on to the sink and idles
  // there.
  EXPECT_TRUE(visitor->StateMaschineRunning);
  RunScenario();
  Seconds(8.0);
  EXPECT_NE(std::dynamic_pointer_cast<IdleJob>(visitor->CurrentAction()), nullptr);
  EXPECT_LT(chartest::Across(visitor->GetTransform()->Position(), level.sink->GetTransform()->Position()), 0.5f);

  // Saved again, each names its model by key, with no reference to wait for.
  for (Character* c : std::vector<Character*>{patient, visitor}) {
    SCOPED_TRACE(c->Name());
    const Ptr<SaveGameData> again = c->Save();
    const SaveGameData* own = again.get();
    while (own != nullptr && !own->XmlData->Contains("ModelKey")) own = own->BaseData.get();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->XmlData->GetStr("ModelKey"), Str(c->ModelKey()));
    EXPECT_FALSE(own->XmlData->Contains("Model"));
    EXPECT_TRUE(own->RequiredObjects.empty());
  }
}

TEST_F(DressedSaveTest, AModelKeyTheCatalogueNoLongerHasLoadsWithAnErrorAndNoModel) {
  RunScenario();
  const Saved saved = SaveDressedPair();
  ASSERT_FALSE(saved.path.empty());

  // The new catalogue offers another model only.
  LogCapture log;
  Level level;
  ASSERT_TRUE(LoadIntoNewLevel(saved.path, "Tests/Dressed/Clara Female Kid Thin\n", level));
  Frames(3);
  auto* patient = Loaded<PatientController>(saved.patientId);
  ASSERT_NE(patient, nullptr);
  EXPECT_EQ(patient->Model.Get(), nullptr);
  EXPECT_EQ(patient->ModelKey(), "");
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, std::string("The model [") + kBernd + "] could not be loaded for " +
                                                    patient->ToString()));
  auto* visitor = Loaded<CrowdMember>(saved.visitorId);
  ASSERT_NE(visitor, nullptr);
  EXPECT_EQ(visitor->Model.Get(), nullptr);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "The model [" + saved.visitorKey + "] could not be loaded for " +
                                                    visitor->ToString()));
  // Nothing else broke: the rest of the game runs on.
  Seconds(2.0);
  EXPECT_EQ(Loaded<PatientController>(saved.patientId), patient);
}

}  // namespace
