// The first shipped case (assets/cases/Pneumonie: "case.dat", "case.info"
// and one "<machine>.kcf/data.kcd" per state machine), the case list and
// the scenario that spawns it: each file reads and writes back as itself,
// survives both copies, uses only ids of the shipped catalogue and answers
// the queries the game makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioTree.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Paths.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/testing/FileText.h"
#include "scripting/qsl/Interpreter.h"

namespace {

namespace fs = std::filesystem;

// The shipped content (the content folder defaults to the source tree's
// assets folder).
fs::path Assets() { return fs::path(platform::Paths::ContentFolder()); }
fs::path CaseFolder() { return Assets() / "cases" / "Pneumonie"; }

std::string ReadFile(const fs::path& path) { return platform::testing::FileText(path.string()); }

// Turns a record into text through the type registered for DocValue<T>. The tests use this text as
// their measure of equality: two records count as equal when their written forms match, so a
// member that is not written out goes unnoticed here.
template <class T>
std::string Canonical(const DocValue<T>& value) {
  const auto& reg = SerializationHelper::Types();
  return platform::XmlObjectSerializer::Write(reg, reg.TypeOf<DocValue<T>>(), &value, {true, "utf-8"});
}

// Reads the file as the content loader does and writes it back as the case
// editor writes data files; the bytes must be the file's. With
// NA_UPDATE_GOLDEN set the written form replaces the file (after authoring).
template <class T>
DocValue<T> RoundTrip(const fs::path& path) {
  // This text is taken before the file may be replaced, so the comparison below is always against
  // the content as it was. A run that updates a file with a changed form therefore still fails
  // once, and the next run passes.
  const std::string original = ReadFile(path);
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_FALSE(original.empty()) << path;
  auto value = SerializationHelper::ReadUTF8DataFromXMLString<T>(original);
  const std::string written = Canonical<T>(value);
  // Binary mode keeps line ends untranslated, otherwise the bytes on disk could differ from the
  // written text on some platforms.
  if (std::getenv("NA_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
  // Compares inside EXPECT_TRUE so that a failure prints the path and not two whole files.
  EXPECT_TRUE(written == original) << path << " does not write back as itself";
  return value;
}

// The catalogue is only read, so it is loaded once for the suite. The case and its two machines
// are loaded again for each test, which lets a test change them without affecting the next one.
// Because they come through RoundTrip, a file that no longer writes back as itself shows up in
// every test of this fixture.
class ShippedCaseTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Has to come before the first read, since reading and writing both look the record types up
    // in the registry.
    casedata::EnsureCaseRecordTypesRegistered();
    s_catalogue = SerializationHelper::ReadUTF8DataFromXMLString<MedicalData>(ReadFile(Assets() / "GameData/develop/MedicalData_0.2.3.kmd"));
  }
  // Releases the catalogue at the end of the suite instead of leaving it to the destruction of
  // statics at program exit.
  static void TearDownTestSuite() { s_catalogue.reset(); }

  void SetUp() override {
    m_data = RoundTrip<CaseData>(CaseFolder() / "case.dat");
    m_main = RoundTrip<StateMachineData>(CaseFolder() / "Pneumonie_Haupt.kcf" / "data.kcd");
    m_sub = RoundTrip<StateMachineData>(CaseFolder() / "Pneumonie_Hypoxie.kcf" / "data.kcd");
  }

  static Ptr<MedicalData> s_catalogue;
  Ptr<CaseData> m_data;
  Ptr<StateMachineData> m_main;
  Ptr<StateMachineData> m_sub;
};

Ptr<MedicalData> ShippedCaseTest::s_catalogue;

// Expects a main machine: value() throws when there is no procedure, which fails the calling test.
// Each transition must also have an ID, as it is dereferenced unchecked.
std::vector<std::string> Ids(const std::optional<StateMachineData::Transitions>& procedure) {
  std::vector<std::string> ids;
  for (const auto& t : procedure.value()) ids.push_back(*t->ID());
  return ids;
}

TEST_F(ShippedCaseTest, CaseInfoAndCaseListReadAndWriteBackAsThemselves) {
  auto info = RoundTrip<CaseInfo>(CaseFolder() / "case.info");
  EXPECT_EQ(info->ID(), Str("Case_Pneumonie"));
  EXPECT_EQ(info->Localization(), Str("de_de"));
  auto list = RoundTrip<std::vector<Ptr<CaseInfo>>>(Assets() / "CaseList.xml");
  // Every entry of the list, in the list's order, is its case's own info.
  const struct {
    const char* id;
    const char* folder;
  } shipped[] = {{"Case_Pneumonie", "Pneumonie"}, {"Case_Hypoglykaemie", "Hypoglykaemie"}};
  // Must stop the test on a mismatch, because the loop below indexes shipped with positions of the
  // list.
  ASSERT_EQ(list.size(), std::size(shipped));
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(shipped[i].id);
    EXPECT_EQ(list[i]->ID(), Str(shipped[i].id));
    EXPECT_EQ(list[i]->FileName(), Str(shipped[i].folder));
    auto own = RoundTrip<CaseInfo>(Assets() / "cases" / shipped[i].folder / "case.info");
    // Comparing the written forms covers each serialized member at once, so a field changed in
    // case.info but not in CaseList.xml is caught here.
    EXPECT_EQ(Canonical<CaseInfo>(list[i]), Canonical<CaseInfo>(own)) << "the list entry is the case's info";
    for (const auto& area : own->MedicalSubareas()) EXPECT_NE(s_catalogue->MedicalSubareas.Find(*area), nullptr);
  }
}

TEST_F(ShippedCaseTest, TheCaseHoldsOneMainMachineAndASubMachine) {
  Case loaded(m_data, {m_main, m_sub});
  int mains = 0;
  for (const auto& machine : loaded.StateMachineData()) mains += machine->IsMainData() ? 1 : 0;
  EXPECT_EQ(mains, 1);
  EXPECT_FALSE(m_sub->Parallel());
  // A sub machine answers with no value at all, which differs from a main machine whose procedure
  // is empty.
  EXPECT_FALSE(m_sub->GetCorrectProcedure().has_value());
  EXPECT_TRUE(loaded.CaseData()->DefaultSubStateMachines().empty());
  ASSERT_NE(m_data->Version(), nullptr);
  EXPECT_EQ(m_data->Version()->ToString(), "0.2.3");
  EXPECT_EQ(m_main->Version()->ToString(), "0.2.3");
}

TEST_F(ShippedCaseTest, CorrectProcedureEndsOnTheWardState) {
  // The second step, T_Antibiose, leads to S_Behandlung, and that target is what CorrectEndState
  // returns below.
  EXPECT_EQ(Ids(m_main->GetCorrectProcedure()), (std::vector<std::string>{"T_Diagnostik", "T_Antibiose"}));
  const auto end = m_main->CorrectEndState();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->ID(), Str("S_Behandlung"));
  EXPECT_TRUE(end->IsEndState);
  EXPECT_EQ(end->Transfers().GetList(), (std::vector<Str>{Str("Normalstation")}));
  // Compares addresses, not IDs: each transition must point back at the very state object that
  // holds it after loading.
  for (const auto& state : m_main->AllStates())
    for (const auto& t : state->Transitions()) EXPECT_EQ(t->StartState(), state.get()) << *t->ID();
}

TEST_F(ShippedCaseTest, ImagesAreDescribedCountedAndShipped) {
  const Str id("Roe_Thorax_Pneumonie");
  ASSERT_NE(m_main->GetImageInfo(id), nullptr);
  // The machine's own count and the count reported by the image info have to agree, while the case
  // record refers to the image nowhere.
  EXPECT_EQ(m_main->CountReferences(id), 1);
  EXPECT_EQ(m_main->GetImageInfo(id)->ReferenceCount(), 1);
  EXPECT_EQ(m_data->CountReferences(id), 0);
  const std::string bytes = ReadFile(CaseFolder() / "Pneumonie_Haupt.kcf" / "Images" / (*id + ".raw"));
  // The two header words occupy bytes 0 to 7, so anything shorter would be read out of bounds
  // below.
  ASSERT_GE(bytes.size(), 8u);
  // Reads a 32-bit little-endian number. The step through unsigned char matters where char is
  // signed: a byte such as 0x90 would otherwise be sign-extended and set all the higher bits.
  const auto word = [&bytes](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  // Three bytes per pixel after the 8-byte header, so a 2 by 2 image would take 8 + 2 * 2 * 3 = 20
  // bytes.
  EXPECT_EQ(bytes.size(), 8u + word(0) * word(4) * 3u) << "width, height, then RGB rows";
}

TEST_F(ShippedCaseTest, EveryIdIsOneOfTheCatalogue) {
  // IDs of all the catalogue lists go into one set. The test thus proves that an ID exists, not
  // that it is used in the right place: a lab ID among the treatments would still pass.
  std::set<std::string> known;
  // Generic because the lists hold different record types; null entries and entries without an ID
  // are skipped.
  const auto add = [&known](const auto& list) {
    for (const auto& entry : list)
      if (entry && entry->ID()) known.insert(*entry->ID());
  };
  add(s_catalogue->AvailableDiagnosis);
  add(s_catalogue->MedicinalTreatments);
  add(s_catalogue->NonMedicinalTreatments);
  add(s_catalogue->StandardQuestions);
  add(s_catalogue->Examinations);
  add(s_catalogue->TransferOptions);
  add(s_catalogue->Labs);
  add(s_catalogue->LabProfiles);
  add(s_catalogue->Konsils);
  // Medication conditions name the drug and not the treatment that gives it, so drugs need a set
  // of their own.
  std::set<std::string> drugs;
  for (const auto& t : s_catalogue->MedicinalTreatments) drugs.insert(*t->Drug->ID());

  std::vector<std::string> used, usedDrugs;
  for (const auto& machine : {m_main, m_sub}) {
    for (const auto& state : machine->AllStates()) {
      // Looping over pointers avoids copying the lists and works because they share one type.
      // Questions expose ID() instead of ActionID() and therefore get their own loop.
      for (const auto* list : {&state->Examinations(), &state->LabProfileResults(), &state->LabResults(),
                               &state->Treatments(), &state->MainDiagnoses(), &state->DifferentialDiagnoses(),
                               &state->TransferResults()})
        for (const auto& r : *list) used.push_back(*r->ActionID());
      for (const auto& q : state->Questions()) used.push_back(*q->ID());
      for (const auto& d : state->PossibleDiagnosis()) used.push_back(*d);
      for (const auto& d : state->Transfers()) used.push_back(*d);
      for (const auto& g : state->RequiredMedication())
        for (const auto& c : g->Entries()) usedDrugs.push_back(*c->DrugID());
      for (const auto& t : state->Transitions()) {
        for (const auto* list : {&t->Examinations(), &t->Treatments(), &t->LabProfiles(), &t->Labs(), &t->Questions()})
          for (const auto& id : *list) used.push_back(*id->ID());
        for (const auto& g : t->RequiredMedication())
          for (const auto& c : g->Entries()) usedDrugs.push_back(*c->DrugID());
      }
    }
  }
  // Without a lower bound the check below would pass trivially if the walk collected nothing.
  EXPECT_GT(used.size(), 20u);
  for (const auto& id : used) EXPECT_TRUE(known.count(id)) << id;
  EXPECT_FALSE(usedDrugs.empty());
  for (const auto& id : usedDrugs) EXPECT_TRUE(drugs.count(id)) << id;
}

TEST_F(ShippedCaseTest, ThePatientIsSetUpFromTheShippedGameDataAndNames) {
  auto game = SerializationHelper::ReadUTF8DataFromXMLString<GameData>(ReadFile(Assets() / "GameData/develop/GameData_0.2.3.kgd"));
  auto names = SerializationHelper::ReadUTF8DataFromXMLString<std::vector<Ptr<PatientNameData>>>(
      ReadFile(Assets() / "GameData/develop/Names.xml"));
  // Ends up as the last female entry of the list, or stays null if there is none.
  Ptr<PatientNameData> woman;
  for (const auto& n : names)
    if (n->Gender() == Genders::Female) woman = n;
  ASSERT_NE(woman, nullptr);
  // InitPatient changes the patient, so it works on a copy; the check on Stats further down proves
  // that m_data was not touched through it.
  auto copy = ObjectCopier::BinaryClone<CaseData>(m_data);
  PatientData& patient = *copy->Patient();
  patient.InitPatient(woman, game);
  EXPECT_EQ(patient.FirstName(), woman->FirstName());
  EXPECT_GE(patient.Age(), 64);
  EXPECT_LE(patient.Age(), 72);
  EXPECT_EQ(patient.GetMedData(Str("Allergies")).AsText(), "Keine bekannt") << "the case's own value stays";
  const float temperature = patient.GetMedData(Str("Temperature")).AsSingle();
  EXPECT_GE(temperature, 36.5f);
  EXPECT_LE(temperature, 37.4f);
  EXPECT_EQ(patient.VitalSigns().size(), 6u);
  EXPECT_EQ(m_data->Patient()->Stats().size(), 2u) << "the prototype stays as loaded";

  // The start state's values make the condition of the early worsening hold.
  auto condition = m_main->StartState()->Transitions()[1]->KalqConditions()[0];
  // 91 and 96 lie on either side of the condition's threshold. The condition belongs to m_main but
  // is evaluated against the copy, which it reaches only through the argument.
  patient.SetMedDataID(Str("OxygenSaturation"), qsl::Value(91.0f));
  EXPECT_TRUE(condition->Check(copy));
  patient.SetMedDataID(Str("OxygenSaturation"), qsl::Value(96.0f));
  EXPECT_FALSE(condition->Check(copy));
}

TEST_F(ShippedCaseTest, BothCopiesOfTheCaseWriteTheSameFiles) {
  for (bool xml : {true, false}) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(Canonical<CaseData>(ObjectCopier::Clone<CaseData>(m_data, xml)), Canonical<CaseData>(m_data));
    auto main = ObjectCopier::Clone<StateMachineData>(m_main, xml);
    EXPECT_EQ(Canonical<StateMachineData>(main), Canonical<StateMachineData>(m_main));
    // Walking the procedure also shows that the transitions of the copy still lead to states of
    // the copy.
    EXPECT_EQ(Ids(main->GetCorrectProcedure()), Ids(m_main->GetCorrectProcedure()));
  }
}

TEST_F(ShippedCaseTest, EveryScriptOfTheCaseCompiles) {
  Interpreter interpreter("Patient");
  std::vector<Str> scripts;
  for (const auto& machine : {m_main, m_sub})
    for (const auto& state : machine->AllStates()) {
      scripts.push_back(state->QSLCode());
      for (const auto& modifier : state->KalqModifier()) scripts.push_back(modifier->Code());
    }
  int compiled = 0;
  for (const auto& script : scripts) {
    // States and modifiers may carry no script; these are skipped and not counted.
    if (!script) continue;
    SCOPED_TRACE(*script);
    QSLCode unit(script);
    EXPECT_NO_THROW(interpreter.Compile(unit));
    EXPECT_TRUE(unit.Compiled);
    ++compiled;
  }
  // An exact count, so that a script lost in loading fails the test instead of just shortening the
  // loop.
  EXPECT_EQ(compiled, 4);
}

TEST_F(ShippedCaseTest, TheScenarioSpawnsTheCaseAndEndsWhenItIsDone) {
  auto scenario = RoundTrip<ScenarioData>(Assets() / "Downloadable" / "Scenarios" / "SC_Pneumonie.sce");
  EXPECT_EQ(scenario->ID(), Str("SC_Pneumonie"));
  EXPECT_EQ(scenario->Localization(), Str("de_de"));
  ASSERT_EQ(scenario->LevelObjectives().size(), 3u);
  int toWin = 0;
  for (const auto& objective : scenario->LevelObjectives()) toWin += objective->RequiredToWin() ? 1 : 0;
  EXPECT_EQ(toWin, 1);
  for (bool xml : {true, false})
    EXPECT_EQ(Canonical<ScenarioData>(ObjectCopier::Clone<ScenarioData>(scenario, xml)), Canonical<ScenarioData>(scenario));

  // The spawned case is the shipped one.
  auto* spawn = dynamic_cast<SA_SpawnPatient*>(scenario->ScenarioActions[1]->Action().get());
  // The cast gives null if the second action is of another kind, and the next line dereferences
  // it.
  ASSERT_NE(spawn, nullptr);
  EXPECT_TRUE(fs::exists(Assets() / "cases" / *spawn->CaseFile() / "case.dat"));

  // Ticks with a runner that answers the countdown through a real
  // interpreter and reports the patient finished from tick 20 on.
  Interpreter interpreter("Scenario");
  // Declared outside the loop and captured by reference, so the runner sees the current tick.
  int tick = 0;
  std::vector<std::string> actions;
  // Sorts scripts by their beginning. The countdown and "true" run in the one interpreter that
  // lives across ticks, so its variable keeps counting. The query for finished patients turns true
  // at tick 20. Whatever is left is not run, only noted by the name before the bracket:
  // "Message('x')" becomes "Message".
  const auto run = [&](const Ptr<QSLCode>& code) -> qsl::Value {
    const std::string text = code->Code().value_or("");
    if (text.rfind("VarIfNotExisting('c'", 0) == 0 || text == "true") return interpreter.Run(code);
    if (text.rfind("@Any(FinishedPatients()", 0) == 0) return qsl::Value(tick >= 20);
    actions.push_back(text.substr(0, text.find('(')));
    return qsl::Value();
  };
  // The limit of 25 keeps a scenario that never finishes from looping forever.
  for (tick = 0; tick < 25 && !scenario->ScenarioActions.empty(); ++tick) ScenarioTree::Tick(scenario->ScenarioActions, run);
  EXPECT_EQ(actions, (std::vector<std::string>{"Message", "Var", "EndScenario"}));
  EXPECT_TRUE(scenario->ScenarioActions.empty());
  // The actions run out during tick 20, and the loop still increments once before its condition
  // ends it.
  EXPECT_EQ(tick, 21);
}

}  // namespace
