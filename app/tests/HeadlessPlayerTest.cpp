// The headless player: orders on the command line, patients of the shipped
// case in the shipped hospital with their orders filed in the stay record,
// the patient value functions their scripts use, the action manager
// stand-in's script-task tick, and whole runs of the shipped case on a
// patient lying in its bed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PatientPlay.h"
#include "app/play/PlayActionManager.h"
#include "app/play/PlayScene.h"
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
#include "care/BudgetManager.h"
#include "care/DoctorManager.h"
#include "game/core/BudgetService.h"
#include "game/core/DoctorService.h"
#include "hospital/KOVANT_NPC.h"
#include "platform/core/Exception.h"
#include "platform/testing/TempFolder.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"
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

TEST_F(ShippedCaseTest, OrdersAreFiledInTheStayRecord) {
  auto p = Orders(NewPatient());
  const ERHistory& stay = *p->Patient()->History();

  const play::OrderOutcome exam = p->Apply({10, OrderKind::Examination, "EX_AUSK"}, 10);
  ASSERT_EQ(stay.FinishedActions.size(), 1u);
  EXPECT_EQ(stay.FinishedActions[0]->ID(), "EX_AUSK");
  EXPECT_EQ(stay.FinishedActions[0]->State(), ActionStates::Completed);
  EXPECT_EQ(exam.points, 10);  // the start state's result
  EXPECT_EQ(exam.score->Correct(), Correctness::Correct);

  const play::OrderOutcome lab = p->Apply({20, OrderKind::Lab, "LP_Sepsis"}, 20);
  const auto* order = dynamic_cast<const LabExamination*>(stay.FinishedActions[1].get());
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->Profiles.size(), 1u);
  EXPECT_EQ(order->Profiles[0]->Labs.size(), 4u);
  EXPECT_EQ(lab.points, 15);

  p->Apply({30, OrderKind::Question, "Q_FIEBER"}, 30);
  ASSERT_EQ(stay.Anamnesis.size(), 1u);
  EXPECT_EQ(stay.Anamnesis[0]->Questions.back()->ID(), "Q_FIEBER");
  ASSERT_EQ(stay.AskedQuestions.size(), 1u);
  EXPECT_EQ(stay.AskedQuestions[0]->Points()->Points(), 10);

  p->Apply({40, OrderKind::Diagnosis, "DG_PNEU"}, 40);
  EXPECT_EQ(stay.MainDiagnosis, "DG_PNEU");

  p->Apply({50, OrderKind::Drug, "MT_CEFTRIAXON"}, 50);
  ASSERT_EQ(stay.Drugs.size(), 1u);
  EXPECT_EQ(stay.Drugs[0]->ID(), "D_CEFTRIAXON");

  EXPECT_THROW(p->Apply({60, OrderKind::Examination, "EX_GIBTS_NICHT"}, 60), platform::ArgumentException);
}

TEST_F(ShippedCaseTest, OrdersGoThroughTheActionManagerWhichScoresTheFirstOrderOfAnId) {
  auto p = Orders(NewPatient());
  const ERHistory& stay = *p->Patient()->History();
  std::vector<ScoreManager::GameScoreData> booked;
  const auto listener = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
      [&](const ScoreManager::GameScoreData& entry) { booked.push_back(entry); });
  const play::OrderOutcome first = p->Apply({10, OrderKind::Examination, "EX_AUSK"}, 10);
  const play::OrderOutcome again = p->Apply({20, OrderKind::Examination, "EX_AUSK"}, 20);
  const play::OrderOutcome lab = p->Apply({30, OrderKind::Lab, "LP_Basis"}, 30);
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
  EXPECT_NE(lab.text.find("; "), std::string::npos) << lab.text;
  ASSERT_EQ(stay.FinishedActions.size(), 3u);
  EXPECT_EQ(stay.FinishedActions[2], lab.action);
  // Each order started and finished once in the patient's event log.
  const PatientRuntimeData& log = p->Controller().RuntimeData;
  EXPECT_EQ(log.Where<DE_ActionStarted>(nullptr, true).size(), 3u);
  EXPECT_EQ(log.Where<DE_ActionFinished>(nullptr, true).size(), 3u);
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
  auto* manager = patient->GetComponent<play::PlayActionManager>();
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
  // Orders get the patient's run-time ids through it.
  p->Apply({10, OrderKind::Examination, "EX_AUSK"}, 10);
  p->Apply({11, OrderKind::Examination, "EX_KOERPER"}, 11);
  const ERHistory& stay = *p->Patient()->History();
  ASSERT_EQ(stay.FinishedActions.size(), 2u);
  EXPECT_EQ(stay.FinishedActions[0]->RuntimeID(), "Patient_7_1");
  EXPECT_EQ(stay.FinishedActions[1]->RuntimeID(), "Patient_7_2");
  EXPECT_EQ(manager->GetActionByRuntimeID("Patient_7_2", false), stay.FinishedActions[1]);
  EXPECT_EQ(manager->GetActionByRuntimeID("Patient_7_9", false), nullptr);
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

TEST(ShippedCasePlayTest, TheDefaultCourseEndsTheCase) {
  int status = -1;
  const std::string out = Play(play::DefaultOrders("Pneumonie"), 360, status);
  EXPECT_EQ(status, 0);
  for (const char* line :
       {"[   0] state    Main -> Aufnahme: Husten, Fieber, Luftnot  (start)\n",
        "[   0] message  Die Patientin hustet stark und wirkt erschöpft.\n",
        // The patient lies in its bed at second 4: the course's seconds
        // count from there.
        "[   4] bed      \"Bett 1\" in Behandlung 1\n",
        "[ 224] order    exam EX_ROE_THORAX \"Röntgen Thorax\"\n",
        "[ 224] state    Main -> Pneumonie gesichert  (transition T_Diagnostik \"Diagnostik abgeschlossen\")\n",
        "[ 224] message  Das Röntgenbild zeigt ein Infiltrat rechts basal.\n",
        "[ 284] state    Main -> Unter Antibiose stabil  (transition T_Antibiose \"Antibiose begonnen\")  [end state]\n",
        " -> [Main.Unter Antibiose stabil]\n", "state machines finished, patient alive",
        // The patient walks the few steps to the first treatment room's
        // first bed and lies in it; its monitor shows the drifting values.
        "] bed      \"Bett 1\" in Behandlung 1\n", "\nshown: heart rate "}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
  }
}

TEST(ShippedCasePlayTest, AnUntreatedPatientWorsensAndTheHypoxiaTakesOver) {
  int status = -1;
  const std::string out = Play({}, 1000, status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("[ 901] state    Main -> Respiratorische Verschlechterung"), std::string::npos) << out;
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
       [&](const ContentCopy& c) { c.Replace(main, condition, "<Code>OxygenSaturation &lt;</Code>"); }, 901,
       {"The condition [OxygenSaturation <] of transition [T_Verschlechterung_1] in state "
        "[Aufnahme: Husten, Fieber, Luftnot] of state machine [Pneumonie_Haupt] failed: "}},
      {"condition with a type error",
       [&](const ContentCopy& c) { c.Replace(main, condition, "<Code>OxygenSaturation + 1</Code>"); }, 901,
       {"The condition [OxygenSaturation + 1] of transition [T_Verschlechterung_1] in state "
        "[Aufnahme: Husten, Fieber, Luftnot] of state machine [Pneumonie_Haupt] failed: ",
        "truth value"}},
      {"guard with a syntax error",
       [&](const ContentCopy& c) {
         c.Replace(main, "<CompiledCode />\n        </QSLCode>\n        <KalqConditions>\n          <KalqCondition>",
                   "<CompiledCode />\n          <Code>Get('OxygenSaturation' &lt;</Code>\n        </QSLCode>\n"
                   "        <KalqConditions>\n          <KalqCondition>");
       },
       901,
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

TEST(PlayerCourseTest, TheShippedCourseEndsWithTheTransferTheCaseLists) {
  const std::vector<PlayerOrder> course = play::DefaultOrders("Pneumonie");
  ASSERT_FALSE(course.empty());
  EXPECT_EQ(play::ToString(course.front()), "15:ask:Q_BESCHWERDEN");
  EXPECT_EQ(play::ToString(course.back()), "320:transfer:Normalstation");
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
  const std::string out = Play(play::DefaultOrders("Pneumonie"), 600, status, &err);
  EXPECT_EQ(status, 0) << err;
  for (const char* line : {
           // The player's doctor takes the patient over before the first order.
           "score    +100  Patientin übernommen.\n",
           // Five questions in a row are one opening of the anamnesis tab.
           "anamnesis 5 questions, Correct  (score entry \"Anamnese\")\n",
           // The first order of an id by the player's doctor books its
           // result's points, weighted by the patient's mood, and the order
           // shows the weighted points.
           "[ 104] score    +13  Auskultation von Herz und Lunge\n"
           "[ 104] points   +13, Correct  (score entry \"Auskultation von Herz und Lunge\")\n",
           "[ 164] score    +20  Labor\n[ 164] points   +20, Perfect  (score entry \"Labor\")\n",
           // A drug of the case's antibiotic group answers under the drug's id.
           "[ 284] score    +29  Ceftriaxon 2 g i.v.\n[ 284] points   +29  (score entry \"Ceftriaxon 2 g i.v.\")\n",
           "score entries 8, points 108, ledger 337\n",
           "order    transfer Normalstation",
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
  EXPECT_LT(out.find("] anamnesis "), out.find("] order    exam EX_KOERPER")) << out;
  EXPECT_GT(out.find("] anamnesis "), out.find("] order    ask Q_ALLERGIEN")) << out;
  // The run ends with the departure, long before its 600 seconds.
  EXPECT_EQ(out.find("Final state after 600 game seconds"), std::string::npos) << out;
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
  EXPECT_EQ(registry->GetDoctors(), std::vector<KOVANT_NPC*>{character});
  EXPECT_EQ(registry->GetPlayer(), character);
  EXPECT_TRUE(character->StateMaschineRunning);
  // The engine's reset runs no destruction hooks: the scene's end takes the
  // registry and the budget out of the game core's services itself.
  m_scene.reset();
  EXPECT_EQ(DoctorService::Current(), nullptr);
  EXPECT_EQ(BudgetService::Current(), nullptr);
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
