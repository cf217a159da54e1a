// The headless player: orders on the command line, patients of the shipped
// case in the shipped hospital with their orders carried out by the doctor
// or the ward's staff through the care library's action manager and filed
// in the stay record when their time is up, the patient value functions
// their scripts use, the manager's script-task tick, and whole runs of the
// shipped case on a patient lying in its bed with the actions and the
// budget they print.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PatientPlay.h"
#include "app/play/PlayScene.h"
#include "app/play/ScriptedTriage.h"
#include "app/play/WardLog.h"
#include "hospital/PatientScriptFunctions.h"
#include "baselib/TimeManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/BedParking.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/ScoreManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Signals.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayDoctor.h"
#include "care/ActionManager.h"
#include "care/AutoSolver.h"
#include "care/BudgetManager.h"
#include "care/Nurse.h"
#include "care/Triage.h"
#include "hospital/PatientEnterJob.h"
#include "care/NurseManagerLogic.h"
#include "care/DoctorManager.h"
#include "game/core/BudgetService.h"
#include "game/core/DoctorService.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/NurseManager.h"
#include "platform/core/Exception.h"
#include "platform/testing/TempFolder.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/testing/FileText.h"
#include "scripting/qsl/Interpreter.h"

namespace {

using play::OrderKind;
using play::PlayerOrder;

TEST(PlayerOrderTest, ParsesSecondKindAndId) {
  const struct {
    const char* text;
    bool ok;
    int second;
    OrderKind kind;
    const char* id;
  } cases[] = {
      {"30:exam:EX_EKG", true, 30, OrderKind::Examination, "EX_EKG"},
      {"0:treat:TR_O2", true, 0, OrderKind::Treatment, "TR_O2"},
      {"12:lab:LP_Sepsis", true, 12, OrderKind::Lab, "LP_Sepsis"},
      {"5:drug:MT_ASS", true, 5, OrderKind::Drug, "MT_ASS"},
      {"7:ask:Q_FIEBER", true, 7, OrderKind::Question, "Q_FIEBER"},
      {"9:diag:DG_PNEU", true, 9, OrderKind::Diagnosis, "DG_PNEU"},
      {"320:transfer:Normalstation", true, 320, OrderKind::Transfer, "Normalstation"},
      {"3:transfers:Normalstation", false, 0, OrderKind::Examination, ""},
      {"9:diag:", false, 0, OrderKind::Examination, ""},
      {"-1:exam:EX_EKG", false, 0, OrderKind::Examination, ""},
      {"x:exam:EX_EKG", false, 0, OrderKind::Examination, ""},
      {"3:cure:EX_EKG", false, 0, OrderKind::Examination, ""},
      {"3exam", false, 0, OrderKind::Examination, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto order = play::ParseOrder(c.text);
    ASSERT_EQ(order.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(order->second, c.second);
    EXPECT_EQ(order->kind, c.kind);
    EXPECT_EQ(order->id, c.id);
    EXPECT_EQ(play::ToString(*order), c.text);
  }
}

// The shipped content booted as the game boots it, the shipped case read from
// its sources and the shipped hospital, for patients made in it.
class ShippedCaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string folder = platform::Paths::ContentFolder();
    ASSERT_TRUE(play::BootContent({}));
    m_content = play::LoadedContent();
    m_case = play::LoadCaseSource(folder, "Pneumonie");
    m_scene = play::PlayScene::Build(folder);
    m_scene->StartRunning();
  }
  void TearDown() override {
    m_scene.reset();
    platform::engine::Engine::Reset();
  }
  // A patient of the shipped case lying in the first bed of the first
  // treatment room, its case engine running.
  PatientController* NewPatientInBed() {
    TreatmentRoom* room = m_scene->Level().treatmentRooms.front().Get();
    BedParking* spot = room->BedSpots().front();
    // It comes in where a leaving bed is backed to, a few steps away.
    PatientController* patient =
        m_scene->MakePatient(m_case, m_content, "Patient_9", spot->BackUpPos.Get()->GetTransform()->Position());
    patient->StartStateMachine(false);
    m_scene->Registry().AssignToBed(patient, room, spot->BedName);
    m_scene->RunUntil(m_scene->Clock().TimeStamp() + 20);
    EXPECT_NE(patient->Bed(), nullptr);
    return patient;
  }
  // A patient of the shipped case whose case engine runs.
  PatientController* NewPatient(const std::string& id = "Patient_7") {
    PatientController* patient = m_scene->MakePatient(m_case, m_content, id, {});
    patient->StartStateMachine(false);
    return patient;
  }
  // The player's orders on the patient, by the player's doctor.
  std::unique_ptr<play::PatientPlay> Orders(PatientController* patient) {
    auto orders = std::make_unique<play::PatientPlay>(*patient, m_content, m_scene->AddPlayer().Character());
    orders->SetRegistry(&m_scene->Registry());
    return orders;
  }

  play::PlayContent m_content;
  Case m_case;
  std::unique_ptr<play::PlayScene> m_scene;
};

TEST_F(ShippedCaseTest, TheCaseSourceHoldsItsMachinesInNameOrder) {
  ASSERT_EQ(m_case.StateMachineData().size(), 2u);
  EXPECT_EQ(m_case.StateMachineData()[0]->Name(), "Pneumonie_Haupt");
  EXPECT_TRUE(m_case.StateMachineData()[0]->IsMainData());
  EXPECT_EQ(m_case.CaseData()->Name(), "Pneumonie");
}

TEST_F(ShippedCaseTest, EachPatientPlaysItsOwnCopy) {
  auto first = Orders(NewPatient("Patient_7"));
  auto second = Orders(NewPatient("Patient_8"));
  EXPECT_NE(first->CaseCopy().CaseData(), m_case.CaseData());
  EXPECT_NE(first->CaseCopy().StateMachineData()[0], second->CaseCopy().StateMachineData()[0]);
  // The prototype is never played.
  EXPECT_TRUE(m_case.StateMachineData()[0]->RuntimeData()->TransitionHistory.empty());
  EXPECT_EQ(first->Patient()->PatientID(), "Patient_7");
  EXPECT_TRUE(first->Patient()->StateMachinesActive());
  // The start state's value modifier set the vital signs through "Set".
  EXPECT_FLOAT_EQ(first->Patient()->GetMedData(std::string("OxygenSaturation")).AsSingle(), 91.0f);
}

// Every patient made in the scene carries the care library's action
// manager, whose countdown runs once the run level is Running.
TEST_F(ShippedCaseTest, ThePatientsCarryTheCareLibrarysActionManager) {
  PatientController* patient = NewPatient();
  auto* manager = patient->GetComponent<ActionManager>();
  ASSERT_NE(manager, nullptr);
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 2);
  EXPECT_NE(manager->TimerID(), 0);
  // The ward pool exists with or without staff of the level.
  ASSERT_NE(m_scene->Staff().pool.Get(), nullptr);
  EXPECT_EQ(NurseManager::WardPool(), static_cast<INurseManagerLogic*>(m_scene->Staff().pool.Get()));
}

// The doctor's own orders and the lab orders start at once, run for their
// catalogue Duration on the game clock and are filed when it is up; the
// score entry and the points come at the start, the result's text is
// expanded at the end.
TEST_F(ShippedCaseTest, DoctorAndLabOrdersRunForTheirDurationAndAreFiledWhenItIsUp) {
  auto p = Orders(NewPatient());
  const ERHistory& stay = *p->Patient()->History();
  const int start = m_scene->Clock().TimeStamp();

  const play::OrderOutcome exam = p->Apply({10, OrderKind::Examination, "EX_AUSK"}, start);
  ASSERT_NE(exam.action, nullptr);
  EXPECT_EQ(exam.action->State(), ActionStates::InProgress);
  EXPECT_EQ(exam.action->DoneBy(), m_scene->AddPlayer().Character()->ID);
  EXPECT_EQ(exam.action->StartTime(), start);
  EXPECT_EQ(exam.action->Duration(), 60);
  EXPECT_EQ(exam.points, 10);  // the start state's result, at the start
  EXPECT_EQ(exam.score->Correct(), Correctness::Correct);
  EXPECT_EQ(exam.text, "");    // the text comes at the end
  EXPECT_TRUE(stay.FinishedActions.empty());

  const play::OrderOutcome lab = p->Apply({20, OrderKind::Lab, "LP_Sepsis"}, start);
  const auto* order = dynamic_cast<const LabExamination*>(lab.action.get());
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->Profiles.size(), 1u);
  EXPECT_EQ(order->Profiles[0]->Labs.size(), 4u);
  EXPECT_EQ(lab.points, 15);
  EXPECT_EQ(lab.action->State(), ActionStates::InProgress);

  // The examination ends after its 60 game seconds, the lab with its
  // longest measurement (900).
  m_scene->RunUntil(start + 59);
  EXPECT_TRUE(stay.FinishedActions.empty());
  m_scene->RunUntil(start + 61);
  ASSERT_EQ(stay.FinishedActions.size(), 1u);
  EXPECT_EQ(stay.FinishedActions[0]->ID(), "EX_AUSK");
  EXPECT_EQ(stay.FinishedActions[0]->State(), ActionStates::Completed);
  EXPECT_FALSE(platform::IsNullOrEmpty(exam.result->Text()));
  m_scene->RunUntil(start + 899);
  EXPECT_EQ(stay.FinishedActions.size(), 1u);
  m_scene->RunUntil(start + 901);
  ASSERT_EQ(stay.FinishedActions.size(), 2u);
  EXPECT_EQ(stay.FinishedActions[1], lab.action);
  const std::string values = play::LabValuesText(*order, *m_content.Catalogue());
  EXPECT_NE(values.find("C-reaktives Protein "), std::string::npos) << values;
  EXPECT_NE(values.find("; "), std::string::npos) << values;

  p->Apply({30, OrderKind::Question, "Q_FIEBER"}, 30);
  ASSERT_EQ(stay.Anamnesis.size(), 1u);
  EXPECT_EQ(stay.Anamnesis[0]->Questions.back()->ID(), "Q_FIEBER");
  ASSERT_EQ(stay.AskedQuestions.size(), 1u);
  EXPECT_EQ(stay.AskedQuestions[0]->Points()->Points(), 10);

  p->Apply({40, OrderKind::Diagnosis, "DG_PNEU"}, 40);
  EXPECT_EQ(stay.MainDiagnosis, "DG_PNEU");

  EXPECT_THROW(p->Apply({60, OrderKind::Examination, "EX_GIBTS_NICHT"}, 60), platform::ArgumentException);
}

// Staff orders are queued with the player's doctor as orderer, scored and
// paid then, and performed by a ward nurse; a patient without a room has
// them refused before anything is scored or listed.
TEST_F(ShippedCaseTest, StaffOrdersAreQueuedForTheWardsNursesAndRefusedWithoutARoom) {
  ASSERT_FALSE(m_scene->Staff().nurses.empty()) << "the level describes the ward's nurses";
  {
    auto bedless = Orders(NewPatient("Patient_8"));
    platform::LogCapture log;
    const play::OrderOutcome refused = bedless->Apply({10, OrderKind::Drug, "MT_CEFTRIAXON"}, 10);
    EXPECT_EQ(refused.action, nullptr);
    EXPECT_EQ(refused.score, nullptr);
    EXPECT_TRUE(bedless->Patient()->History()->OutstandingActions.empty());
    ASSERT_EQ(log.Texts(platform::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(platform::LogLevel::Error)[0].find("Patient.CurrentRoom is null"), std::string::npos);
  }
  auto p = Orders(NewPatientInBed());
  const ERHistory& stay = *p->Patient()->History();
  const int start = m_scene->Clock().TimeStamp();
  const play::OrderOutcome drug = p->Apply({10, OrderKind::Drug, "MT_CEFTRIAXON"}, start);
  ASSERT_NE(drug.action, nullptr);
  EXPECT_EQ(drug.action->OrderedBy(), m_scene->AddPlayer().Character()->ID);
  ASSERT_NE(drug.score, nullptr);
  // Queued: pending, in the outstanding list, until a nurse takes it.
  EXPECT_EQ(drug.action->State(), ActionStates::Pending);
  ASSERT_EQ(stay.OutstandingActions.size(), 1u);
  // The nurse walks to the bed first and gives the drug there.
  int begun = start;
  while (drug.action->State() == ActionStates::Pending && begun < start + 30) m_scene->RunUntil(++begun);
  EXPECT_GT(begun, start + 1) << "the nurse walks to the bed before she treats";
  EXPECT_EQ(drug.action->State(), ActionStates::InProgress);
  std::vector<std::string> nurses;
  for (const auto& nurse : m_scene->Staff().nurses) nurses.push_back(nurse.Get()->ID);
  EXPECT_NE(std::find(nurses.begin(), nurses.end(), platform::TextOf(drug.action->DoneBy())), nurses.end())
      << platform::TextOf(drug.action->DoneBy());
  m_scene->RunUntil(begun + 62);
  ASSERT_EQ(stay.Drugs.size(), 1u);
  EXPECT_EQ(stay.Drugs[0]->ID(), "D_CEFTRIAXON");
  EXPECT_EQ(drug.action->State(), ActionStates::Completed);
}

// Two walk-ins waiting on their seats: the triage nurse walks to the first
// seated one, treats it and assigns it the first free bed; the player's
// part (the scripted triage) assigns nobody while two wait and takes the
// one left waiting alone afterwards.
TEST_F(ShippedCaseTest, WithTwoWalkInsWaitingTheTriageNurseAdmitsOneAndThePlayerTheOneLeftAlone) {
  ASSERT_TRUE(m_scene->Staff().triage) << "the level describes the triage nurse";
  EXPECT_EQ(m_scene->Staff().triage->NurseManagers.size(), 1u);
  const HospitalLevel& level = m_scene->Level();
  PatientManager& registry = m_scene->Registry();
  std::vector<PatientController*> walkIns;
  for (int i = 0; i < 2; ++i) {
    platform::engine::Vector3 at = level.spawns[static_cast<std::size_t>(i)]->GetTransform()->Position();
    PatientController* patient = m_scene->MakePatient(m_case, m_content, "Patient_" + std::to_string(i + 1), at);
    patient->SetJobAndCancelCurrent(std::make_shared<PatientEnterJob>(level.moveTargetPatients.Get()));
    walkIns.push_back(patient);
  }
  play::ScriptedTriage player(registry, level);
  platform::LogCapture log;
  std::vector<std::string> byPlayer;
  int bothSeated = -1;
  const auto assigned = [&](const PatientController* p) {
    const auto entries = registry.BedAssignements();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e && e->Patient.Get() == p; });
  };
  const int start = m_scene->Clock().TimeStamp();
  m_scene->RunUntil(start + 200, [&] {
    const int now = m_scene->Clock().TimeStamp();
    if (bothSeated < 0 && registry.WaitingRoom.Items().size() == 2) bothSeated = now;
    if (const auto made = player.Tick(now)) byPlayer.push_back(made->patient->PatientID().value_or(""));
  });
  ASSERT_GE(bothSeated, 0) << "both walk-ins sit down";
  // The nurse admitted exactly one of them: its first seated one.
  const std::vector<std::string> infos = log.Texts(platform::LogLevel::Information);
  std::vector<std::string> admitted;
  for (const std::string& line : infos)
    if (line.starts_with(Triage::kAssign)) admitted.push_back(line);
  ASSERT_EQ(admitted.size(), 1u) << ::testing::PrintToString(infos);
  const bool firstAdmitted = admitted[0].starts_with(std::string(Triage::kAssign) + "Patient_1 to ");
  const std::string byNurse = firstAdmitted ? "Patient_1" : "Patient_2";
  const std::string alone = firstAdmitted ? "Patient_2" : "Patient_1";
  EXPECT_TRUE(admitted[0].starts_with(std::string(Triage::kAssign) + byNurse + " to Bett ")) << admitted[0];
  // The player waited for the nurse and then took the other one.
  EXPECT_EQ(byPlayer, std::vector<std::string>{alone});
  EXPECT_TRUE(assigned(walkIns[0]));
  EXPECT_TRUE(assigned(walkIns[1]));
  EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts(platform::LogLevel::Error));
}

TEST_F(ShippedCaseTest, OrdersGoThroughTheActionManagerWhichScoresTheFirstOrderOfAnId) {
  auto p = Orders(NewPatient());
  const ERHistory& stay = *p->Patient()->History();
  std::vector<ScoreManager::GameScoreData> booked;
  const auto listener = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
      [&](const ScoreManager::GameScoreData& entry) { booked.push_back(entry); });
  const play::OrderOutcome first = p->Apply({10, OrderKind::Examination, "EX_AUSK"}, 10);
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 61);
  const play::OrderOutcome again = p->Apply({20, OrderKind::Examination, "EX_AUSK"}, 20);
  const play::OrderOutcome lab = p->Apply({30, OrderKind::Lab, "LP_Basis"}, 30);
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 901);
  platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().RemoveListener(listener);
  // Ordered by the player's doctor: the first order's result is booked,
  // the repeated one shows 0 points; both keep their score entries.
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].Text, "Auskultation von Herz und Lunge");
  EXPECT_EQ(first.points, booked[0].Points);
  EXPECT_EQ(again.points, 0);
  EXPECT_EQ(first.action->OrderedBy(), DoctorService::PlayerID());
  EXPECT_EQ(first.action->DoneBy(), DoctorService::PlayerID());
  EXPECT_NE(first.action->RuntimeID(), again.action->RuntimeID());
  // A lab the case does not answer keeps its measured values as its result,
  // registered and filed like every other order.
  EXPECT_FALSE(platform::IsNullOrEmpty(lab.action->RuntimeID()));
  EXPECT_EQ(lab.result, lab.action->Result());
  EXPECT_NE(platform::TextOf(lab.result->Text()).find("; "), std::string::npos) << platform::TextOf(lab.result->Text());
  ASSERT_EQ(stay.FinishedActions.size(), 3u);
  EXPECT_EQ(stay.FinishedActions[2], lab.action);
  // Each order started and finished once in the patient's event log.
  const PatientRuntimeData& log = p->Controller().RuntimeData;
  EXPECT_EQ(log.Where<DE_ActionStarted>(nullptr, true).size(), 3u);
  EXPECT_EQ(log.Where<DE_ActionFinished>(nullptr, true).size(), 3u);
}

// The action log's lines for each step of an action (its start by the
// doctor, its abort; a lab's start and its finish with the measured
// values) and for the budget's changes, through its sink.
TEST_F(ShippedCaseTest, TheActionLogPrintsEachStepOfAnActionAndEveryBudgetChange) {
  struct Line {
    std::string kind, text;
    std::vector<std::string> more;
  };
  std::vector<Line> lines;
  PatientController* patient = NewPatient("Patient_5");
  auto p = Orders(patient);
  const std::string doctor = "Dr. Berger (" + m_scene->AddPlayer().Character()->ID + ")";
  {
    play::ActionLog log([&](const std::string& kind, const std::string& text, const std::vector<std::string>& more) {
      lines.push_back({kind, text, more});
    });
    m_scene->Budget()->IncreaseBudget(100);
    const play::OrderOutcome exam = p->Apply({10, OrderKind::Examination, "EX_AUSK"}, 10);
    patient->GetComponent<ActionManager>()->AbortAction(exam.action);
    const play::OrderOutcome lab = p->Apply({20, OrderKind::Lab, "LP_Basis"}, 20);
    m_scene->RunUntil(m_scene->Clock().TimeStamp() + 901);
    const std::string values = play::LabValuesText(dynamic_cast<const LabExamination&>(*lab.action),
                                                   *m_content.Catalogue());
    const std::string labName = platform::TextOf(m_content.Catalogue()->GetName(std::string("LP_Basis")));
    const struct {
      std::string kind, text;
    } expected[] = {
        {"budget", "+100  IncreaseBudget, budget 100"},
        {"budget", "-0  Auskultation von Herz und Lunge, budget 100"},
        {"action", "Patient_5 started EX_AUSK \"Auskultation von Herz und Lunge\" #0 by " + doctor},
        {"action", "Patient_5 aborted EX_AUSK \"Auskultation von Herz und Lunge\" #0"},
    };
    ASSERT_GE(lines.size(), std::size(expected) + 3);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      SCOPED_TRACE(expected[i].text);
      EXPECT_EQ(lines[i].kind, expected[i].kind);
      EXPECT_EQ(lines[i].text, expected[i].text);
      EXPECT_TRUE(lines[i].more.empty());
    }
    // The lab: paid, started by the doctor, finished with its values.
    EXPECT_EQ(lines[4].kind, "budget");
    EXPECT_EQ(lines[5].text, "Patient_5 started LP_Basis \"" + labName + "\" #1 by " + doctor);
    EXPECT_EQ(lines.back().text, "Patient_5 finished LP_Basis \"" + labName + "\" #1");
    EXPECT_EQ(lines.back().more, std::vector<std::string>{values});
  }
  // Gone with the log: nothing more is printed.
  const std::size_t seen = lines.size();
  m_scene->Budget()->IncreaseBudget(5);
  EXPECT_EQ(lines.size(), seen);
}

TEST_F(ShippedCaseTest, ThePatientsInterpreterOffersThePatientValueFunctions) {
  auto p = Orders(NewPatient());
  Interpreter& in = p->ScriptInterpreter();
  EXPECT_FLOAT_EQ(in.Run("Set('HeartRate', 120)").AsSingle(), 120.0f);
  EXPECT_FLOAT_EQ(in.Run("Get('HeartRate')").AsSingle(), 120.0f);
  EXPECT_FLOAT_EQ(in.Run("Modify('HeartRate', -20)").AsSingle(), 100.0f);
  EXPECT_FLOAT_EQ(in.Run("HeartRate").AsSingle(), 100.0f);
  EXPECT_EQ(in.Run("Set('Allergies', 'Penicillin')").AsText(), "Penicillin");
  const auto error = [&](const char* script) {
    try {
      in.Run(script);
    } catch (const QSLException& e) {
      return e.MessageText();
    }
    return std::string("no error");
  };
  EXPECT_NE(error("Set('Gibtsnicht', 1)").find("The Patient value ID Gibtsnicht does not exist"), std::string::npos);
  EXPECT_NE(error("Set('Allergies', 3)").find("The value must be a string"), std::string::npos);
  EXPECT_NE(error("Task_Set('Allergies', 3, 0, 10)").find("Could not find the ID [Allergies]"), std::string::npos);

  // A linear change to a target over ten game seconds.
  in.Run("Task_Set('HeartRate', 80, 0, 10)");
  ASSERT_EQ(p->Patient()->History()->Tasks.size(), 1u);
  for (int ts = 1; ts <= 10; ++ts) ::TickScriptTasks(std::shared_ptr<Interpreter>(), *p->Patient());
  EXPECT_NEAR(p->Patient()->GetMedData(std::string("HeartRate")).AsSingle(), 80.0f, 0.01f);
  EXPECT_TRUE(p->Patient()->History()->Tasks.empty());
}

TEST_F(ShippedCaseTest, TheActionManagerStepsTheScriptTasksOnceAGameSecond) {
  PatientController* patient = NewPatient();
  auto* manager = patient->GetComponent<ActionManager>();
  ASSERT_NE(manager, nullptr);
  auto p = Orders(patient);
  p->ScriptInterpreter().Run("Set('HeartRate', 100)");
  p->ScriptInterpreter().Run("Task_Set('HeartRate', 80, 0, 10)");
  // Five game seconds take the rate half-way, ten take it to the target,
  // and the finished task is dropped.
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 5);
  EXPECT_NEAR(p->Patient()->GetMedData(std::string("HeartRate")).AsSingle(), 90.0f, 2.01f);
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 6);
  EXPECT_NEAR(p->Patient()->GetMedData(std::string("HeartRate")).AsSingle(), 80.0f, 0.01f);
  EXPECT_TRUE(p->Patient()->History()->Tasks.empty());
  // Orders get the patient's run-time ids through it: its counter's
  // decimal text.
  p->Apply({10, OrderKind::Examination, "EX_AUSK"}, 10);
  p->Apply({11, OrderKind::Examination, "EX_KOERPER"}, 11);
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 181);
  const ERHistory& stay = *p->Patient()->History();
  ASSERT_EQ(stay.FinishedActions.size(), 2u);
  EXPECT_EQ(stay.FinishedActions[0]->RuntimeID(), "0");
  EXPECT_EQ(stay.FinishedActions[1]->RuntimeID(), "1");
  EXPECT_EQ(manager->GetActionByRuntimeID("1", false), stay.FinishedActions[1]);
  EXPECT_EQ(manager->GetActionByRuntimeID("9", false), nullptr);
}

std::string Play(const std::vector<PlayerOrder>& orders, int seconds, int& status, std::string* errors = nullptr) {
  play::PlayOptions options;
  options.contentFolder = platform::Paths::ContentFolder();
  options.caseName = "Pneumonie";
  options.seconds = seconds;
  options.orders = orders;
  std::ostringstream out, err;
  status = play::PlayCase(options, out, err);
  if (errors) *errors = err.str();
  return out.str();
}

// The course's X-ray, wheeled off once the antibiotic has run, and the labs
// ordered while the bed leaves are back before the case's worsening: the
// diagnostics transition fires with the labs (the X-ray under way counts as
// done), and the early antibiotic brings her to the end state at the next
// second; the bed comes home when the X-ray has run out.
TEST(ShippedCasePlayTest, TheDefaultCourseEndsTheCase) {
  int status = -1;
  std::string err;
  const std::string out = Play(play::DefaultOrders("Pneumonie"), 1140, status, &err);
  EXPECT_EQ(status, 0) << err;
  for (const char* line :
       {"[   0] state    Main -> Aufnahme: Husten, Fieber, Luftnot  (start)\n",
        "[   0] message  Die Patientin hustet stark und wirkt erschöpft.\n",
        // The patient lies in its bed at second 4: the course's seconds
        // count from there.
        "[   4] bed      \"Bett 1\" in Behandlung 1\n",
        // The oxygen runs on without its nurse once she has put it on; the
        // second nurse gives the antibiotic.
        "[ 107] action   Patient_1 started TR_O2 \"Sauerstoffgabe\" #0 by Pflege (nurse.1)\n",
        "[ 112] action   Patient_1 started MT_CEFTRIAXON \"Ceftriaxon 2 g i.v.\" #1 by Pflege (nurse.2)\n",
        "[ 179] order    exam EX_ROE_THORAX \"Röntgen Thorax\"\n",
        "[ 179] action   Patient_1 queued EX_ROE_THORAX \"Röntgen Thorax\" #2, Extern, 900 s\n",
        // A nurse wheels the bed to the X-ray room; the patient gets up and
        // lies under the device, whose own sequence is the examination.
        "[ 204] bed      left the bed\n",
        "[ 216] action   Patient_1 started EX_ROE_THORAX \"Röntgen Thorax\" #2 by nobody\n",
        "[1099] state    Main -> Pneumonie gesichert  (transition T_Diagnostik \"Diagnostik abgeschlossen\")\n",
        "[1100] state    Main -> Unter Antibiose stabil  (transition T_Antibiose \"Antibiose begonnen\")  [end state]\n",
        "[1116] action   Patient_1 finished EX_ROE_THORAX \"Röntgen Thorax\" #2\n"
        "              Befund: Flächiges Infiltrat im rechten Unterlappen, kein Pleuraerguss.\n",
        // Back in her bed, which a nurse brings home.
        "[1119] bed      \"Bett 1\"\n",
        " -> [Main.Unter Antibiose stabil]\n", "state machines finished, patient alive",
        "\nshown: heart rate "}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
  }
}

// The first line of `out` holding every part, in order; empty when none.
std::string LineWith(const std::string& out, const std::vector<std::string>& parts) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = 0;
    bool all = true;
    for (const std::string& part : parts) {
      at = line.find(part, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += part.size();
    }
    if (all) return line;
  }
  return {};
}

// The game second a line starts with ("[  69] ..."); -1 for none.
int SecondOf(const std::string& line) {
  if (line.size() < 6 || line[0] != '[') return -1;
  return std::stoi(line.substr(1, 4));
}

// Who carries out each kind of order, as the run prints it: the doctor his
// own examination at once, a ward nurse the oxygen (running on until the
// end), the X-ray in the X-ray room (a nurse wheels the bed there; the
// patient runs the device's sequence for its 900 seconds and a nurse
// brings the bed home), the specialist the specialist manager
// spawns the echocardiography; each purchase prints the budget.
TEST(ShippedCasePlayTest, EachOrderIsCarriedOutByItsPractitionerAndPrinted) {
  int status = -1;
  std::string err;
  const std::string out = Play({{5, OrderKind::Examination, "EX_AUSK"},
                                {5, OrderKind::Treatment, "TR_O2"},
                                {6, OrderKind::Examination, "EX_ROE_THORAX"},
                                {7, OrderKind::Examination, "EX_ECHO"}},
                               2000, status, &err);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err.find("[Error]"), std::string::npos) << err;
  // The patient lies in its bed at second 4.
  const struct {
    const char* name;
    std::vector<std::string> parts;
    int second;  // -1: any
  } rows[] = {
      {"the budget before the first order", {"budget   +1000  IncreaseBudget, budget 1000"}, 0},
      {"doctor order: started at once by the doctor",
       {"action   Patient_1 started EX_AUSK \"Auskultation von Herz und Lunge\" #0 by Dr. Berger ("}, 9},
      // The orders of a second come before the patient's tick of that
      // second, which counts the examination's first second.
      {"doctor order: finished after its 60 seconds", {"action   Patient_1 finished EX_AUSK "}, 68},
      {"nurse order: queued", {"action   Patient_1 queued TR_O2 \"Sauerstoffgabe\" #1, Nurse, 60 s"}, 9},
      {"nurse order: paid when queued", {"budget   -10  Sauerstoffgabe, budget 990"}, 9},
      {"nurse order: started by a ward nurse", {"action   Patient_1 started TR_O2 ", " by Pflege (nurse."}, -1},
      {"extern order: queued", {"action   Patient_1 queued EX_ROE_THORAX \"Röntgen Thorax\" #2, Extern, 900 s"}, 10},
      // A nurse wheels the bed to the X-ray room, where the patient runs the
      // device's sequence herself.
      {"extern order: started in its room", {"action   Patient_1 started EX_ROE_THORAX ", " by nobody"}, -1},
      {"specialist order: queued",
       {"action   Patient_1 queued EX_ECHO \"Echokardiographie\" #3, Specialist, 900 s"}, 11},
      {"specialist order: paid", {"budget   -120  Echokardiographie, budget "}, 11},
      {"specialist order: started by the specialist", {"action   Patient_1 started EX_ECHO ", " by "}, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string line = LineWith(out, row.parts);
    ASSERT_FALSE(line.empty()) << out;
    if (row.second >= 0) {
      EXPECT_EQ(SecondOf(line), row.second) << line;
    }
  }
  // The X-ray runs in its room, not at the bed; the specialist is none of
  // the nurses.
  const std::string xray = LineWith(out, {"started EX_ROE_THORAX "});
  const std::string echo = LineWith(out, {"started EX_ECHO "});
  EXPECT_NE(xray.find(" by nobody"), std::string::npos) << xray;
  EXPECT_EQ(echo.find("(nurse."), std::string::npos) << echo;
  // The X-ray finishes after its 900 seconds with its result text below the
  // line; the oxygen runs on.
  const std::string finished = LineWith(out, {"action   Patient_1 finished EX_ROE_THORAX "});
  ASSERT_FALSE(finished.empty()) << out;
  EXPECT_EQ(SecondOf(finished), SecondOf(xray) + 900) << out;
  EXPECT_NE(out.find(finished + "\n              "), std::string::npos) << out;
  EXPECT_EQ(LineWith(out, {"finished TR_O2 "}), "") << out;
  EXPECT_EQ(SecondOf(LineWith(out, {"action   Patient_1 finished EX_ECHO "})), SecondOf(echo) + 900) << out;
}

TEST(ShippedCasePlayTest, AnUntreatedPatientWorsensAndTheHypoxiaTakesOver) {
  int status = -1;
  const std::string out = Play({}, 1900, status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("[1801] state    Main -> Respiratorische Verschlechterung"), std::string::npos) << out;
  EXPECT_NE(out.find("state    Pneumonie_Hypoxie -> Kritische Hypoxie"), std::string::npos) << out;
  EXPECT_NE(out.find(" -> [Pneumonie_Hypoxie.Kritische Hypoxie]\n"), std::string::npos) << out;
}

TEST(ShippedCasePlayTest, BadRunsFailWithAMessage) {
  int status = -1;
  std::string err;
  Play({{5, OrderKind::Examination, "EX_GIBTS_NICHT"}}, 10, status, &err);
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("The catalogue has no examination [EX_GIBTS_NICHT]"), std::string::npos) << err;

  play::PlayOptions options;
  options.contentFolder = platform::Paths::ContentFolder();
  options.caseName = "GibtsNicht";
  std::ostringstream out, errors;
  EXPECT_EQ(play::PlayCase(options, out, errors), 1);
  EXPECT_NE(errors.str().find("cannot load the case \"GibtsNicht\""), std::string::npos) << errors.str();
}

// A copy of the shipped content in a folder of its own, changed by a test
// and removed afterwards.
class ContentCopy {
public:
  explicit ContentCopy(const std::string& name)
      : m_folder(std::filesystem::path(testing::TempDir()) / ("content-" + name)) {
    std::filesystem::remove_all(m_folder);
    std::filesystem::copy(platform::Paths::ContentFolder(), m_folder, std::filesystem::copy_options::recursive);
  }
  ~ContentCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  std::filesystem::path Path(const std::string& relative) const { return m_folder / relative; }
  std::string Folder() const { return m_folder.string(); }
  std::string Read(const std::string& relative) const { return platform::testing::FileText(Path(relative).string()); }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(Path(relative), std::ios::binary | std::ios::trunc) << text;
  }
  void Replace(const std::string& relative, const std::string& from, const std::string& to) const {
    std::string text = Read(relative);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    Write(relative, text.replace(at, from.size(), to));
  }

private:
  std::filesystem::path m_folder;
};

// A level without a "staff" description: the ward pool without nurses and
// no specialist manager, as such a level has. A nurse order is queued in
// the pool with the pool's error (it waits for staff to come), a
// specialist order is refused before anything is scored or paid.
TEST(PlayerStaffTest, ALevelWithoutStaffHasAWardPoolWithoutNurses) {
  const ContentCopy content("nostaff");
  const std::string level = "Hospital/Hospital.json";
  std::string text = content.Read(level);
  const auto at = text.find(",\n  \"staff\"");
  ASSERT_NE(at, std::string::npos) << "the shipped level describes its staff last";
  content.Write(level, text.substr(0, at) + "\n}\n");
  {
    ASSERT_TRUE(play::BootContent({}));
    const auto scene = play::PlayScene::Build(content.Folder());
    ASSERT_NE(scene->Staff().pool.Get(), nullptr);
    EXPECT_EQ(NurseManager::WardPool(), static_cast<INurseManagerLogic*>(scene->Staff().pool.Get()));
    EXPECT_TRUE(scene->Staff().nurses.empty());
    EXPECT_TRUE(scene->Staff().pool.Get()->AssignedNurseList().empty());
    EXPECT_EQ(scene->Staff().specialists.Get(), nullptr);
  }
  platform::engine::Engine::Reset();
  play::PlayOptions options;
  options.contentFolder = content.Folder();
  options.caseName = "Pneumonie";
  options.seconds = 60;
  options.orders = {{5, OrderKind::Treatment, "TR_O2"}, {6, OrderKind::Examination, "EX_ECHO"}};
  std::ostringstream out, err;
  EXPECT_EQ(play::PlayCase(options, out, err), 1);
  EXPECT_NE(err.str().find("has no staff for the action [TR_O2|"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("SpecialistManager"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("the action [Echokardiographie] is not queued"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("action   Patient_1 queued TR_O2 "), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("started TR_O2 "), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("EX_ECHO \"Echokardiographie\" #"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Echokardiographie, budget"), std::string::npos) << out.str();
}

TEST(PlayerErrorsTest, EveryErrorNamesItsFileOrTransition) {
  const std::string main = "cases/Pneumonie/Pneumonie_Haupt.kcf/data.kcd";
  const std::string condition = "<Code>OxygenSaturation &lt; 93</Code>";
  struct Case {
    const char* name;
    std::function<void(const ContentCopy&)> change;
    int seconds;
    std::vector<std::string> parts;  // what the error line holds
  };
  const Case cases[] = {
      {"truncated machine file",
       [&](const ContentCopy& c) { c.Write(main, c.Read(main).substr(0, 2000)); }, 1,
       {"cannot load the case \"Pneumonie\": " + main + ":"}},
      {"empty case.dat", [](const ContentCopy& c) { c.Write("cases/Pneumonie/case.dat", ""); }, 1,
       {"cannot load the case \"Pneumonie\": cases/Pneumonie/case.dat: The file holds no XML element"}},
      {"machine folder without data.kcd",
       [](const ContentCopy& c) { std::filesystem::create_directory(c.Path("cases/Pneumonie/Pneumonie_Leer.kcf")); },
       1, {"cannot load the case \"Pneumonie\": cases/Pneumonie/Pneumonie_Leer.kcf: The state machine folder has no "
           "data.kcd"}},
      {"broken name pool",
       [](const ContentCopy& c) { c.Write("GameData/develop/Names.xml", "<ArrayOfPatientNameData><Broken"); }, 1,
       {"GameData/develop/Names.xml:1:"}},
      {"condition with a syntax error",
       [&](const ContentCopy& c) { c.Replace(main, condition, "<Code>OxygenSaturation &lt;</Code>"); }, 1801,
       {"The condition [OxygenSaturation <] of transition [T_Verschlechterung_1] in state "
        "[Aufnahme: Husten, Fieber, Luftnot] of state machine [Pneumonie_Haupt] failed: "}},
      {"condition with a type error",
       [&](const ContentCopy& c) { c.Replace(main, condition, "<Code>OxygenSaturation + 1</Code>"); }, 1801,
       {"The condition [OxygenSaturation + 1] of transition [T_Verschlechterung_1] in state "
        "[Aufnahme: Husten, Fieber, Luftnot] of state machine [Pneumonie_Haupt] failed: ",
        "truth value"}},
      {"guard with a syntax error",
       [&](const ContentCopy& c) {
         c.Replace(main, "<CompiledCode />\n        </QSLCode>\n        <KalqConditions>\n          <KalqCondition>",
                   "<CompiledCode />\n          <Code>Get('OxygenSaturation' &lt;</Code>\n        </QSLCode>\n"
                   "        <KalqConditions>\n          <KalqCondition>");
       },
       1801,
       {"The guard script of transition [T_Verschlechterung_1] in state [Aufnahme: Husten, Fieber, Luftnot] of "
        "state machine [Pneumonie_Haupt] failed: "}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ContentCopy content("errors-" + std::to_string(n++));
    c.change(content);
    play::PlayOptions options;
    options.contentFolder = content.Folder();
    options.caseName = "Pneumonie";
    options.seconds = c.seconds;
    std::ostringstream out, err;
    EXPECT_EQ(play::PlayCase(options, out, err), 1);
    for (const std::string& part : c.parts) EXPECT_NE(err.str().find(part), std::string::npos) << err.str();
    // Author-facing errors show neither the build machine's folders nor
    // places inside the standard library.
    EXPECT_EQ(err.str().find(content.Folder()), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("stl_"), std::string::npos) << err.str();
  }
}

}  // namespace

namespace {

TEST(PlayerCourseTest, ReadsOneOrderALineAndNamesTheFirstBrokenLine) {
  const auto course = play::ParseCourse("# a comment\n\n15:ask:Q_FIEBER\r\n320:transfer:Normalstation", "c.txt");
  ASSERT_EQ(course.size(), 2u);
  EXPECT_EQ(play::ToString(course[0]), "15:ask:Q_FIEBER");
  EXPECT_EQ(play::ToString(course[1]), "320:transfer:Normalstation");

  const struct {
    const char* text;
    const char* error;
  } broken[] = {
      {"15:ask:Q_FIEBER\n20:cure:X\n30:exam:EX_AUSK\n", "c.txt:2: not an order: 20:cure:X"},
      {"\n\n# only comments before\n15 ask Q_FIEBER\n", "c.txt:4: not an order: 15 ask Q_FIEBER"},
      {"15:ask:Q_FIEBER\r\n-3:exam:EX_AUSK\r\n", "c.txt:2: not an order: -3:exam:EX_AUSK"},
      {"15:ask\n", "c.txt:1: not an order: 15:ask"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.text);
    try {
      play::ParseCourse(c.text, "c.txt");
      ADD_FAILURE() << "read";
    } catch (const platform::FormatException& e) {
      EXPECT_EQ(e.MessageText(), c.error);
    }
  }
}

TEST(PlayerCourseTest, TheCourseFileLiesUnderTheContentFolder) {
  const platform::testing::TempFolder folder("player-course");
  // No course file: no orders.
  EXPECT_TRUE(play::DefaultOrders(folder.Path(), "Pneumonie").empty());
  folder.Write("courses/Pneumonie.txt", "10:exam:EX_AUSK\n20:diag:\n");
  try {
    play::DefaultOrders(folder.Path(), "Pneumonie");
    ADD_FAILURE() << "read";
  } catch (const platform::FormatException& e) {
    // Named from the content folder, not by its full path.
    EXPECT_EQ(e.MessageText(), "courses/Pneumonie.txt:2: not an order: 20:diag:");
  }
  std::filesystem::remove(folder.Path("courses/Pneumonie.txt"));
  std::filesystem::create_directories(folder.Path("courses/Pneumonie.txt"));
  EXPECT_THROW(play::DefaultOrders(folder.Path(), "Pneumonie"), platform::IOException);
}

// A call without case name plays the case the booted game lists first, as
// far as it has sources; else the first source by name.
TEST(PlayerCourseTest, TheDefaultCaseSourceIsTheCaseListsFirstWithSources) {
  const auto list = [](std::initializer_list<const char*> names) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfCaseInfo>";
    for (const char* name : names) xml += std::string("<CaseInfo><FileName>") + name + "</FileName></CaseInfo>";
    return xml + "</ArrayOfCaseInfo>";
  };
  struct Row {
    const char* what;
    std::string caseList;  // empty: no CaseList.xml
    const char* expected;
  };
  const Row rows[] = {
      {"the list's order, not the names'", list({"Zeta", "Alpha"}), "Zeta"},
      {"a listed case without sources is passed over", list({"Fehlt", "Alpha"}), "Alpha"},
      {"no listed case has sources", list({"Fehlt"}), "Alpha"},
      {"no case list", "", "Alpha"},
      {"a case list that does not read", "<ArrayOfCaseInfo><CaseInfo>", "Alpha"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const platform::testing::TempFolder folder("player-default-case");
    EXPECT_EQ(play::DefaultCaseSource(folder.Path()), "");
    folder.Write("cases/Alpha/case.dat", "");
    folder.Write("cases/Zeta/case.dat", "");
    if (!row.caseList.empty()) folder.Write("CaseList.xml", row.caseList);
    EXPECT_EQ(play::DefaultCaseSource(folder.Path()), row.expected);
  }
}

TEST(PlayerCourseTest, TheShippedCourseEndsWithTheTransferTheCaseLists) {
  const std::vector<PlayerOrder> course = play::DefaultOrders("Pneumonie");
  ASSERT_FALSE(course.empty());
  EXPECT_EQ(play::ToString(course.front()), "15:ask:Q_BESCHWERDEN");
  EXPECT_EQ(play::ToString(course.back()), "1180:transfer:Normalstation");
  EXPECT_TRUE(std::is_sorted(course.begin(), course.end(),
                             [](const PlayerOrder& a, const PlayerOrder& b) { return a.second < b.second; }));
}

TEST(ShippedCasePlayTest, EveryOrderIsCheckedBeforeTheFirstLine) {
  const struct {
    PlayerOrder order;
    const char* error;
  } cases[] = {
      {{300, OrderKind::Question, "Q_GIBTS_NICHT"}, "The catalogue has no question [Q_GIBTS_NICHT]"},
      {{300, OrderKind::Examination, "EX_GIBTS_NICHT"}, "The catalogue has no examination [EX_GIBTS_NICHT]"},
      {{300, OrderKind::Treatment, "TR_GIBTS_NICHT"}, "The catalogue has no treatment [TR_GIBTS_NICHT]"},
      {{300, OrderKind::Lab, "L_GIBTS_NICHT"}, "The catalogue has no lab value or profile [L_GIBTS_NICHT]"},
      {{300, OrderKind::Drug, "MT_GIBTS_NICHT"}, "The catalogue has no drug treatment [MT_GIBTS_NICHT]"},
      {{300, OrderKind::Diagnosis, "DG_GIBTS_NICHT"}, "The catalogue has no diagnosis [DG_GIBTS_NICHT]"},
      {{300, OrderKind::Transfer, "Mond"}, "The catalogue has no transfer destination [Mond]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    int status = -1;
    std::string err;
    // A good order first: the bad one at the end still stops the run
    // before anything is played or printed.
    const std::string out = Play({{5, OrderKind::Examination, "EX_AUSK"}, c.order}, 400, status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

// Counts the lines of `text` holding `part`.
std::size_t CountLines(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
  return n;
}

TEST(ShippedCasePlayTest, TheShippedCoursePlaysToItsTransferAndTheDebrief) {
  int status = -1;
  std::string err;
  const std::string out = Play(play::DefaultOrders("Pneumonie"), 1800, status, &err);
  EXPECT_EQ(status, 0) << err;
  for (const char* line : {
           // The player's doctor takes the patient over before the first order.
           "score    +100  Patientin übernommen.\n",
           // Eight questions in a row are one opening of the anamnesis tab.
           "anamnesis 8 questions, Correct  (score entry \"Anamnese\")\n",
           // The first order of an id by the player's doctor books its
           // result's points, weighted by the patient's mood, when it starts
           // (his own) or is queued (the staff's), and the order shows the
           // weighted points; its start and its payment follow the order.
           "[ 394] order    exam EX_AUSK \"Auskultation von Herz und Lunge\"\n[ 394] score    +14  Auskultation von "
           "Herz und Lunge\n[ 394] budget   -0  Auskultation von Herz und Lunge, budget 878\n",
           "[ 394] points   +14, Correct  (score entry \"Auskultation von Herz und Lunge\")\n",
           // The labs are ordered once the bed is on its way to the X-ray room.
           "[ 199] score    +20  Labor\n[ 199] budget   -20  Labor, budget 878\n",
           "[ 199] points   +20, Perfect  (score entry \"Labor\")\n",
           // The antibiotic, queued for a nurse in the start state, has the
           // catalogue's result.
           "[  99] points   +0, Neutral  (score entry \"Ceftriaxon 2 g i.v.\")\n",
           "score entries 8, points 80, ledger 324\n",
           "[1184] order    transfer Normalstation",
           "departure \"Normalstation\", Correct  (score entry \"Normalstation\"",
           "ratings  anamnesis 3, physical examination 3, diagnosis 3, transfer 3, case completed 3\n",
           "case finished\n",
           // The debrief names the case's correct diagnosis and the way there.
           "Solve    Richtige Diagnose:  Ambulant erworbene Pneumonie\n",
           "               - Stationäre Aufnahme auf die Normalstation\n",
       }) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
  }
  EXPECT_EQ(CountLines(out, "] anamnesis "), 1u) << out;
  EXPECT_EQ(CountLines(out, "] departure "), 1u) << out;
  // The takeover comes once, at the first order (second 15 after the bed at
  // second 4), before its line.
  EXPECT_EQ(CountLines(out, "übernommen."), 1u) << out;
  EXPECT_LT(out.find("[  19] score    +100  Patientin übernommen.\n"),
            out.find("[  19] order    ask Q_BESCHWERDEN"))
      << out;
  // The anamnesis closes after its last question, before the next order.
  EXPECT_LT(out.find("] anamnesis "), out.find("] order    treat TR_O2")) << out;
  EXPECT_GT(out.find("] anamnesis "), out.find("] order    ask Q_NIKOTIN")) << out;
  // The diagnosis waits for the X-ray and the labs; the transfer comes when
  // nothing but the oxygen runs, so the transfer tab does not refuse it.
  EXPECT_GT(out.find("] order    diag DG_PNEU"), out.find("] action   Patient_1 finished EX_ROE_THORAX")) << out;
  EXPECT_GT(out.find("] order    diag DG_PNEU"), out.find("] action   Patient_1 finished LP_Sepsis")) << out;
  EXPECT_EQ(out.find("nicht verlegen"), std::string::npos) << out;
  // The run ends with the departure, long before its 1800 seconds.
  EXPECT_EQ(out.find("Final state after 1800 game seconds"), std::string::npos) << out;
}

TEST_F(ShippedCaseTest, ARunOfQuestionsIsOneAnamnesisWithOneScoreEntry) {
  auto p = Orders(NewPatient());
  const ERHistory& stay = *p->Patient()->History();
  EXPECT_EQ(p->CloseAnamnesis(), nullptr);  // nothing asked: nothing booked
  p->Apply({10, OrderKind::Question, "Q_FIEBER"}, 10);
  p->Apply({12, OrderKind::Question, "Q_ALLERGIEN"}, 12);
  // Another kind of order closes the tab first.
  p->Apply({20, OrderKind::Examination, "EX_AUSK"}, 20);
  p->Apply({30, OrderKind::Question, "Q_SEIT_WANN"}, 30);
  const Ptr<ScoreData> second = p->CloseAnamnesis();
  EXPECT_EQ(p->CloseAnamnesis(), nullptr);

  ASSERT_EQ(stay.Anamnesis.size(), 2u);
  ASSERT_EQ(stay.Anamnesis[0]->Questions.size(), 2u);
  EXPECT_EQ(stay.Anamnesis[0]->StartTime(), 10);
  EXPECT_EQ(stay.Anamnesis[0]->ID(), "Anamnesis");
  EXPECT_EQ(stay.Anamnesis[0]->Name(), "Anamnese");
  EXPECT_EQ(stay.Anamnesis[0]->Questions[1]->ID(), "Q_ALLERGIEN");
  EXPECT_FALSE(platform::IsNullOrEmpty(stay.Anamnesis[0]->Questions[1]->Answer()));
  ASSERT_EQ(stay.Anamnesis[1]->Questions.size(), 1u);
  std::vector<const ScoreData*> anamnesis;
  for (const auto& entry : stay.Score)
    if (entry->ActionType() == ActionTypes::Anamnesis) anamnesis.push_back(entry.get());
  ASSERT_EQ(anamnesis.size(), 2u);
  EXPECT_EQ(anamnesis[0]->StartTime(), 10);
  EXPECT_EQ(anamnesis[0]->Correct(), Correctness::Correct);
  EXPECT_EQ(anamnesis[0]->Info(), "Anamnese");
  EXPECT_EQ(anamnesis[1], second.get());
  EXPECT_EQ(anamnesis[1]->StartTime(), 30);
}

TEST_F(ShippedCaseTest, ThePlayersDoctorIsTheDoctorSeamsPlayer) {
  play::PlayDoctor& doctor = m_scene->AddPlayer();
  ASSERT_NE(doctor.Character(), nullptr);
  EXPECT_EQ(&m_scene->AddPlayer(), &doctor);  // once
  EXPECT_EQ(DoctorService::doc(), doctor.Character());
  EXPECT_EQ(doctor.Character()->GetGameObject()->Tag(), "Player");
  EXPECT_EQ(doctor.Character()->NPCName(), play::PlayDoctor::kName);
  PatientController* patient = NewPatient();
  patient->SetAttendingDoctor(doctor.Character());
  EXPECT_TRUE(patient->PlayerIsAttendingDoctor());
}

TEST_F(ShippedCaseTest, ThePlayersDoctorIsRegisteredOnceAndTheScenesEndLeavesNoServiceBehind) {
  play::PlayDoctor& doctor = m_scene->AddPlayer();
  KOVANT_NPC* character = doctor.Character();
  // The id the records name: the identity registry's for the object and its
  // class.
  EXPECT_EQ(character->ID, "Runtime_PlayerDoctor_PlayDoctorCharacter");
  DoctorManager* registry = m_scene->Doctors();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(DoctorService::Current(), static_cast<IDoctorManager*>(registry));
  ASSERT_NE(m_scene->Budget(), nullptr);
  EXPECT_EQ(BudgetService::Current(), static_cast<IBudgetManager*>(m_scene->Budget()));
  EXPECT_EQ(m_scene->Budget()->CurrentBudget(), 0);
  // Its start (the next frame) does not register it a second time.
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 1);
  // Beside the level's colleague doctor.
  const std::vector<KOVANT_NPC*> doctors = registry->GetDoctors();
  EXPECT_EQ(std::count(doctors.begin(), doctors.end(), character), 1) << doctors.size();
  ASSERT_EQ(m_scene->Staff().doctors.size(), 1u);
  EXPECT_EQ(doctors.size(), 2u);
  EXPECT_EQ(registry->GetPlayer(), character);
  EXPECT_TRUE(character->StateMaschineRunning);
  // The engine's reset runs no destruction hooks: the scene's end takes the
  // registry and the budget out of the game core's services itself.
  m_scene.reset();
  EXPECT_EQ(DoctorService::Current(), nullptr);
  EXPECT_EQ(BudgetService::Current(), nullptr);
}

// The scene's case solver stands ready for the colleague doctors and the
// help: the game's manager of its kind, its timer on the game clock, its
// auto-play off, and nothing of its start is an error.
TEST_F(ShippedCaseTest, TheSceneHasTheCaseSolverWithoutAutoPlayAndItsStartLogsNoError) {
  m_scene.reset();
  platform::engine::Engine::Reset();
  platform::LogCapture log;
  m_scene = play::PlayScene::Build(platform::Paths::ContentFolder());
  m_scene->StartRunning();
  AutoSolver* solver = m_scene->Solver();
  ASSERT_NE(solver, nullptr);
  EXPECT_FALSE(solver->Active);
  EXPECT_TRUE(solver->TimerRegistered());
  EXPECT_EQ(Manager::GetManager<AutoSolver>(), solver);
  // A patient in its bed: three of the solver's ticks order nothing for it.
  PatientController* patient = NewPatientInBed();
  const std::size_t before = patient->Patient_Data()->History()->OutstandingActions.size();
  m_scene->RunUntil(m_scene->Clock().TimeStamp() + 3 * AutoSolver::kTickSeconds);
  EXPECT_EQ(patient->Patient_Data()->History()->OutstandingActions.size(), before);
  for (const std::string& error : log.Texts(platform::LogLevel::Error))
    EXPECT_EQ(error.find("AutoSolver"), std::string::npos) << error;
}

TEST_F(ShippedCaseTest, ATransferIsRefusedAsTheTransferTabRefusesIt) {
  // Not ready for a transfer (no bed): the tab's waiting text.
  auto bedless = Orders(NewPatient("Patient_8"));
  const play::OrderOutcome waiting = bedless->Apply({10, OrderKind::Transfer, "Normalstation"}, 10);
  EXPECT_FALSE(waiting.transferred);
  EXPECT_EQ(waiting.text,
            "\nSie können den Patienten nicht verlegen solange noch Untersuchungen oder Behandlungen laufen");

  // In its bed without a main diagnosis: the tab's diagnosis text.
  auto p = Orders(NewPatientInBed());
  const std::size_t entries = p->Patient()->History()->Score.size();
  const play::OrderOutcome refused = p->Apply({10, OrderKind::Transfer, "Normalstation"}, 10);
  EXPECT_FALSE(refused.transferred);
  EXPECT_EQ(refused.text, "\nSie können den Patienten nicht ohne eine Diagnose verlegen.");
  EXPECT_TRUE(platform::IsNullOrEmpty(p->Patient()->History()->TransferTo));
  EXPECT_EQ(p->Patient()->History()->Score.size(), entries);  // nothing scored

  // With it, the destination's result is booked and the exit takes the
  // patient.
  p->Apply({20, OrderKind::Diagnosis, "DG_PNEU"}, 20);
  std::vector<std::string> booked;
  const auto listener = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
      [&](const ScoreManager::GameScoreData& entry) { booked.push_back(entry.Text); });
  const play::OrderOutcome sent = p->Apply({30, OrderKind::Transfer, "Normalstation"}, 30);
  platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().RemoveListener(listener);
  EXPECT_TRUE(sent.transferred);
  EXPECT_EQ(p->Patient()->History()->TransferTo, "Normalstation");
  ASSERT_NE(sent.result, nullptr);
  // The destination's result, booked once on the patient.
  EXPECT_EQ(booked, std::vector<std::string>{platform::TextOf(sent.result->Text())});
  ASSERT_FALSE(m_scene->FinishedCases()->FinishedCases.empty());
}

}  // namespace
