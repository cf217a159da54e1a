// The shipped emergency case "Hypoglykaemie": a diabetic found unconscious
// at home, brought by the emergency doctor. Its archive holds what its
// sources say; it names only ids of the shipped catalogue; a colleague
// doctor takes a bedded patient of it through the case solver's steps to
// its release within a few hundred game seconds; untreated, the patient
// worsens only half an hour later.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/UniqueIDManager.h"
#include "care/AutoSolver.h"
#include "care/CareContent.h"
#include "care/Doctor.h"
#include "care/DoctorContent.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/GameData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/SMRuntimeData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "characters/MoveTarget.h"
#include "content/archive/CaseLoader.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/ScenarioManager.h"
#include "hospital/Bed.h"
#include "hospital/BedTransport.h"
#include "hospital/Exit.h"
#include "hospital/PatientManager.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "platform/testing/FileText.h"
#include "scripting/caseengine/StateLogic.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
namespace fs = std::filesystem;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

fs::path Assets() { return fs::path(platform::Paths::ContentFolder()); }
fs::path Sources() { return Assets() / "cases" / "Hypoglykaemie"; }
fs::path Archive() { return Assets() / "CaseFiles" / "Hypoglykaemie.kxc"; }

std::string ReadFile(const fs::path& path) { return platform::testing::FileText(path.string()); }

template <class T>
std::string Canonical(const Ptr<T>& value) {
  const auto& reg = SerializationHelper::Types();
  return platform::XmlObjectSerializer::Write(reg, reg.TypeOf<Ptr<T>>(), &value, {true, "utf-8"});
}

// The case as the game reads it from its archive.
Ptr<Case> FromArchive() {
  casedata::EnsureCaseRecordTypesRegistered();
  return std::make_shared<Case>(CaseLoader::GetCaseData(Archive().string()));
}

// The case put together from its source folder, file by file.
Ptr<Case> FromSources() {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = SerializationHelper::ReadUTF8DataFromXMLString<CaseData>(ReadFile(Sources() / "case.dat"));
  auto main = SerializationHelper::ReadUTF8DataFromXMLString<StateMachineData>(
      ReadFile(Sources() / "Hypoglykaemie_Haupt.kcf" / "data.kcd"));
  auto c = std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{main});
  c->SetInfoData(SerializationHelper::ReadUTF8DataFromXMLString<CaseInfo>(ReadFile(Sources() / "case.info")));
  return c;
}

Ptr<MedicalData> ShippedCatalogue() {
  casedata::EnsureCaseRecordTypesRegistered();
  return SerializationHelper::ReadUTF8DataFromXMLString<MedicalData>(
      ReadFile(Assets() / "GameData" / "develop" / "MedicalData_0.2.3.kmd"));
}

Ptr<StateMachineData> MainMachine(const Case& c) {
  for (const Ptr<StateMachineData>& m : c.StateMachineData())
    if (m != nullptr && m->IsMainData()) return m;
  return nullptr;
}

// The correct procedure's transition ids, in order.
std::vector<std::string> ProcedureIDs(const StateMachineData& machine) {
  std::vector<std::string> ids;
  for (const Ptr<TransitionData>& t : machine.GetCorrectProcedure().value_or(StateMachineData::Transitions{}))
    ids.push_back(platform::TextOf(t->ID()));
  return ids;
}

// ---- the files

TEST(ShippedEmergencyCase, ArchiveAndSourcesHoldTheSameCase) {
  const Ptr<Case> archive = FromArchive();
  const Ptr<Case> sources = FromSources();
  ASSERT_NE(archive->InfoData(), nullptr);
  ASSERT_EQ(archive->StateMachineData().size(), sources->StateMachineData().size());
  EXPECT_EQ(Canonical(archive->CaseData()), Canonical(sources->CaseData()));
  EXPECT_EQ(Canonical(archive->InfoData()), Canonical(sources->InfoData()));
  for (std::size_t i = 0; i < archive->StateMachineData().size(); ++i)
    EXPECT_EQ(Canonical(archive->StateMachineData()[i]), Canonical(sources->StateMachineData()[i])) << i;
}

// What the game and the crew read from the case, alike from either form.
TEST(ShippedEmergencyCase, AnEmergencyDoctorBringsAnUnconsciousPatient) {
  const struct {
    const char* form;
    Ptr<Case> (*load)();
  } rows[] = {{"archive", &FromArchive}, {"sources", &FromSources}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.form);
    const Ptr<Case> c = row.load();
    EXPECT_EQ(c->CaseID(), Str("Case_Hypoglykaemie"));
    EXPECT_EQ(c->InfoData()->FileName(), Str("Hypoglykaemie"));
    EXPECT_EQ(c->InfoData()->Difficulty(), Difficulties::Easy);
    EXPECT_EQ(c->CaseData()->ArrivalType(), Str("AT_EmergencyDoctor"));
    const Ptr<StateMachineData> main = MainMachine(*c);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->StartState(), nullptr);
    // The crew reads "Unconcious" from the start state.
    EXPECT_EQ(main->StartState()->Consciousness(), Consciousness::PassOut);
    // Blood sugar, glucose, the check once awake, the end.
    EXPECT_EQ(ProcedureIDs(*main), (std::vector<std::string>{"T_Blutzucker", "T_Glukose", "T_Kontrolle"}));
    const Ptr<StateData> end = main->CorrectEndState();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->IsEndState);
  }
}

// The case names only what the shipped catalogue offers, each id where the
// game looks it up.
TEST(ShippedEmergencyCase, EveryIdOfTheCaseIsInTheShippedCatalogue) {
  const Ptr<MedicalData> md = ShippedCatalogue();
  const Ptr<Case> c = FromArchive();
  const Ptr<StateMachineData> main = MainMachine(*c);
  ASSERT_NE(main, nullptr);
  std::set<std::string> examinations, treatments, diagnoses, transfers, questions;
  for (const auto& e : md->AllExaminations()) examinations.insert(*e->ID());
  for (const auto& t : md->NonMedicinalTreatments) treatments.insert(*t->ID());
  for (const auto& d : md->Diagnoses) diagnoses.insert(*d->ID());
  for (const auto& t : md->TransferOptions) transfers.insert(*t->ID());
  for (const auto& q : md->StandardQuestions) questions.insert(*q->ID());
  const auto expectIn = [](const std::set<std::string>& ids, const Str& id, const char* what) {
    EXPECT_EQ(ids.count(platform::TextOf(id)), 1u) << what << " " << platform::TextOf(id);
  };
  for (const Ptr<StateData>& s : main->AllStates()) {
    SCOPED_TRACE(platform::TextOf(s->ID()));
    for (const auto& r : s->Examinations()) expectIn(examinations, r->ActionID(), "examination");
    for (const auto& r : s->Treatments()) expectIn(treatments, r->ActionID(), "treatment");
    for (const auto& r : s->MainDiagnoses()) expectIn(diagnoses, r->ActionID(), "diagnosis");
    for (const auto& r : s->DifferentialDiagnoses()) expectIn(diagnoses, r->ActionID(), "diagnosis");
    for (const auto& r : s->TransferResults()) expectIn(transfers, r->ActionID(), "transfer");
    for (const Str& t : s->Transfers()) expectIn(transfers, t, "transfer");
    for (const auto& q : s->Questions()) expectIn(questions, q->ID(), "question");
    for (const auto& r : s->LabResults()) EXPECT_NE(md->GetMeasurementInfo(r->ActionID()), nullptr) << *r->ActionID();
    for (const Ptr<TransitionData>& t : s->Transitions()) {
      SCOPED_TRACE(platform::TextOf(t->ID()));
      for (const auto& id : t->Examinations()) expectIn(examinations, id->ID(), "examination");
      for (const auto& id : t->Questions()) expectIn(questions, id->ID(), "question");
      // The best drug of each group is what the solver orders: a catalogue
      // treatment whose drug carries the same id, so that the case engine
      // counts it once given.
      for (const auto& group : t->RequiredMedication()) {
        const DrugCondition* best = nullptr;
        for (const auto& d : group->Entries())
          if (best == nullptr || d->Points() > best->Points()) best = d.get();
        ASSERT_NE(best, nullptr);
        Ptr<MedicinalTreatment> entry;
        for (const auto& m : md->MedicinalTreatments)
          if (m->ID() == best->DrugID()) entry = m;
        ASSERT_NE(entry, nullptr) << "drug " << platform::TextOf(best->DrugID());
        ASSERT_NE(entry->Drug, nullptr);
        EXPECT_EQ(entry->Drug->ID(), best->DrugID());
      }
    }
  }
}

// ---- the colleague and the untreated patient

class ShippedEmergencyCaseTest : public amtest::ActionManagerFixture {
protected:
  void SetUp() override {
    ActionManagerFixture::SetUp();
    RegisterBedTransportTypes();
    RegisterCareContent();
    catalogue = ShippedCatalogue();
    DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
    // The exit the released patient leaves by.
    MakeExitAndOutside(12.0f);
    Manager::GetManager<FinishedCasesManager>();
    EventManager::AddListener<kovant::PatientLeftHospital>(
        BWKDelegate([this](BWKEventArgs&) { ++departures; }, "departures"));
    solver = MakeComponent<AutoSolver>("AutoSolver");
    nurse = MakeComponent<amtest::StandingNurse>("Pflege");
    Run();
  }

  // A patient of the shipped case, its case started as the crew starts it,
  // lying in the bed of a treatment room, ready for treatment and attended
  // by nobody.
  PatientController* Bedded() {
    const int n = rooms++;
    Ward w = MakeWard("Schockraum " + std::to_string(n), {"S" + std::to_string(n)}, true, {},
                      {4.0f, 0.0f, 3.0f * static_cast<float>(n)});
    // The patient values as the spawner gives them: the case's own, then
    // the catalogue's defaults.
    const Ptr<Case> c = FromArchive();
    auto name = std::make_shared<PatientNameData>();
    name->SetFirstName(std::string("Werner"));
    name->SetLastName(std::string("Kessler"));
    name->SetGender(Genders::Male);
    auto gameData = std::make_shared<GameData>();
    gameData->SetMedicalData(catalogue);
    c->CaseData()->Patient()->InitPatient(name, gameData);
    c->CaseData()->Patient()->SetPatientID("P_Kessler_" + std::to_string(n));
    PatientController* patient = MakePatientWith(c);
    patient->StartStateMachine(false);
    ManagerOf(patient)->debug = true;
    patient->SetBed(w.beds.front());
    patient->GetTransform()->SetParent(w.beds.front()->MoveTargetPatient->GetTransform());
    registry->AssignToBed(patient, w.room, w.spots.front()->BedName);
    return patient;
  }

  // The ward's nurses stand in here: every order queued for a nurse starts
  // at once, in the nurse's name.
  void NursesTakeTheirOrders(PatientController* patient) {
    const std::vector<Ptr<ActionData>> queued = Stay(patient).OutstandingActions;
    for (const Ptr<ActionData>& action : queued)
      if (action != nullptr && action->Practitioner() == Practitioners::Nurse)
        ManagerOf(patient)->PerformActionOnPatient(action, nurse);
  }

  // One game second: one frame with the game clock at one game second per
  // frame.
  void GameSecond() {
    const float modifier = clock->TIMEMODIFIER;
    clock->TIMEMODIFIER = 60.0f;
    Frames(1);
    clock->TIMEMODIFIER = modifier;
  }
  // One game second at the game's own pace: 60 frames, the characters
  // walking and turning as fast as in the game.
  static void GameSecondAtPace() { Frames(60); }

  static std::vector<std::string> TransitionsTaken(const PatientController* patient) {
    std::vector<std::string> ids;
    for (const auto& entry : AutoSolver::getStateMachineData(patient)->RuntimeData()->TransitionHistory)
      if (entry != nullptr && entry->TransitionID) ids.push_back(*entry->TransitionID);
    return ids;
  }

  AutoSolver* solver = nullptr;
  amtest::StandingNurse* nurse = nullptr;
  int departures = 0;
  int rooms = 0;
};

// A colleague of the default settings (a patient every 120 s) at the
// game's pace; between its visits the nurses carry out its orders. Each
// visit takes one step of the solver: the blood sugar test, the diagnosis,
// the glucose, the questions with the auscultation once he is awake, the
// release.
TEST_F(ShippedEmergencyCaseTest, TheColleagueTakesTheBeddedPatientToHisReleaseWithinTenMinutes) {
  GameObject* go = UniqueIDManager::Instance()->Instantiate(kDoctorTemplate, {4.0f, 0.0f, -1.0f},
                                                            platform::engine::Quaternion::Identity(), nullptr);
  go->SetName("Dr. Kollegin");
  auto* doctor = go->GetComponent<Doctor>();
  ASSERT_EQ(doctor->stats.TimeBetweenPatients, 120);
  Frames(2);
  platform::engine::Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().Dispatch(nullptr);
  for (int i = 0; i < 130 && !doctor->readyForNextPatient; ++i) GameSecondAtPace();
  ASSERT_TRUE(doctor->readyForNextPatient);

  PatientController* patient = Bedded();
  EXPECT_FALSE(patient->IsConcious());
  const std::vector<std::string> procedure = ProcedureIDs(*AutoSolver::getStateMachineData(patient));
  LogCapture log;
  const int start = clock->TimeStamp();
  // Before each state change the solver's pick for the state the patient
  // is in; it must be the transition that fires.
  std::vector<std::string> picked;
  std::size_t seen = 0;
  std::string next;
  std::vector<std::string> ordered;
  std::set<std::string> known;
  for (int second = 0; second < 600 && departures == 0; ++second) {
    if (const Ptr<TransitionData> t = AutoSolver::GetTransitionData(patient)) next = platform::TextOf(t->ID());
    GameSecondAtPace();
    NursesTakeTheirOrders(patient);
    const ERHistory& stay = Stay(patient);
    for (const auto* list : {&stay.OutstandingActions, &stay.OngoingActions, &stay.FinishedActions})
      for (const Ptr<ActionData>& a : *list)
        if (a != nullptr && known.insert(platform::TextOf(a->RuntimeID())).second) ordered.push_back(*a->ID());
    const std::vector<std::string> taken = TransitionsTaken(patient);
    for (; seen < taken.size(); ++seen) picked.push_back(next);
  }
  const int elapsed = clock->TimeStamp() - start;

  EXPECT_EQ(departures, 2) << "the transfer's and the solver's";
  EXPECT_LT(elapsed, 600);
  EXPECT_EQ(Stay(patient).TransferTo, Str("Release"));
  EXPECT_EQ(Stay(patient).MainDiagnosis, Str("DG_HYPOGLYKAEMIE"));
  EXPECT_EQ(patient->AttendingDoctor(), doctor);
  EXPECT_TRUE(patient->IsConcious()) << "the glucose woke him";
  EXPECT_EQ(hosptest::CurrentStateID(*patient), "S_Stabil");
  // Every step was the solver's correct one.
  EXPECT_EQ(TransitionsTaken(patient), procedure);
  EXPECT_EQ(picked, procedure);
  // The orders: the nurse's test, the drug (filed under its drug's id), the
  // doctor's own auscultation; the diagnosis is stated, not ordered.
  EXPECT_EQ(ordered, (std::vector<std::string>{"EX_BZ", "MT_GLUKOSE_40ML", "EX_AUSK"}));
  ASSERT_EQ(Stay(patient).Anamnesis.size(), 1u);
  std::vector<std::string> asked;
  for (const auto& q : Stay(patient).Anamnesis.front()->Questions) asked.push_back(*q->ID());
  EXPECT_EQ(asked, (std::vector<std::string>{"Q_LETZTE_MAHLZEIT", "Q_MEDIKAMENTE"}));
  // No case error and no other fault on the way.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

// Nobody treats him: he stays in the unconscious start state for half an
// hour, then has a seizure; diagnosed but without glucose, the seizure
// comes 20 minutes after the blood sugar test.
TEST_F(ShippedEmergencyCaseTest, AnUntreatedPatientWorsensOnlyAfterHalfAnHour) {
  const struct {
    const char* name;
    bool tested;
    int quietSeconds;
  } rows[] = {{"nothing done", false, 1800}, {"blood sugar tested, no glucose", true, 1200}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LogCapture log;
    PatientController* patient = Bedded();
    std::string quiet = "S_Bewusstlos";
    if (row.tested) {
      auto* manager = ManagerOf(patient);
      Ptr<ActionData> bz;
      for (const auto& e : catalogue->AllExaminations())
        if (e->ID() == Str("EX_BZ")) bz = e;
      ASSERT_NE(bz, nullptr);
      Ptr<ActionData> test = manager->CreateAction(bz);
      manager->PerformActionOnPatient(test, nurse);
      for (int i = 0; i < 120 && hosptest::CurrentStateID(*patient) == quiet; ++i) GameSecond();
      quiet = "S_Hypoglykaemie";
      ASSERT_EQ(hosptest::CurrentStateID(*patient), quiet);
    }
    const int entered = clock->TimeStamp();
    for (int i = 0; i < 2 * row.quietSeconds && clock->TimeStamp() - entered < row.quietSeconds - 5; ++i) GameSecond();
    EXPECT_EQ(hosptest::CurrentStateID(*patient), quiet);
    EXPECT_FALSE(patient->IsConcious());
    for (int i = 0; i < 20; ++i) GameSecond();
    EXPECT_EQ(hosptest::CurrentStateID(*patient), "S_Krampfanfall");
    EXPECT_TRUE(patient->Alive());
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
    // The next row's patient takes the scene (and the script id) alone.
    platform::engine::Object::Destroy(patient->GetGameObject());
    Frames(1);
  }
}

}  // namespace
