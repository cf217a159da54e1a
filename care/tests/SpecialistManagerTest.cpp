// The specialist pools: made from the catalogue on a first run, the first
// job of a pool spawns its specialist, a failed template is an error and
// is retried by the next job.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/AutoSaver.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareTypes.h"
#include "care/JobMakers.h"
#include "care/NurseManagerLogic.h"
#include "care/PractitionerAction.h"
#include "care/Specialist.h"
#include "care/SpecialistManager.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/MedicalData.h"
#include "content/loader/DataFiles.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::TemplateCatalogue;

// A specialist that takes no work by itself.
class IdleSpecialist : public Specialist {
public:
  // Left empty so that a queued job stays in the pool's outstandingJobs; the tests below count
  // that queue frames after the specialist has been spawned.
  void DoSomething() override {}
};

// A job without behaviour of its own. The pool needs something to queue, and the tests look at the
// queue's length, not at the work.
class QueuedJob : public NPCAction {};

class SpecialistManagerTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterCareTypes();
    JobMakers::Reset();
    // Stands in for the real job maker: it ignores the action and the bed and returns a fresh job
    // per call, so two orders give two separate queue entries.
    JobMakers::SetTreatPatientJobMaker(
        [](const Ptr<PractitionerAction>&, Bed*) -> Ptr<NPCAction> { return std::make_shared<QueuedJob>(); });
    catalogue = std::make_shared<MedicalData>();
    // The same shared object is registered here and kept in the fixture, so entries a test adds to
    // it later are seen by the manager, provided they are added before GameRunning is raised.
    DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
    GameObject* spawn = GameObject::Create("SpawnPos");
    spawn->GetTransform()->SetPosition({4.0f, 0.0f, 2.0f});
    manager = GameObject::Create("SpecialistManager")->AddComponent<SpecialistManager>();
    manager->SpawnPos = spawn->GetTransform();
    patient = MakePatient("P1");
    Frames(1);
  }
  // The job makers, the current specialist manager and the data files are static state that
  // outlives the fixture. Without these resets one test's catalogue and manager would reach the
  // next.
  void TearDown() override {
    JobMakers::Reset();
    SpecialistJobs::Reset();
    if (DataFiles::Exists()) DataFiles::ResetStatics();
    PatientFixture::TearDown();
  }

  // Not part of SetUp: a test that leaves this call out gets the failing spawn, and can call it
  // later to let the next job succeed.
  static void RegisterSpecialistTemplate() {
    TemplateCatalogue::Register(SpecialistManager::kSpecialistTemplate,
                                [](GameObject& root) { root.AddComponent<IdleSpecialist>(); });
  }
  template <class T>
  static Ptr<T> Entry(const std::string& id, Practitioners who) {
    auto e = std::make_shared<T>();
    e->SetID(id);
    e->SetName("Name " + id);
    e->SetPractitioner(who);
    return e;
  }
  // The id picks the pool; the runtime id tells two orders of the same action apart, such as "0"
  // and "1" for EX_ECHO.
  static Ptr<ActionData> Order(const std::string& id, const std::string& runtimeID) {
    auto a = std::make_shared<ActionData>();
    a->SetID(id);
    a->SetRuntimeID(runtimeID);
    a->SetPractitioner(Practitioners::Specialist);
    a->SetState(ActionStates::Pending);
    return a;
  }
  // The catalogue's specialist pools made as on the first start.
  void StartFirstRun() {
    // Has to come before the event, since the pools are made from this template in answer to
    // GameRunning.
    SpecialistManager::RegisterPoolTemplate();
    GameRunning e;
    EventManager::Raise(e);
    Frames(3);
  }
  // Searches by component type and not by pool, so a specialist spawned for a wrong pool would be
  // counted too.
  static std::vector<IdleSpecialist*> Specialists() {
    return UniqueIDManager::Instance()->GetUniqueIDComponents<IdleSpecialist>();
  }

  Ptr<MedicalData> catalogue;
  SpecialistManager* manager = nullptr;
  PatientController* patient = nullptr;
};

TEST_F(SpecialistManagerTest, FirstRunMakesAPoolPerSpecialistActionInCatalogueOrder) {
  catalogue->Konsils = {Entry<ExaminationData>("KO_1", Practitioners::Specialist)};
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist),
                             Entry<ExaminationData>("EX_NURSE", Practitioners::Nurse)};
  catalogue->NonMedicinalTreatments = {Entry<TreatmentData>("TR_1", Practitioners::Specialist)};
  EXPECT_EQ(SpecialistJobs::Current(), manager);
  StartFirstRun();
  std::vector<std::string> ids;
  for (const auto& [id, pool] : manager->specialists) ids.push_back(id);
  // The order follows the catalogue's lists, not the order they were filled in above:
  // examinations, then non-medicinal treatments, then Konsils. EX_NURSE is missing because its
  // practitioner is a nurse.
  EXPECT_EQ(ids, (std::vector<std::string>{"EX_ECHO", "TR_1", "KO_1"}));
  NurseManagerLogic* echo = *manager->specialists.Find("EX_ECHO");
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->GetGameObject()->Name(), "Name EX_ECHO_Manager");
  EXPECT_EQ(echo->GetTransform()->Parent(), manager->GetTransform());
  EXPECT_EQ(echo->IdleTargetTag, "SpecialistIdleTarget");
  // A new pool has no staff; its specialist comes with the first job.
  EXPECT_TRUE(echo->AssignedNurseList().empty());
}

TEST_F(SpecialistManagerTest, NoPoolsAfterALoadedSaveGame) {
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist)};
  // A set path marks the run as one loaded from a save, for which the handler makes no pools. It
  // is static, so it is reset right after the call.
  UniqueIDManager::pathToLoad = "some.save";
  GameRunning e;
  manager->OnGameRunning(e);
  UniqueIDManager::pathToLoad.reset();
  Frames(3);
  EXPECT_TRUE(manager->specialists.Empty());
}

TEST_F(SpecialistManagerTest, FirstActionSpawnsOneSpecialistTheSecondOnlyQueues) {
  RegisterSpecialistTemplate();
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist)};
  StartFirstRun();
  NurseManagerLogic* pool = *manager->specialists.Find("EX_ECHO");
  manager->AddJob(patient, Order("EX_ECHO", "0"));
  Frames(3);
  ASSERT_EQ(Specialists().size(), 1u);
  IdleSpecialist* specialist = Specialists().front();
  // The link has to hold both ways: the pool lists the specialist, and the specialist's logic
  // points back to the pool.
  EXPECT_EQ(pool->AssignedNurseList(), std::vector<Nurse*>{specialist});
  EXPECT_EQ(specialist->logic.Get(), pool);
  EXPECT_EQ(specialist->GetTransform()->Position().x, 4.0f);
  EXPECT_EQ(specialist->GetTransform()->Position().z, 2.0f);
  EXPECT_EQ(pool->outstandingJobs.size(), 1u);

  // The pool now has staff, so this job adds to the queue without a spawn: still one specialist,
  // but two jobs.
  manager->AddJob(patient, Order("EX_ECHO", "1"));
  Frames(3);
  EXPECT_EQ(Specialists().size(), 1u);
  EXPECT_EQ(pool->outstandingJobs.size(), 2u);
  ASSERT_EQ(pool->ActionData_Info.size(), 2u);
  EXPECT_EQ(pool->ActionData_Info[1]->ActionRuntimeID, Str("1"));

  // Withdrawing goes to the action's pool.
  manager->RemoveJob(patient, Order("EX_ECHO", "1"));
  // The order passed in is a new object with the same ids as the queued one, so the match is made
  // by id and not by pointer.
  EXPECT_EQ(pool->outstandingJobs.size(), 1u);
}

TEST_F(SpecialistManagerTest, ActionsWithoutPool) {
  // No first run was started, so the pool map is empty. The whole error list is compared: one
  // message from AddJob, then one from RemoveJob, and nothing else.
  LogCapture log;
  manager->AddJob(patient, Order("EX_NONE", "0"));
  Frames(1);
  manager->RemoveJob(patient, Order("EX_NONE", "0"));
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"Could not found the specialist action with ID: [EX_NONE]",
                                      "Could not find the key [EX_NONE] in the specialist manager!"}));
}

TEST_F(SpecialistManagerTest, AFailedSpecialistTemplateIsAnErrorAndTheNextActionRetries) {
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist)};
  StartFirstRun();
  NurseManagerLogic* pool = *manager->specialists.Find("EX_ECHO");
  {
    // The inner block limits the capture to the first attempt. The pool exists, but the
    // specialist's template is not registered yet, so two errors follow: the failed spawn and the
    // pool without staff.
    LogCapture log;
    manager->AddJob(patient, Order("EX_ECHO", "0"));
    Frames(3);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "SpecialistManager: the specialist of [EX_ECHO] could not be made "
                                                  "from [Prefabs/Characters/Specialist_Prefab]: "));
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no staff for the action [EX_ECHO|0]"));
  }
  EXPECT_TRUE(Specialists().empty());
  EXPECT_EQ(pool->outstandingJobs.size(), 1u);  // stays queued

  RegisterSpecialistTemplate();
  manager->AddJob(patient, Order("EX_ECHO", "1"));
  Frames(3);
  EXPECT_EQ(Specialists().size(), 1u);
  EXPECT_EQ(pool->AssignedNurseList().size(), 1u);
  // The job from the failed attempt was kept, so "0" and "1" are both waiting for the one
  // specialist.
  EXPECT_EQ(pool->outstandingJobs.size(), 2u);
}

TEST_F(SpecialistManagerTest, AFailedPoolTemplateIsAnErrorAndNoPool) {
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist)};
  LogCapture log;
  GameRunning e;
  // Raised directly because StartFirstRun would register the pool template first.
  EventManager::Raise(e);  // the pool template is not registered
  Frames(3);
  // A failed pool leaves no entry at all, not a key with a null pool.
  EXPECT_TRUE(manager->specialists.Empty());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error,
                               "SpecialistManager: the pool of [EX_ECHO] could not be made from "
                               "[Prefabs/Manager/SpecialistNurseManager]: "));
}

TEST_F(SpecialistManagerTest, ThePoolMapIsSavedByPoolId) {
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist)};
  catalogue->Konsils = {Entry<ExaminationData>("KO_1", Practitioners::Specialist)};
  StartFirstRun();
  const Ptr<XmlData> node = AutoSaver::Save(*manager);
  ASSERT_NE(node, nullptr);
  auto* loaded = GameObject::Create("Loaded")->AddComponent<SpecialistManager>();
  AutoSaver::Load(*loaded, node);
  std::vector<std::string> ids;
  for (const auto& [id, pool] : loaded->specialists) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"EX_ECHO", "KO_1"}));
  // Loading makes no second pool: the saved id leads back to the pool still alive in this scene,
  // so both managers hold the same pointer.
  EXPECT_EQ(*loaded->specialists.Find("KO_1"), *manager->specialists.Find("KO_1"));
}

TEST_F(SpecialistManagerTest, ADestroyedPoolCountsAsAbsent) {
  catalogue->Examinations = {Entry<ExaminationData>("EX_ECHO", Practitioners::Specialist)};
  StartFirstRun();
  NurseManagerLogic* pool = *manager->specialists.Find("EX_ECHO");
  platform::engine::Object::Destroy(pool->GetGameObject());
  // The frame lets the destruction take effect before the job is added.
  Frames(1);
  LogCapture log;
  manager->AddJob(patient, Order("EX_ECHO", "0"));
  // Same message as for an id that never had a pool. No frame runs after AddJob, so the error
  // comes from the call itself.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Could not found the specialist action with ID: [EX_ECHO]"});
}

}  // namespace
