// The global interpreter's host functions outside patients and rooms: each
// one called from a script, the edge cases of the scenario's end and of
// messages, the registration order and its installation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/base/VersionData.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "content/loader/DataFiles.h"
#include "game/core/BudgetService.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/GameStateManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/QuestService.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScoreManager.h"
#include "game/core/ScriptHost.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "scripting/qsl/Interpreter.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::TemplateCatalogue;
namespace ev = Brindlewood::KOVANT::Events;

namespace {

// The step handed to Engine::Step by the StartFSM test. That test waits for a number of steps, two
// after each load, and not for a length of time.
constexpr double kFrame = 1.0 / 30.0;

// A budget manager that holds a number and records increases.
class FakeBudget : public IBudgetManager {
public:
  // Set directly by a test before its script runs; Budget() in a script must come back with this
  // number through budget().
  std::int32_t money = 0;
  std::int32_t budget() const override { return money; }
  void IncreaseBudget(std::int32_t amount) override { money += amount; }
};

// A quest manager that records the switches.
class FakeQuests : public IQuestManager {
public:
  // One text per call, in call order, with the value written into it. A single comparison of the
  // whole list therefore checks which switch was thrown, with what value, and that nothing else
  // was called.
  std::vector<std::string> calls;
  // Records the call alone: the quest data is ignored and the caller gets null, so no test can
  // rely on a quest coming out of this fake.
  Ptr<Quest> AddQuest(Ptr<QuestData>) override {
    calls.push_back("AddQuest");
    return nullptr;
  }
  // The flag is kept as a word, so AutospawnQuests(true) leaves "Autospawn on" here, while the
  // binding's own log line spells the same value "True".
  void SetAutospawn(bool autospawn) override { calls.push_back(std::string("Autospawn ") + (autospawn ? "on" : "off")); }
  void SetSpawnFrequency(std::int32_t seconds) override { calls.push_back("SpawnFrequency " + std::to_string(seconds)); }
};

// A character that needs no work.
class IdleCharacter : public NPC {
public:
  // The empty body keeps the character from doing anything of its own during a test; the help text
  // test needs just its ID.
  void DoSomething() override {}
};

// A finished case whose five ratings are all `points`.
Ptr<CaseData> FinishedCase(int points) {
  // Each call makes a new rating object, so the five scores set below do not share one. `points`
  // is captured by value and stays the same for all five calls.
  const auto rating = [points] {
    auto r = std::make_shared<StarRatingData>();
    r->SetPoints(points);
    return r;
  };
  auto result = std::make_shared<CaseResultData>();
  result->SetAnamnesisScore(rating());
  result->SetPhysicalExamScore(rating());
  result->SetDiagnosisScore(rating());
  result->SetTransferScore(rating());
  result->SetCaseCompletedScore(rating());
  // The case carries a result sheet and no patient data, which is enough for the test of the
  // default scenario score.
  auto data = std::make_shared<CaseData>();
  data->SetCaseResult(result);
  return data;
}

// Runs scripts on the global interpreter and collects the events they raise in three lists. The
// fakes are members but start unregistered; a test that wants a budget or a quest manager
// registers it itself, and the test about absent services depends on that.
class ScriptHostFunctionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ev::EnsureEventTypesRegistered();
    // Must come before the first GlobalVariables::Instance() below: the bindings enter an
    // interpreter when its context is created, so a context made earlier would have none of them.
    // The last test of this group shows both cases.
    ScriptHost::Install();
    // The registry exists before anything registers in it.
    UniqueIDManager::Instance();
    // The shared pointer keeps this interpreter alive even after GlobalVariables::Reset(). Code
    // that resets the context has to ask the new one for its interpreter, because this member
    // still points at the old one.
    interpreter = GlobalVariables::Instance()->Interpreter();
    // The cast holds because the listener is registered for this one event type. What is stored is
    // the shared message itself, so a test can read it after Run has returned.
    EventManager::AddListener<ev::MenuEvents::ShowMessage>(BWKDelegate(
        [this](BWKEventArgs& e) { messages.push_back(static_cast<ev::MenuEvents::ShowMessage&>(e).Data); },
        "messages"));
    // Stores a copy of the whole event, since the handler gets it by reference and the tests look
    // at it after the script has finished.
    EventManager::AddListener<ev::KovantEngineEvents::EndScenario>(BWKDelegate(
        [this](BWKEventArgs& e) { ends.push_back(static_cast<ev::KovantEngineEvents::EndScenario&>(e)); }, "ends"));
    // Keeps just the list of cases. An event without cases still adds one entry, an empty list, so
    // the size counts events and the entry tells what the event carried.
    EventManager::AddListener<ev::KovantEngineEvents::StartStressManager>(BWKDelegate(
        [this](BWKEventArgs& e) {
          stress.push_back(static_cast<ev::KovantEngineEvents::StartStressManager&>(e).cases);
        },
        "stress"));
  }
  // Both services were given the address of a fixture member, which dies with the fixture, so they
  // have to let go of it here. This runs after each test, including those that registered neither.
  void TearDown() override {
    BudgetService::Unregister(&budget);
    QuestService::Unregister(&quests);
  }

  // Lets a script error pass through as an exception, which fails a test that did not expect it;
  // tests that expect one use Failure or FailsWith.
  qsl::Value Run(const std::string& text) { return interpreter->Run(text); }
  // The failure of the run with its causes; empty when it did not fail.
  std::string Failure(const std::string& text) {
    try {
      interpreter->Run(text);
    } catch (const std::exception& e) {
      return platform::MessageWithCauses(e);
    }
    return std::string();
  }
  bool FailsWith(const std::string& text, const std::string& part) {
    const std::string failure = Failure(text);
    // The check for an empty text matters when `part` is empty too: searching for "" in "" finds
    // position 0, and a script that ran without error would count as failed.
    return !failure.empty() && failure.find(part) != std::string::npos;
  }

  // A move target on its own object whose target point stands at (2, 0, 7).
  MoveTarget* PlaceMoveTarget() {
    auto* spot = GameObject::Create("Wartebereich Platz 1");
    // The point is a child of the spot and has its own position, so a test can tell whether an
    // object was put at the target point or just at the object that holds the MoveTarget.
    auto* point = GameObject::Create("Stehplatz", spot->GetTransform());
    point->GetTransform()->SetPosition({2.0f, 0.0f, 7.0f});
    auto* target = spot->AddComponent<MoveTarget>();
    target->Target = point->GetTransform();
    return target;
  }

  std::shared_ptr<Interpreter> interpreter;
  std::vector<std::shared_ptr<MessageData>> messages;
  std::vector<ev::KovantEngineEvents::EndScenario> ends;
  std::vector<std::vector<std::string>> stress;
  FakeBudget budget;
  FakeQuests quests;
};

// ---- One row per host function ------------------------------------------------------

TEST_F(ScriptHostFunctionsTest, EachHostFunctionAnswersAndActsOnce) {
  // Everything the rows need is set up before the table: the services, the score ledger, the
  // clock, the scenario manager, the catalogue and one template. With any of them absent, a row
  // could give another answer or log an error, and the loop accepts neither.
  BudgetService::Register(&budget);
  budget.money = 12500;
  QuestService::Register(&quests);
  auto* ledger = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
  // The two entries add up to 40 - 55 = -15, the value expected from Points(); the negative sum
  // also shows that the total is not cut off at zero.
  ledger->AddScore("Gute Anamnese", 40, false);
  ledger->AddScore("Patient unzufrieden", -55, true);
  gametest::PlaceGameClockAt(754);
  auto* scenario = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  auto catalogue = std::make_shared<MedicalData>();
  catalogue->ID_Dictionary.Add("EKG", std::string("12-Kanal-EKG"));
  // The catalogue is filed under the current version, the key under which GetNameForID has to find
  // it.
  DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
  // The builder is empty because the row looks for the object's name alone: the last part of the
  // path followed by "(Clone)".
  TemplateCatalogue::Register("Prefabs/Infusionsständer", [](GameObject&) {});

  // `answer` is the value of the script itself and `check` looks at its side effects. Rows whose
  // answer already tells everything leave `check` null.
  struct Row {
    const char* script;
    qsl::Value answer;
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {"Log('Bett ', 3, ' frei: ', true)", qsl::Value("Bett 3 frei: True"), nullptr},
      {"Debug(true)", qsl::Value(), [] { EXPECT_TRUE(GlobalVariables::Instance()->Debug); }},
      {"ShowHelpDoc('Legen Sie einen Zugang.','Mehr dazu')", qsl::Value(),
       [this] {
         // ASSERT leaves just this lambda, not the test, but that is enough to keep messages[0]
         // from being read when no message arrived.
         ASSERT_EQ(messages.size(), 1u);
         EXPECT_EQ(messages[0]->Text, std::string("Legen Sie einen Zugang."));
         EXPECT_EQ(messages[0]->HelpButtonText, std::string("Mehr dazu"));
         EXPECT_EQ(messages[0]->MessageType, MessageTypes::Message);
         // No senior physician stands in the scene here, so the sender is the plain ID
         // "SeniorPhysician". A later test covers the case where the character exists.
         EXPECT_EQ(messages[0]->SenderUniqueID, std::string("SeniorPhysician"));
       }},
      {"Instantiate('Prefabs/Infusionsständer')", qsl::Value(),
       [] { EXPECT_NE(GameObject::Find("Infusionsständer(Clone)"), nullptr); }},
      {"StressManager()", qsl::Value(),
       [this] {
         ASSERT_EQ(stress.size(), 1u);
         EXPECT_TRUE(stress[0].empty());
       }},
      {"EndScenario(4,'Gut gemacht','Ende')", qsl::Value(),
       [this] {
         ASSERT_EQ(ends.size(), 1u);
         EXPECT_EQ(ends[0].Score, 4);
         EXPECT_EQ(ends[0].Text, std::string("Gut gemacht"));
         EXPECT_EQ(ends[0].Title, std::string("Ende"));
         // Success is not among the script's arguments, so even a score of 4 leaves it false.
         EXPECT_FALSE(ends[0].Success);
       }},
      {"GetNameForID('EKG')", qsl::Value("12-Kanal-EKG"), nullptr},
      {"Budget()", qsl::Value(std::int32_t{12500}), nullptr},
      {"Points()", qsl::Value(std::int32_t{-15}), nullptr},
      {"TimeStamp()", qsl::Value(std::int32_t{754}), nullptr},
      {"Message(2,'Titel','Schockraum frei')", qsl::Value(),
       [this] {
         ASSERT_EQ(messages.size(), 1u);
         EXPECT_EQ(messages[0]->Text, std::string("Schockraum frei"));
         EXPECT_EQ(messages[0]->MessageType, MessageTypes::Message);
         EXPECT_EQ(messages[0]->Priority, MessagePriority::High);
       }},
      {"AutospawnQuests(true)", qsl::Value(),
       [this] { EXPECT_EQ(quests.calls, std::vector<std::string>{"Autospawn on"}); }},
      {"QuestSpawnFrequency(90)", qsl::Value(),
       [this] { EXPECT_EQ(quests.calls, std::vector<std::string>{"SpawnFrequency 90"}); }},
      {"SetWelcomeMessage('Guten Morgen!')", qsl::Value(),
       [scenario] { EXPECT_EQ(scenario->WelcomeMessage(), std::string("Guten Morgen!")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    // The lists belong to the fixture and would otherwise grow from row to row: the Message row
    // would find two messages, its own and the one from ShowHelpDoc, and fail its count of one.
    messages.clear();
    ends.clear();
    stress.clear();
    quests.calls.clear();
    // A new capture per row, so that an error is reported under the script that caused it.
    LogCapture log;
    const qsl::Value answer = Run(row.script);
    EXPECT_TRUE(answer.SameAs(row.answer)) << qsl::ToText(answer);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    // Calling an empty std::function throws, so rows without a check must be skipped here.
    if (row.check) row.check();
  }
}

TEST_F(ScriptHostFunctionsTest, LogWritesTheJoinedTextAndNeedsEveryValue) {
  {
    LogCapture log;
    // The values are joined without separators; the blanks come from the script's own texts.
    // Numbers take part as text, with a point in 1.5.
    EXPECT_TRUE(Run("Log('Puls ', 72, ' / ', 1.5)").SameAs(qsl::Value("Puls 72 / 1.5")));
    EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{"Puls 72 / 1.5"});
  }
  EXPECT_TRUE(Run("Log()").SameAs(qsl::Value(""))) << "no arguments give the empty text";
  // The message counts arguments from 1, so the null in second place is argument 2. Joining does
  // not treat null as an empty text.
  EXPECT_TRUE(FailsWith("Log('a', null)", "Log: argument 2 has no value"));
}

// ---- Edge cases of the scenario's end ----------------------------------------------

TEST_F(ScriptHostFunctionsTest, EndScenarioReadsTwoOrThreeArgumentsAndOtherwiseKeepsTheDefaults) {
  // A score of -1 with empty texts is what the event holds when nothing is read into it. One
  // argument or four give exactly that, so the 5 in EndScenario(5) is dropped. In EndScenario(4,7)
  // the score is read, while the number 7 does not count as a text and leaves it empty.
  struct Row {
    const char* script;
    int score;
    std::string text;
    std::string title;
  };
  const Row rows[] = {
      {"EndScenario(5)", -1, "", ""},
      {"EndScenario(3,'Schicht beendet')", 3, "Schicht beendet", ""},
      {"EndScenario(2,'Knapp','Ende der Schicht')", 2, "Knapp", "Ende der Schicht"},
      {"EndScenario(1,'a','b','c')", -1, "", ""},
      {"EndScenario(4,7)", 4, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    ends.clear();
    Run(row.script);
    // The event is raised once in each row, also when the number of arguments fits neither form.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Score, row.score);
    EXPECT_EQ(ends[0].Text, row.text);
    EXPECT_EQ(ends[0].Title, row.title);
    EXPECT_FALSE(ends[0].Success) << "the event keeps its default";
  }
  // The score is stricter than the text: a score of the wrong type stops the script with an error,
  // whereas a text of the wrong type is passed over.
  EXPECT_TRUE(FailsWith("EndScenario('drei','Text')", "EndScenario expects an integer"));
}

TEST_F(ScriptHostFunctionsTest, EndScenarioWithoutArgumentsRaisesTheDefaultScore) {
  GameObject::Create("FinishedCasesManager")->AddComponent<FinishedCasesManager>()->FinishedCases = {FinishedCase(3)};
  // Taken before the script runs and from the same finished case, so title and text can be
  // compared without repeating their wording here. The score is checked against a fixed 5 below,
  // which does not depend on this call.
  const Ptr<ev::KovantEngineEvents::EndScenario> expected = GameStateManager::GetDefaultScenarioScore();
  Run("EndScenario()");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Score, 5) << "five ratings of 3";
  EXPECT_EQ(ends[0].Title, expected->Title);
  EXPECT_EQ(ends[0].Text, expected->Text);
  EXPECT_FALSE(ends[0].Success);
}

// ---- Messages --------------------------------------------------------------------

TEST_F(ScriptHostFunctionsTest, OnlyThePriorityCodeTwoShowsAPriorityMessage) {
  struct Row {
    int code;
    MessagePriority priority;
  };
  const Row rows[] = {{1, MessagePriority::Normal}, {2, MessagePriority::High}, {3, MessagePriority::Normal},
                      {0, MessagePriority::Normal}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    messages.clear();
    // The second argument is given a text of its own, so the check on Text proves that the message
    // shows the third argument and not the title.
    Run("Message(" + std::to_string(row.code) + ",'nicht gelesen','Neuer Patient')");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->Priority, row.priority);
    EXPECT_EQ(messages[0]->Text, std::string("Neuer Patient"));
  }
  // The code has to be a number: the text '2' is refused and not converted.
  EXPECT_TRUE(FailsWith("Message('2','Titel','Text')", "Message expects an integer"));
  messages.clear();
  // The message is still sent, with no text at all rather than an empty one, unlike the first
  // argument, whose wrong type is an error.
  Run("Message(1,'Titel',42)");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0]->Text.has_value()) << "a text of another type counts as missing";
}

TEST_F(ScriptHostFunctionsTest, AHelpTextIsSentByTheSeniorPhysiciansCharacter) {
  auto* physician = GameObject::Create("Oberarzt");
  auto* character = physician->AddComponent<IdleCharacter>();
  // The name the binding looks for sits on a separate UniqueID component of the same object, so
  // the character keeps an ID of its own.
  UniqueIDManager::Instance()->Rename(physician->AddComponent<UniqueID>(), "SeniorPhysician");
  // Guards the last check: if both IDs were equal, the sender could just as well be the fixed
  // "SeniorPhysician" used when no character exists.
  ASSERT_NE(character->ID, "SeniorPhysician");
  Run("ShowHelpDoc('Zuerst die Vitalwerte.','Hilfe')");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->SenderUniqueID, character->ID);
}

// ---- Scene objects -----------------------------------------------------------------

TEST_F(ScriptHostFunctionsTest, InstantiateAtAMoveTargetPlacesTheObjectOnItsTargetPoint) {
  TemplateCatalogue::Register("Prefabs/Rollstuhl", [](GameObject&) {});
  MoveTarget* target = PlaceMoveTarget();
  Run("Instantiate('Prefabs/Rollstuhl','" + target->ID + "')");
  GameObject* made = GameObject::Find("Rollstuhl(Clone)");
  ASSERT_NE(made, nullptr);
  // The new object takes over the position of the target point but does not become its child; it
  // stands at the root of the scene.
  EXPECT_EQ(made->GetTransform()->Parent(), nullptr);
  const platform::engine::Vector3 at = made->GetTransform()->Position();
  EXPECT_EQ(at.x, 2.0f);
  EXPECT_EQ(at.y, 0.0f);
  EXPECT_EQ(at.z, 7.0f);

  // A third argument means the move target is not read; an empty one neither.
  Run("Instantiate('Prefabs/Rollstuhl','" + target->ID + "','x')");
  Run("Instantiate('Prefabs/Rollstuhl','')");
  // Counts the clones left at z = 0. The first one stands at z = 7 and drops out, so the two later
  // calls must account for both: an ignored target places the object at the origin and does not
  // stop it from being made.
  int made3 = 0;
  for (GameObject* root : platform::engine::SceneManager::GetActiveScene().GetRootGameObjects())
    if (root->Name() == "Rollstuhl(Clone)" && root->GetTransform()->Position().z == 0.0f) ++made3;
  EXPECT_EQ(made3, 2);
}

TEST_F(ScriptHostFunctionsTest, InstantiateFailuresAreScriptErrors) {
  // The template has to exist, so that the last failure below can come from the unknown target and
  // not from the resource.
  TemplateCatalogue::Register("Prefabs/Rollstuhl", [](GameObject&) {});
  EXPECT_TRUE(FailsWith("Instantiate()", "At least one parameter is required"));
  EXPECT_TRUE(FailsWith("Instantiate('Prefabs/Unbekannt')", "Could not find the resource [Prefabs/Unbekannt]"));
  EXPECT_TRUE(FailsWith("Instantiate('Prefabs/Rollstuhl','Kein_Ziel')",
                        "there is no registered object with the ID [Kein_Ziel]"));
}

TEST_F(ScriptHostFunctionsTest, BlockMoveTargetBlocksTheTargetOfARegisteredObject) {
  // Blocking a target places an object made from this template, so the test supplies one with the
  // tag and the Move component under the name that MoveTarget uses.
  TemplateCatalogue::Register(MoveTarget::kBlockerTemplate, [](GameObject& root) {
    root.SetTag("MoveTargetBlocker");
    root.AddComponent<Move>();
  });
  MoveTarget* target = PlaceMoveTarget();
  {
    LogCapture log;
    Run("BlockMoveTarget('" + target->ID + "')");
    EXPECT_TRUE(target->Blocked());
    // The log line comes with a successful block, and the plain object below is recognised by its
    // absence.
    EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{"MoveTarget blocked: " + target->ID});
  }
  // An object without a move target is left alone; an unknown id is an error.
  auto* plain = GameObject::Create("Empfang")->AddComponent<UniqueID>();
  {
    LogCapture log;
    Run("BlockMoveTarget('" + plain->ID + "')");
    EXPECT_TRUE(log.Texts(LogLevel::Information).empty());
  }
  EXPECT_TRUE(FailsWith("BlockMoveTarget('Niemand')", "there is no registered object with the ID [Niemand]"));
}

TEST_F(ScriptHostFunctionsTest, StartFSMPlacesTheLoadedTemplateAFrameLater) {
  TemplateCatalogue::Register("FSM_Triage", [](GameObject&) {});
  {
    LogCapture log;
    // The script gets null at once. Both log lines are already there before any frame has run,
    // while the object appears with the engine steps further down.
    EXPECT_TRUE(Run("StartFSM('FSM_Triage')").IsNull());
    EXPECT_EQ(log.Texts(LogLevel::Information),
              (std::vector<std::string>{"Trying to load StateMachine FSM with the Parvane id: FSM_Triage",
                                        "Loading FSM: FSM_Triage done: 0"}));
    EXPECT_EQ(GameObject::Find("FSM_Triage(Clone)"), nullptr) << "the call answers at once";
    // Two steps are enough for the object to appear; the test does not fix in which of the two it
    // happens.
    Engine::Step(kFrame);
    Engine::Step(kFrame);
    EXPECT_NE(GameObject::Find("FSM_Triage(Clone)"), nullptr);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
  {
    LogCapture log;
    // Unlike Instantiate with an unknown resource, this does not fail the script: the run ends
    // normally and the error shows up in the log, checked after the two steps.
    Run("StartFSM('FSM_Fehlt')");
    Engine::Step(kFrame);
    Engine::Step(kFrame);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Error occurd during loading of fsm: FSM_Fehlt from parvane"});
  }
  {
    LogCapture log;
    // Without a name the error is logged during the call itself, so no step is needed before
    // looking at the log.
    Run("StartFSM()");
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"No Name for the FSM provided!"});
  }
}

// ---- Catalogue, quests, welcome message ---------------------------------------------

TEST_F(ScriptHostFunctionsTest, GetNameForIDAnswersNoneForAnIdTheCatalogueLacks) {
  auto catalogue = std::make_shared<MedicalData>();
  catalogue->ID_Dictionary.Add("Exa_1", std::string("Körperliche Untersuchung"));
  DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
  EXPECT_TRUE(Run("GetNameForID('Exa_1')").SameAs(qsl::Value("Körperliche Untersuchung")));
  // An unknown ID gives null and no script error, so a script can test for it.
  EXPECT_TRUE(Run("GetNameForID('Exa_99')").IsNull());
}

TEST_F(ScriptHostFunctionsTest, WithoutTheirServicesTheBindingsLogOneErrorAndAnswerNeutrally) {
  // `error` is null where the text is not compared; such a row still has to log exactly one error.
  struct Row {
    const char* script;
    qsl::Value answer;
    const char* error;
  };
  const Row rows[] = {
      {"Budget()", qsl::Value(std::int32_t{0}), nullptr},
      {"AutospawnQuests(false)", qsl::Value(), nullptr},
      {"QuestSpawnFrequency(30)", qsl::Value(), nullptr},
      {"SetWelcomeMessage('Hallo')", qsl::Value(), "No [ScenarioManager] is registered: SetWelcomeMessage is skipped"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    LogCapture log;
    EXPECT_TRUE(Run(row.script).SameAs(row.answer));
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    if (row.error) {
      EXPECT_EQ(errors[0], row.error);
    }
    // With a quest manager present the two quest functions log an information line for each value
    // they set, as the next test shows; its absence here means they stopped before that point.
    EXPECT_TRUE(log.Texts(LogLevel::Information).empty()) << "nothing was set";
  }
}

TEST_F(ScriptHostFunctionsTest, QuestSwitchesAreLoggedWithTheirValues) {
  QuestService::Register(&quests);
  LogCapture log;
  Run("AutospawnQuests(false)");
  Run("AutospawnQuests(true)");
  Run("QuestSpawnFrequency(120)");
  EXPECT_EQ(quests.calls, (std::vector<std::string>{"Autospawn off", "Autospawn on", "SpawnFrequency 120"}));
  EXPECT_EQ(log.Texts(LogLevel::Information), (std::vector<std::string>{"QSL: Setting QuestManager.AutoSpawn to: False",
                                                                 "QSL: Setting QuestManager.AutoSpawn to: True",
                                                                 "QSL: Setting QuestManager.SpawnFrequency to: 120 seconds"}));
  // Flags are not converted from other types: 1 does not stand for true, and a text such as 'ja'
  // is refused as well.
  EXPECT_TRUE(FailsWith("AutospawnQuests(1)", "AutospawnQuests expects true or false"));
  EXPECT_TRUE(FailsWith("QuestSpawnFrequency('60')", "QuestSpawnFrequency expects an integer"));
  EXPECT_TRUE(FailsWith("Debug('ja')", "Debug expects true or false"));
}

TEST_F(ScriptHostFunctionsTest, TheWelcomeMessageTakesATextOrNoneAndRefusesOtherValues) {
  auto* scenario = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  EXPECT_EQ(scenario->WelcomeMessage(),
            std::string("Willkommen zu ihrer Schicht! Am besten gehen Sie erstmal an einen Monitor und verschaffen sich "
                        "einen Überblick über die Situation in der Notaufnahme!"));
  // null is a permitted value and clears the message. Afterwards the optional holds nothing, which
  // differs from holding an empty text.
  Run("SetWelcomeMessage(null)");
  EXPECT_FALSE(scenario->WelcomeMessage().has_value());
  EXPECT_TRUE(FailsWith("SetWelcomeMessage(3)", "SetWelcomeMessage expects a string"));
  EXPECT_FALSE(scenario->WelcomeMessage().has_value()) << "a refused value changes nothing";
}

// ---- The scripts that scenario actions make --------------------------------------------

TEST_F(ScriptHostFunctionsTest, TheScriptsOfScenarioActionsRunAgainstTheHostFunctions) {
  // Each action writes its own script, which is then run on the real bindings. This ties the two
  // sides together: changing a function's name, argument order or argument types on one side alone
  // makes this test fail.
  SA_SendMsg message;
  message.SetPriority(2);
  message.SetTitle(std::string("Hinweis"));
  message.SetMessage(std::string("Ein RTW ist unterwegs."));
  SA_EndScenario end;
  end.SetStars(3);
  end.SetText(std::string("Schicht geschafft"));
  end.SetTitle(std::string("Feierabend"));
  SA_EnableStressManager stressManager;
  SA_ShowHelpDoc help;
  help.SetText(std::string("Klicken Sie auf den Patienten."));
  help.SetOnClickText(std::string("Weiter"));

  interpreter->Run(message.Code());
  interpreter->Run(end.Code());
  interpreter->Run(stressManager.Code());
  interpreter->Run(help.Code());
  // Both SA_SendMsg and SA_ShowHelpDoc end in a ShowMessage event, so the list holds two entries
  // in the order in which the scripts ran.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]->Text, std::string("Ein RTW ist unterwegs."));
  EXPECT_EQ(messages[0]->Priority, MessagePriority::High);
  EXPECT_EQ(messages[1]->Text, std::string("Klicken Sie auf den Patienten."));
  EXPECT_EQ(messages[1]->HelpButtonText, std::string("Weiter"));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Score, 3);
  EXPECT_EQ(ends[0].Text, std::string("Schicht geschafft"));
  EXPECT_EQ(ends[0].Title, std::string("Feierabend"));
  EXPECT_EQ(stress.size(), 1u);
}

TEST_F(ScriptHostFunctionsTest, TheSeniorPhysicianAndQuestActionsStayUnboundAndFail) {
  SA_CreateSeniorPhysician physician;
  SA_Quest quest;
  quest.SetMessage(std::string("Bringen Sie Patient A in den Schockraum"));
  quest.SetQuestID(std::string("Q1"));
  quest.SetTimer(60);
  // The vector holds base pointers to the two local actions, which outlive the loop. Both scripts
  // must throw, so a later binding for either one will show up here.
  for (ScenarioActionData* action : std::vector<ScenarioActionData*>{&physician, &quest}) {
    SCOPED_TRACE(action->CodeText());
    EXPECT_THROW(interpreter->Run(action->Code()), QSLException);
  }
}

// ---- Registration order and installation -------------------------------------------

TEST_F(ScriptHostFunctionsTest, EveryBindingIsRegisteredOnceInTheFixedOrder) {
  // An interpreter outside the global context holds the built-in functions alone. Their number is
  // the index at which the bindings start in the global interpreter's list.
  const std::size_t builtins = Interpreter("bare").HostFunctions().size();
  const std::vector<QSLFunction>& all = interpreter->HostFunctions();
  ASSERT_GT(all.size(), builtins);
  std::vector<std::string> names;
  for (std::size_t i = builtins; i < all.size(); ++i) {
    // The underscore in the prefixes matters: "Patient_" skips a member such as Patient_PatientID
    // but keeps "Patient", "Patients" and "PatientToAdmit" in the list.
    const std::string& id = all[i].ID;
    // The members of the three objects follow their constructors.
    if (id.starts_with("Room_") || id.starts_with("SpawnObj_") || id.starts_with("Patient_")) continue;
    names.push_back(id);
  }
  // The vectors are compared in order, so a binding that is added, dropped, doubled or moved fails
  // here and the list has to be changed with it.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Log", "Patients", "FinishedPatients", "PretreatPatient", "Spawn", "Debug", "ShowHelpDoc",
                       "Instantiate", "StressManager", "EndScenario", "StartFSM", "DestroyBed", "Room", "SpawnObj",
                       "Patient", "PatientsCompleted", "GetNameForID", "BlockMoveTarget", "Budget", "Points",
                       "TimeStamp", "Message", "AutospawnQuests", "QuestSpawnFrequency", "SetWelcomeMessage",
                       "PatientToAdmit", "PatientActive", "PatientHasReceivedAnamneses",
                       "PatientHasReceivedExamination"}));
}

TEST_F(ScriptHostFunctionsTest, InstallingTwiceRegistersOnceAndAForgottenRegistrarIsInstalledAgain) {
  // The second installation, since SetUp has already done the first. Running the registrar twice
  // would register each name again and bring up the warning checked below.
  ScriptHost::Install();
  EXPECT_TRUE(ScriptHost::Installed());
  // The registrars run when a context is created, so the present one must be dropped before the
  // effect of the second Install can be seen.
  GlobalVariables::Reset();
  {
    LogCapture log;
    std::shared_ptr<GlobalVariables> context = GlobalVariables::Instance();
    EXPECT_FALSE(log.ContainsPart(LogLevel::Warning, "already exists")) << "one registrar only";
    EXPECT_TRUE(context->Interpreter()->ExtFunctionExisting("Log"));
  }

  GlobalVariables::ClearHostRegistrars();
  EXPECT_FALSE(ScriptHost::Installed());
  GlobalVariables::Reset();
  EXPECT_FALSE(GlobalVariables::Instance()->Interpreter()->ExtFunctionExisting("Log"))
      << "a context without the registrar has no bindings";

  // Installing works again after the registrars were cleared, because Installed() went back to
  // false with them. It also needs the Reset below, as the current context was built without
  // bindings.
  ScriptHost::Install();
  GlobalVariables::Reset();
  EXPECT_TRUE(GlobalVariables::Instance()->Interpreter()->ExtFunctionExisting("EndScenario"));
}

}  // namespace
