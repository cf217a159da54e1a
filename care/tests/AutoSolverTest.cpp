// The case solver: which transition of the correct procedure comes next,
// what it still waits for, and the orders, the release and the auto-play
// that follow from it, on a chest-pain case built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/UniqueIDManager.h"
#include "care/ActionManager.h"
#include "care/AutoSolver.h"
#include "care/CareContent.h"
#include "care/Doctor.h"
#include "care/DoctorContent.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "care/tests/CaseTestBuilders.h"
#include "casedata/base/Identifier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabCatalogue.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/BedTransport.h"
#include "hospital/Exit.h"
#include "hospital/PatientManager.h"
#include "hospital/PorterTypes.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "scripting/caseengine/StateLogic.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Object;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// The case's name on the case list, used in the solver's case errors.
constexpr const char* kCaseName = "Akuter Brustschmerz";
// The state the patient waits in for the next transition.
constexpr const char* kSuspicionName = "Verdacht auf akutes Koronarsyndrom";
// The trigger the next transition always waits for, so that the case
// engine never fires it on its own in these tests.
constexpr const char* kSeniorTrigger = "Trigger_Oberarztfreigabe";

Ptr<Identifier> Id(const std::string& id) { return std::make_shared<Identifier>(Str(id), Str(id)); }

Ptr<TriggerCondition> Needs(const std::string& trigger) {
  auto condition = std::make_shared<TriggerCondition>();
  condition->SetID(trigger);
  return condition;
}

Ptr<QuestionData> MakeQuestion(const std::string& id, const std::string& text, int points = 10,
                               const std::string& answer = "Ja.") {
  auto q = std::make_shared<QuestionData>();
  q->SetID(id);
  q->SetQuestion(text);
  q->SetAnswer(answer);
  q->Points()->SetPoints(points);
  return q;
}

Ptr<DrugCondition> Dose(const std::string& drug, int points, int minAmount = 1) {
  auto c = std::make_shared<DrugCondition>();
  c->SetName(drug);
  c->SetDrugID(drug);
  c->SetPoints(points);
  c->SetMinAmount(minAmount);
  return c;
}

Ptr<DrugGroup> MedGroup(const std::string& id, const std::vector<Ptr<DrugCondition>>& doses) {
  auto g = std::make_shared<DrugGroup>();
  g->SetID(id);
  g->SetName(id);
  for (const auto& d : doses) g->Entries().Add(d);
  return g;
}

using caretest::MakeState;
using caretest::MakeTransition;

// The chest-pain case: "Aufnahme" (start) leads at once to "Verdacht auf
// akutes Koronarsyndrom", whose transition `next` (Perfect) to the end
// state "Versorgt" is what the solver works on; it waits for the senior's
// approval besides whatever a test adds.
struct ChestPainCase {
  Ptr<StateData> admission = MakeState("S0", "Aufnahme");
  Ptr<StateData> suspicion = MakeState("S1", kSuspicionName);
  Ptr<StateData> treated = MakeState("S2", "Versorgt");
  Ptr<TransitionData> toSuspicion = MakeTransition(admission, "T1", "S1", Correctness::Correct);
  Ptr<TransitionData> next = MakeTransition(suspicion, "T2", "S2", Correctness::Perfect);
  std::vector<Ptr<StateData>> more;

  ChestPainCase() {
    treated->IsEndState = true;
    next->Trigger().Add(Needs(kSeniorTrigger));
  }

  Ptr<Case> Build() const {
    casedata::EnsureCaseRecordTypesRegistered();
    auto data = std::make_shared<CaseData>();
    data->SetName(std::string("Thoraxschmerz"));
    const Ptr<PatientData>& p = data->Patient();
    p->SetPatientID(std::string("P1"));
    p->SetFirstName(std::string("Karl"));
    p->SetLastName(std::string("Herzog"));
    p->SetIsConcious(true);
    p->SetStats({hosptest::Value("HeartRate", 104.0f)});
    auto machine = std::make_shared<StateMachineData>();
    machine->SetName(std::string("Haupt"));
    machine->SetStartState(admission);
    std::vector<Ptr<StateData>> states{suspicion, treated};
    states.insert(states.end(), more.begin(), more.end());
    machine->SetStates(std::move(states));
    machine->SetIsMainData(true);
    auto c = std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
    auto info = std::make_shared<CaseInfo>();
    info->SetName(std::string(kCaseName));
    c->SetInfoData(info);
    return c;
  }
};

template <class T>
Ptr<T> CatalogueAction(const std::string& id, const std::string& name, Practitioners practitioner, int duration = 10) {
  auto a = std::make_shared<T>();
  a->SetID(id);
  a->SetName(name);
  a->SetPractitioner(practitioner);
  a->SetDuration(duration);
  return a;
}

Ptr<LabInfo> LabValue(const std::string& id, const std::string& name, int duration, int costs) {
  return std::make_shared<LabInfo>(Str(id), Str(name), duration, costs);
}

template <class T>
std::vector<std::string> IdsOf(const std::vector<Ptr<T>>& list) {
  std::vector<std::string> ids;
  for (const auto& a : list) ids.push_back(a ? a->ID().value_or("") : "null");
  return ids;
}

// An action of the catalogue id with a run-time id, in the state.
Ptr<ActionData> Act(const std::string& id, const std::string& runtimeID, ActionStates state) {
  auto a = std::make_shared<ActionData>();
  a->SetID(id);
  a->SetRuntimeID(runtimeID);
  a->SetState(state);
  return a;
}

// Every record of the log.
constexpr auto Any = [](const auto&) { return true; };

std::vector<std::string> QuestionIds(const Ptr<AnamnesisData>& record) {
  std::vector<std::string> ids;
  for (const auto& q : record->Questions) ids.push_back(q->ID().value_or(""));
  return ids;
}

class AutoSolverTest : public amtest::ActionManagerFixture {
protected:
  void SetUp() override {
    ActionManagerFixture::SetUp();
    RegisterBedTransportTypes();
    // The catalogue of the department.
    catalogue->StandardQuestions.Add(MakeQuestion("Q_Schmerzort", "Wo genau sitzt der Schmerz?"));
    catalogue->StandardQuestions.Add(MakeQuestion("Q_Beginn", "Seit wann haben Sie die Beschwerden?"));
    catalogue->StandardQuestions.Add(MakeQuestion("Q_Vorerkrankungen", "Haben Sie Vorerkrankungen am Herzen?"));
    catalogue->Examinations = {
        CatalogueAction<ExaminationData>("Exa_Auskultation", "Auskultation des Herzens", Practitioners::Doctor),
        CatalogueAction<ExaminationData>("Exa_EKG", "12-Kanal-EKG", Practitioners::Nurse)};
    catalogue->Konsils = {
        CatalogueAction<ExaminationData>("Kon_Kardiologie", "Kardiologisches Konsil", Practitioners::Specialist)};
    catalogue->Labs = {LabValue("Lab_Troponin", "Troponin T", 30, 25), LabValue("Lab_CRP", "CRP", 20, 8)};
    auto bloodCount = std::make_shared<LabGroupData>();
    bloodCount->SetID(std::string("Prof_Blutbild"));
    bloodCount->SetName(std::string("Kleines Blutbild"));
    bloodCount->Labs = {LabValue("Lab_Hb", "Hämoglobin", 15, 3), LabValue("Lab_Leukozyten", "Leukozyten", 25, 4),
                        LabValue("Lab_Thrombozyten", "Thrombozyten", 10, 2)};
    catalogue->LabProfiles = {bloodCount};
    catalogue->NonMedicinalTreatments = {
        CatalogueAction<TreatmentData>("Tr_Sauerstoff", "Sauerstoffgabe über Nasenbrille", Practitioners::Nurse),
        CatalogueAction<TreatmentData>("Tr_Monitor", "Monitorüberwachung", Practitioners::Nurse)};
    catalogue->MedicinalTreatments = {DrugEntry("Med_Nitro", "Nitroglycerin-Spray"),
                                      DrugEntry("Med_ASS", "Acetylsalicylsäure 500 mg i.v."),
                                      DrugEntry("Med_Heparin", "Heparin 5000 I.E. i.v.")};
  }
  void TearDown() override {
    AmbulanceCrew::Reset();
    ActionManagerFixture::TearDown();
  }

  static Ptr<MedicinalTreatment> DrugEntry(const std::string& id, const std::string& name) {
    auto d = CatalogueAction<MedicinalTreatment>(id, name, Practitioners::Nurse, 5);
    d->Drug->SetID(id);
    d->Drug->SetName(name);
    return d;
  }

  // The lab results of the suspected coronary syndrome.
  static void LabResults(ChestPainCase& c) {
    c.suspicion->LabResults().Add(amtest::Result("Lab_Troponin", "0,42 ng/ml", 40));
    c.suspicion->LabResults().Add(amtest::Result("Lab_Hb", "14,1 g/dl", 5));
    c.suspicion->LabResults().Add(amtest::Result("Lab_Leukozyten", "9,8 /nl", 5));
    c.suspicion->LabResults().Add(amtest::Result("Lab_Thrombozyten", "251 /nl", 5));
  }

  // A patient of the case attended by the player's doctor, its case engine
  // started and (unless stay) moved on into the state the case leads to at
  // once. Queued staff actions need no room here.
  PatientController* Admit(const ChestPainCase& c, bool stay = false) {
    PatientController* patient = MakePatientWith(c.Build());
    patient->StartStateMachine(false);
    if (!stay) patient->StateController()->Update(1);
    patient->SetAttendingDoctor(player);
    ManagerOf(patient)->debug = true;
    return patient;
  }

  static std::string CurrentState(const PatientController* patient) {
    return patient->StateController()->GetCurrentStateMain()->ID().value_or("");
  }

  // The case error line of the patient in the suspicion state.
  static std::string CaseError(const std::string& text) {
    return std::string("Case [Thoraxschmerz] State [") + kSuspicionName + "]: " + text;
  }
};

// ---- Which transition comes next ------------------------------------------------------------

TEST_F(AutoSolverTest, TheBestGradedTransitionLeavingTheCurrentStateIsPickedAmongEqualsTheLaterOne) {
  struct Row {
    const char* what;
    std::vector<std::pair<int, Correctness>> transitions;  // start state index, grade
    int expected;                                          // index, -1 none
  };
  const Row rows[] = {
      {"Correct, then Perfect", {{1, Correctness::Correct}, {1, Correctness::Perfect}}, 1},
      {"Perfect, then Correct", {{1, Correctness::Perfect}, {1, Correctness::Correct}}, 0},
      {"two Perfect ones: the later", {{1, Correctness::Perfect}, {1, Correctness::Perfect}}, 1},
      {"a better one elsewhere does not count", {{0, Correctness::Perfect}, {1, Correctness::Neutral}}, 1},
      {"none leaves the state", {{0, Correctness::Perfect}, {2, Correctness::Correct}}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<Ptr<StateData>> states{MakeState("S0", "Aufnahme"), MakeState("S1", kSuspicionName),
                                             MakeState("S2", "Versorgt")};
    std::vector<Ptr<TransitionData>> procedure;
    for (const auto& [from, grade] : row.transitions)
      procedure.push_back(
          MakeTransition(states[static_cast<std::size_t>(from)], "T" + std::to_string(procedure.size()), "S2", grade));
    const Ptr<TransitionData> picked = AutoSolver::PickTransition(procedure, Str(std::string("S1")));
    if (row.expected < 0)
      EXPECT_EQ(picked, nullptr);
    else
      EXPECT_EQ(picked, procedure[static_cast<std::size_t>(row.expected)]);
  }
}

TEST_F(AutoSolverTest, ThePatientsNextTransitionIsTheProcedureStepLeavingItsCurrentState) {
  ChestPainCase c;
  PatientController* patient = Admit(c);
  ASSERT_EQ(CurrentState(patient), "S1");
  const Ptr<TransitionData> next = AutoSolver::GetTransitionData(patient);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ID(), "T2");
  EXPECT_TRUE(AutoSolver::PatientHasAVaildTransition(patient));
  ASSERT_NE(AutoSolver::getStateData(patient), nullptr);
  EXPECT_EQ(AutoSolver::getStateData(patient)->ID(), "S1");
  EXPECT_EQ(AutoSolver::getStateMachineData(patient), patient->StateMachineData());
}

TEST_F(AutoSolverTest, APatientOffTheCorrectPathGetsNoneFromEveryQuery) {
  ChestPainCase c;
  // The senior's approval keeps the procedure's own first step from firing;
  // the wrong side step fires at once.
  c.toSuspicion->Trigger().Add(Needs(kSeniorTrigger));
  Ptr<StateData> observation = MakeState("S3", "Beobachtung ohne Diagnostik");
  c.more.push_back(observation);
  MakeTransition(c.admission, "T_Abweg", "S3", Correctness::Wrong);
  c.next->Examinations().Add(Id("Exa_EKG"));
  c.next->Labs().Add(Id("Lab_Troponin"));
  c.next->Questions().Add(Id("Q_Schmerzort"));
  c.next->Treatments().Add(Id("Tr_Sauerstoff"));
  c.next->RequiredMedication().Add(MedGroup("ACS", {Dose("Med_ASS", 30)}));
  c.suspicion->MainDiagnoses().Add(amtest::Result("Dia_NSTEMI", "NSTEMI", 300));
  PatientController* patient = Admit(c);
  ASSERT_EQ(CurrentState(patient), "S3");
  const std::int32_t ids = ManagerOf(patient)->IDCounter;

  EXPECT_EQ(AutoSolver::GetTransitionData(patient), nullptr);
  EXPECT_FALSE(AutoSolver::PatientHasAVaildTransition(patient));
  EXPECT_EQ(AutoSolver::GetNecessaryAnamnesis(patient, true), nullptr);
  EXPECT_FALSE(AutoSolver::GetNecessaryExamination(patient).has_value());
  EXPECT_FALSE(AutoSolver::GetNecessaryTreatments(patient).has_value());
  EXPECT_FALSE(AutoSolver::GetNecessaryLab(patient).has_value());
  EXPECT_FALSE(AutoSolver::GetNecessaryMedicinalTreatments(patient).has_value());
  EXPECT_EQ(AutoSolver::GetNecessaryDiagnosis(patient, false), nullptr);
  EXPECT_EQ(ManagerOf(patient)->IDCounter, ids) << "nothing was registered";

  // Treating it orders nothing: without transition and without diagnosis
  // the pass ends at once.
  AutoSolver::TreatPatient(patient, player, false);
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  EXPECT_TRUE(Stay(patient).Anamnesis.empty());
}

// ---- Anamnesis ------------------------------------------------------------------------------

TEST_F(AutoSolverTest, AnAnamnesisShareTakesTheBestScoredQuestionsRoundedHalfToEven) {
  struct Row {
    const char* what;
    int pool;
    const char* trigger;
    bool npc;
    int expected;
  };
  const Row rows[] = {
      {"25 at 10 %: 2.5 rounds to 2", 25, "Trigger_Anamnesis_10P", false, 2},
      {"25 at 10 % for a colleague: 2 + 3", 25, "Trigger_Anamnesis_10P", true, 5},
      {"35 at 10 %: 3.5 rounds to 4", 35, "Trigger_Anamnesis_10P", false, 4},
      {"3 at 25 %: 0.75 is raised to 1", 3, "Trigger_Anamnesis_25P", false, 1},
      {"10 at 50 %", 10, "Trigger_Anamnesis_50P", false, 5},
      {"8 at 75 %: 6", 8, "Trigger_Anamnesis_75P", false, 6},
      {"3 at 100 % for a colleague: no more than the pool", 3, "Trigger_Anamnesis_100P", true, 3},
      {"no trigger asks for a share", 10, "Trigger_Andere", false, 0},
      {"an empty pool", 0, "Trigger_Anamnesis_100P", true, 0},
  };
  for (int i = 1; i <= 35; ++i)
    catalogue->StandardQuestions.Add(MakeQuestion("Q_Zusatz" + std::to_string(i), "Zusatzfrage " + std::to_string(i)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChestPainCase c;
    // Question i is worth i points: the best are the last ones.
    for (int i = 1; i <= row.pool; ++i)
      c.suspicion->Questions().Add(MakeQuestion("Q_Zusatz" + std::to_string(i), "Zusatzfrage " + std::to_string(i), i));
    c.next->Trigger().Add(Needs(row.trigger));
    PatientController* patient = Admit(c);
    const Ptr<AnamnesisData> record = AutoSolver::GetNecessaryAnamnesis(patient, row.npc);
    ASSERT_NE(record, nullptr);
    std::vector<std::string> expected;
    for (int i = 0; i < row.expected; ++i) expected.push_back("Q_Zusatz" + std::to_string(row.pool - i));
    EXPECT_EQ(QuestionIds(record), expected);
  }
}

TEST_F(AutoSolverTest, TheAnamnesisRecordHoldsTheCatalogueTextsOfQuestionsNotAskedBefore) {
  ChestPainCase c;
  c.suspicion->Questions().Add(
      MakeQuestion("Q_Beginn", "Seit wann haben Sie die Beschwerden?", 20, "Seit etwa zwei Stunden, in Ruhe."));
  c.next->Questions().Add(Id("Q_Schmerzort"));
  c.next->Questions().Add(Id("Q_Beginn"));
  c.next->Questions().Add(Id("Q_Unbekannt"));
  PatientController* patient = Admit(c);
  patient->AskQuestion("Q_Beginn", player);
  GameSeconds(3);
  LogCapture log;

  const Ptr<AnamnesisData> record = AutoSolver::GetNecessaryAnamnesis(patient, false);

  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ID(), "NPCAnamnesis");
  EXPECT_EQ(record->Name(), "Anamnese");
  EXPECT_EQ(record->StartTime(), clock->TimeStamp());
  EXPECT_EQ(QuestionIds(record), std::vector<std::string>{"Q_Schmerzort"}) << "asked before: never again";
  EXPECT_EQ(record->Questions.front()->Question(), "Wo genau sitzt der Schmerz?");
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Autosolver.GetNecessaryAnamnesis(): Question with ID: Q_Unbekannt "
                           "could not be found in MedData. Skipping"));
}

TEST_F(AutoSolverTest, CompletingTheAnamnesisAsksEveryQuestionAndFilesTheRecord) {
  ChestPainCase c;
  c.suspicion->Questions().Add(
      MakeQuestion("Q_Beginn", "Seit wann haben Sie die Beschwerden?", 20, "Seit etwa zwei Stunden, in Ruhe."));
  c.next->Questions().Add(Id("Q_Beginn"));
  PatientController* patient = Admit(c);

  AutoSolver::CompleteAnamnesis(patient, colleague, true);

  ASSERT_EQ(Stay(patient).Anamnesis.size(), 1u);
  const Ptr<AnamnesisData>& record = Stay(patient).Anamnesis.front();
  ASSERT_EQ(QuestionIds(record), std::vector<std::string>{"Q_Beginn"});
  EXPECT_EQ(record->Questions.front()->Answer(), "Seit etwa zwei Stunden, in Ruhe.");
  // Asked now, so the next call finds nothing left and files nothing.
  AutoSolver::CompleteAnamnesis(patient, colleague, true);
  EXPECT_EQ(Stay(patient).Anamnesis.size(), 1u);
}

// ---- Examinations, treatments, labs, drugs ----------------------------------------------------

TEST_F(AutoSolverTest, ExaminationsAndTreatmentsAreCopiesOfWhatIsNotOrderedYet) {
  ChestPainCase c;
  c.next->Examinations().Add(Id("Exa_Auskultation"));
  c.next->Examinations().Add(Id("Kon_Kardiologie"));
  c.next->Examinations().Add(Id("Exa_EKG"));
  c.next->Examinations().Add(Id("Exa_Unbekannt"));
  c.next->Treatments().Add(Id("Tr_Monitor"));
  c.next->Treatments().Add(Id("Tr_Sauerstoff"));
  c.next->Treatments().Add(Id("Tr_Unbekannt"));
  PatientController* patient = Admit(c);
  // The EKG runs already, the monitor is finished.
  Stay(patient).OngoingActions.push_back(Act("Exa_EKG", "90", ActionStates::InProgress));
  Stay(patient).FinishedActions.push_back(Act("Tr_Monitor", "91", ActionStates::Completed));
  LogCapture log;

  const auto examinations = AutoSolver::GetNecessaryExamination(patient);
  const auto treatments = AutoSolver::GetNecessaryTreatments(patient);

  ASSERT_TRUE(examinations.has_value());
  EXPECT_EQ(IdsOf(*examinations), (std::vector<std::string>{"Exa_Auskultation", "Kon_Kardiologie"}));
  EXPECT_NE(examinations->front(), catalogue->Examinations.front()) << "a copy";
  EXPECT_EQ(examinations->front()->Name(), "Auskultation des Herzens");
  EXPECT_EQ((*examinations)[1]->Practitioner(), Practitioners::Specialist);
  ASSERT_TRUE(treatments.has_value());
  EXPECT_EQ(IdsOf(*treatments), std::vector<std::string>{"Tr_Sauerstoff"});
  EXPECT_NE(treatments->front(), catalogue->NonMedicinalTreatments[1]);
  // Ids the catalogue lacks are skipped, with a case error each.
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           CaseError("[AutoSolver] The catalogue has no examination [Exa_Unbekannt]. Skipping")));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, CaseError("[AutoSolver] The catalogue has no treatment [Tr_Unbekannt]. Skipping")));
}

TEST_F(AutoSolverTest, ALabValueAlreadyOrderedSinglyOrInAProfileIsNotOrderedAgain) {
  enum class Where { Outstanding, Ongoing, Finished };
  struct Row {
    const char* what;
    bool inProfile;
    Where where;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"troponin ordered singly, waiting", false, Where::Outstanding, {"Prof_Blutbild"}},
      {"troponin ordered singly, running", false, Where::Ongoing, {"Prof_Blutbild"}},
      {"the blood count's haemoglobin done in its profile", true, Where::Finished, {"Lab_Troponin"}},
      {"the blood count's haemoglobin running in its profile", true, Where::Ongoing, {"Lab_Troponin"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChestPainCase c;
    LabResults(c);
    c.next->Labs().Add(Id("Lab_Troponin"));
    c.next->Labs().Add(Id("Lab_Hb"));
    PatientController* patient = Admit(c);
    auto earlier = std::make_shared<LabExamination>();
    earlier->SetRuntimeID(std::string("77"));
    if (row.inProfile) {
      auto profile = std::make_shared<LabProfileMeasurement>();
      profile->ID = std::string("Prof_Blutbild");
      profile->Labs.push_back(std::make_shared<LabMeasurement>(Str("Lab_Hb"), 15, Str("14,1 g/dl"), 3));
      earlier->Profiles.push_back(profile);
    } else {
      earlier->Labs.push_back(std::make_shared<LabMeasurement>(Str("Lab_Troponin"), 30, Str("0,42 ng/ml"), 25));
    }
    ERHistory& stay = Stay(patient);
    (row.where == Where::Outstanding ? stay.OutstandingActions
     : row.where == Where::Ongoing   ? stay.OngoingActions
                                     : stay.FinishedActions)
        .push_back(earlier);
    const auto orders = AutoSolver::GetNecessaryLab(patient);
    ASSERT_TRUE(orders.has_value());
    EXPECT_EQ(IdsOf(*orders), row.expected);
  }
}

TEST_F(AutoSolverTest, AValueFoundOnlyInAProfileIsOrderedAsTheWholeProfile) {
  ChestPainCase c;
  LabResults(c);
  c.next->Labs().Add(Id("Lab_Leukozyten"));
  c.next->Labs().Add(Id("Lab_Troponin"));
  PatientController* patient = Admit(c);
  LogCapture log;

  const auto orders = AutoSolver::GetNecessaryLab(patient);

  ASSERT_TRUE(orders.has_value());
  ASSERT_EQ(orders->size(), 2u);
  const LabExamination& profileOrder = *orders->front();
  EXPECT_EQ(profileOrder.ID(), "Prof_Blutbild");
  EXPECT_EQ(profileOrder.Name(), "Labor");
  EXPECT_EQ(profileOrder.Practitioner(), Practitioners::Lab);
  EXPECT_EQ(profileOrder.ActionType(), ActionTypes::Lab);
  EXPECT_TRUE(profileOrder.Concurrent());
  EXPECT_TRUE(profileOrder.DisallowCancel());
  EXPECT_TRUE(profileOrder.Labs.empty());
  ASSERT_EQ(profileOrder.Profiles.size(), 1u);
  const LabProfileMeasurement& profile = *profileOrder.Profiles.front();
  EXPECT_EQ(profile.ID, "Prof_Blutbild");
  std::vector<std::string> values;
  std::vector<std::string> texts;
  for (const auto& m : profile.Labs) {
    values.push_back(m->ID.value_or(""));
    texts.push_back(m->Result.value_or(""));
    EXPECT_EQ(m->TimeLeft, m->Duration);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"Lab_Hb", "Lab_Leukozyten", "Lab_Thrombozyten"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"14,1 g/dl", "9,8 /nl", "251 /nl"}));
  EXPECT_EQ(profile.Costs, 9);
  EXPECT_EQ(profile.Duration, 25);
  EXPECT_EQ(profile.TimeLeft, 25);
  EXPECT_EQ(profileOrder.Costs(), 9);
  EXPECT_EQ(profileOrder.Duration(), 25);

  const LabExamination& single = *(*orders)[1];
  EXPECT_EQ(single.ID(), "Lab_Troponin");
  ASSERT_EQ(single.Labs.size(), 1u);
  EXPECT_EQ(single.Labs.front()->Result, "0,42 ng/ml");
  EXPECT_EQ(single.Labs.front()->TimeLeft, 30);
  EXPECT_EQ(single.Costs(), 25);
  EXPECT_EQ(single.Duration(), 30);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(AutoSolverTest, EachLabQueryThatFindsMissingValuesUsesUpRunTimeIDs) {
  ChestPainCase c;
  LabResults(c);
  c.next->Labs().Add(Id("Lab_Troponin"));
  c.next->Labs().Add(Id("Lab_Hb"));
  PatientController* patient = Admit(c);
  const auto first = AutoSolver::GetNecessaryLab(patient);
  const auto second = AutoSolver::GetNecessaryLab(patient);
  ASSERT_TRUE(first.has_value() && second.has_value());
  std::vector<std::string> ids;
  for (const auto* list : {&*first, &*second})
    for (const auto& order : *list) ids.push_back(order->RuntimeID().value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(ManagerOf(patient)->IDCounter, 4);
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty()) << "a query orders nothing";
}

TEST_F(AutoSolverTest, LabValuesNobodyCanOrderOrWithoutResultAreReportedAndStillReturned) {
  ChestPainCase c;
  // CRP has no result in this case.
  c.next->Labs().Add(Id("Lab_Exotisch"));
  c.next->Labs().Add(Id("Lab_CRP"));
  PatientController* patient = Admit(c);
  LogCapture log;

  const auto orders = AutoSolver::GetNecessaryLab(patient);

  ASSERT_TRUE(orders.has_value());
  ASSERT_EQ(IdsOf(*orders), (std::vector<std::string>{"Lab_Exotisch", "Lab_CRP"}));
  const LabExamination& empty = *orders->front();
  EXPECT_TRUE(empty.Labs.empty());
  EXPECT_TRUE(empty.Profiles.empty());
  EXPECT_EQ(empty.Duration(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, CaseError("[AutoSolver] Hier wird ein Lab-Wert [Lab_Exotisch] verlangt, "
                                                      "der nicht einzeln abgefragt werden kann und in keinem Profil "
                                                      "vorkommt!")));
  EXPECT_TRUE(log.Contains(LogLevel::Error, CaseError("Something went wrong here. The LabExam has a 0s duration.")));
  const LabExamination& crp = *(*orders)[1];
  ASSERT_EQ(crp.Labs.size(), 1u);
  EXPECT_EQ(crp.Labs.front()->Result, "");
  EXPECT_EQ(crp.Duration(), 20);
  EXPECT_TRUE(log.Contains(
      LogLevel::Error, CaseError("[AutoSolver] There is no result for the lab value [Lab_CRP]; its text stays empty")));
}

TEST_F(AutoSolverTest, DrugsAreTheFirstBestOfARequiredGroupAndTheLastBestOfATriggeredOne) {
  struct Row {
    const char* what;
    bool required;      // the transition requires the group "ACS"
    bool triggered;     // the visited state's group "Antikoagulation" is named by a trigger
    bool nitroOrdered;  // nitroglycerin was given before
    std::vector<std::string> expected;
    std::vector<bool> registered;
  };
  const Row rows[] = {
      {"a required group of 10, 30, 30 points", true, false, false, {"Med_ASS"}, {true}},
      {"a triggered group of 10, 30, 30 points", false, true, false, {"Med_Heparin"}, {false}},
      {"both: the triggered drug follows", true, true, false, {"Med_ASS", "Med_Heparin"}, {true, false}},
      {"a required group with a drug ordered already", true, false, true, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChestPainCase c;
    const std::vector<Ptr<DrugCondition>> doses{Dose("Med_Nitro", 10), Dose("Med_ASS", 30, 2),
                                                Dose("Med_Heparin", 30, 3)};
    if (row.required) c.next->RequiredMedication().Add(MedGroup("ACS", doses));
    c.suspicion->RequiredMedication().Add(MedGroup("Antikoagulation", doses));
    if (row.triggered) c.next->Trigger().Add(Needs("Trigger_Medikation_Antikoagulation"));
    PatientController* patient = Admit(c);
    if (row.nitroOrdered) Stay(patient).FinishedActions.push_back(Act("Med_Nitro", "50", ActionStates::Completed));

    const auto drugs = AutoSolver::GetNecessaryMedicinalTreatments(patient);

    ASSERT_TRUE(drugs.has_value());
    EXPECT_EQ(IdsOf(*drugs), row.expected);
    for (std::size_t i = 0; i < drugs->size() && i < row.registered.size(); ++i) {
      EXPECT_EQ(!(*drugs)[i]->RuntimeID().value_or("").empty(), row.registered[i]) << i;
      EXPECT_EQ((*drugs)[i]->Amount(), (*drugs)[i]->ID() == "Med_ASS" ? 2 : 3);
    }
  }
}

TEST_F(AutoSolverTest, ATriggeredDrugReplacesTheSameDrugOfARequiredGroup) {
  ChestPainCase c;
  c.next->RequiredMedication().Add(MedGroup("Gerinnung", {Dose("Med_Heparin", 30, 1)}));
  c.suspicion->RequiredMedication().Add(MedGroup("Antikoagulation", {Dose("Med_Heparin", 30, 3)}));
  c.next->Trigger().Add(Needs("Trigger_Medikation_Antikoagulation"));
  c.next->RequiredMedication().Add(MedGroup("Nitrat", {Dose("Med_Unbekannt", 20)}));
  PatientController* patient = Admit(c);
  LogCapture log;

  const auto drugs = AutoSolver::GetNecessaryMedicinalTreatments(patient);

  ASSERT_TRUE(drugs.has_value());
  ASSERT_EQ(IdsOf(*drugs), std::vector<std::string>{"Med_Heparin"});
  EXPECT_EQ(drugs->front()->Amount(), 3) << "the triggered copy";
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, CaseError("[AutoSolver] The catalogue has no drug [Med_Unbekannt]. Skipping")));
}

// ---- Diagnosis and transfers ------------------------------------------------------------------

TEST_F(AutoSolverTest, TheCorrectDiagnosisIsTheBestScoredAmongEqualsTheLaterAndOnlyWhileNoneIsStated) {
  ChestPainCase c;
  // Every visited main diagnosis answers 300 points: the later in state
  // order wins. The end state's is not visited: no result, it ranks last.
  c.suspicion->MainDiagnoses().Add(amtest::Result("Dia_AP", "Angina pectoris", 300));
  c.suspicion->MainDiagnoses().Add(amtest::Result("Dia_NSTEMI", "NSTEMI", 300));
  c.treated->MainDiagnoses().Add(amtest::Result("Dia_STEMI", "STEMI", 300));
  c.next->Trigger().Add(Needs("Trigger_CorrectDiagnosis"));
  PatientController* patient = Admit(c);
  LogCapture log;

  const Ptr<ActionResult> diagnosis = AutoSolver::GetCorrectDiagnosis(patient);

  ASSERT_NE(diagnosis, nullptr);
  EXPECT_EQ(diagnosis->ActionID(), "Dia_NSTEMI");
  EXPECT_NE(diagnosis, c.suspicion->MainDiagnoses()[1]) << "a copy";
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           CaseError("[AutoSolver] There is no result for the diagnosis [Dia_STEMI]; it ranks last")));
  ASSERT_NE(AutoSolver::GetNecessaryDiagnosis(patient, true), nullptr);
  EXPECT_EQ(AutoSolver::GetNecessaryDiagnosis(patient, true)->ActionID(), "Dia_NSTEMI");
  Stay(patient).MainDiagnosis = std::string("Dia_AP");
  EXPECT_EQ(AutoSolver::GetNecessaryDiagnosis(patient, false), nullptr);
}

TEST_F(AutoSolverTest, WithoutTheDiagnosisTriggerOnlyTheUnconditionalQueryAnswers) {
  ChestPainCase c;
  c.suspicion->MainDiagnoses().Add(amtest::Result("Dia_NSTEMI", "NSTEMI", 300));
  PatientController* patient = Admit(c);
  EXPECT_EQ(AutoSolver::GetNecessaryDiagnosis(patient, true), nullptr);
  ASSERT_NE(AutoSolver::GetNecessaryDiagnosis(patient, false), nullptr);
}

TEST_F(AutoSolverTest, TransfersSortByTheirCurrentPointsThoseWithoutResultFirst) {
  ChestPainCase c;
  c.suspicion->TransferResults().Add(amtest::Result("Kardiologie", "Kardiologie", 100));
  c.suspicion->TransferResults().Add(amtest::Result("Release", "Entlassung", -50));
  c.suspicion->TransferResults().Add(amtest::Result("Normalstation", "Normalstation", 20));
  c.treated->TransferResults().Add(amtest::Result("Intensivstation", "Intensivstation", 500));
  PatientController* patient = Admit(c);
  LogCapture log;
  std::vector<std::string> order;
  for (const auto& r : AutoSolver::GetCorrectTransfers(patient)) order.push_back(r->ActionID().value_or(""));
  EXPECT_EQ(order, (std::vector<std::string>{"Intensivstation", "Release", "Normalstation", "Kardiologie"}));
  EXPECT_TRUE(log.Contains(
      LogLevel::Error, CaseError("[AutoSolver] There is no result for the transfer [Intensivstation]; it ranks last")));
}

// ---- Treating ---------------------------------------------------------------------------------

// The needs of the chest-pain transition: a question, an examination of the
// doctor and one of the nurse, a lab value, the diagnosis, a treatment and
// aspirin.
void FullNeeds(ChestPainCase& c) {
  c.suspicion->Questions().Add(MakeQuestion("Q_Schmerzort", "Wo genau sitzt der Schmerz?", 20,
                                            "Hinter dem Brustbein, es zieht in den linken Arm."));
  c.suspicion->MainDiagnoses().Add(amtest::Result("Dia_NSTEMI", "NSTEMI", 300));
  c.suspicion->RequiredMedication().Add(MedGroup("ACS", {Dose("Med_ASS", 30)}));
  c.next->Questions().Add(Id("Q_Schmerzort"));
  c.next->Examinations().Add(Id("Exa_Auskultation"));
  c.next->Examinations().Add(Id("Exa_EKG"));
  c.next->Labs().Add(Id("Lab_Troponin"));
  c.next->Treatments().Add(Id("Tr_Sauerstoff"));
  c.next->RequiredMedication().Add(MedGroup("ACS", {Dose("Med_ASS", 30)}));
}

TEST_F(AutoSolverTest, TreatingAllAtOnceOrdersEveryNeedOfTheTransitionAndWaitsUntilItIsDone) {
  ChestPainCase c;
  FullNeeds(c);
  LabResults(c);
  PatientController* patient = Admit(c);
  LogCapture log;

  AutoSolver::TreatPatient(patient, player, false);

  ERHistory& stay = Stay(patient);
  ASSERT_EQ(stay.Anamnesis.size(), 1u);
  EXPECT_EQ(stay.Anamnesis.front()->Questions.front()->Answer(), "Hinter dem Brustbein, es zieht in den linken Arm.");
  EXPECT_EQ(IdsOf(stay.OngoingActions), (std::vector<std::string>{"Exa_Auskultation", "Lab_Troponin"}));
  EXPECT_EQ(IdsOf(stay.OutstandingActions), (std::vector<std::string>{"Exa_EKG", "Tr_Sauerstoff", "Med_ASS"}));
  EXPECT_EQ(stay.MainDiagnosis, "Dia_NSTEMI");
  for (const auto* list : {&stay.OngoingActions, &stay.OutstandingActions})
    for (const auto& action : *list) EXPECT_EQ(action->OrderedBy().value_or(action->DoneBy().value_or("")), player->ID);
  const Ptr<ActionData>& aspirin = stay.OutstandingActions.back();
  ASSERT_NE(aspirin->Result(), nullptr);
  EXPECT_EQ(aspirin->Result()->Text(), "Med_ASS wurde verabreicht.");
  EXPECT_FALSE(log.Contains(LogLevel::Error, "The action.RuntimeID is not null or empty!"));
  // The all-at-once pass closes with the case error.
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, CaseError(std::string("[AutoSolver] Could not find a valid treatment for: ") +
                                              kCaseName + " in State [" + kSuspicionName + "]")));

  // While anything is queued or running the next pass does nothing.
  const std::int32_t ids = ManagerOf(patient)->IDCounter;
  AutoSolver::TreatPatient(patient, player, false);
  EXPECT_EQ(ManagerOf(patient)->IDCounter, ids);
  EXPECT_EQ(stay.OutstandingActions.size(), 3u);
}

TEST_F(AutoSolverTest, TreatingOneActionAtATimeOrdersTheNextNeedAtEachCall) {
  ChestPainCase c;
  c.suspicion->Questions().Add(
      MakeQuestion("Q_Schmerzort", "Wo genau sitzt der Schmerz?", 20, "Hinter dem Brustbein."));
  c.suspicion->Questions().Add(
      MakeQuestion("Q_Beginn", "Seit wann haben Sie die Beschwerden?", 20, "Seit heute früh."));
  c.next->Questions().Add(Id("Q_Schmerzort"));
  c.next->Questions().Add(Id("Q_Beginn"));
  c.next->Examinations().Add(Id("Exa_Auskultation"));
  c.next->Examinations().Add(Id("Kon_Kardiologie"));
  c.next->Labs().Add(Id("Lab_Troponin"));
  LabResults(c);
  PatientController* patient = Admit(c);
  patient->SetAttendingDoctor(colleague);
  ERHistory& stay = Stay(patient);
  const auto finishAll = [&] {
    for (const Ptr<ActionData>& a : std::vector<Ptr<ActionData>>(stay.OngoingActions))
      ManagerOf(patient)->AddActionToCaseFile(a);
    for (const Ptr<ActionData>& a : std::vector<Ptr<ActionData>>(stay.OutstandingActions))
      ManagerOf(patient)->AddActionToCaseFile(a);
  };

  // First call: both questions at once, then the first examination only.
  AutoSolver::TreatPatient(patient, colleague, true);
  ASSERT_EQ(stay.Anamnesis.size(), 1u);
  EXPECT_EQ(QuestionIds(stay.Anamnesis.front()), (std::vector<std::string>{"Q_Schmerzort", "Q_Beginn"}));
  EXPECT_EQ(IdsOf(stay.OngoingActions), std::vector<std::string>{"Exa_Auskultation"});
  EXPECT_TRUE(stay.OutstandingActions.empty());
  finishAll();

  // Next call: the consult, queued for the specialists.
  AutoSolver::TreatPatient(patient, colleague, true);
  EXPECT_EQ(IdsOf(stay.OutstandingActions), std::vector<std::string>{"Kon_Kardiologie"});
  EXPECT_EQ(specialists.added.size(), 1u);
  EXPECT_EQ(stay.Anamnesis.size(), 1u);
  finishAll();

  // Then the lab.
  AutoSolver::TreatPatient(patient, colleague, true);
  EXPECT_EQ(IdsOf(stay.OngoingActions), std::vector<std::string>{"Lab_Troponin"});
}

TEST_F(AutoSolverTest, APatientOfAnotherDoctorBlockedOrBusyIsLeftAlone) {
  struct Row {
    const char* what;
    int situation;  // 0 other doctor, 1 blocked, 2 queued action, 3 running action
  };
  const Row rows[] = {{"attended by the colleague", 0},
                      {"blocked for characters", 1},
                      {"an action queued", 2},
                      {"an action running", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChestPainCase c;
    FullNeeds(c);
    PatientController* patient = Admit(c);
    ERHistory& stay = Stay(patient);
    if (row.situation == 0) patient->SetAttendingDoctor(colleague);
    if (row.situation == 1) patient->BlockNPCsFromTreating = true;
    if (row.situation == 2) stay.OutstandingActions.push_back(Act("Tr_Monitor", "70", ActionStates::Pending));
    if (row.situation == 3) stay.OngoingActions.push_back(Act("Tr_Monitor", "70", ActionStates::InProgress));
    const std::int32_t ids = ManagerOf(patient)->IDCounter;
    LogCapture log;
    AutoSolver::TreatPatient(patient, player, false);
    EXPECT_EQ(ManagerOf(patient)->IDCounter, ids);
    EXPECT_TRUE(stay.Anamnesis.empty());
    EXPECT_TRUE(platform::IsNullOrEmpty(stay.MainDiagnosis));
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
}

TEST_F(AutoSolverTest, WithoutDoctorNothingIsOrderedInNobodysName) {
  ChestPainCase c;
  FullNeeds(c);
  PatientController* patient = Admit(c);
  // An unattended patient: its doctor is none, as the one asked for.
  patient->SetAttendingDoctor(nullptr);
  LogCapture log;
  AutoSolver::TreatPatient(patient, nullptr, false);
  EXPECT_FALSE(AutoSolver::ReleasePatient(patient, nullptr));
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_TRUE(Stay(patient).Anamnesis.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "AutoSolver.TreatPatient(): there is no doctor for the patient [" +
                                                patient->ID + "]. Skipping"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "AutoSolver.ReleasePatient(): there is no doctor for the patient [" +
                                                patient->ID + "]. Skipping"));
}

TEST_F(AutoSolverTest, AtTheEndOfThePathOnlyADiagnosedPatientHasTheCorrectDiagnosisStated) {
  for (const bool diagnosed : {true, false}) {
    SCOPED_TRACE(diagnosed ? "a diagnosis was stated" : "none was stated");
    ChestPainCase c;
    // The case leads at once to its end state, which no transition leaves.
    c.toSuspicion->SetEndStateID(std::string("S2"));
    c.treated->MainDiagnoses().Add(amtest::Result("Dia_NSTEMI", "NSTEMI", 300));
    PatientController* patient = Admit(c);
    ASSERT_EQ(CurrentState(patient), "S2");
    if (diagnosed) Stay(patient).MainDiagnosis = std::string("Dia_AP");
    AutoSolver::TreatPatient(patient, player, false);
    const DE_Diagnosis* stated = patient->RuntimeData.LastOrDefault<DE_Diagnosis>(Any, true);
    if (diagnosed) {
      ASSERT_NE(stated, nullptr);
      EXPECT_EQ(stated->ActionID, "Dia_NSTEMI");
      EXPECT_EQ(stated->State, DE_Diagnosis::DiagnosisState::MAIN);
    } else {
      EXPECT_EQ(stated, nullptr);
    }
    EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  }
}

// ---- Release ----------------------------------------------------------------------------------

class AutoSolverReleaseTest : public AutoSolverTest {
protected:
  void SetUp() override {
    AutoSolverTest::SetUp();
    exit = MakeExitAndOutside(10.0f);
    Manager::GetManager<FinishedCasesManager>();
    EventManager::AddListener<kovant::PatientLeftHospital>(
        BWKDelegate([this](BWKEventArgs&) { ++departures; }, "departures"));
    Frames(1);
  }

  // A patient whose case has ended ("Versorgt"), lying in the bed of a new
  // ward and assigned to it, attended by the player's doctor.
  PatientController* EndedPatientInBed(ChestPainCase& c) {
    c.toSuspicion->SetEndStateID(std::string("S2"));
    PatientController* patient = Admit(c);
    ward = MakeWard("Behandlung", {"Bett 1"});
    bed = ward.beds.front();
    patient->SetBed(bed);
    patient->GetTransform()->SetParent(bed->MoveTargetPatient->GetTransform());
    registry->AssignToBed(patient, ward.room, "Bett 1");
    return patient;
  }

  static void Transfers(ChestPainCase& c) {
    c.treated->TransferResults().Add(amtest::Result("Normalstation", "Normalstation", 20));
    c.treated->TransferResults().Add(amtest::Result("Kardiologie", "Kardiologie", 100));
    c.treated->TransferResults().Add(amtest::Result("Release", "Entlassung", -50));
  }

  Exit* exit = nullptr;
  Ward ward;
  Bed* bed = nullptr;
  int departures = 0;
};

TEST_F(AutoSolverReleaseTest, AnEndedPatientWithOnlyConcurrentWorkIsTransferredToTheBestDestination) {
  ChestPainCase c;
  Transfers(c);
  PatientController* patient = EndedPatientInBed(c);
  ASSERT_EQ(CurrentState(patient), "S2");
  // A lab order runs beside everything else.
  auto lab = std::make_shared<LabExamination>();
  lab->SetID(std::string("Lab_Troponin"));
  lab->SetConcurrent(true);
  lab->SetDuration(30);
  ManagerOf(patient)->Register(lab);
  ManagerOf(patient)->PerformActionOnPatient(lab, player);
  ASSERT_EQ(Stay(patient).OngoingActions.size(), 1u);

  EXPECT_TRUE(AutoSolver::ReleasePatient(patient, player));
  EXPECT_EQ(Stay(patient).TransferTo, "Kardiologie");
  EXPECT_EQ(departures, 2) << "the registry's event and the solver's";
}

TEST_F(AutoSolverReleaseTest, APatientIsNotReleasedWhileAnythingHoldsItBack) {
  struct Row {
    const char* what;
    int situation;
  };
  const Row rows[] = {{"a non-concurrent action runs", 0},
                      {"an action is queued", 1},
                      {"the doctor's place is taken", 2},
                      {"the bed's external place is taken", 3},
                      {"the colleague attends", 4},
                      {"blocked for characters", 5},
                      {"no longer active", 6},
                      {"the case has not ended", 7},
                      {"no bed", 8},
                      {"a nurse stands at the bed", 9}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChestPainCase c;
    Transfers(c);
    if (row.situation == 7) c.toSuspicion->Trigger().Add(Needs(kSeniorTrigger));
    PatientController* patient = EndedPatientInBed(c);
    ERHistory& stay = Stay(patient);
    switch (row.situation) {
      case 0:
        stay.OngoingActions.push_back(Act("Exa_Auskultation", "60", ActionStates::InProgress));
        break;
      case 1:
        stay.OutstandingActions.push_back(Act("Tr_Monitor", "61", ActionStates::Pending));
        break;
      case 2:
        Occupy(bed->MoveTargetDoc.Get(), "Pfleger");
        break;
      case 3:
        Occupy(bed->MoveTargetExtern.Get(), "Träger");
        break;
      case 4:
        patient->SetAttendingDoctor(colleague);
        break;
      case 5:
        patient->BlockNPCsFromTreating = true;
        break;
      case 6:
        patient->SetPatientActive(false);
        break;
      case 8:
        patient->SetBed(nullptr);
        break;
      case 9:
        Occupy(bed->MoveTargetNurse.Get(), "Pflegerin")->GetGameObject()->AddComponent<amtest::StandingNurse>();
        ASSERT_EQ(bed->Staff().size(), 1u);
        break;
      default:
        break;
    }
    EXPECT_FALSE(AutoSolver::ReleasePatient(patient, player));
    EXPECT_TRUE(platform::IsNullOrEmpty(stay.TransferTo));
    EXPECT_EQ(departures, 0);
  }
}

TEST_F(AutoSolverReleaseTest, ACaseWithoutTransferResultsIsReleasedWithACaseError) {
  ChestPainCase c;
  PatientController* patient = EndedPatientInBed(c);
  LogCapture log;
  EXPECT_TRUE(AutoSolver::ReleasePatient(patient, player));
  EXPECT_EQ(Stay(patient).TransferTo, "Release");
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, std::string("Case [Thoraxschmerz] State [Versorgt]: [AutoSolver] The case [") +
                                        kCaseName + "] does not have a transfer destination set."));
}

TEST_F(AutoSolverReleaseTest, ATransferTheRegistryRefusesIsNoRelease) {
  ChestPainCase c;
  Transfers(c);
  PatientController* patient = EndedPatientInBed(c);
  exit->GetGameObject()->SetTag(std::string("Untagged"));
  LogCapture log;
  EXPECT_FALSE(AutoSolver::ReleasePatient(patient, player));
  EXPECT_EQ(departures, 0);
  EXPECT_FALSE(log.Texts(LogLevel::Error).empty()) << "the registry says why";
}

TEST_F(AutoSolverReleaseTest, TreatingAnEndedPatientReleasesIt) {
  ChestPainCase c;
  Transfers(c);
  PatientController* patient = EndedPatientInBed(c);
  AutoSolver::TreatPatient(patient, player, false);
  EXPECT_EQ(Stay(patient).TransferTo, "Kardiologie");
  EXPECT_TRUE(Stay(patient).Anamnesis.empty());
}

// ---- The auto-play ----------------------------------------------------------------------------

// Two treatment rooms "B" and "A" with one bed each, the ambulance bay with
// an emergency patient on its stretcher and the emergency doctor at it,
// and the solver.
class AutoSolverPlayTest : public AutoSolverTest {
protected:
  void SetUp() override {
    AutoSolverTest::SetUp();
    // The objects' names and order run against the rooms' names.
    roomB = MakeWard("Behandlung 1", {"B1"}, true, {}, {4.0f, 0.0f, 4.0f});
    roomB.room->RoomName = "B";
    roomA = MakeWard("Behandlung 2", {"A1"}, true, {}, {4.0f, 0.0f, -4.0f});
    roomA.room->RoomName = "A";
    bay = MakeRoom<AmbulanceWaitingRoom>("Liegendanfahrt", {}, {-6.0f, 0.0f, -6.0f});
    bay->GetGameObject()->SetTag(PatientManager::kAmbulanceBayTag);
    BedParking* place = MakeSpot(bay, "Liegend 1");
    stretcher = MakeBed("Bed 1", bay->GetTransform(), {-6.0f, 0.0f, -6.0f});
    GameObject* ambulancePos = GameObject::Create(TreatmentRoom::kAmbulancePosName);
    ambulancePos->GetTransform()->SetPosition({-10.0f, 0.0f, -4.0f});
    ambulancePos->AddComponent<MoveTarget>()->Target = ambulancePos->GetTransform();
    Frames(1);
    stretcher->RoomTarget = place;
    place->SetBedIsOnTheWay(stretcher);
    place->ReachedTarget(stretcher);
    ChestPainCase c;
    FullNeeds(c);
    emergency = Admit(c);
    emergency->SetBed(stretcher);
    emergency->GetTransform()->SetParent(stretcher->MoveTargetPatient->GetTransform());
    registry->UnassignedEmergencies.Add(emergency);
    // The care library's crew and its emergency doctor beside the stretcher,
    // travelling with it as the bay's job leaves it.
    RegisterCareContent();
    doc = CrewMember(AmbulanceWaitingRoom::kEmergencyDocTemplate);
    solver = MakeComponent<AutoSolver>("AutoSolver");
    Frames(1);
  }

  // A character of the template beside the stretcher, as its child, busy
  // with a long wait (so it neither leaves nor looks for work).
  NPC* CrewMember(const char* key) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(key, {-5.0f, 0.0f, -7.0f},
                                                              platform::engine::Quaternion::Identity(),
                                                              stretcher->MoveTargetNurse3->GetTransform());
    auto* npc = go->GetComponent<NPC>();
    npc->SetCurrentAction(std::make_shared<WaitAction>(100000));
    return npc;
  }

  // A patient of the chest-pain case lying in the ward's bed, assigned to it.
  PatientController* PatientIn(Ward& w) {
    ChestPainCase c;
    FullNeeds(c);
    PatientController* patient = Admit(c);
    patient->SetBed(w.beds.front());
    patient->GetTransform()->SetParent(w.beds.front()->MoveTargetPatient->GetTransform());
    registry->AssignToBed(patient, w.room, w.spots.front()->BedName);
    return patient;
  }

  Ward roomB;
  Ward roomA;
  AmbulanceWaitingRoom* bay = nullptr;
  Bed* stretcher = nullptr;
  PatientController* emergency = nullptr;
  NPC* doc = nullptr;
  AutoSolver* solver = nullptr;
};

TEST_F(AutoSolverPlayTest, OnlyABayPatientWithAnEmergencyDoctorOnItsStretcherIsMoved) {
  enum class Crew { Nobody, Nurse, EmergencyDoctor };
  // The one row that moves the patient comes last.
  const struct {
    const char* what;
    Crew crew;
    bool moved;
  } rows[] = {{"nobody on the stretcher", Crew::Nobody, false},
              {"a nurse on the stretcher, no emergency doctor", Crew::Nurse, false},
              {"an emergency doctor on the stretcher", Crew::EmergencyDoctor, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (doc != nullptr) Object::Destroy(doc->GetGameObject());
    doc = nullptr;
    Frames(1);
    if (row.crew == Crew::Nurse) doc = CrewMember(kNurseTemplate);
    if (row.crew == Crew::EmergencyDoctor) doc = CrewMember(AmbulanceWaitingRoom::kEmergencyDocTemplate);
    Frames(1);
    solver->Solve();
    const auto assignment = registry->GetAssignment(emergency);
    ASSERT_EQ(assignment != nullptr, row.moved);
    EXPECT_EQ(stretcher->IsExtern(), row.moved);
    EXPECT_EQ(registry->UnassignedEmergencies.Contains(emergency), !row.moved);
    if (!row.moved) continue;
    EXPECT_EQ(assignment->Room.Get(), roomA.room);
    // The hand-over found the emergency doctor through the care library's
    // crew: it left the stretcher and has the chain that wheels it on.
    EXPECT_EQ(doc->GetTransform()->Parent(), nullptr);
    const Ptr<NPCAction> next = doc->ReplacementAction ? doc->ReplacementAction : doc->currentAction;
    EXPECT_NE(std::dynamic_pointer_cast<ChainJob>(next), nullptr);
  }
}

TEST_F(AutoSolverPlayTest, TheBayPatientGoesToTheFirstRoomByNameWithAFreeBed) {
  solver->Solve();
  const auto assignment = registry->GetAssignment(emergency);
  ASSERT_NE(assignment, nullptr);
  EXPECT_EQ(assignment->Room.Get(), roomA.room);
  EXPECT_TRUE(stretcher->IsExtern());
  EXPECT_FALSE(registry->UnassignedEmergencies.Contains(emergency));
  // The bay patient is not in a treatment room yet: nothing is ordered.
  EXPECT_TRUE(Stay(emergency).OutstandingActions.empty());
}

TEST_F(AutoSolverPlayTest, TheBayStepAloneMovesTheBayPatientAndTreatsNobody) {
  PatientController* mine = PatientIn(roomB);
  solver->SolveBay();
  const auto assignment = registry->GetAssignment(emergency);
  ASSERT_NE(assignment, nullptr);
  EXPECT_EQ(assignment->Room.Get(), roomA.room);
  EXPECT_TRUE(stretcher->IsExtern());
  // The player's ready patient is left to the player.
  EXPECT_TRUE(Stay(mine).OutstandingActions.empty());
  EXPECT_TRUE(Stay(mine).Anamnesis.empty());
}

TEST_F(AutoSolverPlayTest, WithNoRoomFreeNoBayPatientMovesAndTheTreatmentPassStillRuns) {
  PatientController* inA = PatientIn(roomA);
  PatientController* inB = PatientIn(roomB);
  solver->Solve();
  EXPECT_EQ(registry->GetAssignment(emergency), nullptr);
  EXPECT_FALSE(stretcher->IsExtern());
  for (PatientController* patient : {inA, inB}) {
    EXPECT_EQ(IdsOf(Stay(patient).OutstandingActions),
              (std::vector<std::string>{"Exa_EKG", "Tr_Sauerstoff", "Med_ASS"}));
  }
}

TEST_F(AutoSolverPlayTest, ThePassTreatsOnlyThePlayersReadyPatients) {
  PatientController* mine = PatientIn(roomA);
  PatientController* theirs = PatientIn(roomB);
  theirs->SetAttendingDoctor(colleague);
  const std::vector<PatientController*> ready = AutoSolver::GetPatientsThatNeedTreatment({});
  EXPECT_EQ(ready, (std::vector<PatientController*>{mine, theirs}));
  solver->Solve();
  EXPECT_FALSE(Stay(mine).OutstandingActions.empty());
  EXPECT_TRUE(Stay(theirs).OutstandingActions.empty());
  EXPECT_TRUE(Stay(theirs).Anamnesis.empty());
}

TEST_F(AutoSolverPlayTest, OnlyPatientsArrivedInAStillBedOnAReadySpotOfATreatmentRoomWithACaseEngineNeedTreatment) {
  struct Row {
    const char* what;
    int situation;
    bool ready;
  };
  const Row rows[] = {{"lying in the room's bed", 0, true}, {"still on the way to the department", 1, false},
                      {"its bed moving", 2, false},         {"its bed's spot no longer ready", 3, false},
                      {"without case engine", 4, false},    {"without bed", 5, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Ward w = MakeWard("Behandlung 3", {"C1"}, true, {}, {-4.0f, 0.0f, 4.0f});
    PatientController* patient = nullptr;
    if (row.situation == 4) {
      ChestPainCase c;
      patient = MakePatientWith(c.Build());
      patient->SetBed(w.beds.front());
    } else {
      patient = PatientIn(w);
    }
    if (row.situation == 1) Stay(patient).TimeTillERArrival = 30;
    if (row.situation == 2) w.beds.front()->SetIsMoving(true);
    if (row.situation == 3) w.spots.front()->CurrentBed->Disconnect();
    if (row.situation == 5) patient->SetBed(nullptr);
    const std::vector<PatientController*> ready = AutoSolver::GetPatientsThatNeedTreatment({emergency, patient});
    EXPECT_EQ(ready, row.ready ? std::vector<PatientController*>{patient} : std::vector<PatientController*>{})
        << "the bay's patient never";
  }
}

TEST_F(AutoSolverTest, AStateSpecificAnswerIsTheStoredOneWhileItIsStillAnAnswerOfTheQuestion) {
  struct Row {
    const char* what;
    const char* stored;  // none: nullptr
    const char* expected;
  };
  const Row rows[] = {{"the stored answer is one of them", "Seit gestern Abend.", "Seit gestern Abend."},
                      {"the stored answer is none of them", "Schon immer.", "Seit heute früh."},
                      {"nothing stored yet", nullptr, "Seit heute früh."}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChestPainCase c;
    Ptr<QuestionData> question = MakeQuestion("Q_Beginn", "Seit wann haben Sie die Beschwerden?");
    question->Answers().Add(std::string("Seit heute früh."));
    if (row.stored != nullptr && std::string(row.stored) == "Seit gestern Abend.")
      question->Answers().Add(std::string("Seit gestern Abend."));
    c.suspicion->Questions().Add(question);
    PatientController* patient = Admit(c);
    if (row.stored != nullptr) Stay(patient).AnamnesisAnswers.SetItem("Q_Beginn", Str(std::string(row.stored)));
    // A draw now would give the first answer: the stored second one comes
    // back only when it is kept. With one answer the draw has no choice.
    std::uint64_t seed = 1;
    for (QuestionData::Generator().Seed(seed); QuestionData::Generator().Next(0, 2) != 0;)
      QuestionData::Generator().Seed(++seed);
    QuestionData::Generator().Seed(seed);
    EXPECT_EQ(AutoSolver::GetStateSpecificAnswer(patient, question), row.expected);
    const Str* now = Stay(patient).AnamnesisAnswers.Find("Q_Beginn");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(*now, row.expected);
  }
}

TEST_F(AutoSolverPlayTest, WithoutThePlayersDoctorThePassIsSkipped) {
  PatientController* unattended = PatientIn(roomA);
  unattended->SetAttendingDoctor(nullptr);
  doctors->Unregister(player);
  LogCapture log;
  solver->Solve();
  EXPECT_TRUE(Stay(unattended).OutstandingActions.empty());
  EXPECT_TRUE(Stay(unattended).Anamnesis.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "AutoSolver.Solve(): there is no player's doctor; no patient is treated"));
}

TEST_F(AutoSolverPlayTest, TheTimerPlaysEveryFiveGameSecondsOnlyWhileActive) {
  PatientController* patient = PatientIn(roomA);
  EXPECT_TRUE(solver->TimerRegistered());
  EXPECT_EQ(solver->Tick(0), TimeManager::CONTINUE);
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty()) << "not active";
  solver->Active = true;
  GameSeconds(4);
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  GameSeconds(2);
  EXPECT_FALSE(Stay(patient).OutstandingActions.empty());
}

// ---- A colleague doctor's visits ---------------------------------------------------------------

// A colleague doctor from its template beside the solver, visiting one
// patient of its own lying in a treatment room's bed.
class AutoSolverColleagueVisitTest : public AutoSolverTest {
protected:
  void SetUp() override {
    AutoSolverTest::SetUp();
    RegisterCareContent();
    MakeComponent<AutoSolver>("AutoSolver");
    Frames(1);
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kDoctorTemplate, {0.0f, 0.0f, 0.0f},
                                                              platform::engine::Quaternion::Identity(), nullptr);
    go->SetName("Dr. Kollegin");
    doctor = go->GetComponent<Doctor>();
    Frames(2);
  }

  // One whole visit of the doctor: it takes the patient and treats until
  // the visit has ended; true when it took this patient and ended.
  bool VisitOf(PatientController* patient) {
    doctor->readyForNextPatient = true;
    doctor->currentAction = nullptr;
    doctor->DoSomething();
    const auto visit = std::dynamic_pointer_cast<Doctor::DoctorJob>(doctor->currentAction);
    if (visit == nullptr || visit->Patient.Get() != patient) return false;
    const float modifier = clock->TIMEMODIFIER;
    clock->TIMEMODIFIER = 60.0f;
    for (int i = 0; i < 1500 && !visit->Finished(); ++i) Frames(1);
    clock->TIMEMODIFIER = modifier;
    return visit->State() == NPCActionStates::Completed;
  }

  Doctor* doctor = nullptr;
};

// Two questions, two examinations and a lab value: the first visit asks
// both questions and orders the first examination only, the next one
// (after it finished) the consult, the one after that the lab.
TEST_F(AutoSolverColleagueVisitTest, EachVisitOfAColleagueDoctorOrdersTheNextNeedOfTheCase) {
  ChestPainCase c;
  c.suspicion->Questions().Add(
      MakeQuestion("Q_Schmerzort", "Wo genau sitzt der Schmerz?", 20, "Hinter dem Brustbein."));
  c.suspicion->Questions().Add(
      MakeQuestion("Q_Beginn", "Seit wann haben Sie die Beschwerden?", 20, "Seit heute früh."));
  c.next->Questions().Add(Id("Q_Schmerzort"));
  c.next->Questions().Add(Id("Q_Beginn"));
  c.next->Examinations().Add(Id("Exa_Auskultation"));
  c.next->Examinations().Add(Id("Kon_Kardiologie"));
  c.next->Labs().Add(Id("Lab_Troponin"));
  LabResults(c);
  PatientController* patient = Admit(c);
  Ward w = MakeWard("Behandlung", {"B1"}, true, {}, {4.0f, 0.0f, 4.0f});
  patient->SetBed(w.beds.front());
  patient->GetTransform()->SetParent(w.beds.front()->MoveTargetPatient->GetTransform());
  registry->AssignToBed(patient, w.room, w.spots.front()->BedName);
  patient->SetAttendingDoctor(doctor);
  ERHistory& stay = Stay(patient);

  const struct {
    const char* name;
    std::vector<std::string> ongoing;
    std::vector<std::string> outstanding;
    std::size_t consults;  // jobs of the specialists
  } visits[] = {
      {"first visit: both questions and the first examination", {"Exa_Auskultation"}, {}, 0},
      {"second visit: the consult", {}, {"Kon_Kardiologie"}, 1},
      {"third visit: the lab value", {"Lab_Troponin"}, {}, 1},
  };
  for (const auto& v : visits) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(VisitOf(patient));
    ASSERT_EQ(stay.Anamnesis.size(), 1u) << "the questions are asked once";
    EXPECT_EQ(QuestionIds(stay.Anamnesis.front()), (std::vector<std::string>{"Q_Schmerzort", "Q_Beginn"}));
    EXPECT_EQ(IdsOf(stay.OngoingActions), v.ongoing);
    EXPECT_EQ(IdsOf(stay.OutstandingActions), v.outstanding);
    EXPECT_EQ(specialists.added.size(), v.consults);
    // What was ordered is done before the next visit.
    for (const Ptr<ActionData>& a : std::vector<Ptr<ActionData>>(stay.OngoingActions))
      ManagerOf(patient)->AddActionToCaseFile(a);
    for (const Ptr<ActionData>& a : std::vector<Ptr<ActionData>>(stay.OutstandingActions))
      ManagerOf(patient)->AddActionToCaseFile(a);
  }
  EXPECT_EQ(patient->AttendingDoctor(), doctor);
}

}  // namespace
