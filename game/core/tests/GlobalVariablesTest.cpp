/*
 * Checks the game's shared context: its id counter and script interpreter, the registrars that
 * extend it, the helpers for text and file names, the search for a free bed and the evaluation
 * switch. GlobalVariables::Instance() creates the context when there is none and then returns the
 * same one until Reset(). The bed tests put fake beds, rooms and an assignment registry into
 * Hospital::Directory, from which GetFreeBed() takes its candidates. Settings, directory and the
 * path of a loaded game are shared state outside the context, so tests set the values they depend
 * on.
 */
#include "game/core/GlobalVariables.h"

#include <gtest/gtest.h>

#include <map>

#include "baselib/UniqueIDManager.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

TEST(GlobalVariablesTest, AContextCountsIdsFromZeroAndResetStartsAgain) {
  // Holding this pointer keeps the old context alive across Reset(). That allows its fields to be
  // read afterwards, and the new context can't reuse its address, which gives the comparison of
  // the two its meaning.
  std::shared_ptr<GlobalVariables> first = GlobalVariables::Instance();
  first->Matrikelnummer = std::string("4711");
  EXPECT_EQ(first->GenerateUniqueID(), "GB_ID_0");
  EXPECT_EQ(first->GenerateUniqueID(), "GB_ID_1");
  EXPECT_EQ(GlobalVariables::Instance(), first);

  GlobalVariables::Reset();
  // Reset() leaves an empty string in the old context, while the new one, checked at the end,
  // starts with no value at all.
  EXPECT_EQ(first->Matrikelnummer, std::string(""));
  std::shared_ptr<GlobalVariables> second = GlobalVariables::Instance();
  EXPECT_NE(second, first);
  EXPECT_NE(second->Interpreter(), first->Interpreter());
  // The counter belongs to the context, so ids are unique only within one context: GB_ID_0 has now
  // been given out twice.
  EXPECT_EQ(second->GenerateUniqueID(), "GB_ID_0");
  EXPECT_FALSE(second->Debug);
  EXPECT_TRUE(second->ShowIDErrors);
  EXPECT_TRUE(second->evaluation);
  EXPECT_FALSE(second->Matrikelnummer.has_value());
}

TEST(GlobalVariablesTest, InitializeMakesTheInterpreterAndRunsTheRegistrarsInOrder) {
  std::vector<std::string> calls;
  // Registrars are added before the first call of Instance(), because they run while the context
  // is being made.
  GlobalVariables::AddHostRegistrar([&calls](GlobalVariables& context) {
    // The context is already current while the registrars run.
    calls.push_back(GlobalVariables::Instance().get() == &context ? "first, current" : "first, not current");
    // The interpreter must exist before the registrars run, since they add their script functions
    // to it.
    context.Interpreter()->AddFunction(QSLFunction("Patient", 0, [](std::span<const qsl::Value>) {
      return qsl::Value("script object");
    }));
  });
  GlobalVariables::AddHostRegistrar([&calls](GlobalVariables&) { calls.push_back("second"); });

  std::shared_ptr<GlobalVariables> context = GlobalVariables::Instance();
  EXPECT_EQ(calls, (std::vector<std::string>{"first, current", "second"}));
  ASSERT_NE(context->Interpreter(), nullptr);
  EXPECT_EQ(context->Interpreter()->Interpreter_ID(), "KOVANT");
  EXPECT_EQ(context->Interpreter()->MaxTime(), 10);
  EXPECT_TRUE(context->Interpreter()->ExtFunctionExisting("Patient"));

  // Capturing starts after the context is made, so that only the script's own output is looked at.
  // Print ends up in the log as a warning.
  LogCapture log;
  context->Interpreter()->Run("Print('Schichtbeginn')");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Schichtbeginn"));
}

// No text, an empty one and one of blanks all give "" without a warning. Otherwise blanks are
// trimmed from both ends, and a period is added unless the text ends in a period, question mark or
// exclamation mark. A colon does not count as an end, so "mmHg:" becomes "mmHg:.".
TEST(GlobalVariablesTest, FixPunctuationTrimsAndClosesSentences) {
  struct Row {
    platform::Str text;
    std::string expected;
    bool warns;
  };
  const Row rows[] = {
      {std::nullopt, "", false},
      {std::string(""), "", false},
      {std::string("   \t "), "", false},
      {std::string("  Bitte den Patienten lagern  "), "Bitte den Patienten lagern.", true},
      {std::string("Wie geht es Ihnen?"), "Wie geht es Ihnen?", false},
      {std::string(" Sofort reanimieren! "), "Sofort reanimieren!", false},
      {std::string("Gut gemacht."), "Gut gemacht.", false},
      {std::string("Blutdruck 120/80 mmHg:"), "Blutdruck 120/80 mmHg:.", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.value_or("<none>"));
    LogCapture log;
    EXPECT_EQ(GlobalVariables::FixPunctuation(row.text), row.expected);
    const std::vector<std::string> warnings = log.Texts(LogLevel::Warning);
    if (row.warns) {
      // The warning quotes the trimmed text before the period was added, so the expected wording
      // is the result without its last character.
      std::string trimmed = row.expected.substr(0, row.expected.size() - 1);
      EXPECT_EQ(warnings, std::vector<std::string>{"Fixed punctuation: " + trimmed});
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

// Number, user, host and date are joined by underscores, and within the parts a period, blank,
// slash or backslash becomes one too. Empty parts keep their separators: "12.34", no user, no host
// and "a b" give "12_34", three underscores and "a_b". Letters such as ü stay as they are.
TEST(GlobalVariablesTest, UniqueFileNameJoinsThePartsAndFlattensSeparators) {
  struct Row {
    platform::Str matrikel;
    std::string user;
    std::string host;
    platform::Str date;
    std::string expected;
  };
  const Row rows[] = {
      {std::nullopt, "jkuehn", "station3", std::string("1_2_2026_08_05_09"), "_jkuehn_station3_1_2_2026_08_05_09"},
      {std::string("123456"), "dr.jana kühn", "ws/notaufnahme\\01.klinik", std::string("27_12_2026_14_42_00"),
       "123456_dr_jana_kühn_ws_notaufnahme_01_klinik_27_12_2026_14_42_00"},
      {std::string("12.34"), "", "", std::string("a b"), "12_34___a_b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    GameSettings::Current().Username = row.user;
    GameSettings::Current().HostName = row.host;
    std::shared_ptr<GlobalVariables> context = GlobalVariables::Instance();
    // The rows share one context, so the number is assigned in each of them, even when there is
    // none, to replace that of the row before.
    context->Matrikelnummer = row.matrikel;
    EXPECT_EQ(context->UniqueFileName(row.date), row.expected);
  }
}

// Day and month are written without padding, hour, minute and second with two digits: 1 February,
// 08:05:09 gives 1_2_2026_08_05_09, and midnight gives 00_00_00.
TEST(GlobalVariablesTest, TheDateTextHasNoLeadingZerosForDayAndMonth) {
  const struct {
    platform::DateTime date;
    const char* text;
  } rows[] = {
      {*platform::DateTime::FromParts(2026, 2, 1, 8, 5, 9), "1_2_2026_08_05_09"},
      {*platform::DateTime::FromParts(2026, 12, 27, 23, 59, 59), "27_12_2026_23_59_59"},
      {*platform::DateTime::FromParts(2027, 1, 10, 0, 0, 0), "10_1_2027_00_00_00"},
  };
  for (const auto& row : rows) EXPECT_EQ(GlobalVariables::FileDateText(row.date), row.text);

  // Without a date the file name ends in the current time in that form.
  GameSettings::Current().Username = "u";
  GameSettings::Current().HostName = "h";
  // The current time can't be predicted, so only the shape is checked. Three underscores join the
  // four parts and five lie within the date, which makes 8 however many digits day and month have.
  const std::string name = GlobalVariables::Instance()->UniqueFileName();
  EXPECT_TRUE(name.starts_with("_u_h_")) << name;
  EXPECT_EQ(std::count(name.begin(), name.end(), '_'), 8) << name;
}

// Rooms, beds and a patient registry as the bed chooser sees them.
class FakeRoom : public Hospital::IRoomView {
public:
  FakeRoom(std::vector<std::string> tags, bool treatment) : m_tags(std::move(tags)), m_treatment(treatment) {}
  bool IsTreatmentRoom() const override { return m_treatment; }
  std::vector<std::string> Tags() const override { return m_tags; }

private:
  std::vector<std::string> m_tags;
  bool m_treatment;
};

// A bed whose state a row can change through plain fields. The default constructor is needed
// because the rows reach the beds through std::map's operator[].
struct FakeBed : Hospital::IBedView {
  FakeBed() = default;
  FakeBed(std::string n, const FakeRoom* r, bool target = true) : name(std::move(n)), room(r), roomTarget(target) {}
  std::string name;
  // Not owned: the room has to outlive the bed.
  const FakeRoom* room = nullptr;
  bool roomTarget = true;
  bool patient = false;
  bool moving = false;
  bool away = false;

  bool HasPatient() const override { return patient; }
  bool IsMoving() const override { return moving; }
  bool IsAtExternalRoom() const override { return away; }
  std::string ObjectName() const override { return name; }
  bool HasRoomTarget() const override { return roomTarget; }
  // Switching off roomTarget hides the room even though the pointer is still set, so a row can
  // take the room away by changing one flag.
  const Hospital::IRoomView* Room() const override { return roomTarget ? room : nullptr; }
};

// Answers "assigned" for the listed bed names and records every question.
class RecordingRegistry : public Hospital::IAssignmentView {
public:
  std::vector<std::string> assigned;
  // Mutable because the question arrives through a const method.
  mutable std::vector<std::string> questions;

  bool HasAssignment(const Hospital::IRoomView* treatmentRoom, std::string_view bedName) const override {
    questions.push_back(std::string(bedName) + (treatmentRoom != nullptr ? "@treatment" : "@none"));
    return std::find(assigned.begin(), assigned.end(), bedName) != assigned.end();
  }
};

// Each row starts from three free beds and changes one condition, so the expected bed shows the
// effect of that condition alone. Tags narrow the choice without a fallback: when the only
// matching bed is taken, the answer is no bed, although others are free.
TEST(GlobalVariablesTest, GetFreeBedTakesTheFirstFreeBedWithAMatchingRoomTag) {
  const FakeRoom schockraum({"Schockraum", "Notfall"}, true);
  const FakeRoom station({"Station"}, true);
  const FakeRoom flur({}, false);

  struct Row {
    const char* label;
    std::function<void(std::map<std::string, FakeBed>&, RecordingRegistry&)> arrange;
    std::vector<std::string> tags;
    const char* expected;  // bed name, or null for none
  };
  const Row rows[] = {
      {"untagged takes the first free bed", [](auto&, auto&) {}, {}, "Flurbett"},
      {"a bed with a patient is skipped", [](auto& b, auto&) { b["Flurbett"].patient = true; }, {}, "Bett1"},
      {"a moving bed is skipped", [](auto& b, auto&) { b["Flurbett"].moving = true; }, {}, "Bett1"},
      {"a bed away at an external room is skipped", [](auto& b, auto&) { b["Flurbett"].away = true; }, {}, "Bett1"},
      {"an assigned bed is skipped", [](auto&, auto& r) { r.assigned = {"Flurbett"}; }, {}, "Bett1"},
      {"tags pick the first bed whose room carries one", [](auto&, auto&) {}, {"Notfall"}, "Schockbett"},
      {"any one of the tags is enough", [](auto&, auto&) {}, {"Labor", "Station"}, "Bett1"},
      {"tags without a free bed of that room give none, though untagged beds are free",
       [](auto& b, auto&) { b["Schockbett"].patient = true; }, {"Schockraum"}, nullptr},
      {"a bed without room target has no room for tags",
       [](auto& b, auto&) { b["Schockbett"].roomTarget = false; }, {"Schockraum"}, nullptr},
      {"nothing free at all",
       [](auto& b, auto&) {
         for (auto& [name, bed] : b) bed.patient = true;
       },
       {}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The beds and the registry are local to one round of the loop, so the directory must drop its
    // pointers to those of the round before.
    Hospital::Directory::Reset();
    std::map<std::string, FakeBed> beds;
    beds["Flurbett"] = FakeBed("Flurbett", &flur);
    beds["Bett1"] = FakeBed("Bett1", &station);
    beds["Schockbett"] = FakeBed("Schockbett", &schockraum);
    RecordingRegistry registry;
    row.arrange(beds, registry);
    // The order of registration defines which bed is first. Looping over the map would go by name
    // and put Bett1 ahead of Flurbett.
    for (const char* name : {"Flurbett", "Bett1", "Schockbett"}) Hospital::Directory::RegisterBed(&beds[name]);
    Hospital::Directory::SetAssignments(&registry);

    const Hospital::IBedView* bed = GlobalVariables::Instance()->GetFreeBed(row.tags);
    // Kept apart because the name can be read only when there is a bed.
    if (row.expected == nullptr) {
      EXPECT_EQ(bed, nullptr);
    } else {
      ASSERT_NE(bed, nullptr);
      EXPECT_EQ(bed->ObjectName(), row.expected);
    }
  }
}

// The registry receives the room only if the bed has one and it is a treatment room; otherwise it
// gets null and has just the bed's name to go by. Hence "@none" both for the corridor bed and for
// the one without a room.
TEST(GlobalVariablesTest, TheRegistryIsAskedWithTheRoomOnlyForTreatmentRooms) {
  const FakeRoom station({"Station"}, true);
  const FakeRoom flur({"Flur"}, false);
  FakeBed inStation("Bett1", &station);
  FakeBed inFlur("Flurbett", &flur);
  FakeBed noRoom("Parkbett", nullptr, false);
  RecordingRegistry registry;

  // With no registry there is no assignment.
  EXPECT_TRUE(GlobalVariables::NoAssignmentsCheck(inStation));
  Hospital::Directory::SetAssignments(&registry);
  for (const FakeBed* bed : {&inStation, &inFlur, &noRoom}) EXPECT_TRUE(GlobalVariables::NoAssignmentsCheck(*bed));
  EXPECT_EQ(registry.questions, (std::vector<std::string>{"Bett1@treatment", "Flurbett@none", "Parkbett@none"}));
  registry.assigned = {"Flurbett"};
  // An assignment found by name alone is enough to rule the bed out, even though no room was
  // passed.
  EXPECT_FALSE(GlobalVariables::NoAssignmentsCheck(inFlur));

  // Without registered beds there is no bed; an unregistered bed is gone.
  EXPECT_EQ(GlobalVariables::Instance()->GetFreeBed(), nullptr);
  Hospital::Directory::RegisterBed(&inStation);
  // Registering the same bed twice leaves one entry, so the single removal below is enough to make
  // it disappear.
  Hospital::Directory::RegisterBed(&inStation);
  EXPECT_EQ(Hospital::Directory::Beds().size(), 1u);
  EXPECT_EQ(GlobalVariables::Instance()->GetFreeBed(), &inStation);
  Hospital::Directory::UnregisterBed(&inStation);
  EXPECT_EQ(GlobalVariables::Instance()->GetFreeBed(), nullptr);
}

// A remembered load path overrides the switch: with evaluation set to true the answer is still
// false. The warning comes with each read, so two reads give two entries.
TEST(GlobalVariablesTest, EvaluationIsOffInALoadedGameAndEveryReadWarns) {
  std::shared_ptr<GlobalVariables> context = GlobalVariables::Instance();
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    context->SetEvaluation(wanted);
    // The path is static and still set from the round before, so it is cleared before the first
    // read is checked.
    UniqueIDManager::pathToLoad = std::nullopt;
    LogCapture firstRun;
    EXPECT_EQ(context->Evaluation(), wanted);
    EXPECT_TRUE(firstRun.Texts(LogLevel::Warning).empty());

    UniqueIDManager::pathToLoad = std::string("Spielstand_1.xml");
    // A second capture begins here, so that the count covers just the two reads that follow.
    LogCapture loaded;
    EXPECT_FALSE(context->Evaluation());
    EXPECT_FALSE(context->Evaluation());
    EXPECT_EQ(loaded.Texts(LogLevel::Warning),
              (std::vector<std::string>{"Evaluation is disabled after loading", "Evaluation is disabled after loading"}));
  }
  // Static state outlives the test; a path left here would switch evaluation off for code that
  // runs later.
  UniqueIDManager::pathToLoad = std::nullopt;
}

TEST(GlobalVariablesTest, StaticStringsAndUserDataPath) {
  EXPECT_STREQ(GlobalVariables::StaticStrings::Trigger_CorrectDifferential, "Trigger_CorrectDifferential");
  EXPECT_STREQ(GlobalVariables::StaticStrings::Trigger_CorrectDiagnosis, "Trigger_CorrectDiagnosis");
  // The path is handed back exactly as set, with no slash added at the end.
  GameSettings::Current().UserDataPath = "/opt/notaufnahme/assets";
  EXPECT_EQ(GlobalVariables::UserDataPath(), "/opt/notaufnahme/assets");
}

}  // namespace
