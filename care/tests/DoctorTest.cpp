// The colleague doctor: its creation, the countdown between patients, the
// patient search and its preferences, the reordering of its patients, the
// visit at the bed with its cancel rule, the departure of a patient, the
// selection, idling, and a visit that was saved and loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/UniqueIDManager.h"
#include "care/AutoSolver.h"
#include "care/CareContent.h"
#include "care/Doctor.h"
#include "care/DoctorContent.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "care/tests/CaseTestBuilders.h"
#include "casedata/base/Identifier.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "casedata/records/Trigger.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/ScenarioManager.h"
#include "hospital/Bed.h"
#include "hospital/BedTransport.h"
#include "hospital/Exit.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientManager.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "scripting/caseengine/StateLogic.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// The examination the colleague performs itself at the first visit.
constexpr const char* kExam = "Exa_Auskultation";

// A visit along every state.
const std::vector<std::string> kFullVisit = {"Start",      "TurnTo",    "Treat",          "Wait",  "StopAnimation",
                                             "TreatPatient", "ReleaseMT", "ReleasePatient", "Check", "Finish"};

using caretest::MakeState;
using caretest::MakeTransition;

// A chest-pain case: "Aufnahme" leads at once to "Verdacht" (or, ended, to
// the end state "Versorgt"); the transition on to "Versorgt" needs the
// examination kExam and the senior's approval, so the case engine never
// fires it by itself.
Ptr<Case> ChestPain(const std::string& id, const std::string& last, const std::vector<std::string>& tags,
                    bool ended = false) {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = std::make_shared<CaseData>();
  data->SetName(std::string("Thoraxschmerz"));
  const Ptr<PatientData>& p = data->Patient();
  p->SetPatientID(id);
  p->SetFirstName(std::string("Karl"));
  p->SetLastName(last);
  p->SetIsConcious(true);
  p->SetStats({hosptest::Value("HeartRate", 96.0f)});
  Ptr<StateData> admission = MakeState("S0", "Aufnahme");
  Ptr<StateData> suspicion = MakeState("S1", "Verdacht");
  Ptr<StateData> treated = MakeState("S2", "Versorgt");
  treated->IsEndState = true;
  // T1 carries no examination and no trigger, so a single update of the state controller takes it.
  // With ended set the case goes S0 to S2 and passes over S1 and its T2; otherwise it stops in S1.
  MakeTransition(admission, "T1", ended ? "S2" : "S1", Correctness::Correct);
  Ptr<TransitionData> next = MakeTransition(suspicion, "T2", "S2", Correctness::Perfect);
  // The id has to match the catalogue entry made in SetUp, because the visit tests look for an
  // ordered action with exactly this id.
  next->Examinations().Add(std::make_shared<Identifier>(Str(kExam), Str(kExam)));
  auto senior = std::make_shared<TriggerCondition>();
  senior->SetID(std::string("Trigger_Oberarztfreigabe"));
  next->Trigger().Add(senior);
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  // The start state is handed over on its own and is not repeated in the list of the further
  // states.
  machine->SetStartState(admission);
  machine->SetStates({suspicion, treated});
  machine->SetIsMainData(true);
  auto c = std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
  auto info = std::make_shared<CaseInfo>();
  info->SetName(std::string("Akuter Brustschmerz"));
  std::vector<Str> own;
  for (const std::string& t : tags) own.emplace_back(t);
  info->SetTags(std::move(own));
  c->SetInfoData(info);
  return c;
}

// An action of the catalogue id with a run-time id, in the state.
Ptr<ActionData> Act(const std::string& id, const std::string& runtimeID, ActionStates state) {
  auto a = std::make_shared<ActionData>();
  a->SetID(id);
  a->SetRuntimeID(runtimeID);
  a->SetState(state);
  return a;
}

class DoctorTest : public amtest::ActionManagerFixture {
protected:
  // Both values are static and outlive the fixture, so a test that ends while a load path is set
  // or the time is stopped would pass that on to the next one. They are put back before the base
  // takes the scene down.
  void TearDown() override {
    UniqueIDManager::pathToLoad.reset();
    platform::engine::Time::SetTimeScale(1.0f);
    ActionManagerFixture::TearDown();
  }
  void SetUp() override {
    ActionManagerFixture::SetUp();
    RegisterBedTransportTypes();
    RegisterCareContent();
    auto exam = std::make_shared<ExaminationData>();
    exam->SetID(std::string(kExam));
    exam->SetName(std::string("Auskultation des Herzens"));
    // An examination done by a doctor is one the visiting colleague can carry out itself, which is
    // why the visit test expects the doctor's own ID in DoneBy.
    exam->SetPractitioner(Practitioners::Doctor);
    exam->SetDuration(10);
    catalogue->Examinations = {exam};
    // The exit the released patients leave by.
    MakeExitAndOutside(12.0f);
    Manager::GetManager<FinishedCasesManager>();
    // Counts each departure on the bus, whoever raises it: the tests' own Leave as well as the
    // releases at the end of a visit. The count runs on through the rows of a table test, so such
    // a test compares with an earlier value.
    EventManager::AddListener<kovant::PatientLeftHospital>(
        BWKDelegate([this](BWKEventArgs&) { ++departures; }, "departures"));
    // The solver has to exist before MakeDoctor runs, because a doctor looks for it when it starts
    // and does not act without one.
    solver = MakeComponent<AutoSolver>("AutoSolver");
    Run();
  }

  // A patient of the chest-pain case lying in the bed of a new treatment
  // room, ready for treatment and attended by nobody.
  PatientController* Ready(const std::string& last, const std::vector<std::string>& tags = {}, bool ended = false) {
    // Rooms are set three units apart along z so that their beds do not coincide: the first
    // patient's room is at 0, the second at 3, the third at 6. The counter is not reset between
    // the rows of a table test.
    const float z = 3.0f * static_cast<float>(rooms++);
    Ward w = MakeWard("Behandlung " + last, {"B" + last}, true, {}, {4.0f, 0.0f, z});
    PatientController* patient = MakePatientWith(ChestPain("P_" + last, last, tags, ended));
    patient->StartStateMachine(false);
    // This one update carries the case out of its start state, so the doctor meets the patient in
    // "Verdacht", or in the end state "Versorgt" when ended is set.
    patient->StateController()->Update(1);
    ManagerOf(patient)->debug = true;
    // The placement is made in three places that have to agree: the patient's bed, the parent of
    // its transform, and the registry's assignment of room and bed name. The idle and treatment
    // checks later ask for the bed.
    patient->SetBed(w.beds.front());
    patient->GetTransform()->SetParent(w.beds.front()->MoveTargetPatient->GetTransform());
    registry->AssignToBed(patient, w.room, w.spots.front()->BedName);
    return patient;
  }

  // A colleague doctor from its template; it starts with the next frame.
  Doctor* MakeDoctor(const std::string& name = "Dr. Kollegin", int secondsBetweenPatients = 120) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kDoctorTemplate, {0.0f, 0.0f, 0.0f},
                                                              platform::engine::Quaternion::Identity(), nullptr);
    go->SetName(name);
    auto* doctor = go->GetComponent<Doctor>();
    // Set before the frames that start the doctor, so that the first countdown already uses it. A
    // test that passes 1 has a ready doctor after three seconds instead of two minutes.
    doctor->stats.TimeBetweenPatients = secondsBetweenPatients;
    Frames(2);
    return doctor;
  }

  // Dispatches the signal directly, with no scenario behind it. The doctor's countdown depends on
  // this signal, so a test that leaves it out keeps the full time on the clock and makes the
  // doctor ready by hand.
  static void StartScenario() {
    platform::engine::Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().Dispatch(nullptr);
  }
  static void StopScenario() {
    platform::engine::Signals::Get<ScenarioManager::SignalInfo_ScenarioStopped>().Dispatch(nullptr);
  }
  // Quarter-second frames of engine time (the game clock keeps its pace).
  static void EngineSeconds(float seconds) {
    // Four steps make one second, so 30 seconds are 120 steps. The cast cuts off what does not
    // fill a step: 59.3 seconds give 237.2, hence 237 steps or 59.25 seconds.
    for (int i = 0; i < static_cast<int>(seconds * 4.0f); ++i) platform::engine::Engine::Step(0.25);
  }

  // Frames with the game clock at one game second per frame, until done
  // answers true (at most maxFrames); answers done().
  template <class F>
  bool Drive(F done, int maxFrames = 1500) {
    const float modifier = clock->TIMEMODIFIER;
    clock->TIMEMODIFIER = 60.0f;
    // The condition is asked before each frame, so one that already holds costs no frame, and it
    // is asked once more for the result. It must therefore bear being called again after it has
    // answered true.
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    // The old pace comes back before the answer, whether the condition was met or the frames ran
    // out, since callers go on with GameSeconds or single frames.
    clock->TIMEMODIFIER = modifier;
    return done();
  }

  static std::shared_ptr<Doctor::DoctorJob> Visit(const Doctor* doctor) {
    // Answers null both when the doctor has no action and when it has one of another kind, such as
    // the idle wait. Tests use that as the sign that no visit is under way.
    return std::dynamic_pointer_cast<Doctor::DoctorJob>(doctor->currentAction);
  }
  static bool Entered(const std::shared_ptr<Doctor::DoctorJob>& job, const std::string& state) {
    const auto& h = job->jsm.History;
    // Searches the history rather than the current state, so the answer stays true after the visit
    // has moved on, and a state that lasts less than a frame is not missed.
    return std::find(h.begin(), h.end(), state) != h.end();
  }
  // The doctor takes a visit now (ready, and no current action).
  std::shared_ptr<Doctor::DoctorJob> TakeVisit(Doctor* doctor) {
    // Goes past the countdown by setting the flag it would set, and clears the current action so
    // that DoSomething chooses a new one at once. The result is null when the doctor finds no
    // patient or no free place and idles instead.
    doctor->readyForNextPatient = true;
    doctor->currentAction = nullptr;
    doctor->DoSomething();
    return Visit(doctor);
  }
  // A running action in the patient's stay, so that it is not idle.
  static void Busy(PatientController* patient) {
    Stay(patient).OngoingActions.push_back(Act("Exa_EKG", "busy", ActionStates::InProgress));
  }
  static void Leave(PatientController* patient) {
    // This is just the announcement. The patient stays active, in its bed and in the scene unless
    // the test changes that itself, which lets a test separate the event from the patient's real
    // condition.
    auto e = std::make_shared<kovant::PatientLeftHospital>();
    e->Patient = patient;
    EventManager::Raise(e);
  }
  static std::vector<std::string> Names(const std::vector<PatientController*>& patients) {
    std::vector<std::string> names;
    for (const PatientController* p : patients) names.push_back(p->GetFullName());
    return names;
  }
  std::vector<PatientController*> Assigned(const Doctor* doctor) const {
    std::vector<PatientController*> list;
    // The doctor keeps handles; turning them into plain pointers lets a test compare content and
    // order in one go.
    for (const auto& h : doctor->AssignedPatients) list.push_back(h.Get());
    return list;
  }

  static int Count(const LogCapture& log, LogLevel level, const std::string& text) {
    const std::vector<std::string> texts = log.Texts(level);
    // Compares whole texts, unlike ContainsPart, so a longer message that includes the text is not
    // counted.
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  // Runs no frame, so several objects can be destroyed together before the caller steps once.
  // DestroyObjectOf includes that frame.
  static void Destroy(GameObject* go) { platform::engine::Object::Destroy(go); }
  static void DestroyObjectOf(platform::engine::Component* c) {
    platform::engine::Object::Destroy(c->GetGameObject());
    Frames(1);
  }

  AutoSolver* solver = nullptr;
  int departures = 0;
  int rooms = 0;
};

// ---- creation

TEST_F(DoctorTest, ADoctorRegistersWithTheDoctorsAndListensUntilItIsDestroyed) {
  Doctor* doctor = MakeDoctor();
  EXPECT_TRUE(doctor->StateMaschineRunning);
  EXPECT_EQ(doctor->autoSolver.Get(), solver);
  EXPECT_EQ(doctor->timeTillNextPatient, 120.0f);
  EXPECT_FALSE(doctor->readyForNextPatient);
  const auto listed = doctors->GetDoctors();
  EXPECT_NE(std::find(listed.begin(), listed.end(), doctor), listed.end());
  // Not the player's doctor.
  EXPECT_EQ(doctors->GetPlayer(), player);
  Destroy(doctor->GetGameObject());
  Frames(1);
  const auto after = doctors->GetDoctors();
  EXPECT_EQ(std::find(after.begin(), after.end(), doctor), after.end());
  // Nobody listens any more: the signals and the bus reach no dead doctor.
  StartScenario();
  // No expectation follows these calls. The check is that the signals, the event with its null
  // patient and the frame pass without reaching the destroyed doctor.
  Leave(nullptr);
  StopScenario();
  Frames(1);
}

TEST_F(DoctorTest, WithoutACaseSolverTheDoctorNeverActs) {
  // The solver has to go before the doctor is made, since the doctor looks for it at its start.
  Destroy(solver->GetGameObject());
  Frames(1);
  LogCapture log;
  Doctor* doctor = MakeDoctor("Dr. Ohne", 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not find the AutoSolver."));
  EXPECT_FALSE(doctor->StateMaschineRunning);
  Ready("Herzog");
  StartScenario();
  EngineSeconds(3.0f);
  // The countdown of one second still runs out within the three, so the doctor does become ready.
  // Its state machine is not running, though, so nothing turns that into a visit or even an idle
  // action.
  EXPECT_TRUE(doctor->readyForNextPatient);
  EXPECT_EQ(doctor->currentAction, nullptr);
}

TEST_F(DoctorTest, OnlyAFirstRunChoosesAModel) {
  const struct {
    const char* name;
    bool restored;
  } rows[] = {{"first run: a model is chosen", false}, {"restored game: the saved model stays", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set before the doctor's first frames, because that is when it decides whether the game is a
    // restored one. The path is cleared again right after them so that the next row starts without
    // it.
    if (row.restored) UniqueIDManager::pathToLoad = std::string("restored.sav");
    auto* doctor = GameObject::Create("Dr. Figur")->AddComponent<Doctor>();
    // A model of this name does not exist, so trying to load it logs an error with the name. The
    // error thus shows that a model was chosen, and its absence that the choice was left out.
    doctor->Models = {"Tests/Staff/UnknownDoctorModel"};
    LogCapture log;
    Frames(2);
    UniqueIDManager::pathToLoad.reset();
    EXPECT_EQ(log.ContainsPart(LogLevel::Error, "Tests/Staff/UnknownDoctorModel"), !row.restored);
    EXPECT_EQ(doctor->autoSolver.Get(), solver);
    Destroy(doctor->GetGameObject());
    Frames(1);
  }
}

// ---- the countdown

// With the defaults the first patient is taken 120 s of engine time after
// the scenario start, the next 120 s after that; a paused game and a
// stopped scenario hold the countdown.
TEST_F(DoctorTest, TheFirstPatientComes120SecondsAfterTheStartAndAtMostOneEvery120Seconds) {
  Doctor* doctor = MakeDoctor();
  PatientController* first = Ready("Herzog");
  PatientController* second = Ready("Lunge");
  EngineSeconds(30.0f);
  EXPECT_EQ(doctor->timeTillNextPatient, 120.0f) << "nothing counts before the scenario starts";
  StartScenario();
  EngineSeconds(60.0f);
  platform::engine::Time::SetTimeScale(0.0f);
  EngineSeconds(30.0f);
  platform::engine::Time::SetTimeScale(1.0f);
  StopScenario();
  EngineSeconds(30.0f);
  // Sixty of the 120 seconds ran before the pause, so about 60 are left. Neither the 30 seconds at
  // time scale 0 nor the 30 after the stop may count; the margin of one second leaves room for
  // single frames.
  const float left = doctor->timeTillNextPatient;
  EXPECT_GT(left, 59.0f);
  EXPECT_LT(left, 61.0f);
  StartScenario();
  // Stops about a second short of zero, where the doctor must not be ready yet. The two seconds
  // further down then carry the countdown past zero.
  EngineSeconds(left - 1.0f);
  EXPECT_FALSE(doctor->readyForNextPatient);
  EXPECT_EQ(Visit(doctor), nullptr);
  EngineSeconds(2.0f);
  std::vector<std::shared_ptr<Doctor::DoctorJob>> visits;
  const auto collect = [&] {
    // Notes each visit once, however often it is seen. Keeping the shared pointers also keeps
    // finished visits alive, so a new visit cannot turn up at the address of an old one and be
    // taken for it.
    if (auto v = Visit(doctor); v && std::find(visits.begin(), visits.end(), v) == visits.end()) visits.push_back(v);
  };
  ASSERT_TRUE(Drive([&] {
    collect();
    return !visits.empty();
  }, 200));
  EXPECT_EQ(visits.front()->Patient.Get()->AttendingDoctor(), doctor);
  // The next countdown runs from the moment the visit began.
  EXPECT_GT(doctor->timeTillNextPatient, 115.0f);
  // These are 110 seconds, too short for a second visit. The loop after it adds up to 20 more, so
  // the 120 second mark falls inside it, and it stops as soon as the second visit shows.
  for (int i = 0; i < 4 * 110; ++i) {
    platform::engine::Engine::Step(0.25);
    collect();
  }
  EXPECT_EQ(visits.size(), 1u) << "one patient per 120 s";
  for (int i = 0; i < 4 * 20 && visits.size() < 2; ++i) {
    platform::engine::Engine::Step(0.25);
    collect();
  }
  EXPECT_EQ(visits.size(), 2u);
  (void)first;
  (void)second;
}

// ---- the patient search

TEST_F(DoctorTest, TwoBusyPatientsStillLetTheDoctorTakeANewOneThreeDoNot) {
  const struct {
    const char* name;
    int busyAssigned;
    bool takesNew;
  } rows[] = {{"two busy patients: 2 >= 2 takes a third", 2, true}, {"three busy patients: none", 3, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Doctor* doctor = MakeDoctor(std::string("Dr. ") + std::to_string(row.busyAssigned));
    std::vector<PatientController*> mine;
    for (int i = 0; i < row.busyAssigned; ++i) {
      // The names carry the row's number and the index, such as Eigen20 and Eigen21 for the first
      // row, because the patients of an earlier row are still in the hospital.
      PatientController* p = Ready("Eigen" + std::to_string(row.busyAssigned) + std::to_string(i));
      p->SetAttendingDoctor(doctor);
      Busy(p);
      mine.push_back(p);
    }
    PatientController* fresh = Ready("Neu" + std::to_string(row.busyAssigned));
    LogCapture log;
    PatientController* found = doctor->FindAPatient();
    const std::string name = "Doctor: " + doctor->Name();
    EXPECT_TRUE(log.Contains(LogLevel::Information, name + " trying to find a patient to treat"));
    // The fresh patient is free in both rows. This message tells apart a doctor that looked for a
    // new patient from one that did not look because it already has too many.
    EXPECT_EQ(log.Contains(LogLevel::Information,
                           name + " no suitable assigned patient found for treatment, searching for a new patient"),
              row.takesNew);
    if (row.takesNew) {
      EXPECT_EQ(found, fresh);
      EXPECT_EQ(fresh->AttendingDoctor(), doctor);
      EXPECT_TRUE(log.Contains(LogLevel::Information, name + " new Patient found: " + fresh->GetFullName()));
      EXPECT_TRUE(log.Contains(LogLevel::Information, name + " Treating: " + fresh->GetFullName()));
      mine.push_back(fresh);
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(fresh->AttendingDoctor(), nullptr);
    }
    // A newly taken patient goes to the end of the list, behind those already assigned.
    EXPECT_EQ(Assigned(doctor), mine);
    // Leaves the others' patients alone for the next row.
    for (PatientController* p : mine) p->BlockNPCsFromTreating = true;
    fresh->BlockNPCsFromTreating = true;
  }
}

TEST_F(DoctorTest, AnIdleAssignedPatientIsTreatedBeforeANewOneIsTaken) {
  Doctor* doctor = MakeDoctor();
  PatientController* mine = Ready("Eigen");
  mine->SetAttendingDoctor(doctor);
  PatientController* other = Ready("Fremd");
  other->SetAttendingDoctor(player);
  Ready("Neu");
  // The patient "Neu" is just as idle, but the doctor's own patient comes first, and the list
  // below shows that no second one was assigned along the way.
  EXPECT_EQ(doctor->FindAPatient(), mine);
  EXPECT_EQ(Assigned(doctor), std::vector<PatientController*>{mine});
  // Another doctor's patient is never taken, even when nothing else is left.
  Busy(mine);
  // Takes the unattended patients out of the running. What remains is the doctor's own patient,
  // now busy, and the player's, which is idle but attended, so a result other than null would mean
  // taking over another doctor's patient.
  for (PatientController* p : AutoSolver::GetPatientsThatNeedTreatment({}))
    if (p->AttendingDoctor() == nullptr) p->BlockNPCsFromTreating = true;
  EXPECT_EQ(doctor->FindAPatient(), nullptr);
  EXPECT_EQ(other->AttendingDoctor(), player);
}

TEST_F(DoctorTest, CaseTagsArePreferredThenUntaggedOrAnyCaseAsTheSettingSays) {
  const struct {
    const char* name;
    bool heartIdle;            // the tagged "Herz" case is idle
    bool treatWithoutTag;
    std::vector<std::string> idle;  // last names GetIdlePatients answers
  } rows[] = {
      {"a tagged case is idle: only it", true, true, {"Herz"}},
      {"no tagged case idle, untagged only", false, true, {"Ohne"}},
      {"no tagged case idle, any case", false, false, {"Ohne", "Lunge"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Doctor* doctor = MakeDoctor();
    doctor->stats.caseTags = {"Herz", "Kreislauf"};
    // This setting matters when no tagged case is idle. True limits the doctor to cases without
    // tags, here "Ohne". False opens the search to the other cases too, even to "Lunge", whose tag
    // is not among the doctor's.
    doctor->stats.treatPatientsWithoutTag = row.treatWithoutTag;
    // One shared tag is enough: of "Kardio" and "Herz" the doctor lists just the second, and none
    // of the patients has "Kreislauf".
    PatientController* heart = Ready("Herz", {"Kardio", "Herz"});
    PatientController* untagged = Ready("Ohne");
    PatientController* lung = Ready("Lunge", {"Pneumo"});
    if (!row.heartIdle) Busy(heart);
    std::vector<std::string> expected;
    for (const std::string& last : row.idle) expected.push_back("Karl " + last);
    const std::vector<PatientController*> all{heart, untagged, lung};
    // The answer keeps the order of the list passed in, so with any case allowed "Ohne" comes
    // before "Lunge". FindAPatient then takes the first of them.
    EXPECT_EQ(Names(doctor->GetIdlePatients(all)), expected);
    PatientController* found = doctor->FindAPatient();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetFullName(), expected.front());
    for (PatientController* p : all) p->BlockNPCsFromTreating = true;
  }
}

TEST_F(DoctorTest, OnlyPatientsWithoutWorkAndWithAFreeDoctorPlaceAreIdle) {
  Doctor* doctor = MakeDoctor();
  const struct {
    const char* name;
    int situation;
    bool idle;
  } rows[] = {{"nothing queued or running", 0, true}, {"an action queued", 1, false},
              {"an action running", 2, false},        {"blocked for characters", 3, false},
              {"the player stands at the bed", 4, false}, {"no bed", 5, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PatientController* p = Ready("Fall" + std::to_string(row.situation));
    if (row.situation == 1)
      Stay(p).OutstandingActions.push_back(Act("Exa_EKG", "q", ActionStates::Pending));
    if (row.situation == 2) Busy(p);
    if (row.situation == 3) p->BlockNPCsFromTreating = true;
    // The place at the bed that counts here is the one for the doctor. An occupied nurse place
    // does not stand for the player.
    if (row.situation == 4) hosptest::HospitalScene::Occupy(p->Bed()->MoveTargetDoc.Get(), "Spieler");
    if (row.situation == 5) p->SetBed(nullptr);
    // Just this row's patient is passed in, so those of earlier rows cannot affect the count and
    // need no blocking.
    EXPECT_EQ(doctor->GetIdlePatients({p}).size(), row.idle ? 1u : 0u);
  }
}

// ---- the staff menu's order

TEST_F(DoctorTest, ThePriorityMovesAnAssignedPatientAndLogsTheOrders) {
  const struct {
    const char* name;
    int patient;  // index among the three assigned; -1 a stranger
    int prio;
    std::vector<int> order;  // indices afterwards
  } rows[] = {{"to the front", 2, 0, {2, 0, 1}},
              {"into the middle", 0, 1, {1, 0, 2}},
              {"beyond the end: appended", 0, 5, {1, 2, 0}},
              {"a negative priority: refused", 1, -1, {0, 1, 2}},
              {"a stranger: refused", -1, 0, {0, 1, 2}}};
  Doctor* doctor = MakeDoctor();
  std::vector<PatientController*> patients{Ready("Albers"), Ready("Brandt"), Ready("Claasen")};
  PatientController* stranger = Ready("Dorn");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts again from Albers, Brandt, Claasen, so a move made in one row does not
    // carry over into the next.
    doctor->AssignedPatients.assign(patients.begin(), patients.end());
    PatientController* target = row.patient >= 0 ? patients[static_cast<std::size_t>(row.patient)] : stranger;
    LogCapture log;
    // The patient is taken out first and then inserted at the index in the shortened list. Moving
    // patient 0 to priority 1 leaves 1, 2 and gives 1, 0, 2. Priority 5 lies beyond the end, so
    // the patient is appended: 1, 2, 0.
    doctor->SetPatientPriority(target, row.prio);
    std::vector<PatientController*> expected;
    for (int i : row.order) expected.push_back(patients[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Assigned(doctor), expected);
    const std::string name = "Doctor: " + doctor->Name();
    // The attempt is logged before it is checked, so this line also appears for the refused rows.
    EXPECT_TRUE(log.Contains(LogLevel::Information, name + " Trying to Set Priority for: " + target->GetFullName() +
                                                 "to: " + std::to_string(row.prio)));
    // The stranger comes with the valid priority 0 and the negative priority with an assigned
    // patient, so each refusal has a single cause.
    if (row.patient < 0) {
      EXPECT_TRUE(log.Contains(
          LogLevel::Error,
          "Trying to set patient priority on Doctor that does not handle this patient..THIS SHOULD NOT HAPPEN!"));
    } else if (row.prio < 0) {
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "cannot set the priority -1"));
    } else {
      EXPECT_TRUE(log.Contains(LogLevel::Information, name + " Old Priority: Karl Albers; Karl Brandt; Karl Claasen; "));
      // The log puts a separator after each name, the last one included, so the expected text is
      // built the same way.
      std::string now;
      for (const PatientController* p : expected) now += p->GetFullName() + "; ";
      EXPECT_TRUE(log.Contains(LogLevel::Information, name + " New Priority: " + now));
    }
  }
}

// ---- the visit

// The doctor walks to the first free nurse place, turns, treats for 20
// game seconds, lets the solver order one step (the examination it performs
// itself), frees the place, and is ready to idle.
TEST_F(DoctorTest, AVisitTreatsForTwentySecondsOrdersOneCaseStepAndFreesThePlace) {
  Doctor* doctor = MakeDoctor();
  PatientController* patient = Ready("Herzog");
  Bed* bed = patient->Bed();
  const auto job = TakeVisit(doctor);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Patient.Get(), patient);
  EXPECT_EQ(job->GetSpot(), bed->MoveTargetNurse.Get());
  EXPECT_FALSE(doctor->readyForNextPatient);
  // The countdown is set back when the visit is taken, not when it ends. No scenario has been
  // started in this test, so the value stays at exactly 120.
  EXPECT_EQ(doctor->timeTillNextPatient, 120.0f);
  ASSERT_TRUE(Drive([&] { return Entered(job, "Wait"); }));
  EXPECT_EQ(bed->MoveTargetNurse->Occupant(), doctor->GetGameObject());
  // Nothing is ordered while the doctor treats. The case step belongs to TreatPatient, which comes
  // after Wait and StopAnimation.
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  // Half of the 20 seconds, so the visit must still be waiting.
  GameSeconds(10);
  EXPECT_EQ(job->jsm.CurrentState(), "Wait");
  ASSERT_TRUE(Drive([&] { return job->Finished(); }));
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_EQ(job->jsm.History, kFullVisit);
  ASSERT_EQ(Stay(patient).OngoingActions.size(), 1u);
  EXPECT_EQ(Stay(patient).OngoingActions.front()->ID(), Str(kExam));
  // The doctor's own ID shows that it carries out the examination itself instead of leaving it to
  // somebody else.
  EXPECT_EQ(Stay(patient).OngoingActions.front()->DoneBy(), Str(doctor->ID));
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
  // The case has not reached its end state, so ReleasePatient was passed through without sending
  // the patient away.
  EXPECT_EQ(departures, 0);
}

TEST_F(DoctorTest, WithoutAFreeNursePlaceTheDoctorIdlesAndStaysReady) {
  Doctor* doctor = MakeDoctor();
  PatientController* patient = Ready("Herzog");
  Bed* bed = patient->Bed();
  // All three nurse places have to be taken, because the doctor tries the next one when the first
  // is occupied.
  for (MoveTarget* place : {bed->MoveTargetNurse.Get(), bed->MoveTargetNurse2.Get(), bed->MoveTargetNurse3.Get()})
    hosptest::HospitalScene::Occupy(place, "Pflege");
  EXPECT_EQ(TakeVisit(doctor), nullptr);
  EXPECT_TRUE(doctor->readyForNextPatient);
  // The patient was assigned before the search for a place failed and stays assigned. As the
  // doctor also stays ready, it can try again after its wait of one second.
  EXPECT_EQ(patient->AttendingDoctor(), doctor);
  auto wait = std::dynamic_pointer_cast<WaitAction>(doctor->currentAction);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->Time, 1);
}

// An end-state patient is released at the bed once the place is free; the
// release's own departure cancels the visit, whose second pass skips both
// case steps: the patient is sent away once.
TEST_F(DoctorTest, AnEndedCaseIsReleasedOnceAtTheEndOfTheVisit) {
  Doctor* doctor = MakeDoctor();
  PatientController* patient = Ready("Herzog", {}, true);
  patient->SetAttendingDoctor(doctor);
  const auto job = TakeVisit(doctor);
  ASSERT_NE(job, nullptr);
  LogCapture log;
  ASSERT_TRUE(Drive([&] { return job->Finished(); }));
  EXPECT_EQ(Stay(patient).TransferTo, Str("Release"));
  EXPECT_EQ(departures, 2) << "the transfer's and the solver's";
  // The first eight entries are the normal course up to the release. The departure raised there
  // cancels the visit, which goes back to StopAnimation and runs the four closing states again
  // before Check and Finish, fourteen entries in all.
  EXPECT_EQ(job->jsm.History,
            (std::vector<std::string>{"Start", "TurnTo", "Treat", "Wait", "StopAnimation", "TreatPatient", "ReleaseMT",
                                      "ReleasePatient", "StopAnimation", "TreatPatient", "ReleaseMT", "ReleasePatient",
                                      "Check", "Finish"}));
  // Both come from the second pass, one from TreatPatient and one from ReleasePatient. The first
  // pass was allowed to do both steps.
  EXPECT_EQ(Count(log, LogLevel::Information, "Treatment of patient not allowed: skipping!"), 2);
  EXPECT_TRUE(Assigned(doctor).empty());
}

// The player standing at the bed: a patient there is not chosen, and a
// visit under way skips both case steps.
TEST_F(DoctorTest, ThePlayerAtTheBedKeepsThePatientFromBeingChosenAndSkipsTheCaseSteps) {
  Doctor* doctor = MakeDoctor();
  PatientController* patient = Ready("Herzog");
  Move* playerAtBed = hosptest::HospitalScene::Occupy(patient->Bed()->MoveTargetDoc.Get(), "Spieler");
  EXPECT_EQ(TakeVisit(doctor), nullptr);
  // The place is freed just long enough to let the visit begin, since a patient with the player at
  // its bed would not be chosen.
  patient->Bed()->MoveTargetDoc->Release();
  const auto job = TakeVisit(doctor);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(Drive([&] { return Entered(job, "Wait"); }));
  patient->Bed()->MoveTargetDoc->SetOccupant(playerAtBed->GetGameObject());
  LogCapture log;
  ASSERT_TRUE(Drive([&] { return job->Finished(); }));
  // The skipped steps leave no gap in the history: both states are entered, and each logs that
  // treatment is not allowed. That gives the count of two below.
  EXPECT_EQ(job->jsm.History, kFullVisit);
  EXPECT_EQ(Count(log, LogLevel::Information, "Treatment of patient not allowed: skipping!"), 2);
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_TRUE(patient->Bed()->MoveTargetNurse->Free());
}

// A patient leaving during the visit cancels it; the doctor still stops
// the animation, frees its place and checks. A patient gone, inactive or
// without bed gets neither the case step nor a release (each logged).
TEST_F(DoctorTest, APatientLeavingDuringTheVisitCancelsItAndTheDoctorStillCleansUp) {
  enum class Gone { StillInBed, Inactive, Bedless, Destroyed };
  const struct {
    const char* name;
    Gone how;
    const char* reason;  // the warning, or none
  } rows[] = {
      {"announced, still in its bed: the case step runs", Gone::StillInBed, nullptr},
      {"no longer active", Gone::Inactive, "] of the visit is no longer active"},
      {"taken from its bed", Gone::Bedless, "] of the visit has no bed"},
      {"destroyed", Gone::Destroyed, "DoctorJob: the patient of the visit is gone"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Doctor* doctor = MakeDoctor();
    PatientController* patient = Ready("Gast" + std::to_string(static_cast<int>(row.how)));
    // Kept here because some rows take the patient from its bed or destroy it, and the nurse place
    // is checked afterwards.
    Bed* bed = patient->Bed();
    const auto job = TakeVisit(doctor);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(Drive([&] { return Entered(job, "Wait"); }));
    LogCapture log;
    // Earlier rows have raised departures as well, so the check further down compares with this
    // value. The one departure added is that of Leave.
    const int before = departures;
    // The patient becomes inactive or loses its bed before the announcement, but is destroyed
    // after it, because the event has to carry a living patient for the doctor to recognise.
    if (row.how == Gone::Inactive) patient->SetPatientActive(false);
    if (row.how == Gone::Bedless) patient->SetBed(nullptr);
    Leave(patient);
    if (row.how == Gone::Destroyed) DestroyObjectOf(patient);
    EXPECT_TRUE(job->IsCanceled());
    EXPECT_TRUE(doctor->AssignedPatients.empty());
    ASSERT_TRUE(Drive([&] { return job->Finished(); }));
    // The cancel arrives during Wait, whose next state is StopAnimation anyway. So the history
    // equals that of an undisturbed visit, unlike a cancel during ReleasePatient, which repeats
    // the closing states.
    EXPECT_EQ(job->jsm.History, kFullVisit);
    EXPECT_TRUE(bed->MoveTargetNurse->Free());
    EXPECT_EQ(departures, before + 1) << "no release of its own";
    if (row.reason == nullptr) {
      // The cancel alone does not forbid the case step. What counts is the patient's condition
      // when the step is due, and this one is still active and in its bed.
      EXPECT_EQ(Stay(patient).OngoingActions.size(), 1u);
      EXPECT_EQ(Count(log, LogLevel::Information, "Treatment of patient not allowed: skipping!"), 0);
    } else {
      EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, row.reason));
      EXPECT_EQ(Count(log, LogLevel::Information, "Treatment of patient not allowed: skipping!"), 2);
      // A destroyed patient has no stay left that could be looked at.
      if (row.how != Gone::Destroyed) {
        EXPECT_TRUE(Stay(patient).OngoingActions.empty());
      }
    }
    Destroy(doctor->GetGameObject());
    if (row.how != Gone::Destroyed) Destroy(patient->GetGameObject());
    Frames(1);
  }
}

TEST_F(DoctorTest, OnlyTheDeparturesOfItsOwnVisitTouchTheVisit) {
  const struct {
    const char* name;
    bool ownPatient;
    bool begun;
    bool visitStays;
  } rows[] = {{"another patient leaves: the visit runs on", false, true, true},
              {"its patient leaves before the visit began: the visit is dropped", true, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Doctor* doctor = MakeDoctor();
    PatientController* mine = Ready("Eigen" + std::to_string(row.begun));
    PatientController* other = Ready("Fremd" + std::to_string(row.begun));
    // Attended by the player, this patient is left alone by the search, so the visit is sure to go
    // to the other one.
    other->SetAttendingDoctor(player);
    const auto job = TakeVisit(doctor);
    ASSERT_NE(job, nullptr);
    // The frame starts the visit. Without it the visit is the doctor's current action but has not
    // begun, and there is nothing to wind down yet.
    if (row.begun) Frames(1);
    LogCapture log;
    Leave(row.ownPatient ? mine : other);
    EXPECT_EQ(doctor->currentAction == job, row.visitStays);
    // Holds for both rows for different reasons: another patient's departure does not touch the
    // visit, and a visit not yet begun is dropped instead of canceled.
    EXPECT_FALSE(job->IsCanceled());
    EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Wrong state"));
    // The departure also strikes the doctor's own patient from its list, while the other one was
    // not on it.
    EXPECT_EQ(Assigned(doctor).size(), row.ownPatient ? 0u : 1u);
    // Out of the next row's way.
    mine->BlockNPCsFromTreating = true;
    other->BlockNPCsFromTreating = true;
    Destroy(doctor->GetGameObject());
    Frames(1);
  }
}

TEST_F(DoctorTest, TreatmentIsAllowedOnlyForAPresentFreeUnblockedPatient) {
  const struct {
    const char* name;
    int situation;
    bool allowed;
    const char* warning;
  } rows[] = {{"a patient in its bed", 0, true, nullptr},
              {"the player at the bed", 1, false, nullptr},
              {"blocked for characters", 2, false, nullptr},
              {"no longer active", 3, false, "of the visit is no longer active"},
              {"without bed", 4, false, "of the visit has no bed"},
              {"none", 5, false, "DoctorJob: the patient of the visit is gone"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PatientController* p = Ready("Fall" + std::to_string(row.situation));
    if (row.situation == 1) hosptest::HospitalScene::Occupy(p->Bed()->MoveTargetDoc.Get(), "Spieler");
    if (row.situation == 2) p->BlockNPCsFromTreating = true;
    if (row.situation == 3) p->SetPatientActive(false);
    if (row.situation == 4) p->SetBed(nullptr);
    LogCapture log;
    // The check is static and takes just the patient, so it needs neither a doctor nor a visit
    // under way.
    EXPECT_EQ(Doctor::DoctorJob::ActionAllowed(row.situation == 5 ? nullptr : p), row.allowed);
    // Each refusal logs this line. The warning is an addition for a patient that is gone, inactive
    // or without bed; the player at the bed and a blocked patient are ordinary cases and have none
    // in the table.
    EXPECT_EQ(log.Contains(LogLevel::Information, "Treatment of patient not allowed: skipping!"), !row.allowed);
    if (row.warning != nullptr) {
      EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, row.warning));
    }
  }
}

// ---- selection and idling

// Tapping the doctor during a visit cancels it; letting go drops only the
// selection's wait: the visit winds down and frees the place, and the
// doctor goes back to work.
TEST_F(DoctorTest, DeselectingDuringAVisitDropsOnlyTheWaitAndTheVisitStillFreesItsPlace) {
  Doctor* doctor = MakeDoctor();
  PatientController* patient = Ready("Herzog");
  Bed* bed = patient->Bed();
  const auto job = TakeVisit(doctor);
  ASSERT_TRUE(Drive([&] { return Entered(job, "Wait"); }));
  doctor->OnSelected();
  EXPECT_TRUE(job->IsCanceled());
  // The visit is still the current action and has to wind down first, so the selection's wait is
  // parked as the replacement. An idle doctor gets it as its current action at once.
  ASSERT_NE(doctor->ReplacementAction, nullptr);
  EXPECT_TRUE(doctor->IsSelectionAction(doctor->ReplacementAction.get()));
  doctor->OnDeselected();
  EXPECT_EQ(doctor->ReplacementAction, nullptr);
  EXPECT_EQ(doctor->currentAction, job);
  ASSERT_TRUE(Drive([&] { return job->Finished(); }));
  EXPECT_EQ(job->jsm.History, kFullVisit);
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
  // Back to work: the doctor idles (no idle place: a one-second wait).
  Frames(2);
  EXPECT_NE(std::dynamic_pointer_cast<WaitAction>(doctor->currentAction), nullptr);
  // The idle wait and the selection's wait are both a WaitAction, so the type alone does not show
  // that the doctor has been let go.
  EXPECT_FALSE(doctor->IsSelectionAction(doctor->currentAction.get()));
}

TEST_F(DoctorTest, SelectingAnIdleDoctorHoldsItUntilDeselected) {
  Doctor* doctor = MakeDoctor();
  // With no action to wind down, the selection's wait becomes the current action directly.
  doctor->currentAction = nullptr;
  doctor->OnSelected();
  auto wait = std::dynamic_pointer_cast<WaitAction>(doctor->currentAction);
  ASSERT_NE(wait, nullptr);
  // The wait has no end of its own; it is OnDeselected that removes it.
  EXPECT_EQ(wait->Time, Staff::kForever);
  doctor->OnDeselected();
  EXPECT_EQ(doctor->currentAction, nullptr);
}

TEST_F(DoctorTest, BetweenPatientsTheDoctorIdlesAtAFixtureOrWaitsASecond) {
  enum class Place { Fixture, NoFixture, None, OtherTag };
  const struct {
    const char* name;
    Place place;
    bool idleJob;
  } rows[] = {{"an idle place of its tag with a fixture", Place::Fixture, true},
              {"an idle place without fixture", Place::NoFixture, false},
              {"no idle place", Place::None, false},
              {"only a place of another tag", Place::OtherTag, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto* places = GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
    Doctor* doctor = MakeDoctor();
    doctor->stats.idleTags = {"DoctorIdle"};
    MoveTarget* place = nullptr;
    if (row.place != Place::None) {
      GameObject* go = GameObject::Create("Kaffeemaschine");
      go->GetTransform()->SetPosition({-2.0f, 0.0f, 2.0f});
      place = go->AddComponent<MoveTarget>();
      place->Target = go->GetTransform();
      place->IdleTags = {row.place == Place::OtherTag ? "NurseIdleTarget" : "DoctorIdle"};
      // The link from the fixture to the place is what makes an idle job possible. A place of the
      // right tag without it leaves the doctor with the one-second wait.
      if (row.place != Place::NoFixture) go->AddComponent<Fixture>()->moveTarget = place;
      places->RegisterTarget(place);
    }
    doctor->currentAction = nullptr;
    // No patient has been made and the doctor is not ready for one, so this call goes to idling.
    doctor->DoSomething();
    auto idle = std::dynamic_pointer_cast<IdleJob>(doctor->currentAction);
    EXPECT_EQ(idle != nullptr, row.idleJob);
    if (idle) {
      EXPECT_EQ(idle->animation, "WashHands");
    } else {
      auto wait = std::dynamic_pointer_cast<WaitAction>(doctor->currentAction);
      ASSERT_NE(wait, nullptr);
      EXPECT_EQ(wait->Time, 1);
    }
    Destroy(doctor->GetGameObject());
    // The manager and the place go with the doctor, so the next row does not find a place left
    // over from this one.
    Destroy(places->GetGameObject());
    if (place != nullptr) Destroy(place->GetGameObject());
    Frames(1);
  }
}

// ---- the save game

// A visit saved while the doctor treats, loaded again, goes on with its
// wait and does its case step, frees the place and ends.
TEST_F(DoctorTest, AVisitSavedWhileTreatingIsLoadedAndCarriedOut) {
  Doctor* doctor = MakeDoctor();
  PatientController* patient = Ready("Herzog");
  Bed* bed = patient->Bed();
  const auto job = TakeVisit(doctor);
  ASSERT_TRUE(Drive([&] { return Entered(job, "Wait"); }));
  UniqueIDManager* ids = UniqueIDManager::Instance();
  const std::string reference = ids->SaveReference(std::static_pointer_cast<platform::Reflectable>(job));
  // Drops the table's links to the live objects. Otherwise loading could hand back the running
  // visit itself and the test would prove nothing, which the check for a different object below
  // guards against.
  for (auto& entry : ids->objects_to_save) entry.Reference.reset();
  const auto loaded = std::dynamic_pointer_cast<Doctor::DoctorJob>(ids->LoadReference(Str(reference)));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded, job);
  EXPECT_EQ(loaded->State(), NPCActionStates::InProgress);
  // The visit itself is a new object, but its patient, place and doctor must be the ones already
  // in the scene, not copies.
  EXPECT_EQ(loaded->Patient.Get(), patient);
  EXPECT_EQ(loaded->GetSpot(), bed->MoveTargetNurse.Get());
  EXPECT_EQ(loaded->agent.Get(), doctor);
  EXPECT_EQ(loaded->jsm.CurrentState(), "Wait");
  EXPECT_EQ(loaded->jsm.UpcomingState, Str("StopAnimation"));
  EXPECT_EQ(loaded->jsm.History, (std::vector<std::string>{"Start", "TurnTo", "Treat", "Wait"}));
  ASSERT_NE(std::dynamic_pointer_cast<WaitAction>(loaded->SubAction), nullptr);
  // The loaded visit takes the live one's place; its wait goes on once the
  // game runs again.
  doctor->currentAction = loaded;
  EventManager::Raise(std::make_shared<GameRunning>());
  ASSERT_TRUE(Drive([&] { return loaded->Finished(); }));
  // The loaded visit adds to the four states it was saved with, so the full course without a
  // repeated state shows that it went on from Wait instead of starting over.
  EXPECT_EQ(loaded->jsm.History, kFullVisit);
  // One order, not two: the live visit was replaced as the current action before it reached its
  // own case step.
  ASSERT_EQ(Stay(patient).OngoingActions.size(), 1u);
  EXPECT_EQ(Stay(patient).OngoingActions.front()->ID(), Str(kExam));
  EXPECT_TRUE(bed->MoveTargetNurse->Free());
}

}  // namespace
