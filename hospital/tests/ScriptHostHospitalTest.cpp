// The global interpreter's patient, room and spawn bindings over the real
// hospital: patients of the registry with their cases, a treatment room with
// bed spots and beds, the spawner and the finished cases, each binding
// called from a script through GlobalVariables' interpreter.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/base/VersionData.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "content/loader/DataFiles.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/ScriptHospital.h"
#include "game/core/ScriptHost.h"
#include "hospital/BedParkingState.h"
#include "hospital/tests/PatientSpawnSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSL_Objects.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// An action manager that files what it is given and makes copies of the
// catalogue actions it is asked for.
class FilingActionManager : public IActionManager {
public:
  void Register(const Ptr<ActionData>&) override {}
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& entry) override {
    auto copy = std::make_shared<ExaminationData>();
    copy->SetID(entry->ID());
    created.push_back(copy);
    return copy;
  }
  Ptr<ActionData> GetActionByRuntimeID(const std::string&, bool) override { return nullptr; }
  void PerformActionOnPatient(const Ptr<ActionData>&, NPC*) override {}
  void AbortAction(const Ptr<ActionData>&) override {}
  void AddActionToCaseFile(const Ptr<ActionData>& action) override { filed.push_back(action); }

  std::vector<Ptr<ActionData>> created, filed;
};

class ScriptHostHospitalTest : public hosptest::SpawnFixture {
protected:
  void SetUp() override {
    SpawnFixture::SetUp();
    casedata::EnsureCaseRecordTypesRegistered();
    // A fresh context with every host binding: the patients made below link
    // their interpreters with it.
    GlobalVariables::ClearHostRegistrars();
    GlobalVariables::Reset();
    ScriptHost::Install();
    global = GlobalVariables::Instance()->Interpreter();

    ward = MakeWard("Behandlung 1", {"Bett 1", "Bett 2"});
    ward.room->RoomName = "Behandlung";

    // P-A lies in bed 1 with its case engine running and a question to ask.
    Ptr<Case> a = hosptest::ChainCase("P-A", 0);
    question = std::make_shared<QuestionData>();
    question->SetID(std::string("Q1"));
    question->Answers().Add(std::string("Seit gestern"));
    a->StateMachineData().front()->States().front()->Questions().Add(question);
    active = MakePatientWith(a);
    active->StartStateMachine(false);
    active->SetBed(ward.beds[0]);
    actions = active->GetGameObject()->AddComponent<FilingActionManager>();

    // P-B walked in and waits for a bed, its case engine not started.
    Ptr<Case> b = hosptest::ChainCase("P-B", 0);
    b->CaseData()->SetArrivalType(std::string(StaticStrings::AT_Unassisted));
    waitingPatient = MakePatientWith(b);
    registry->AddNewPatient(waitingPatient);

    // Two finished cases: P-F with a result sheet that says it was finished,
    // P-S restored from a save (no sheet).
    finished = platform::engine::GameObject::Create("FinishedCasesManager")->AddComponent<FinishedCasesManager>();
    finished->FinishedCases.push_back(FinishedCase("P-F", true));
    finished->FinishedCases.push_back(FinishedCase("P-S", false));
    Frames(1);
  }
  void TearDown() override {
    GlobalVariables::ClearHostRegistrars();
    SpawnFixture::TearDown();
  }

  // The case data of a finished patient; withSheet adds a result sheet
  // whose CaseFinished is set.
  static Ptr<CaseData> FinishedCase(const std::string& id, bool withSheet) {
    Ptr<Case> c = hosptest::ChainCase(id, 0);
    if (withSheet) {
      auto sheet = std::make_shared<CaseResultData>();
      sheet->SetPatientID(id);
      sheet->SetCaseFinished(true);
      c->CaseData()->SetCaseResult(sheet);
    }
    return c->CaseData();
  }

  qsl::Value Run(const std::string& text) { return global->Run(text); }
  std::string Text(const std::string& text) { return qsl::ToText(Run(text)); }
  // The script error of a run with its causes; "" when it runs through.
  std::string Failure(const std::string& text) {
    try {
      Run(text);
    } catch (const std::exception& e) {
      return platform::MessageWithCauses(e);
    }
    return std::string();
  }

  // The patient ids of the "Patient" references in an "Array" reference, in
  // key order; each reference must be made by the global interpreter.
  std::vector<std::string> PatientIds(const qsl::Value& array) const {
    EXPECT_TRUE(array.IsText());
    EXPECT_EQ(QSL_Objects::GetObjectType(array.AsText()), "Array");
    const QSL_Objects::Dictionary entries = QSL_Objects::StringToDic(QSL_Objects::GetObjectData(array.AsText()));
    std::vector<std::string> ids;
    for (int i = 0; i < entries.Count(); ++i) {
      const qsl::Value reference = QSL_Objects::DeserializeQSLType(entries[std::to_string(i)]);
      EXPECT_EQ(QSL_Objects::GetObjectType(reference.AsText()), "Patient");
      EXPECT_EQ(QSL_Objects::GetObjectInterpreter(reference.AsText()), global->Interpreter_ID());
      ids.emplace_back(QSL_Objects::GetObjectData(reference.AsText()));
    }
    return ids;
  }

  std::shared_ptr<Interpreter> global;
  Ward ward;
  Ptr<QuestionData> question;
  PatientController* active = nullptr;
  PatientController* waitingPatient = nullptr;
  FilingActionManager* actions = nullptr;
  FinishedCasesManager* finished = nullptr;
};

// One row per flag-valued binding or member, called once from a script.
TEST_F(ScriptHostHospitalTest, EachFlagBindingAnswersFromTheRealHospital) {
  const struct {
    const char* script;
    bool expected;
  } rows[] = {
      {"PatientToAdmit('P-B')", true},   // a walk-in waiting for its bed
      {"PatientToAdmit('P-A')", false},  // lies in a bed
      {"PatientActive('P-A')", true},    // its case engine runs
      {"PatientActive('P-B')", false},   // listed, no case engine
      {"PatientActive('P-F')", false},   // finished
      {"PatientsCompleted('P-F')", true},
      {"PatientsCompleted('P-F','P-S')", true},
      {"PatientsCompleted('P-A')", false},  // still in the hospital
      {"PatientsCompleted()", true},
      {"PatientHasReceivedAnamneses('P-A')", false},
      {"PatientHasReceivedExamination('P-A')", false},
      {"@PatientID(Patient('P-A'))=='P-A'", true},
      {"@Active(Patient('P-A'))", true},
      {"@Active(Patient('P-B'))", false},
      {"@NeedsResuscitation(Patient('P-A'))", false},
      {"@Alive(Patient('P-A'))", true},
      {"@Alive(Patient('P-F'))", true},  // a finished case is found too
      {"@CaseFinishedAndCorrectTreatment(Patient('P-F'))", true},
      {"@CaseFinishedAndCorrectTreatment(Patient('P-S'))", false},  // no sheet
      {"@CaseFinishedAndCorrectTreatment(Patient('P-A'))", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    LogCapture log;
    const qsl::Value v = Run(row.script);
    ASSERT_EQ(v.Kind(), qsl::ValueKind::Boolean);
    EXPECT_EQ(v.AsBool(), row.expected);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
}

TEST_F(ScriptHostHospitalTest, PatientsAndFinishedPatientsListPatientReferencesInListOrder) {
  EXPECT_EQ(PatientIds(Run("Patients()")), (std::vector<std::string>{"P-A", "P-B"}));
  // The restored case without sheet is listed under its patient data's id.
  EXPECT_EQ(PatientIds(Run("FinishedPatients()")), (std::vector<std::string>{"P-F", "P-S"}));
  EXPECT_EQ(qsl::ToDouble(Run("@Length(Patients())")), 2.0);
}

TEST_F(ScriptHostHospitalTest, TheAskedQuestionAndAFinishedExaminationAreSeen) {
  active->AskQuestion("Q1", nullptr);
  EXPECT_TRUE(Run("PatientHasReceivedAnamneses('P-A')").AsBool());
  EXPECT_FALSE(Run("PatientHasReceivedExamination('P-A')").AsBool());
  auto exam = std::make_shared<ExaminationData>();
  exam->SetID(std::string("Exa_2"));
  active->GetERHistroy()->FinishedActions.push_back(exam);
  EXPECT_TRUE(Run("PatientHasReceivedExamination('P-A')").AsBool());

  LogCapture log;
  EXPECT_FALSE(Run("PatientHasReceivedAnamneses('P-X')").AsBool());
  EXPECT_FALSE(Run("PatientHasReceivedExamination('P-X')").AsBool());
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Could not find patient with ID: [P-X]",
                                                                  "Could not find patient with ID: [P-X]"}));
}

TEST_F(ScriptHostHospitalTest, NeedsResuscitationAndAliveFollowThePatientsData) {
  active->Patient_Data()->SetNeedsResuscitation(true);
  EXPECT_TRUE(Run("@NeedsResuscitation(Patient('P-A'))").AsBool());
  // The condition a scenario writes for it, over the list of patients.
  SC_PatientNeedsReanimation condition;
  condition.SetPatientID(std::string("P-A"));
  EXPECT_TRUE(Run(condition.CodeText()).AsBool());
  condition.SetPatientID(std::string("P-B"));
  EXPECT_FALSE(Run(condition.CodeText()).AsBool());

  active->Patient_Data()->SetAlive(PatientData::AliveState::Resuscitated);
  EXPECT_FALSE(Run("@Alive(Patient('P-A'))").AsBool());
  LogCapture log;
  EXPECT_FALSE(Run("@Alive(Patient('P-X'))").AsBool());
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Could not find the patient with id: P-X"});
}

TEST_F(ScriptHostHospitalTest, TheCompletionConditionHoldsForTheFinishedCaseWithItsSheet) {
  SC_PatientCompleted condition;
  condition.SetPatientID(std::string("P-F"));
  condition.SetCheckIfAlive(true);
  condition.SetCheckIfCorrectTreatment(true);
  EXPECT_TRUE(Run(condition.CodeText()).AsBool());
  SC_PatientCompleted restored;
  restored.SetPatientID(std::string("P-S"));
  restored.SetCheckIfCorrectTreatment(true);
  EXPECT_FALSE(Run(restored.CodeText()).AsBool()) << "a case without sheet is not finished correctly";
}

TEST_F(ScriptHostHospitalTest, PretreatPatientFilesTheCatalogueExaminationAtTheCurrentSecond) {
  auto catalogue = std::make_shared<MedicalData>();
  auto exam = std::make_shared<ExaminationData>();
  exam->SetID(std::string("Exa_1"));
  catalogue->Examinations.push_back(exam);
  DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
  GameSeconds(5);
  const int now = clock->TimeStamp();
  ASSERT_GT(now, 0);

  LogCapture log;
  EXPECT_TRUE(Run("PretreatPatient('P-A')").IsNull());
  ASSERT_EQ(actions->filed.size(), 1u);
  EXPECT_EQ(actions->filed[0]->ID(), Str("Exa_1"));
  EXPECT_EQ(actions->filed[0]->StartTime(), now);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Anamnesis for QSL function PretreatPatient is currently disabled since the logic was "
                           "deprecated!"));

  Run("PretreatPatient('P-X')");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "QSL PretreatPatient: Could not find patient with ID P-X"));
  EXPECT_EQ(actions->filed.size(), 1u);
}

TEST_F(ScriptHostHospitalTest, TheRoomObjectFindsTheRoomByItsNameAndCountsItsSpots) {
  const qsl::Value room = Run("Room('Behandlung')");
  ASSERT_TRUE(room.IsText());
  EXPECT_EQ(QSL_Objects::GetObjectData(room.AsText()), ward.room->ID);
  EXPECT_EQ(qsl::ToDouble(Run("@BedCount(Room('Behandlung'))")), 2.0);
  EXPECT_TRUE(Run("@GetFreeBed(Room('Behandlung'))").IsNull()) << "even with free beds";
  EXPECT_NE(Failure("Room('Keller')").find("Could not find the room with the Name [Keller]"), std::string::npos)
      << Failure("Room('Keller')");
}

TEST_F(ScriptHostHospitalTest, DestroyBedDestroysTheNamedBedAndLogsAMissingOne) {
  Bed* second = ward.beds[1];
  platform::engine::Handle<Bed> kept(second);
  LogCapture log;
  Run("DestroyBed('Behandlung','Bett 2')");
  Frames(1);
  EXPECT_EQ(kept.Get(), nullptr);
  EXPECT_EQ(ward.spots[1]->State(), BedParkingState::Empty);
  EXPECT_EQ(ward.beds[0]->GetGameObject()->Name(), "Bett 1") << "the other bed stays";
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());

  Run("DestroyBed('Behandlung','Bett 9')");
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Could not find the bed to destroy: Room [Behandlung] Bed: [Bett 9]"});
  Run("DestroyBed('Keller','Bett 1')");
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u) << "no room of that name: nothing is logged";
}

TEST_F(ScriptHostHospitalTest, SpawnQueuesTheCaseWithTheSpawner) {
  AddCase("A");
  Run("Spawn('A')");
  ASSERT_TRUE(SpawnAll());
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].request->Name, "A");
  EXPECT_FALSE(spawned[0].request->Bed) << "no bed chooser";
  EXPECT_NE(spawned[0].patient.Get(), nullptr);
}

TEST_F(ScriptHostHospitalTest, ASpawnObjectOfTheScenarioActionBringsAPatientIntoAFreeBed) {
  AddCase("A");
  SA_SpawnPatient action;
  action.SetCaseFile(std::string("A"));
  action.SetIdentifier(std::string("P-N"));
  action.SetSuppressStdMsg(true);
  action.SetSpawnInBed(true);
  Run(action.CodeText());
  ASSERT_TRUE(SpawnAll());
  ASSERT_EQ(spawned.size(), 1u);
  PatientController* patient = spawned[0].patient.Get();
  ASSERT_NE(patient, nullptr);
  EXPECT_EQ(patient->PatientID(), Str("P-N"));
  EXPECT_TRUE(spawned[0].request->SuppressMsg);
  EXPECT_EQ(ward.beds[1]->Patient(), patient) << "the free bed; bed 1 holds P-A";
  EXPECT_TRUE(Run("PatientActive('P-N')").AsBool());
}

// The patient's interpreter is exported under "Patient" when it is made;
// the host object holds that name, so the export adds nothing and the
// patient's own functions stay reachable through its own interpreter.
TEST_F(ScriptHostHospitalTest, ThePatientNameBelongsToTheHostObject) {
  ASSERT_NE(active->Interpreter(), nullptr);
  EXPECT_FALSE(global->ExtFunctionExisting("Patient_HeartRate"));
  const qsl::Value reference = Run("Patient('P-A')");
  EXPECT_EQ(QSL_Objects::GetObjectData(reference.AsText()), "P-A");
  EXPECT_EQ(qsl::ToDouble(active->Interpreter()->Run("HeartRate()")), 80.0);
  // A "Patient" reference given to the constructor stands for its id.
  EXPECT_EQ(Text("@PatientID(Patient(Patient('P-A')))"), "P-A");
}

TEST_F(ScriptHostHospitalTest, TheViewsLeaveWithTheirOwnersAndASuccessorKeepsThem) {
  PatientManager* second = platform::engine::GameObject::Create("PatientManager 2")->AddComponent<PatientManager>();
  Frames(1);
  platform::engine::Object::Destroy(registry->GetGameObject());
  registry = nullptr;
  Frames(1);
  {
    LogCapture log;
    EXPECT_FALSE(Run("PatientActive('P-A')").AsBool()) << "the second registry lists nobody";
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << "the first registry's end left the second's views";
  }
  platform::engine::Object::Destroy(second->GetGameObject());
  platform::engine::Object::Destroy(spawner->GetGameObject());
  spawner = nullptr;
  Frames(1);
  LogCapture log;
  EXPECT_FALSE(Run("PatientActive('P-A')").AsBool());
  Run("Spawn('A')");
  Run("DestroyBed('Behandlung','Bett 1')");
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"No [PatientManager] is registered: PatientActive answers false",
                                      "No [PatientSpawnManager] is registered: Spawn spawns nothing",
                                      "No [Room registry] is registered: DestroyBed destroys nothing"}));
}

}  // namespace
