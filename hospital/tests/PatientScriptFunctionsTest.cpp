// The patient's script vocabulary: the functions in their order, the texts
// about the patient, the value functions, timed tasks, messages, actions and
// the "Action" object references of the action lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/ScoreRecords.h"
#include "content/loader/DataFiles.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MessageData.h"
#include "hospital/PatientScriptFunctions.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Object.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/Task.h"

using platform::LogCapture;
using platform::LogLevel;
namespace menu = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

// An action manager that knows the actions handed to it by run-time id and
// numbers the registered ones "R1", "R2", ...
class ListActionManager : public IActionManager {
public:
  // The counter is raised first, so the first id is "R1". The id is written into the action
  // itself, and from then on GetActionByRuntimeID finds it.
  void Register(const Ptr<ActionData>& action) override {
    action->SetRuntimeID("R" + std::to_string(++registered));
    known.push_back(action);
  }
  // Answers the same object it was given; no copy is made here.
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& entry) override {
    created.push_back(entry);
    return entry;
  }
  Ptr<ActionData> GetActionByRuntimeID(const std::string& id, bool report) override {
    // The id is noted before the search, so the list also holds ids that are then found. A lookup
    // with report set to false leaves no trace.
    if (report) reported.push_back(id);
    // The first action with the id wins; null means that none has it.
    for (const auto& a : known)
      if (a->RuntimeID() == id) return a;
    return nullptr;
  }
  void PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) override {
    // Both lists grow together, so the same index gives an action and its performer.
    performed.push_back(action);
    performers.push_back(performer);
  }
  // Notes the call and nothing more. The action stays in the patient's OngoingActions, which
  // ActionQueriesAndChanges relies on after its abort.
  void AbortAction(const Ptr<ActionData>& action) override { aborted.push_back(action); }
  void AddActionToCaseFile(const Ptr<ActionData>&) override {}

  int registered = 0;
  std::vector<Ptr<ActionData>> known, created, performed, aborted;
  std::vector<NPC*> performers;
  std::vector<std::string> reported;
};

// The object behind the base pointer is an ExaminationData, which lets a test cast it back down
// for the catalogue's examinations. With an empty runtimeID the field is left unset.
Ptr<ActionData> Action(const std::string& id, const std::string& name, const std::string& runtimeID = "") {
  auto a = std::make_shared<ExaminationData>();
  a->SetID(id);
  a->SetName(name);
  if (!runtimeID.empty()) a->SetRuntimeID(runtimeID);
  return a;
}

// A patient value that holds text instead of a number. The id serves as its name too.
Ptr<TextLabData> TextValue(const std::string& id, const std::string& text) {
  auto v = std::make_shared<TextLabData>();
  v->SetID(id);
  v->SetName(id);
  v->LabValue = text;
  return v;
}

class PatientScriptTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    casedata::EnsureCaseRecordTypesRegistered();
    Ptr<Case> c = hosptest::ChainCase("P-7", 1);
    // The order matters twice: the getters are registered in it, and
    // ShowRoundsHalfToEvenWithAComma replaces "Hb" by its index 1.
    c->CaseData()->Patient()->SetStats({hosptest::Value("HeartRate", 80.0f), hosptest::Value("Hb", 2.25f, 1),
                                        TextValue("Urin", "klar")});
    patient = MakePatientWith(c);
    // The manager sits on the patient's own game object, so it goes when a test destroys that
    // object. The plain pointer must not be used afterwards.
    manager = patient->GetGameObject()->AddComponent<ListActionManager>();
    data = patient->Patient_Data();
    // An interpreter of the test's own, next to the one the patient has. The prefix keeps the two
    // ids apart, as the patient's own interpreter goes by the bare patient id.
    script = std::make_shared<Interpreter>("S-" + patient->ID);
    // Comes after SetStats, because the value getters are made from the values present at this
    // moment. A value added later can be reached through Get but has no getter.
    AddPatientScriptFunctions(*patient, script);
  }

  void TearDown() override {
    // Drops a catalogue that a test put in through Catalogue(), so that it does not carry over
    // into the next test.
    if (DataFiles::Exists()) DataFiles::ResetStatics();
    PatientFixture::TearDown();
  }

  qsl::Value Run(const std::string& text) { return script->Run(text); }
  std::string Text(const std::string& text) { return qsl::ToText(Run(text)); }
  // Goes through data, so it cannot be used once a test has reset that pointer.
  ERHistory& History() { return *data->History(); }

  // The script error of a run with its causes, "" when it runs through.
  std::string Failure(const std::string& text) {
    try {
      Run(text);
    } catch (const std::exception& e) {
      return platform::MessageWithCauses(e);
    }
    return std::string();
  }
  // True when the run fails and its error names the text.
  bool FailsWith(const std::string& text, const std::string& error) {
    // Looks for a part of the message, since the joined causes put more text around it. The check
    // for an empty failure keeps a run without error from counting as a match.
    const std::string failure = Failure(text);
    return !failure.empty() && failure.find(error) != std::string::npos;
  }

  // A catalogue of the current data version, as the loaded content holds it.
  Ptr<MedicalData> Catalogue() {
    auto catalogue = std::make_shared<MedicalData>();
    // Replaces the entry of the current version. The pointer is shared, so a test can go on
    // filling the catalogue after this call.
    DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
    return catalogue;
  }

  PatientController* patient = nullptr;
  ListActionManager* manager = nullptr;
  Ptr<PatientData> data;
  std::shared_ptr<Interpreter> script;
};

TEST_F(PatientScriptTest, RegistersTheVocabularyInTableOrder) {
  const std::vector<std::string> expected = {
      "HeartRate", "Hb", "Urin", "Patient_Info", "Patient_Age", "Patient_Weight", "Patient_Height",
      "Therapy_CurrentDiagnosis", "CurrentDiagnosis", "Patient_FullName", "ErSie", "ersie", "IhmIhr", "ihmihr",
      "DerPatientDiePatientin", "derPatientdiePatientin", "denPatientendiePatientin", "DenPatientenDiePatientin",
      "DemPatientenDerPatientin", "demPatientenderPatientin", "TimeStamp", "TimeOfCreation", "TimeSinceCreation",
      "Patient_Sex", "Patient_Male", "Patient_Female", "AbortOngoingAction", "AddScoreForAction",
      "Debug_FinishOngoingActions", "Parallel", "Parallel_Info", "Task_Info", "Case_Info", "Case_Help", "Task_Add",
      "Task_Modify", "Task_Set", "Modify", "Set", "Get", "Kill", "Concious", "ResuscitationFinished", "Show",
      "Message", "OnGoingActionsContain", "OngoingActionsContain", "FinishedActionsContain", "PerformAction",
      "OutstandingActions", "FinishedActions", "Solve", "Action_Info", "GetSectionResult", "AddFinishedAction",
      "ActionVisibleInCaseFile"};
  const auto& all = script->HostFunctions();
  // The interpreter may list other functions first, so the comparison starts at the first value
  // getter and runs to the end. An extra function behind the vocabulary would therefore fail the
  // test too.
  auto first = std::find_if(all.begin(), all.end(), [](const QSLFunction& f) { return f.ID == "HeartRate"; });
  ASSERT_NE(first, all.end());
  std::vector<std::string> names;
  for (auto it = first; it != all.end(); ++it) names.push_back(it->ID);
  EXPECT_EQ(names, expected);
  // The object has no constructor: "Action" alone is no function.
  EXPECT_FALSE(script->ExtFunctionExisting("Action"));
}

TEST_F(PatientScriptTest, TextsAboutThePatient) {
  struct Row {
    const char* script;
    std::string male;
    std::string female;
  };
  const Row rows[] = {
      {"Patient_FullName()", "Erika Muster", "Erika Muster"},
      {"ErSie()", "Er", "Sie"},
      {"ersie()", "er", "sie"},
      {"IhmIhr()", "Ihm", "Ihr"},
      {"ihmihr()", "ihm", "ihr"},
      {"DerPatientDiePatientin()", "Der Patient", "Die Patientin"},
      {"derPatientdiePatientin()", "der Patient", "die Patientin"},
      {"denPatientendiePatientin()", "den Patienten", "die Patientin"},
      {"DenPatientenDiePatientin()", "Den Patienten", "Die Patientin"},
      {"DemPatientenDerPatientin()", "Dem Patienten", "Der Patientin"},
      {"demPatientenderPatientin()", "dem Patienten", "der Patientin"},
      {"Patient_Sex()", "Male", "Female"},
      {"Patient_Male()", "true", "false"},
      {"Patient_Female()", "false", "true"},
      {"Case_Info()", "Name [Kette]", "Name [Kette]"},
      {"Case_Help()", "Not implemented", "Not implemented"},
  };
  for (const Genders g : {Genders::Male, Genders::Female}) {
    // The functions were registered before the gender is changed here, so they must read it at the
    // time of the call.
    data->SetGender(g);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.script) + (g == Genders::Male ? " male" : " female"));
      const qsl::Value v = Run(row.script);
      // A boolean is spelled out here, so one table can hold both texts and truth values.
      const std::string text = v.Kind() == qsl::ValueKind::Boolean ? (v.AsBool() ? "true" : "false") : qsl::ToText(v);
      EXPECT_EQ(text, g == Genders::Male ? row.male : row.female);
    }
  }
}

TEST_F(PatientScriptTest, CurrentDiagnosisAnswersTheMainDiagnosisOnceReceived) {
  LogCapture log;
  // Without a main diagnosis the answer is an empty text and not a script error.
  EXPECT_EQ(Text("CurrentDiagnosis()"), "");
  History().MainDiagnosis = std::string("J18");
  EXPECT_EQ(Text("CurrentDiagnosis()"), "J18");
  // Checked before the old name is called, because the capture keeps its messages and would
  // contain the notice afterwards.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Deprecated QSL Function: Therapy_CurrentDiagnosis"));
  EXPECT_EQ(Text("Therapy_CurrentDiagnosis()"), "J18");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Deprecated QSL Function: Therapy_CurrentDiagnosis"));
}

TEST_F(PatientScriptTest, ALaterValueHasNoGetterButGetReachesIt) {
  // Stats is copied, extended and set again; changing the copy alone would not touch the patient.
  auto stats = data->Stats();
  stats.push_back(hosptest::Value("Laktat", 3.5f, 1));
  data->SetStats(stats);
  // The getter list was fixed in SetUp, so the name is unknown to the interpreter, while Get
  // searches the patient's values when it runs.
  EXPECT_NE(Failure("Laktat()"), "");
  EXPECT_FLOAT_EQ(static_cast<float>(qsl::ToDouble(Run("Get('Laktat')"))), 3.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(qsl::ToDouble(Run("HeartRate()"))), 80.0f);
}

TEST_F(PatientScriptTest, ShowRoundsHalfToEvenWithAComma) {
  struct Row {
    float value;
    int decimals;
    const char* shown;
  };
  // 2.25 and 2.75 are exact in binary, so they are true halves: 2.25 goes down to the even 2,2 and
  // 2.75 up to the even 2,8. Rounding halves up would give 2,3 for the first.
  const Row rows[] = {{2.25f, 1, "2,2"}, {2.75f, 1, "2,8"}, {120.0f, 0, "120"}, {36.55f, 2, "36,55"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    auto stats = data->Stats();
    // Index 1 is "Hb" from SetUp. The number of decimals belongs to the value and not to the call
    // of Show.
    stats[1] = hosptest::Value("Hb", row.value, row.decimals);
    data->SetStats(stats);
    EXPECT_EQ(Text("Show('Hb')"), row.shown);
  }
  // A text value is shown as it stands, without number formatting.
  EXPECT_EQ(Text("Show('Urin')"), "klar");
  EXPECT_TRUE(FailsWith("Show('Nix')", "The Patient value ID Nix does not exist"));
}

TEST_F(PatientScriptTest, ValueFunctionsCheckTheirValues) {
  struct Row {
    const char* script;
    const char* failure;
  };
  // A text value accepts only a string in Set, and Task_Set does not find it at all, since a
  // change over time needs a number. Task_Add needs a first script besides its two numbers.
  const Row rows[] = {
      {"Get('Nix')", "The Patient value ID Nix does not exist"},
      {"Set('Nix', 1)", "The Patient value ID Nix does not exist"},
      {"Modify('Nix', 1)", "The Patient value ID Nix does not exist"},
      {"Set('Urin', 5)", "The value must be a string"},
      {"Task_Set('Urin', 5, 0, 3)", "Could not find the ID [Urin]"},
      {"Concious(1)", "Concious expects true or false as Parameter"},
      {"Concious(true, false)", "Concious expects 0 or 1 Paramter"},
      {"Task_Add(0, 5)", "Task_Add requires at least 3 parameter"},
      {"AddFinishedAction('Nix')", "Could not find the Action Nix"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    EXPECT_TRUE(FailsWith(row.script, row.failure)) << Failure(row.script);
  }
  // Modify answers the new value: 80 from SetUp plus 5. That it starts from 80 also shows that the
  // failed calls above changed nothing.
  EXPECT_FLOAT_EQ(static_cast<float>(qsl::ToDouble(Run("Modify('HeartRate', 5)"))), 85.0f);
  // Set answers the value it has written, and the Get below reads the same text back.
  EXPECT_EQ(Text("Set('Urin', 'trüb')"), "trüb");
  EXPECT_EQ(Text("Get('Urin')"), "trüb");
}

TEST_F(PatientScriptTest, TimedTasks) {
  struct Row {
    const char* script;
    int deferment;
    int timeLeft;
    const char* start;
    const char* update;
    const char* end;
  };
  // For Task_Modify and Task_Set the arguments are the value id, the amount or target, the
  // deferment and the duration. A change of 5 over 4 seconds gives steps of 1.25. Task_Set turns
  // its target into steps as well: from 2.25 to 3.25 over 2 seconds is 0.5 each.
  const Row rows[] = {
      // Duration 0 gives one second whose step is the whole amount.
      {"Task_Modify('HeartRate', 10, 0, 0)", 0, 1, "Print('BeginTask: ','HeartRate ',HeartRate);",
       "Modify('HeartRate',10);", "Print('EndTask: ','HeartRate ',HeartRate);"},
      {"Task_Modify('HeartRate', 5, 2, 4)", 2, 4, "Print('BeginTask: ','HeartRate ',HeartRate);",
       "Modify('HeartRate',1.25);", "Print('EndTask: ','HeartRate ',HeartRate);"},
      {"Task_Set('Hb', 3.25, 1, 2)", 1, 2, "Print('BeginTask: ','Hb ',Hb);", "Modify('Hb',0.5);",
       "Print('EndTask: ','Hb ',Hb);"},
      {"Task_Add(1, 5, 'Los')", 1, 5, "Call('Los')", "", ""},
      {"Task_Add(0, 3, 'Los', 'Weiter', 'Ende')", 0, 3, "Call('Los')", "Call('Weiter')", "Call('Ende')"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    // The tasks of earlier rows were never ticked and would still be in the list.
    History().Tasks.clear();
    Run(row.script);
    ASSERT_EQ(History().Tasks.size(), 1u);
    const Task& t = *History().Tasks.front();
    EXPECT_EQ(t.Deferment, row.deferment);
    EXPECT_EQ(t.TimeLeft, row.timeLeft);
    EXPECT_EQ(platform::TextOf(t.OnStart->Code()), row.start);
    EXPECT_EQ(platform::TextOf(t.OnUpdate->Code()), row.update);
    EXPECT_EQ(platform::TextOf(t.OnEnd->Code()), row.end);
  }
  // Prints the task that the last row left behind, so a new row at the end of the table changes
  // this text.
  EXPECT_EQ(Text("Task_Info()"),
            "Tasks [1]: 0 3\n  S: Call('Los')\n  U: Call('Weiter')\n  E: Call('Ende')");
}

TEST_F(PatientScriptTest, TaskModifyChangesTheValueOverItsSeconds) {
  Run("Task_Modify('HeartRate', 9, 0, 3)");
  // The amount 9 over 3 seconds makes steps of 3, so three ticks lead from 80 to 89. The third
  // tick must also remove the finished task.
  for (int s = 0; s < 3; ++s) TickScriptTasks(script, *data);
  EXPECT_FLOAT_EQ(static_cast<float>(qsl::ToDouble(Run("Get('HeartRate')"))), 89.0f);
  EXPECT_TRUE(History().Tasks.empty());
}

TEST_F(PatientScriptTest, AddScoreForActionGradesByItsNumber) {
  // Put into the list directly and not through Register, which would overwrite "R9" with "R1".
  manager->known.push_back(Action("Roe", "Röntgen", "R9"));
  struct Row {
    int grade;
    Correctness recorded;
  };
  // 1 is correct and 0 is neutral; other whole numbers, negative ones included, count as wrong.
  const Row rows[] = {{1, Correctness::Correct}, {0, Correctness::Neutral}, {2, Correctness::Wrong},
                      {-1, Correctness::Wrong}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.grade);
    History().Score.clear();
    Run("AddScoreForAction('R9', " + std::to_string(row.grade) + ")");
    ASSERT_EQ(History().Score.size(), 1u);
    EXPECT_EQ(History().Score.front()->Correct(), row.recorded);
    // The action is looked up by its run-time id "R9", but the score entry keeps the id "Roe".
    EXPECT_EQ(History().Score.front()->ID(), Str("Roe"));
  }
  LogCapture log;
  History().Score.clear();
  // An unknown run-time id is logged and skipped, so the script goes on. A grade that is not a
  // whole number, as in the last check, is a script error.
  Run("AddScoreForAction('R404', 1)");
  EXPECT_TRUE(History().Score.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Patient QSL AddScoreForAction: Could not find the RuntimeID: R404"));
  EXPECT_NE(Failure("AddScoreForAction('R9', 1.5)"), "");
}

TEST_F(PatientScriptTest, PatientInfoListsTheActionsThatThereAre) {
  struct Row {
    bool ongoing;
    bool finished;
    const char* info;
  };
  // A heading appears only when its list has entries, and ongoing actions come before finished
  // ones. The time left is shown for ongoing actions only.
  const Row rows[] = {
      {false, false, "Name: Erika Muster\n"},
      {false, true, "Name: Erika Muster\nFinished Actions:\nRöntgen\n"},
      {true, true, "Name: Erika Muster\nOngoing Actions:\nEKG TimeLeft: 60\nFinished Actions:\nRöntgen\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.info);
    // Both lists are cleared, as each row builds its own state from nothing.
    History().OngoingActions.clear();
    History().FinishedActions.clear();
    if (row.ongoing) History().OngoingActions.push_back(Action("Ekg", "EKG", "R1"));
    if (row.finished) History().FinishedActions.push_back(Action("Roe", "Röntgen", "R2"));
    EXPECT_EQ(Text("Patient_Info()"), row.info);
  }
}

TEST_F(PatientScriptTest, ConciousAnswersAndSetsTheFlag) {
  data->SetIsConcious(true);
  struct Row {
    const char* script;
    bool answer;
  };
  // The rows build on each other: the second one sets the flag that the third one reads. With an
  // argument the function answers the new state.
  const Row rows[] = {{"Concious()", true}, {"Concious(false)", false}, {"Concious()", false},
                      {"Concious(true)", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(Run(row.script).AsBool(), row.answer);
    EXPECT_EQ(data->IsConcious(), row.answer);
  }
}

TEST_F(PatientScriptTest, MessagePriorityOnlyForTwo) {
  std::vector<std::shared_ptr<MessageData>> shown;
  EventManager::AddListener<menu::ShowMessage>(BWKDelegate(
      [&shown](BWKEventArgs& e) { shown.push_back(static_cast<menu::ShowMessage&>(e).Data); }, "script shown"));
  struct Row {
    const char* script;
    MessagePriority priority;
    Str text;
  };
  // The first argument picks the priority: 2 is high, while 1 and 0 are normal. A third argument
  // that is not a text gives a message without text and no error.
  const Row rows[] = {{"Message(1, 0, 'Hallo')", MessagePriority::Normal, std::string("Hallo")},
                      {"Message(2, 0, 'Dringend')", MessagePriority::High, std::string("Dringend")},
                      {"Message(0, 0, 5)", MessagePriority::Normal, std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    shown.clear();
    Run(row.script);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Priority, row.priority);
    EXPECT_EQ(shown[0]->Text, row.text);
    EXPECT_EQ(shown[0]->SenderUniqueID, Str(patient->ID));
    EXPECT_EQ(shown[0]->MessageType, MessageTypes::Message);
  }
  // A priority given as a text is refused; the string '2' is not converted to a number.
  EXPECT_NE(Failure("Message('2', 0, 'x')"), "");
}

TEST_F(PatientScriptTest, ActionQueriesAndChanges) {
  History().OngoingActions = {Action("Ekg", "EKG", "R1")};
  History().FinishedActions = {Action("Roe", "Röntgen", "R2")};
  // The queries go by the action's id, whereas the calls further down go by its run-time id. Both
  // spellings of the function name must work.
  EXPECT_TRUE(Run("OnGoingActionsContain('Ekg')").AsBool());
  EXPECT_TRUE(Run("OngoingActionsContain('Ekg')").AsBool());
  EXPECT_FALSE(Run("OngoingActionsContain('Roe')").AsBool());
  EXPECT_TRUE(Run("FinishedActionsContain('Roe')").AsBool());
  EXPECT_FALSE(Run("FinishedActionsContain('Ekg')").AsBool());

  // "R2" is finished and not ongoing, so nothing reaches the manager and no error is raised.
  Run("AbortOngoingAction('R2')");
  EXPECT_TRUE(manager->aborted.empty());
  Run("AbortOngoingAction('R1')");
  ASSERT_EQ(manager->aborted.size(), 1u);
  EXPECT_EQ(manager->aborted[0]->ID(), Str("Ekg"));

  Run("Debug_FinishOngoingActions()");
  // The action is not moved to the finished ones at once; its time left drops to one second. It is
  // still in the list because the test's manager merely notes an abort.
  EXPECT_EQ(History().OngoingActions[0]->TimeLeft(), 1);

  // The visibility call finds its action through the manager, so the action must be known there as
  // well as in the history.
  manager->known.push_back(History().FinishedActions[0]);
  Run("ActionVisibleInCaseFile('R2', false)");
  // The script passes "visible" while the record stores "invisible", so the flag is turned round
  // on the way.
  EXPECT_TRUE(History().FinishedActions[0]->InvisibleInCaseFile());
  Run("ActionVisibleInCaseFile('R2', true)");
  EXPECT_FALSE(History().FinishedActions[0]->InvisibleInCaseFile());
  Run("ActionVisibleInCaseFile('R77', true)");
  // The unknown id was asked for with report set, so the manager is the one to complain and the
  // script carries on.
  EXPECT_EQ(manager->reported.back(), "R77");
  // The number 1 does not pass for true here.
  EXPECT_NE(Failure("ActionVisibleInCaseFile('R2', 1)"), "");
}

TEST_F(PatientScriptTest, ParallelScriptsAreKeptInTheStayRecord) {
  // The argument is itself a script, so its quotes need a backslash in the script text and a
  // second one in C++. The call stores the text, and the inner quotes come back without the
  // backslash.
  Run("Parallel('Modify(\\'HeartRate\\', 1)')");
  Run("Parallel('Print(1)')");
  ASSERT_EQ(History().QSL_Parallel.size(), 2u);
  // Each script is followed by an empty line, the last one included.
  EXPECT_EQ(Text("Parallel_Info()"), "Modify('HeartRate', 1)\n\nPrint(1)\n\n");
}

TEST_F(PatientScriptTest, CatalogueActionsArePerformedAndFiled) {
  Ptr<MedicalData> catalogue = Catalogue();
  // The cast relies on Action making an ExaminationData. The three actions go into three different
  // lists, and PerformAction has to search all of them.
  catalogue->Examinations = {std::static_pointer_cast<ExaminationData>(Action("Roe", "Röntgen"))};
  auto treatment = std::make_shared<TreatmentData>();
  treatment->SetID("O2");
  treatment->SetName("Sauerstoff");
  catalogue->NonMedicinalTreatments = {treatment};
  auto special = std::make_shared<TreatmentData>();
  special->SetID("Rea");
  special->SetName("Reanimation");
  catalogue->Specials = {special};

  LogCapture log;
  // An unknown action is logged here and does not stop the script, unlike AddFinishedAction, which
  // fails.
  Run("PerformAction('Nix')");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "QSL PerformAction: Could not find action: Nix"));
  EXPECT_TRUE(manager->performed.empty());
  for (const char* id : {"Roe", "O2", "Rea"}) {
    SCOPED_TRACE(id);
    manager->performed.clear();
    Run(std::string("PerformAction('") + id + "')");
    ASSERT_EQ(manager->performed.size(), 1u);
    EXPECT_EQ(manager->performed[0]->ID(), Str(id));
    // A script has no member of staff carrying out the action, so the performer is null.
    EXPECT_EQ(manager->performers.back(), nullptr);
  }

  const std::string runtimeID = Text("AddFinishedAction('Roe')");
  // The first id handed out by the manager, so none of the PerformAction calls above registered an
  // action.
  EXPECT_EQ(runtimeID, "R1");
  ASSERT_EQ(History().FinishedActions.size(), 1u);
  EXPECT_EQ(History().FinishedActions.back()->RuntimeID(), Str("R1"));
  EXPECT_EQ(History().FinishedActions.back()->ID(), Str("Roe"));
  // The finished action must be a copy. Otherwise its run-time id and later changes would be
  // written into the catalogue entry that other patients use.
  EXPECT_NE(History().FinishedActions.back(), catalogue->Examinations.front());
  // Examinations only: a treatment is no finished action of this kind.
  EXPECT_TRUE(FailsWith("AddFinishedAction('O2')", "Could not find the Action O2"));
  EXPECT_EQ(History().FinishedActions.size(), 1u);
}

TEST_F(PatientScriptTest, SectionResultsOfTheCatalogue) {
  Ptr<MedicalData> catalogue = Catalogue();
  // Sections are separated by "~" and begin with their title and a colon. The part in braces is a
  // script that is replaced by its result for this patient.
  auto result = std::make_shared<ActionResult>(std::string("Befund: {Patient_FullName()} unauffällig~Beurteilung: gut"));
  result->SetActionID(std::string("Roe"));
  catalogue->ActionResults.Add(result);
  auto old = std::make_shared<ActionResult>(std::string("alles gut"));
  old->SetActionID(std::string("Alt"));
  catalogue->ActionResults.Add(old);
  struct Row {
    const char* script;
    const char* answer;
    const char* error;
  };
  // A title that does not occur gives the title followed by the whole text, with braces already
  // replaced. An unknown action gives an empty text. Both are logged and neither stops the script.
  const Row rows[] = {
      {"GetSectionResult('Roe', 'Befund')", "Befund: Erika Muster unauffällig", nullptr},
      {"GetSectionResult('Roe', 'Beurteilung')", "Beurteilung: gut", nullptr},
      {"GetSectionResult('Roe', 'Therapie')",
       "Therapie: Old case format: \nBefund: Erika Muster unauffällig~Beurteilung: gut",
       "Could not find the seciont: Therapie. This is probably an old case format!"},
      {"GetSectionResult('Nix', 'Befund')", "", "QSL: GetSectionResult cannot find action id [Nix]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    // A new capture for each row, so a message from an earlier row cannot satisfy the checks.
    LogCapture log;
    EXPECT_EQ(Text(row.script), row.answer);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Deprecated QSL function: GetSectionResult"));
    if (row.error) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, row.error));
    }
  }
}

// The action lists as "Action" references: every text of an action reads
// back the same, an apostrophe and line breaks included.
TEST_F(PatientScriptTest, ActionListsHoldEveryText) {
  // The names cover quotes, both kinds of line break, outer blanks, markup characters and a text
  // that is nothing but a line break.
  const char* names[] = {"Röntgen", "Crohn's", "erste Zeile\nzweite Zeile", "mit\r\nWagenrücklauf",
                         "  Leerzeichen  ", "<&>\"", "\n"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    History().FinishedActions = {Action("Roe", name, "R1"), Action("Ekg", "EKG", "R2")};
    const qsl::Value array = Run("FinishedActions()");
    ASSERT_TRUE(array.IsText());
    // An array travels as one text that carries its type, the id of the interpreter that made it
    // and its data. The data is a dictionary with the index as key, so the first entry is "0".
    EXPECT_EQ(QSL_Objects::GetObjectType(array.AsText()), "Array");
    EXPECT_EQ(QSL_Objects::GetObjectInterpreter(array.AsText()), script->Interpreter_ID());
    const QSL_Objects::Dictionary entries = QSL_Objects::StringToDic(QSL_Objects::GetObjectData(array.AsText()));
    ASSERT_EQ(entries.Count(), 2);
    const qsl::Value first = QSL_Objects::DeserializeQSLType(entries["0"]);
    ASSERT_TRUE(first.IsText());
    EXPECT_EQ(QSL_Objects::GetObjectType(first.AsText()), "Action");
    const std::string data(QSL_Objects::GetObjectData(first.AsText()));
    // The line breaks in the names must therefore be escaped inside the reference, and the read
    // below has to restore them.
    EXPECT_EQ(data.find('\n'), std::string::npos);
    const Ptr<ActionData> back = SerializationHelper::ReadDataFromString<ActionData>(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), Str(name));
    EXPECT_EQ(back->RuntimeID(), Str("R1"));
    // The reference itself names the interpreter to ask, and the action is rebuilt from the text.
    // That is why the answer equals ToString of the copy read back.
    const qsl::Value info = script->ObjectReferenceCall("@Info", std::vector<qsl::Value>{first});
    EXPECT_EQ(qsl::ToText(info), back->ToString());
  }
  History().OutstandingActions = {Action("Ekg", "EKG", "R3")};
  const qsl::Value outstanding = Run("OutstandingActions()");
  EXPECT_EQ(QSL_Objects::StringToDic(QSL_Objects::GetObjectData(outstanding.AsText())).Count(), 1);
  History().OutstandingActions.clear();
  // An empty list still gives a well-formed reference whose dictionary states the count 0.
  EXPECT_EQ(QSL_Objects::GetObjectData(Run("OutstandingActions()").AsText()), "0:");
}

// A reference made by a patient that is gone names an interpreter that no
// longer exists.
TEST_F(PatientScriptTest, AReferenceOfADestroyedPatientIsAnUnknownInterpreter) {
  auto global = std::make_shared<Interpreter>("Global");
  // Lets the global interpreter find this one by the id written in a reference.
  global->AddInterpreterReference(script);
  History().FinishedActions = {Action("Roe", "Crohn's", "R1")};
  const qsl::Value array = Run("FinishedActions()");
  const qsl::Value first = QSL_Objects::DeserializeQSLType(
      QSL_Objects::StringToDic(QSL_Objects::GetObjectData(array.AsText()))["0"]);
  EXPECT_EQ(qsl::ToText(global->ObjectReferenceCall("@Info", std::vector<qsl::Value>{first})),
            "Action { ID [Roe] Name [Crohn's] RuntimeID [R1]");

  // Saved now, because script is reset before the message is checked.
  const std::string id = script->Interpreter_ID();
  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);
  patient = nullptr;
  data.reset();
  // Gives up the test's own hold on the interpreter. The global one must not keep it alive, or the
  // call below would still find it.
  script.reset();
  std::string failure;
  try {
    // The reference is plain text and survives the patient, so the failure has to come from
    // looking up the interpreter.
    global->ObjectReferenceCall("@Info", std::vector<qsl::Value>{first});
  } catch (const std::exception& e) {
    failure = platform::MessageWithCauses(e);
  }
  EXPECT_NE(failure.find("I_ID [Global] Unknown interpreter requested: " + id), std::string::npos) << failure;
}

// The same through the patient's own interpreter, which the global one
// references: once the patient is gone, so is its interpreter.
TEST_F(PatientScriptTest, ThePatientsOwnReferencesResolveFromTheGlobalInterpreterWhileItLives) {
  std::shared_ptr<GlobalVariables> context = GlobalVariables::Instance();
  ASSERT_TRUE(context);
  const std::shared_ptr<Interpreter> global = context->Interpreter();
  ASSERT_TRUE(global);
  // This test uses the interpreter that the patient set up by itself; the one made in SetUp plays
  // no part.
  ASSERT_TRUE(patient->Interpreter());
  EXPECT_TRUE(patient->Interpreter()->ExtFunctionExisting("Action_Info"));
  History().FinishedActions = {Action("Roe", "Crohn's", "R1")};
  const qsl::Value array = patient->Interpreter()->Run("FinishedActions()");
  const qsl::Value first = QSL_Objects::DeserializeQSLType(
      QSL_Objects::StringToDic(QSL_Objects::GetObjectData(array.AsText()))["0"]);
  // A copy, since the patient is destroyed before the id is needed again.
  const std::string id = patient->ID;
  EXPECT_EQ(QSL_Objects::GetObjectInterpreter(first.AsText()), id);
  EXPECT_EQ(qsl::ToText(global->ObjectReferenceCall("@Info", std::vector<qsl::Value>{first})),
            "Action { ID [Roe] Name [Crohn's] RuntimeID [R1]");

  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);
  patient = nullptr;
  // Lets go of the patient data, so the test holds nothing of the destroyed patient that it still
  // uses.
  data.reset();
  std::string failure;
  try {
    global->ObjectReferenceCall("@Info", std::vector<qsl::Value>{first});
  } catch (const std::exception& e) {
    failure = platform::MessageWithCauses(e);
  }
  EXPECT_NE(failure.find("Unknown interpreter requested: " + id), std::string::npos) << failure;
}

TEST_F(PatientScriptTest, FunctionsOfADestroyedPatientFail) {
  const std::shared_ptr<Interpreter> kept = script;
  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);
  patient = nullptr;
  // The interpreter is still held and knows the function, so the call gets as far as the missing
  // patient. It must end in a script error and not reach for the destroyed object.
  EXPECT_TRUE(FailsWith("Patient_FullName()", "The patient of this interpreter no longer exists"))
      << Failure("Patient_FullName()");
}


// Every patient's interpreter registers the same named functions, made
// once: each call still reaches the patient of the interpreter that runs
// it, also after the other patient is gone.
TEST_F(PatientScriptTest, TwoPatientsEachReachTheirOwnValues) {
  Ptr<Case> c = hosptest::ChainCase("P-8", 1);
  c->CaseData()->Patient()->SetStats({hosptest::Value("HeartRate", 120.0f), TextValue("Urin", "trüb")});
  PatientController* second = MakePatientWith(c);
  auto other = std::make_shared<Interpreter>("S-" + second->ID);
  AddPatientScriptFunctions(*second, other);
  const struct {
    const char* script;
    const char* first;
    const char* second;
  } rows[] = {
      {"Get('HeartRate')", "80", "120"},
      {"HeartRate", "80", "120"},
      {"Show('Urin')", "klar", "trüb"},
      {"Modify('HeartRate', 1)", "81", "121"},
      {"If(true, {Get('HeartRate')})", "81", "121"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(Text(row.script), row.first);
    EXPECT_EQ(qsl::ToText(other->Run(row.script)), row.second);
  }
  platform::engine::Object::Destroy(second->GetGameObject());
  Frames(1);
  // Still 81: the second patient's end has not touched the first one's functions or values.
  EXPECT_EQ(Text("Get('HeartRate')"), "81");
  try {
    // The second interpreter outlives its patient, so the shared function is found but has no
    // patient to work on.
    other->Run("Get('HeartRate')");
    ADD_FAILURE() << "the second patient's function ran without its patient";
  } catch (const std::exception& e) {
    EXPECT_NE(platform::MessageWithCauses(e).find("The patient of this interpreter no longer exists"), std::string::npos);
  }
}

// Patients whose values have the same ids share one function list (their
// getters are made once per id), and every getter still reads the value of
// the interpreter's own patient, as the patient data answers it.
TEST_F(PatientScriptTest, PatientsWithTheSameValuesShareOneVocabulary) {
  Ptr<Case> c = hosptest::ChainCase("P-9", 1);
  // The ids and their order match SetUp and the values differ, so a getter tied to the wrong
  // patient would be noticed.
  c->CaseData()->Patient()->SetStats({hosptest::Value("HeartRate", 95.0f), hosptest::Value("Hb", 7.5f, 1),
                                      TextValue("Urin", "rot")});
  PatientController* second = MakePatientWith(c);
  auto other = std::make_shared<Interpreter>("S-" + second->ID);
  AddPatientScriptFunctions(*second, other);
  // The same list serves both interpreters, so the functions in it cannot hold a patient of their
  // own.
  EXPECT_TRUE(script->SharesFunctionsWith(*other));
  const Ptr<PatientData> otherData = second->Patient_Data();
  for (const auto& value : data->Stats()) {
    const std::string id = *value->ID();
    SCOPED_TRACE(id);
    EXPECT_EQ(Text(id), qsl::ToText(data->GetMedData(id)));
    EXPECT_EQ(qsl::ToText(other->Run(id)), qsl::ToText(otherData->GetMedData(id)));
  }
  // Guards the loop above: 80 against 95 shows that the two patients really give different
  // answers.
  EXPECT_NE(Text("HeartRate"), qsl::ToText(other->Run("HeartRate")));
  // An interpreter that reached its own functions first keeps its list.
  auto mixed = std::make_shared<Interpreter>("S-mixed");
  // With a function already present, the shared list cannot simply be taken over. The vocabulary
  // has to be added to this interpreter's own list, and the getters must answer as before.
  mixed->AddFunction(QSLFunction("Own", 0, [](std::span<const qsl::Value>) { return qsl::Value("own"); }));
  AddPatientScriptFunctions(*second, mixed);
  EXPECT_FALSE(mixed->SharesFunctionsWith(*other));
  EXPECT_EQ(qsl::ToText(mixed->Run("HeartRate")), qsl::ToText(other->Run("HeartRate")));
}

}  // namespace
