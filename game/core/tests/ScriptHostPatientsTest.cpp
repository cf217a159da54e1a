// The global interpreter's bindings about patients, rooms and spawning,
// called from scripts against recording fakes of the hospital's views.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "content/loader/DataFiles.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "game/core/ScriptHospital.h"
#include "game/core/ScriptHostBindings.h"
#include "game/core/SpawnCase.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSL_Objects.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::Ptr;

namespace {

// ---- Recording fakes of the hospital's views ------------------------------

class FakePatient : public Hospital::IScriptPatient {
public:
  std::string id;
  // The two flags are independent, and each test sets them by hand: `unadmitted` is what
  // PatientToAdmit asks for, `running` is behind PatientActive.
  bool unadmitted = false;
  bool running = false;
  Ptr<CaseData> data;
  // Holds the catalogue's own actions as they were passed in, while `filed` holds what was put
  // into the case file. Keeping them apart lets a test check the choice from the catalogue and the
  // filed copy separately.
  std::vector<Ptr<ActionData>> created;
  std::vector<Ptr<ActionData>> filed;

  std::string PatientID() const override { return id; }
  bool IsUnadmitted() const override { return unadmitted; }
  bool HasRunningCase() const override { return running; }
  Ptr<CaseData> Data() const override { return data; }
  // Returns a new examination that takes over just the ID. A start time set on it afterwards
  // leaves the catalogue entry unchanged, and the test can tell the two objects apart.
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) override {
    auto copy = std::make_shared<ExaminationData>();
    copy->SetID(catalogueAction->ID());
    created.push_back(catalogueAction);
    return copy;
  }
  void AddActionToCaseFile(const Ptr<ActionData>& action) override { filed.push_back(action); }
};

class FakePatients : public Hospital::IScriptPatients {
public:
  std::vector<FakePatient*> active;
  std::vector<Ptr<CaseData>> finished;

  std::vector<Hospital::IScriptPatient*> ActivePatients() const override {
    // A vector of FakePatient pointers does not convert to a vector of interface pointers, so a
    // new one is built from the range, with each pointer converted in list order.
    return {active.begin(), active.end()};
  }
  Ptr<CaseData> GetPatientDataByID(const std::string& id) const override {
    // Active patients come first, then finished cases by the ID in their patient data; the ID on
    // the result sheet plays no part. A finished case without patient data is passed over, and an
    // unknown ID gives null.
    for (FakePatient* p : active)
      if (p->id == id) return p->data;
    for (const Ptr<CaseData>& c : finished)
      if (c->Patient() && c->Patient()->PatientID() == id) return c;
    return nullptr;
  }
};

class FakeSpawner : public Hospital::IScriptSpawner {
public:
  // Holds the requests as shared pointers, so they can still be examined after the script that
  // made them has ended.
  std::vector<std::shared_ptr<SpawnCase>> queued;
  void SpawnPatient(std::shared_ptr<SpawnCase> request) override { queued.push_back(std::move(request)); }
  void StartAutoSpawn(const platform::Ptr<ScenarioData>&) override {}
};

class FakeTreatmentRoom : public Hospital::IScriptTreatmentRoom {
public:
  std::vector<std::string> beds;
  std::vector<std::string> destroyed;
  // Records the first bed of that name and reports whether there was one. The bed stays in `beds`,
  // so the bed count does not change and a second call with the same name would succeed again.
  bool DestroyBed(const std::string& bedName) override {
    for (const std::string& b : beds)
      if (b == bedName) {
        destroyed.push_back(b);
        return true;
      }
    return false;
  }
};

struct FakeRoom {
  std::string name;
  std::string id;
  // Not owned: it points to a treatment room that must outlive this entry, in the fixture one of
  // its own members.
  FakeTreatmentRoom* treatment = nullptr;  // null: not a treatment room
};

class FakeRooms : public Hospital::IScriptRooms {
public:
  std::vector<FakeRoom> rooms;
  // The first room of the name wins, so "Schockraum" gives R_1 although R_3 has the same name. An
  // unknown name gives no value rather than an empty ID.
  platform::Str FindRoomID(const std::string& roomName) const override {
    for (const FakeRoom& r : rooms)
      if (r.name == roomName) return r.id;
    return std::nullopt;
  }
  // Gives no value both for an unknown ID and for a room that is not a treatment room. A treatment
  // room without beds would give 0, which is a different answer.
  std::optional<int> BedCount(const std::string& roomID) const override {
    for (const FakeRoom& r : rooms)
      if (r.id == roomID && r.treatment) return static_cast<int>(r.treatment->beds.size());
    return std::nullopt;
  }
  // Collects each treatment room of the name, unlike FindRoomID, which stops at the first.
  // "Schockraum" gives two rooms; "Warteraum" gives an empty list, since its entry has no
  // treatment room.
  std::vector<Hospital::IScriptTreatmentRoom*> TreatmentRoomsNamed(const std::string& roomName) const override {
    std::vector<Hospital::IScriptTreatmentRoom*> found;
    for (const FakeRoom& r : rooms)
      if (r.name == roomName && r.treatment) found.push_back(r.treatment);
    return found;
  }
};

// A free bed for the free-bed chooser.
class FreeBed : public Hospital::IBedView {
public:
  // This and the following answers describe a bed that nothing keeps from being chosen: no
  // patient, not moving, not in an external room and not tied to a room.
  bool HasPatient() const override { return false; }
  bool IsMoving() const override { return false; }
  bool IsAtExternalRoom() const override { return false; }
  std::string ObjectName() const override { return "Bett frei"; }
  bool HasRoomTarget() const override { return false; }
  const Hospital::IRoomView* Room() const override { return nullptr; }
};

// ---- Case data ---------------------------------------------------------------

Ptr<CaseData> MakeCase(const std::string& id, PatientData::AliveState alive = PatientData::AliveState::Alive) {
  auto patient = std::make_shared<PatientData>();
  patient->SetPatientID(id);
  patient->SetAlive(alive);
  // The history has to exist from the start, because SetUp adds a question and an examination to
  // it. No result sheet is set, which is how a case restored from a save looks in these tests.
  patient->SetHistory(std::make_shared<ERHistory>());
  auto data = std::make_shared<CaseData>();
  data->SetPatient(patient);
  return data;
}

// A finished case with a result sheet naming sheetId (the patient data keeps id).
Ptr<CaseData> FinishedCase(const std::string& id, bool finished, const std::string& sheetId) {
  Ptr<CaseData> data = MakeCase(id);
  auto sheet = std::make_shared<CaseResultData>();
  // The sheet can name another ID than the patient data, or an empty one, which is how the
  // fallback of FinishedPatients is tested.
  sheet->SetPatientID(sheetId);
  sheet->SetCaseFinished(finished);
  data->SetCaseResult(sheet);
  return data;
}

// The text form of a script value for the tables: "null", "true"/"false",
// the number or the text.
std::string Show(const qsl::Value& v) {
  // Null is handled before the other kinds are read. A kind without a text form, such as a
  // floating point number, becomes "?", which matches no expected answer and so fails the row
  // instead of passing unnoticed.
  if (v.IsNull()) return "null";
  if (v.Kind() == qsl::ValueKind::Boolean) return v.AsBool() ? "true" : "false";
  if (v.IsInteger()) return std::to_string(v.Kind() == qsl::ValueKind::Int32 ? v.AsInt32() : v.AsInt64());
  if (v.IsText()) return std::string(v.AsText());
  return "?";
}

// Has the form of a host registrar, so it can be handed to GlobalVariables and run when the
// context is created. It adds just the bindings tested here.
void AddAllPatientBindings(GlobalVariables& g) {
  Interpreter& i = *g.Interpreter();
  AddPatients(g, i);
  AddFinishedPatients(g, i);
  AddPretreatPatient(g, i);
  AddSpawn(g, i);
  AddDestroyBed(g, i);
  AddRoom(g, i);
  AddSpawnObj(g, i);
  AddPatient(g, i);
  AddPatientsCompleted(g, i);
  AddPatientToAdmit(g, i);
  AddPatientActive(g, i);
  AddPatientHasReceivedAnamneses(g, i);
  AddPatientHasReceivedExamination(g, i);
}

// ---- Fixture -------------------------------------------------------------------

// Active: P1 waits to be admitted (asked a question, examined, needs
// resuscitation but its case engine does not run), P2 runs and needs
// resuscitation (dead), P3 runs. Finished: F1 (sheet, finished), F2 (sheet,
// not finished), F3 (loaded from a save: no sheet). Rooms: two treatment
// rooms "Schockraum" (R_1 with "Bett 1", "Bett 2"; R_3 with "Bett 3") and
// the waiting room R_2.
class ScriptHostPatientsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // P1 is flagged as needing resuscitation while its case is not running, so a binding that
    // looked at the flag alone would give the wrong answer for it.
    p1.id = "P1";
    p1.unadmitted = true;
    p1.data = MakeCase("P1");
    p1.data->Patient()->SetNeedsResuscitation(true);
    p1.data->Patient()->History()->AskedQuestions.push_back(std::make_shared<ActionResult>());
    p1.data->Patient()->History()->FinishedActions.push_back(std::make_shared<ExaminationData>());
    p2.id = "P2";
    p2.running = true;
    p2.data = MakeCase("P2", PatientData::AliveState::Dead);
    p2.data->Patient()->SetNeedsResuscitation(true);
    p3.id = "P3";
    p3.running = true;
    // Resuscitated is neither Alive nor Dead. The table below expects @Alive to be false for it,
    // so just the state Alive counts.
    p3.data = MakeCase("P3", PatientData::AliveState::Resuscitated);
    patients.active = {&p1, &p2, &p3};

    // Must exist before the first AddFinished, which writes through this pointer.
    finishedCases = platform::engine::GameObject::Create("FinishedCasesManager")->AddComponent<FinishedCasesManager>();
    AddFinished(FinishedCase("F1", true, "F1"));
    AddFinished(FinishedCase("F2", false, "F2"));
    AddFinished(MakeCase("F3"));

    schock1.beds = {"Bett 1", "Bett 2"};
    schock2.beds = {"Bett 3"};
    rooms.rooms = {{"Schockraum", "R_1", &schock1}, {"Warteraum", "R_2", nullptr}, {"Schockraum", "R_3", &schock2}};

    // The slots get addresses of fixture members, which is why TearDown has to empty them again.
    ScriptPatientsSlot::Register(&patients);
    ScriptSpawnerSlot::Register(&spawner);
    ScriptRoomsSlot::Register(&rooms);
    // Has to come before Instance() on the next line: the registrar does its work when the context
    // is created, and a context that already existed would not get these bindings.
    GlobalVariables::AddHostRegistrar(AddAllPatientBindings);
    context = GlobalVariables::Instance();
  }
  void TearDown() override {
    ScriptPatientsSlot::Reset();
    ScriptSpawnerSlot::Reset();
    ScriptRoomsSlot::Reset();
    // Clears catalogues that a test put in, so the next test does not find them. It asks first
    // whether the object exists, as most tests here do not touch it themselves.
    if (DataFiles::Exists()) DataFiles::ResetStatics();
  }

  // The same case goes into the game's manager and into the fake patient list, because the
  // bindings draw on both. Filling one alone would let a patient count as finished in one lookup
  // and be unknown in another.
  void AddFinished(Ptr<CaseData> data) {
    finishedCases->FinishedCases.push_back(data);
    patients.finished.push_back(data);
  }

  qsl::Value Run(const std::string& script) { return context->Interpreter()->Run(script); }
  // The message of the script error of the run; empty when it succeeds.
  std::string Failure(const std::string& script) {
    try {
      Run(script);
    } catch (const std::exception& e) {
      return platform::MessageWithCauses(e);
    }
    return {};
  }
  // The patient ids of an "Array" reference of "Patient" references, in key order.
  std::vector<std::string> PatientIds(const qsl::Value& array) {
    EXPECT_TRUE(array.IsText());
    EXPECT_EQ(QSL_Objects::GetObjectType(array.AsText()), "Array");
    EXPECT_EQ(QSL_Objects::GetObjectInterpreter(array.AsText()), "KOVANT");
    std::vector<std::string> ids;
    // The data part of an array reference is itself a dictionary in text form, from position to
    // element. Each element is again a serialised reference, which is why it is decoded a second
    // time in the loop.
    const QSL_Objects::Dictionary entries = QSL_Objects::StringToDic(QSL_Objects::GetObjectData(array.AsText()));
    int index = 0;
    for (const auto& [key, value] : entries) {
      // Positions must run "0", "1", "2" without gaps; the index moves on inside the comparison.
      EXPECT_EQ(key, std::to_string(index++));
      const qsl::Value reference = QSL_Objects::DeserializeQSLType(value);
      EXPECT_EQ(QSL_Objects::GetObjectType(reference.AsText()), "Patient");
      ids.emplace_back(QSL_Objects::GetObjectData(reference.AsText()));
    }
    return ids;
  }

  FakePatient p1, p2, p3;
  FakePatients patients;
  FakeSpawner spawner;
  FakeTreatmentRoom schock1, schock2;
  FakeRooms rooms;
  FinishedCasesManager* finishedCases = nullptr;
  std::shared_ptr<GlobalVariables> context;
};

// ---- A row per binding and member ------------------------------------------------

struct Row {
  const char* script;
  const char* answer;
};

// Answers are compared in the text form made by Show, so true as a value and 'true' as a text look
// the same here. The rows run on one shared context and must not log an error, even where the ID
// is unknown.
TEST_F(ScriptHostPatientsTest, EveryBindingAnswersFromScripts) {
  // With no arguments PatientsCompleted is true, as there is nothing left to fulfil. With several,
  // each must be finished: 'F1','F3' is true and 'F1','X' is false. An argument that is not a text
  // gives false and no error.
  const Row rows[] = {
      {"PatientsCompleted()", "true"},
      {"PatientsCompleted('F1','F3')", "true"},
      {"PatientsCompleted('P1')", "false"},
      {"PatientsCompleted('F1','X')", "false"},
      {"PatientsCompleted(1)", "false"},
      {"PatientToAdmit('P1')", "true"},
      {"PatientToAdmit('P2')", "false"},
      {"PatientToAdmit('X')", "false"},
      {"PatientActive('P2')", "true"},
      {"PatientActive('P1')", "false"},
      {"PatientHasReceivedAnamneses('P1')", "true"},
      {"PatientHasReceivedAnamneses('P2')", "false"},
      {"PatientHasReceivedAnamneses('F1')", "false"},
      {"PatientHasReceivedExamination('P1')", "true"},
      {"PatientHasReceivedExamination('P3')", "false"},
      {"Room_BedCount(Room('Schockraum'))", "2"},
      {"@BedCount(Room('Schockraum'))", "2"},
      {"@GetFreeBed(Room('Schockraum'))", "null"},
      {"@PatientID(Patient('P2'))", "P2"},
      {"Patient_PatientID(Patient('P2'))", "P2"},
      {"@Active(Patient('P2'))", "true"},
      {"@Active(Patient('P1'))", "false"},
      {"@NeedsResuscitation(Patient('P2'))", "true"},
      {"@NeedsResuscitation(Patient('P3'))", "false"},
      {"@NeedsResuscitation(Patient('P1'))", "false"},
      {"@NeedsResuscitation(Patient('F1'))", "false"},
      {"@Alive(Patient('P1'))", "true"},
      {"@Alive(Patient('P2'))", "false"},
      {"@Alive(Patient('P3'))", "false"},
      {"@Alive(Patient('F3'))", "true"},
      {"@CaseFinishedAndCorrectTreatment(Patient('F1'))", "true"},
      {"@CaseFinishedAndCorrectTreatment(Patient('F2'))", "false"},
      {"@CaseFinishedAndCorrectTreatment(Patient('F3'))", "false"},
      {"@CaseFinishedAndCorrectTreatment(Patient('P1'))", "false"},
      {"@PatientID(Patient(Patient('P3')))", "P3"},
      {"@Active(Patient(Patient('P2')))", "true"},
      {"Spawn('Fall_A')", "null"},
      {"DestroyBed('Nirgends','Bett 1')", "null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    LogCapture log;
    EXPECT_EQ(Show(Run(row.script)), row.answer);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
  // "Room" holds the unique id of the first room of that name.
  EXPECT_EQ(QSL_Objects::GetObjectData(Run("Room('Schockraum')").AsText()), "R_1");
  // A patient reference carries the ID as its data. This is also why Patient(Patient('P3')) in the
  // table can be resolved to P3 again.
  EXPECT_EQ(QSL_Objects::GetObjectData(Run("Patient('P1')").AsText()), "P1");
}

TEST_F(ScriptHostPatientsTest, PatientsListsTheActivePatientsInListOrder) {
  EXPECT_EQ(PatientIds(Run("Patients()")), (std::vector<std::string>{"P1", "P2", "P3"}));
  // The fake is emptied after the first run and the next call sees it, so the list is read anew on
  // each call and not kept in the context.
  patients.active.clear();
  const qsl::Value none = Run("Patients()");
  EXPECT_TRUE(PatientIds(none).empty());
  EXPECT_EQ(Show(Run("@Length(Patients())")), "0");
}

TEST_F(ScriptHostPatientsTest, FinishedPatientsFallsBackToThePatientDataId) {
  // F3 was restored from a save: no sheet. F4's sheet names no patient.
  AddFinished(FinishedCase("F4", true, ""));
  // F4 appears under the ID from its patient data because the ID on its sheet is empty, so an
  // empty ID is treated like an absent sheet. The order is that of the finished cases.
  EXPECT_EQ(PatientIds(Run("FinishedPatients()")), (std::vector<std::string>{"F1", "F2", "F3", "F4"}));
  // A case with neither a sheet nor patient data names no patient.
  finishedCases->FinishedCases.push_back(std::make_shared<CaseData>());
  // Five cases are now in the manager but four are listed: the nameless one is left out and does
  // not appear as an empty ID.
  EXPECT_EQ(Show(Run("@Length(FinishedPatients())")), "4");
}

TEST_F(ScriptHostPatientsTest, ErrorsOfTheLookupsAreLoggedAndAnswerFalse) {
  const std::pair<const char*, const char*> rows[] = {
      {"PatientHasReceivedAnamneses('X')", "Could not find patient with ID: [X]"},
      {"PatientHasReceivedExamination('X')", "Could not find patient with ID: [X]"},
      {"@Alive(Patient('X'))", "Could not find the patient with id: X"},
  };
  // An unknown patient gives a normal false answer plus one error in the log, so the script goes
  // on. The wording differs between the lookups and is compared in full.
  for (const auto& [script, error] : rows) {
    SCOPED_TRACE(script);
    LogCapture log;
    EXPECT_EQ(Show(Run(script)), "false");
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{error});
  }
}

TEST_F(ScriptHostPatientsTest, PretreatPatientFilesTheCatalogueExaminationAtTheGameSecond) {
  auto catalogue = std::make_shared<MedicalData>();
  auto exa = std::make_shared<ExaminationData>();
  exa->SetID(std::string("Exa_1"));
  // The first examination has no ID, so the search must get past such an entry to reach "Exa_1".
  catalogue->Examinations = {std::make_shared<ExaminationData>(), exa};
  DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
  // The clock value that has to turn up as the start time of the filed action.
  gametest::PlaceGameClockAt(75);
  p2.id = "P1";  // the first active patient of the id is the one pretreated

  LogCapture log;
  EXPECT_EQ(Show(Run("PretreatPatient('P1')")), "null");
  // This error is logged even though the call succeeds: the anamnesis part is switched off, while
  // the examination below is still created and filed.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{
                "Anamnesis for QSL function PretreatPatient is currently disabled since the logic was deprecated!"});
  ASSERT_EQ(p1.created.size(), 1u);
  // Compares pointers: the patient is handed the catalogue's own entry, not a lookalike with the
  // same ID. What is filed afterwards is the copy made from it.
  EXPECT_EQ(p1.created[0], exa);
  ASSERT_EQ(p1.filed.size(), 1u);
  EXPECT_EQ(p1.filed[0]->ID(), platform::Str("Exa_1"));
  EXPECT_EQ(p1.filed[0]->StartTime(), 75);
  EXPECT_TRUE(p2.created.empty());

  log.Clear();
  EXPECT_EQ(Show(Run("PretreatPatient('X')")), "null");
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"QSL PretreatPatient: Could not find patient with ID X"});

  // A catalogue without "Exa_1" is a script error.
  catalogue->Examinations = {std::make_shared<ExaminationData>()};
  // The list was replaced in the object that DataFiles already shares, so the binding sees the
  // change without a new entry. The failure comes before anything is filed, hence the unchanged
  // count below.
  EXPECT_NE(Failure("PretreatPatient('P1')").find("Exa_1"), std::string::npos);
  EXPECT_EQ(p1.filed.size(), 1u);
}

TEST_F(ScriptHostPatientsTest, SpawnQueuesARequestWithoutDelayOrBed) {
  Run("Spawn('Fall_A')");
  Run("Spawn(5)");  // a text of the wrong type counts as missing
  ASSERT_EQ(spawner.queued.size(), 2u);
  EXPECT_EQ(spawner.queued[0]->Name, "Fall_A");
  EXPECT_EQ(spawner.queued[0]->Delay, 0);
  // Bed is a function that chooses a bed. Left empty, as here, it means the request asks for no
  // particular bed.
  EXPECT_FALSE(spawner.queued[0]->Bed);
  EXPECT_EQ(spawner.queued[1]->Name, "");
}

TEST_F(ScriptHostPatientsTest, DestroyBedDestroysInEveryRoomOfTheNameAndLogsTheRoomsWithout) {
  LogCapture log;
  Run("DestroyBed('Schockraum','Bett 2')");
  EXPECT_EQ(schock1.destroyed, std::vector<std::string>{"Bett 2"});
  EXPECT_TRUE(schock2.destroyed.empty());
  // Two rooms share the name. R_1 has the bed and destroys it, R_3 does not have it and logs the
  // error, so one call can both succeed and report an error.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Could not find the bed to destroy: Room [Schockraum] Bed: [Bett 2]"});
  log.Clear();
  // The waiting room is not in the list of treatment rooms, so there is no room to ask and nothing
  // to report.
  Run("DestroyBed('Warteraum','Bett 1')");  // not a treatment room
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(ScriptHostPatientsTest, RoomErrorsAreScriptErrors) {
  // Contrast with the patient lookups: an unknown room stops the script with an exception, where
  // an unknown patient gives false and a log line.
  EXPECT_NE(Failure("Room('Nirgends')").find("Could not find the room with the Name [Nirgends]"), std::string::npos);
  EXPECT_NE(Failure("@BedCount(Room('Warteraum'))").find("[R_2] is not a treatment room"), std::string::npos);
}

TEST_F(ScriptHostPatientsTest, GetFreeBedIsNoneEvenWithAFreeBed) {
  FreeBed bed;
  Hospital::Directory::RegisterBed(&bed);
  // Shows first that the context itself finds the registered bed, so the null below cannot be put
  // down to there being no free bed.
  ASSERT_EQ(context->GetFreeBed(), &bed);
  EXPECT_EQ(Show(Run("@GetFreeBed(Room('Schockraum'))")), "null");
}

TEST_F(ScriptHostPatientsTest, SpawnObjFillsARequestAndSendsItOnce) {
  FreeBed bed;
  Hospital::Directory::RegisterBed(&bed);
  // The variable holds a reference, so each member call changes the same waiting request. Nothing
  // reaches the spawner until the last call sends it.
  Run("Var('sc',SpawnObj());@Case(sc,'Fall_B');@PatientID(sc,'P7');@SuppressMsg(sc,true);@SpawnInBed(sc,true);"
      "@SpawnPatient(sc);");
  ASSERT_EQ(spawner.queued.size(), 1u);
  const SpawnCase& sent = *spawner.queued[0];
  EXPECT_EQ(sent.Name, "Fall_B");
  EXPECT_EQ(sent.PatientID, "P7");
  EXPECT_TRUE(sent.SuppressMsg);
  EXPECT_EQ(sent.Delay, 0);
  // Must hold before the chooser is called on the next line, since an empty one cannot be called.
  ASSERT_TRUE(sent.Bed);
  EXPECT_EQ(sent.Bed({}), &bed);  // the context's free-bed search

  // The object left the table with its first SpawnPatient.
  const std::string failure = Failure("Var('sc',SpawnObj());@SpawnPatient(sc);@SpawnPatient(sc);");
  EXPECT_NE(failure.find("is no longer waiting to spawn"), std::string::npos);
  // One request from the first script and one from the script that failed: its first SpawnPatient
  // had already been sent when the second raised the error, and it is not taken back.
  EXPECT_EQ(spawner.queued.size(), 2u);

  // SpawnInBed(false) leaves the chooser unset; the ids come from the context.
  const qsl::Value id = Run("Var('sc',SpawnObj());@SpawnInBed(sc,false);@SpawnPatient(sc);sc;");
  ASSERT_EQ(spawner.queued.size(), 3u);
  EXPECT_FALSE(spawner.queued[2]->Bed);
  EXPECT_FALSE(spawner.queued[2]->SuppressMsg);
  // This is the third SpawnObj() of this context and the numbers start at 0, so it ends in 2. They
  // run on across separate scripts, and the failed script used one up as well.
  EXPECT_EQ(QSL_Objects::GetObjectData(id.AsText()), "GB_ID_2");
}

TEST_F(ScriptHostPatientsTest, FlagArgumentsOfAnotherTypeAreTypeErrors) {
  // The number 1 and the text 'ja' are refused, not converted to true. Each script makes its own
  // object, so the rows do not affect each other.
  for (const char* script : {"Var('sc',SpawnObj());@SpawnInBed(sc,1);", "Var('sc',SpawnObj());@SuppressMsg(sc,'ja');"}) {
    SCOPED_TRACE(script);
    EXPECT_NE(Failure(script).find("expects true or false"), std::string::npos);
  }
  EXPECT_TRUE(spawner.queued.empty());
}

TEST_F(ScriptHostPatientsTest, WithoutTheHospitalEachBindingLogsOneErrorAndAnswersNeutral) {
  // The slots are emptied after the context was built and the bindings still notice, which means
  // that they look up the hospital on each call.
  ScriptPatientsSlot::Reset();
  ScriptSpawnerSlot::Reset();
  ScriptRoomsSlot::Reset();
  // Builds the call that is run later for a row. The two pointers are copied into it, and they
  // point to string literals, so they remain valid after this function has returned.
  auto expect = [this](const char* script, const char* answer) {
    return [this, script, answer] { EXPECT_EQ(Show(Run(script)), answer) << script; };
  };
  // Each row gives a label, the call and the one error it must log. The text shows who does the
  // work: @Active reports as PatientActive, so the member goes through the same lookup, while
  // @Alive reports under its own name.
  gametest::ExpectOneErrorEach({
      {"PatientToAdmit", expect("PatientToAdmit('P1')", "false"),
       "No [PatientManager] is registered: PatientToAdmit answers false"},
      {"PatientActive", expect("PatientActive('P2')", "false"),
       "No [PatientManager] is registered: PatientActive answers false"},
      {"Anamneses", expect("PatientHasReceivedAnamneses('P1')", "false"),
       "No [PatientManager] is registered: PatientHasReceivedAnamneses answers false"},
      {"Examination", expect("PatientHasReceivedExamination('P1')", "false"),
       "No [PatientManager] is registered: PatientHasReceivedExamination answers false"},
      {"PretreatPatient", expect("PretreatPatient('P1')", "null"),
       "No [PatientManager] is registered: PretreatPatient answers none"},
      {"Active", expect("@Active(Patient('P2'))", "false"),
       "No [PatientManager] is registered: PatientActive answers false"},
      {"NeedsResuscitation", expect("@NeedsResuscitation(Patient('P2'))", "false"),
       "No [PatientManager] is registered: Patient_NeedsResuscitation answers false"},
      {"Alive", expect("@Alive(Patient('P1'))", "false"),
       "No [PatientManager] is registered: Patient_Alive answers false"},
      {"Spawn", expect("Spawn('Fall_A')", "null"), "No [PatientSpawnManager] is registered: Spawn spawns nothing"},
      {"SpawnPatient", expect("Var('sc',SpawnObj());@SpawnPatient(sc);", "null"),
       "No [PatientSpawnManager] is registered: SpawnObj_SpawnPatient spawns nothing"},
      {"DestroyBed", expect("DestroyBed('Schockraum','Bett 1')", "null"),
       "No [Room registry] is registered: DestroyBed destroys nothing"},
  });
  LogCapture log;
  EXPECT_TRUE(PatientIds(Run("Patients()")).empty());
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"No [PatientManager] is registered: Patients answers an empty array"});
  log.Clear();
  // Room is the one that does both: it logs that there is no registry and then still fails the
  // script, because it has no neutral reference to answer with.
  EXPECT_NE(Failure("Room('Schockraum')").find("Could not find the room with the Name [Schockraum]"), std::string::npos);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"No [Room registry] is registered: Room finds no room"});
}

// ---- The scripts that scenario conditions and actions produce --------------

TEST_F(ScriptHostPatientsTest, NeedsReanimationConditionHoldsForTheRunningPatientOnly) {
  // Both conditions must hold. P1 has the flag but does not run, P3 runs without the flag, X is
  // unknown, and only P2 has both. The unknown patient counts as not in need.
  const std::pair<const char*, const char*> rows[] = {{"P2", "true"}, {"P3", "false"}, {"P1", "false"}, {"X", "false"}};
  for (const auto& [id, answer] : rows) {
    SCOPED_TRACE(id);
    SC_PatientNeedsReanimation condition;
    condition.SetPatientID(std::string(id));
    EXPECT_EQ(Show(Run(condition.CodeText())), answer);
  }
}

TEST_F(ScriptHostPatientsTest, CompletedConditionWithItsFlags) {
  // `alive` and `correct` are the demands of the condition, not the state of the patient. A demand
  // that is switched off is not checked, so F2 with both off is true although its case was not
  // finished correctly.
  struct Case {
    const char* id;
    bool alive;
    bool correct;
    const char* answer;
  };
  // F2 finished alive but not finished correctly; F3 restored from a save
  // has no sheet, so it is not finished correctly.
  const Case rows[] = {
      {"F1", true, true, "true"},  {"F2", false, false, "true"}, {"F2", true, false, "true"},
      {"F2", false, true, "false"}, {"F3", true, false, "true"}, {"F3", false, true, "false"},
      {"P1", false, false, "false"},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(std::string(c.id) + (c.alive ? " alive" : "") + (c.correct ? " correct" : ""));
    SC_PatientCompleted condition;
    condition.SetPatientID(std::string(c.id));
    condition.SetCheckIfAlive(c.alive);
    condition.SetCheckIfCorrectTreatment(c.correct);
    EXPECT_EQ(Show(Run(condition.CodeText())), c.answer);
  }
  // A dead patient does not complete alive.
  finishedCases->FinishedCases[0]->Patient()->SetAlive(PatientData::AliveState::Dead);
  // F1 is the first case added in SetUp, so index 0 is its entry. The same row was true in the
  // table above, which leaves the changed state as the reason for the new answer.
  SC_PatientCompleted condition;
  condition.SetPatientID(std::string("F1"));
  condition.SetCheckIfAlive(true);
  EXPECT_EQ(Show(Run(condition.CodeText())), "false");
}

TEST_F(ScriptHostPatientsTest, CompletedCounterCountsTheFinishedPatients) {
  // The fourth finished case, whose ID starts with the stress manager's name; it is the one that
  // the ignore flag leaves out.
  AddFinished(FinishedCase("StressManager_1", true, "StressManager_1"));
  const struct {
    int number;
    bool ignore;
    // The number must match exactly: with four finished cases 4 is true and 3 is false. Ignoring
    // the stress manager's patient leaves three, and the two answers swap.
    const char* answer;
  } rows[] = {{4, false, "true"}, {3, false, "false"}, {3, true, "true"}, {4, true, "false"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.number) + (r.ignore ? " ignoring" : ""));
    SC_PatientsCompletedCounter condition;
    condition.SetNumber(r.number);
    condition.SetIgnoreStressManager(r.ignore);
    EXPECT_EQ(Show(Run(condition.CodeText())), r.answer);
  }
}

TEST_F(ScriptHostPatientsTest, SpawnActionsSendTheirRequests) {
  FreeBed bed;
  Hospital::Directory::RegisterBed(&bed);
  LogCapture log;
  Run(SA_SpawnPatient::SpawnScript(std::string("Fall_A"), std::string("P9"), true, true));
  // One script for two case names; the two flags apply to both. With the single request before it,
  // that makes the three expected below.
  Run(SA_SpawnPatients::SpawnScript({std::string("Fall_B"), std::string("Fall_C")}, false, false));
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  ASSERT_EQ(spawner.queued.size(), 3u);
  EXPECT_EQ(spawner.queued[0]->Name, "Fall_A");
  EXPECT_EQ(spawner.queued[0]->PatientID, "P9");
  EXPECT_TRUE(spawner.queued[0]->SuppressMsg);
  ASSERT_TRUE(spawner.queued[0]->Bed);
  // Calls the chooser to show that it really leads to the free bed, not just that one is set.
  EXPECT_EQ(spawner.queued[0]->Bed({}), &bed);
  // Starts at 1 because entry 0 belongs to the single spawn and has other values. Entries 1 and 2
  // must follow the order of the names in the list and carry neither patient ID nor chooser.
  for (std::size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spawner.queued[i]->Name, i == 1 ? "Fall_B" : "Fall_C");
    EXPECT_EQ(spawner.queued[i]->PatientID, "");
    EXPECT_FALSE(spawner.queued[i]->SuppressMsg);
    EXPECT_FALSE(spawner.queued[i]->Bed);
  }
}

}  // namespace
