// A patient lying in its bed with a running case, saved through the save
// game and loaded into a new build of the level; and the saved keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/testing/MoveContent.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Quaternion.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"
#include "scripting/caseengine/StateLogic.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// The tests here compare a patient before saving with the one built again from the file. Old
// pointers mean nothing after a load, so the tests carry IDs across as strings and look the
// objects up anew.
class PatientSaveTest : public hosptest::PatientFixture {
public:
  void SetUp() override {
    PatientFixture::SetUp();
    UseTempSaveFolder("patientsave");
    // The action manager comes from a template hook and not from a call on one object, so a
    // patient made again by a load has it as well.
    PatientTemplateHooks::Add("actions", [](platform::engine::GameObject& root) {
      root.AddComponent<hosptest::QuietActionManager>();
    });
  }

protected:
  // The authored part of the level: a treatment room with the spots "Bett A"
  // (its bed placed) and "Bett B" (empty).
  static Ward BuildAuthored() { return MakeWard("Behandlung 1", {"Bett A", "Bett B"}, false); }

  // A patient made through the identity registry (so a load makes it again).
  static PatientController* Spawn(const Ptr<Case>& c) {
    // Instantiate registers the object under an ID together with its template. The case is bound
    // afterwards, as SetCase needs the finished component.
    platform::engine::GameObject* go = UniqueIDManager::Instance()->Instantiate(
        PatientController::kTemplate, {4.0f, 0.0f, 4.0f}, platform::engine::Quaternion::Identity(), nullptr);
    auto* patient = go->GetComponent<PatientController>();
    patient->SetCase(c);
    return patient;
  }

  // Forgets the running game and loads path into a new build of the level
  // (clock, registry, ward pool, room and spots); the scenario then runs.
  Ward LoadIntoNewLevel(const std::string& path) {
    // The reset comes first because it clears what the earlier game registered. Types, content and
    // hooks are then registered again, before the load makes its first patient from them.
    platform::testing::RunResetHooks();
    chartest::RegisterMoveContent();
    RegisterBedTypes();
    RegisterBedContent();
    PatientTemplateHooks::Reset();
    PatientTemplateHooks::Add("actions", [](platform::engine::GameObject& root) {
      root.AddComponent<hosptest::QuietActionManager>();
    });
    RegisterPatientContent();
    Hospital::Directory::Reset();
    // The path must be set after the reset and before RunSaveGameLoad, which takes no argument and
    // reads it from here.
    UniqueIDManager::pathToLoad = path;
    MakeWardPool();
    // The fixture's clock and registry are pointed at the new objects, so that checks after the
    // load do not read those of the old level.
    clock = platform::engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = platform::engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    // The room and its spots have to stand before the load, because saved assignments refer to
    // them.
    Ward ward = BuildAuthored();
    EXPECT_TRUE(RunSaveGameLoad());
    return ward;
  }

  // Gives null when the ID is unknown or belongs to something other than a patient, so callers
  // assert on the result first.
  static PatientController* Loaded(const std::string& id) {
    return dynamic_cast<PatientController*>(UniqueIDManager::Instance()->GetObjectByUniqueID(id));
  }

private:
};

// The case moves on one state per game second: three seconds before saving reach S3, and two more
// after loading reach S5. A restart from the beginning would end at S2 instead. Thirty states keep
// the chain from running out during the test.
TEST_F(PatientSaveTest, APatientInItsBedResumesItsCaseBedAssignmentAndClock) {
  RunScenario();
  Ward ward = BuildAuthored();
  // LoadIntoNewLevel places no bed, so the bed found after the load, with the same ID, comes from
  // the save.
  Bed* bed = PlaceBed(ward.spots[0]);
  Frames(1);
  PatientController* patient = Spawn(hosptest::ChainCase("P-1", 30, "Anna", "Alt"));
  patient->StartStateMachine(false);
  patient->SetBed(bed);
  registry->AssignToBed(patient, ward.room, "Bett A");
  Frames(1);
  GameSeconds(3);
  ASSERT_EQ(hosptest::CurrentStateID(*patient), "S3");
  const std::string id = patient->ID;
  const std::string bedId = bed->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("visite");

  LogCapture log;
  Ward loaded = LoadIntoNewLevel(path);
  // The front of the list is read only when the check fails, which means the list is not empty,
  // because gtest builds the message on failure alone.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  PatientController* back = Loaded(id);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Case(), nullptr);
  EXPECT_EQ(back->PatientID(), std::optional<std::string>("P-1"));
  EXPECT_EQ(back->GetFullName(), "Anna Alt");
  EXPECT_TRUE(back->PatientActive());
  EXPECT_FALSE(back->firstAssignmentToBed);
  ASSERT_NE(back->StateController(), nullptr);
  EXPECT_EQ(hosptest::CurrentStateID(*back), "S3");
  ASSERT_NE(back->Bed(), nullptr);
  EXPECT_EQ(back->Bed()->ID, bedId);
  // The lookup uses the room of the new ward, as the old room belongs to the level that was
  // replaced.
  EXPECT_EQ(registry->GetAssignment(loaded.room, "Bett A"), back);
  EXPECT_EQ(registry->ActivePatients.Items(), std::vector<PatientController*>{back});
  EXPECT_EQ(back->ActionManager()->Patient(), back);
  EXPECT_TRUE(back->MoodDecayRunning());
  EXPECT_NE(back->Interpreter(), nullptr);

  // The timers wait for the scenario, then tick once a game second.
  EXPECT_TRUE(back->TimersArmed());
  RunScenario();
  EXPECT_TRUE(back->TimersRunning());
  Frames(1);
  EXPECT_EQ(clock->ActiveTimerCount(), 2u);
  GameSeconds(2);
  EXPECT_EQ(hosptest::CurrentStateID(*back), "S5");
}

TEST_F(PatientSaveTest, APatientStillWalkingToItsSpotGetsTheAssignmentOfItsJob) {
  RunScenario();
  Ward ward = BuildAuthored();
  PatientController* patient = Spawn(hosptest::ChainCase("P-2", 3));
  // Nothing is assigned in the registry before saving; the target spot is known to the pending job
  // alone. The assignment found after the load must therefore have been derived from that job.
  patient->SetCurrentAction(std::make_shared<AssignPatientToRoom>(ward.room, std::string("Bett B")));
  const std::string id = patient->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("unterwegs");

  Ward loaded = LoadIntoNewLevel(path);
  PatientController* back = Loaded(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Bed(), nullptr);
  // The patient has not reached a bed, so the first call of SetBed is still to come and the decay
  // may not run yet.
  EXPECT_TRUE(back->firstAssignmentToBed);
  EXPECT_FALSE(back->MoodDecayRunning());
  EXPECT_EQ(back->StateController(), nullptr);
  EXPECT_EQ(registry->GetAssignment(loaded.room, "Bett B"), back);
}

// The cases build on one another with the same patient: the engine started and the bed set in the
// second are still there in the third. The keys are compared in order, so a new key must be added
// at its place in the lists.
TEST_F(PatientSaveTest, TheSavedRecordCarriesTheKeysOfThePatient) {
  Ward ward = BuildAuthored();
  Bed* bed = PlaceBed(ward.spots[0]);
  Frames(1);
  PatientController* patient = Spawn(hosptest::ChainCase("P-3", 2));
  const struct {
    const char* name;
    bool engine;
    bool withBed;
    bool external;
    std::vector<std::string> keys;
  } cases[] = {
      {"bare", false, false, false, {"first_assigned", "Case", "SMData", "Active", "MedicalHistory", "NM"}},
      {"engine and bed", true, true, false,
       {"first_assigned", "Case", "SMData", "Active", "StateLogicStarted", "MedicalHistory", "Bed", "NM"}},
      {"bed away", true, true, true,
       {"first_assigned", "Case", "SMData", "Active", "StateLogicStarted", "MedicalHistory", "Bed", "Extern", "NM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The third case asks for the engine again, and the check keeps it from being started twice.
    if (c.engine && patient->StateController() == nullptr) patient->StartStateMachine(false);
    if (c.withBed) patient->SetBed(bed);
    if (c.external) bed->SetIsExtern(true);
    const Ptr<SaveGameData> data = patient->Save();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(hosptest::Keys(data->XmlData), c.keys);
    EXPECT_EQ(data->XmlData->GetStr("Active"), std::optional<std::string>("True"));
    // The flag is saved as "True" until SetBed has been called once, and as "False" from then on.
    EXPECT_EQ(data->XmlData->GetStr("first_assigned"), std::optional<std::string>(c.withBed ? "False" : "True"));
    EXPECT_NE(data->BaseData, nullptr);
  }
}

TEST_F(PatientSaveTest, ABrokenSavedCaseFailsThatPatientsLoadWithItsCause) {
  PatientController* patient = Spawn(hosptest::ChainCase("P-4", 2));
  const Ptr<SaveGameData> data = patient->Save();
  // The text breaks off inside an open element, so reading the case has to fail.
  data->XmlData->GetXmlData("Case")->Add("CaseData", "<CaseData><Name>");
  PatientController* other = Spawn(hosptest::ChainCase("P-5", 2));
  const Ptr<::Case> before = other->Case();
  try {
    // The record is passed as a raw pointer, so data has to stay alive during the load.
    other->Load(std::make_shared<LoadGameData>(data.get()));
    ADD_FAILURE() << "no exception";
  } catch (const LoadingException& e) {
    // The message must name the part that failed, so that a broken save can be traced to its case.
    EXPECT_NE(std::string(e.what()).find("Case: "), std::string::npos) << e.what();
  }
  // The patient keeps the case it had.
  EXPECT_EQ(other->Case(), before);
}

}  // namespace
