/*
 * Plays small cases through the case engine, hands them to FinishedCasesManager::AddFinishedCase
 * and checks the result sheet attached to the case data. PlayedCase supplies the patient, the
 * state machine and the stay record; a test adds graded steps, a diagnosis or a transfer target
 * before the hand-over, since the sheet is rated from the stay at that point. Other tests hand
 * over cases that lack a part the rating needs. The last ones send the list through Save and Load,
 * where a case travels as XML text without its sheet.
 */
#include "game/core/FinishedCasesManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/XmlData.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ScoreRecords.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "scripting/caseengine/tests/EngineTestSupport.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;

namespace {

// A graded step of the stay record.
Ptr<ScoreData> Step(ActionTypes type, Correctness grade) {
  auto step = std::make_shared<ScoreData>();
  // All steps share one ID; the tests tell them apart by action type and grade.
  step->SetID(std::string("Schritt"));
  step->SetActionType(type);
  step->SetCorrect(grade);
  return step;
}

// A played case: main machine "Haupt" S0 -(T1 at once)-> S1, the case
// engine stepped once (so both states were visited) and dropped again, as
// when the patient leaves. S0 holds the main diagnosis DG_PNEU, S1 the
// differential diagnosis DG_COPD.
struct PlayedCase : enginetest::Harness {
  Ptr<StateData> s0 = enginetest::State("S0", "Aufnahme");
  Ptr<StateData> s1 = enginetest::State("S1", "Station");
  // Kept as a member so that a test can read its points again after the rating and find the same
  // 120.
  Ptr<ActionResult> differential = enginetest::Result("DG_COPD", 120);

  // The order matters: the states get their transition and diagnoses before the machine is
  // assembled and built, and one Update then moves it from S0 to S1. A test that needs more than
  // this adds it to the stay afterwards.
  explicit PlayedCase(const std::string& name = "Pneumonie") {
    data = enginetest::NewCase(name);
    // The patient ID follows the case name, so "Synkope" gives "P_Synkope". The save game test
    // uses this to match each loaded patient with its case.
    Patient().SetPatientID(std::string("P_") + name);
    enginetest::Transition(s0, "T1", "S1");
    s0->MainDiagnoses().Add(enginetest::Result("DG_PNEU", 300));
    s1->DifferentialDiagnoses().Add(differential);
    machines = {enginetest::Machine("Haupt", s0, {s1}, true)};
    Build(0);
    engine->Update(1);
    // Only the engine goes. The machines keep their run-time data, so the current state can still
    // be read as "S1" after the hand-over.
    engine.reset();
  }
  void Grade(std::initializer_list<std::pair<ActionTypes, Correctness>> steps) {
    // Appends to the stay, so repeated calls form one history with the oldest step first.
    for (const auto& [type, grade] : steps) Stay().Score.push_back(Step(type, grade));
  }
};

class FinishedCasesManagerTest : public ::testing::Test {
protected:
  void SetUp() override { manager = GameObject::Create("FinishedCasesManager")->AddComponent<FinishedCasesManager>(); }
  void TearDown() override { Engine::Reset(); }

  // The sheet of the case just added.
  const CaseResultData& Sheet() {
    EXPECT_FALSE(manager->FinishedCases.empty());
    const Ptr<CaseResultData>& sheet = manager->FinishedCases.back()->CaseResult();
    EXPECT_NE(sheet, nullptr);
    // The function returns a reference, so a case without a sheet needs an object that outlives
    // the call. The failed expectation above still marks the test as failed.
    static const CaseResultData none;
    return sheet ? *sheet : none;
  }
  // A second manager in place of the first, as a new scenario has.
  FinishedCasesManager* Replace() {
    platform::engine::Object::Destroy(manager->GetGameObject());
    // One frame passes after Destroy, before a manager of the same name is created.
    Engine::Step(0.02);
    manager = GameObject::Create("FinishedCasesManager")->AddComponent<FinishedCasesManager>();
    return manager;
  }

  FinishedCasesManager* manager = nullptr;
};

TEST_F(FinishedCasesManagerTest, AFinishedCaseGetsASheetRatedFromItsStay) {
  PlayedCase played;
  played.Grade({{ActionTypes::Anamnesis, Correctness::Correct},
                {ActionTypes::Examination, Correctness::Perfect},
                {ActionTypes::Examination, Correctness::Wrong},
                {ActionTypes::Treatment, Correctness::VeryWrong},
                {ActionTypes::Transfer, Correctness::Correct}});
  played.Stay().MainDiagnosis = std::string("DG_PNEU");
  played.Stay().TransferTo = std::string("Normalstation");
  LogCapture log;

  manager->AddFinishedCase(played.Container());

  ASSERT_EQ(manager->FinishedCases.size(), 1u);
  // The list holds the same data object and no copy, so the sheet can be read from the played case
  // too.
  EXPECT_EQ(manager->FinishedCases[0], played.data);
  const CaseResultData& sheet = Sheet();
  EXPECT_EQ(platform::TextOf(sheet.PatientID()), "P_Pneumonie");
  EXPECT_TRUE(sheet.CaseFinished());
  // One good step out of one gives 3 * 1 / 1 = 3. The very wrong treatment lowers none of the
  // scores checked here.
  EXPECT_EQ(sheet.AnamnesisScore()->Points(), 3);
  EXPECT_EQ(sheet.PhysicalExamScore()->Points(), 2);  // 1.5 rounds to the even 2
  EXPECT_EQ(sheet.TransferScore()->Points(), 3);
  EXPECT_EQ(sheet.DiagnosisScore()->Points(), 3);
  EXPECT_EQ(sheet.CaseCompletedScore()->Points(), 3);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  // The played machine stays where the patient left it.
  EXPECT_EQ(played.machines[0]->RuntimeData()->CurrentStateID, "S1");
}

// The stars are 3 * good / (good + bad), rounded to the nearest whole number with halves going to
// the even one: 5 good and 1 bad give 2.5 and so 2, 1 good and 5 bad give 0.5 and so 0. Neutral
// steps stay out of the divisor: 2 good, 1 bad and 4 neutral give 6 / 3 = 2, whereas counting them
// would give 6 / 7 and so 1. Without any good or bad step the divisor would be zero, and the
// result is 0.
TEST_F(FinishedCasesManagerTest, EachCategoryRatesThreeTimesItsShareOfGoodSteps) {
  const struct {
    const char* name;
    int good;
    int bad;
    int neutral;
    int stars;
  } rows[] = {
      {"nothing graded", 0, 0, 0, 0},  {"neutral only", 0, 0, 2, 0},     {"all good", 2, 0, 0, 3},
      {"all bad", 0, 3, 0, 0},         {"1.5 to even", 1, 1, 0, 2},      {"1.125", 3, 5, 0, 1},
      {"0.5 to even", 1, 5, 0, 0},     {"2.5 to even", 5, 1, 0, 2},      {"neutral aside", 2, 1, 4, 2},
      {"0.75", 1, 3, 0, 1},
  };
  // The pointer to the getter lets one loop check the score of the category under test and those
  // of the other two.
  const struct {
    ActionTypes type;
    const Ptr<StarRatingData>& (CaseResultData::*rating)() const;
  } categories[] = {{ActionTypes::Anamnesis, &CaseResultData::AnamnesisScore},
                    {ActionTypes::Examination, &CaseResultData::PhysicalExamScore},
                    {ActionTypes::Transfer, &CaseResultData::TransferScore}};
  for (const auto& category : categories) {
    // The manager is not cleared between rows, so its list grows with each one; Sheet() reads the
    // last entry for that reason.
    for (const auto& row : rows) {
      SCOPED_TRACE(::testing::Message() << row.name << " as " << static_cast<int>(category.type));
      PlayedCase played;
      // Both good and both bad grades count alike; other kinds of steps not at all.
      for (int i = 0; i < row.good; ++i)
        played.Stay().Score.push_back(Step(category.type, i % 2 ? Correctness::Perfect : Correctness::Correct));
      // Odd indices take the stronger grade, so three bad steps are Wrong, VeryWrong and Wrong.
      for (int i = 0; i < row.bad; ++i)
        played.Stay().Score.push_back(Step(category.type, i % 2 ? Correctness::VeryWrong : Correctness::Wrong));
      for (int i = 0; i < row.neutral; ++i) played.Stay().Score.push_back(Step(category.type, Correctness::Neutral));
      // One good and one bad step of other kinds. If they counted, the row "nothing graded" would
      // get 1.5 and so 2 stars instead of 0.
      played.Grade({{ActionTypes::Lab, Correctness::Correct}, {ActionTypes::Diagnosis, Correctness::Wrong}});

      manager->AddFinishedCase(played.Container());

      const CaseResultData& sheet = Sheet();
      // The other two categories have no steps of their own and must stay at 0.
      for (const auto& other : categories)
        EXPECT_EQ((sheet.*other.rating)()->Points(), other.type == category.type ? row.stars : 0);
    }
  }
}

// The last graded Transfer step alone decides whether the case is finished: Wrong then Perfect
// finishes it, Correct then Wrong does not, and a neutral grade is not enough. Completed gives 3
// stars to a finished case, but 0 if the patient died or went to the morgue.
TEST_F(FinishedCasesManagerTest, TheDepartureDecidesWhetherTheCaseIsFinishedAndCompleted) {
  using Alive = PatientData::AliveState;
  const struct {
    const char* name;
    std::vector<Correctness> departures;  // graded Transfer steps, oldest first
    Alive alive;
    const char* transferTo;
    bool finished;
    int completed;
  } rows[] = {
      {"no departure graded", {}, Alive::Alive, "Release", false, 0},
      {"released right", {Correctness::Correct}, Alive::Alive, "Release", true, 3},
      {"the last departure counts", {Correctness::Wrong, Correctness::Perfect}, Alive::Alive, "OP", true, 3},
      {"a wrong last departure", {Correctness::Correct, Correctness::Wrong}, Alive::Alive, "OP", false, 0},
      {"a neutral departure", {Correctness::Neutral}, Alive::Alive, "Release", false, 0},
      {"resuscitated to intensive care", {Correctness::Correct}, Alive::Resuscitated, "Intensivstation", true, 3},
      {"died", {Correctness::Correct}, Alive::Dead, "Release", true, 0},
      {"to the morgue", {Correctness::Correct}, Alive::Alive, "Morgue", true, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PlayedCase played;
    played.Grade({{ActionTypes::Anamnesis, Correctness::Correct}});
    for (Correctness grade : row.departures) played.Grade({{ActionTypes::Transfer, grade}});
    // A treatment follows the departures, so the rating has to look for the last Transfer step and
    // cannot simply take the last entry of the stay.
    played.Grade({{ActionTypes::Treatment, Correctness::Correct}});
    played.Patient().SetAlive(row.alive);
    played.Stay().TransferTo = std::string(row.transferTo);

    manager->AddFinishedCase(played.Container());

    const CaseResultData& sheet = Sheet();
    EXPECT_EQ(sheet.CaseFinished(), row.finished);
    EXPECT_EQ(sheet.CaseCompletedScore()->Points(), row.completed);
  }
}

// The diagnosis rates all or nothing, 3 or 0. DG_COPD belongs to the visited state S1, but only as
// a differential diagnosis, so it earns nothing.
TEST_F(FinishedCasesManagerTest, OnlyAMainDiagnosisOfAVisitedStateRatesTheDiagnosis) {
  const struct {
    const char* name;
    // An unset diagnosis and an empty one are separate rows; neither may score or log an error.
    Str diagnosis;
    int stars;
  } rows[] = {
      {"the main diagnosis", std::string("DG_PNEU"), 3},
      {"a differential diagnosis", std::string("DG_COPD"), 0},
      {"a wrong diagnosis", std::string("DG_LAE"), 0},
      {"no diagnosis", Str(), 0},
      {"an empty diagnosis", std::string(), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PlayedCase played;
    played.Stay().MainDiagnosis = row.diagnosis;
    LogCapture log;

    manager->AddFinishedCase(played.Container());

    EXPECT_EQ(Sheet().DiagnosisScore()->Points(), row.stars);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    // The check asks for main diagnoses only, so the differential keeps its points.
    EXPECT_EQ(played.differential->Points()->Points(), 120);
  }
}

TEST_F(FinishedCasesManagerTest, ACaseWhoseEngineCannotBeBuiltRatesItsDiagnosisZero) {
  PlayedCase played;
  // This is the right diagnosis and would earn 3 stars with its machines, so the 0 below comes
  // from the engine that cannot be built.
  played.Stay().MainDiagnosis = std::string("DG_PNEU");
  played.Grade({{ActionTypes::Transfer, Correctness::Correct}});
  LogCapture log;

  // The case data alone, without its machines.
  manager->AddFinishedCase(Case(played.data, {}));

  const CaseResultData& sheet = Sheet();
  EXPECT_EQ(sheet.DiagnosisScore()->Points(), 0);
  // The failure stays within the diagnosis: the sheet is still made, and the transfer is rated
  // from the stay alone.
  EXPECT_EQ(sheet.TransferScore()->Points(), 3);
  const std::vector<std::string> errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("[Pneumonie]"), std::string::npos) << errors[0];
}

TEST_F(FinishedCasesManagerTest, ACaseWithoutPatientOrStayIsKeptWithoutSheet) {
  const struct {
    const char* name;
    void (*damage)(CaseData&);
  } rows[] = {
      {"no stay record", [](CaseData& c) { c.Patient()->SetHistory(nullptr); }},
      {"no patient", [](CaseData& c) { c.SetPatient(nullptr); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared so that each row finds its own case at index 0.
    manager->FinishedCases.clear();
    // The row's name doubles as the case name, which lets the error below be matched to its case.
    PlayedCase played(row.name);
    row.damage(*played.data);
    LogCapture log;

    manager->AddFinishedCase(played.Container());

    ASSERT_EQ(manager->FinishedCases.size(), 1u);
    EXPECT_EQ(manager->FinishedCases[0], played.data);
    EXPECT_EQ(played.data->CaseResult(), nullptr);
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("[") + row.name + "]"), std::string::npos) << errors[0];
  }
}

TEST_F(FinishedCasesManagerTest, ACaseWithoutDataIsNotAdded) {
  Case empty;
  empty.SetCaseData(nullptr);
  LogCapture log;
  manager->AddFinishedCase(empty);
  // A case without a patient is kept in the list, but here there is no data to keep, so the list
  // stays empty and one error is logged.
  EXPECT_TRUE(manager->FinishedCases.empty());
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(FinishedCasesManagerTest, FinishedCasesSurviveTheSaveGameInOrderWithoutTheirSheets) {
  const std::vector<std::string> names{"Pneumonie", "Synkope", "Fraktur"};
  for (const std::string& name : names) {
    PlayedCase played(name);
    played.Stay().MainDiagnosis = std::string("DG_PNEU");
    manager->AddFinishedCase(played.Container());
  }
  const Ptr<SaveGameData> saved = manager->Save();
  ASSERT_NE(saved, nullptr);
  int elements = 0;
  saved->XmlData->ForEachInArray("Patients", [&elements](const Ptr<XmlData>& element) {
    ++elements;
    // A failed ASSERT leaves only this lambda and not the test, so the element is counted before
    // it.
    ASSERT_NE(element, nullptr);
    EXPECT_NE(platform::TextOf(element->Data).find("<CaseData"), std::string::npos);
    // The result sheet is run-time only.
    EXPECT_EQ(platform::TextOf(element->Data).find("CaseResultData"), std::string::npos);
  });
  EXPECT_EQ(elements, 3);

  // Loaded into the next scenario's manager before its first frame.
  Replace()->Load(std::make_shared<LoadGameData>(saved.get()));
  // Two frames run after the load, so a start-up step of the new manager that emptied or doubled
  // the list would show below.
  Engine::Step(0.02);
  Engine::Step(0.02);

  ASSERT_EQ(manager->FinishedCases.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const CaseData& loaded = *manager->FinishedCases[i];
    EXPECT_EQ(platform::TextOf(loaded.Name()), names[i]);
    EXPECT_EQ(platform::TextOf(loaded.Patient()->PatientID()), "P_" + names[i]);
    EXPECT_EQ(platform::TextOf(loaded.Patient()->History()->MainDiagnosis), "DG_PNEU");
    EXPECT_EQ(loaded.CaseResult(), nullptr);
  }
}

TEST_F(FinishedCasesManagerTest, ABadElementIsLoggedWithItsIndexAndSkipped) {
  PlayedCase first("Pneumonie");
  PlayedCase last("Fraktur");
  manager->AddFinishedCase(first.Container());
  manager->AddFinishedCase(last.Container());
  const Ptr<SaveGameData> good = manager->Save();
  // An element is reached by the array's name followed by its index. The expected error messages
  // use the same form.
  const Ptr<XmlData> goodFirst = good->XmlData->GetXmlData("Patients0");
  const Ptr<XmlData> goodLast = good->XmlData->GetXmlData("Patients1");

  // Good cases stand at index 0 and 5. Between them come a document that breaks off, one with a
  // different root element, one without text and a null element.
  auto record = std::make_shared<SaveGameData>();
  record->XmlData->AddToArray("Patients", goodFirst);
  record->XmlData->AddToArray("Patients", std::make_shared<XmlData>(Str("<CaseData><Patient>")));
  record->XmlData->AddToArray("Patients", std::make_shared<XmlData>(Str("<StateMachineData />")));
  record->XmlData->AddToArray("Patients", std::make_shared<XmlData>(Str()));
  record->XmlData->AddToArray("Patients", nullptr);
  record->XmlData->AddToArray("Patients", goodLast);
  LogCapture log;

  Replace()->Load(std::make_shared<LoadGameData>(record.get()));

  // No frame is stepped before this check, so Load itself has to fill the list.
  ASSERT_EQ(manager->FinishedCases.size(), 2u);
  EXPECT_EQ(platform::TextOf(manager->FinishedCases[0]->Name()), "Pneumonie");
  EXPECT_EQ(platform::TextOf(manager->FinishedCases[1]->Name()), "Fraktur");
  const std::vector<std::string> errors = log.Texts(LogLevel::Error);
  // One error each for the indices 1 to 4, in array order. A bad element must not end the loop, or
  // the good one at index 5 would be lost.
  ASSERT_EQ(errors.size(), 4u);
  const char* indices[] = {"[Patients1]", "[Patients2]", "[Patients3]", "[Patients4]"};
  for (std::size_t i = 0; i < errors.size(); ++i) {
    SCOPED_TRACE(errors[i]);
    EXPECT_NE(errors[i].find(indices[i]), std::string::npos);
  }
  // The reader's own message, with its position.
  EXPECT_NE(errors[0].find("There is an error in XML document"), std::string::npos);
  // Text that breaks off and a wrong root element both bring the reader's message. For the other
  // two elements only the index is checked.
  EXPECT_NE(errors[1].find("There is an error in XML document"), std::string::npos);
}

TEST_F(FinishedCasesManagerTest, ALoadWithoutRecordKeepsTheList) {
  PlayedCase played;
  manager->AddFinishedCase(played.Container());
  // Neither a null argument nor a LoadGameData made without a record may empty the list.
  manager->Load(nullptr);
  manager->Load(std::make_shared<LoadGameData>());
  EXPECT_EQ(manager->FinishedCases.size(), 1u);
}

}  // namespace
