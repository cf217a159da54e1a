// Colleague doctors, the janitor and the nurses at work among 40 bedded
// patients in ten treatment rooms, with four examination rooms (X-ray and
// the like, one examination each) and four broken monitors:
// - Ours: 5 colleague doctors (a countdown of one second between patients)
//   search patients, visit them (walk to a free nurse place, turn, "Treat",
//   20 game seconds, stop, the case solver's step, free the place, the
//   solver's release, check); the solver's step orders each patient's
//   external examination, which the staff pool's 10 nurses wheel to its
//   room (one bed per room at a time) and, once it has ended, back; the
//   janitor carries out four repair jobs;
// - Chains: the same characters on bare ChainJobs of the same steps: each
//   doctor visits the patients ours visited, in the same order (the same
//   walk, turn, animation, wait, stop, release of the place and check, no
//   search and no solver); each first visit of a patient queues a trip
//   chain, handed to the pool once the room's last trip is back (the same
//   walks and bed steps to the same room and back, the examination as a
//   wait); the janitor walks, works and repairs the same four monitors.
// One round builds a fresh scene (not timed) and runs a fixed number of 60
// Hz engine frames (timed). The table prints the time per frame of both
// sides and their ratio (goal: ours within 1.3 × the chains), and the median
// ratio of alternating rounds.
// (2) Doctor::FindAPatient over 50 patients against a hand loop of the same
// tests (the solver's needing-treatment list, the idle tests, the attending
// doctor), in alternating bursts (goal: within 2 ×).
// Run from the source root (the templates read their controllers from
// assets/).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/OldEvents.h"
#include "bench/PeerComparison.h"
#include "care/AutoSolver.h"
#include "care/Doctor.h"
#include "care/DoctorContent.h"
#include "care/Janitor.h"
#include "care/JanitorContent.h"
#include "care/MoveToExternalJob.h"
#include "care/tests/CareJobTestSupport.h"
#include "care/tests/CaseTestBuilders.h"
#include "casedata/base/Identifier.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "casedata/records/Trigger.h"
#include "characters/CharacterRandom.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/ScenarioManager.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/Exit.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomTypes.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/OverviewMonitor.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "platform/testing/TestSupport.h"
#include "scripting/caseengine/StateLogic.h"

namespace Events = Brindlewood::KOVANT::Events::KovantEvents;
using platform::engine::GameObject;
using platform::engine::Vector3;

namespace {

constexpr int kRooms = 10;        // treatment rooms
constexpr int kBedsPerRoom = 4;   // 40 bedded patients
constexpr int kDoctors = 5;
constexpr int kNurses = 10;
constexpr int kExamRooms = 4;
constexpr int kIdlePlaces = 11;
constexpr int kRepairs = 4;       // broken monitors
constexpr int kVisitSeconds = 20;  // the visit's wait at the bed
constexpr int kExamDuration = 5;   // game seconds of the examination
constexpr int kRepairSeconds = 10;
constexpr int kRoundFrames = 7200;  // 120 s of engine time per round
constexpr int kFindPatients = 50;
constexpr std::uint64_t kSeed = 42;
// The external examinations, one room each; patient i needs the one of
// i % kExamRooms.
constexpr const char* kExams[kExamRooms] = {"EX_ROE_THORAX", "EX_ROE_BECKEN", "EX_CT_SCHAEDEL", "EX_SONO_ABDOMEN"};

// Warnings and errors, counted and the first 20 shown; the known ones of
// both sides are counted apart.
int g_faults = 0;
int g_returnChecks = 0;  // see CountFaults
int g_idleRecalls = 0;    // see CountFaults
void CountFaults(const platform::LogEntry& e) {
  if (e.level == platform::LogLevel::Information) return;
  // The doctors idle at no place (their idle tag is one no place has):
  // they say so and wait a second, on both sides alike.
  if (e.text.starts_with("No Idle Target with the Key")) return;
  // A bed's push ends with the character check while the push animation
  // still winds down: on both sides, at every return.
  if ((e.text.starts_with("Character [") && e.text.ends_with("] is not in the locomotion state")) ||
      (e.text.starts_with("Actor: [") && e.text.ends_with("] has a trigger set: ActionFinished"))) {
    ++g_returnChecks;
    return;
  }
  // An idle job called away while it stops its animation goes back to its
  // used stop step: it ends anyway. Whichever nurse the pool calls away.
  if (e.text == "IdleJob: The state of the new action [AnimationStopAction] is [Completed] instead of [pending]") {
    ++g_idleRecalls;
    return;
  }
  // A fresh scene drops the listeners the last scene's objects left (the
  // engine's reset runs no destruction hooks).
  if (e.text.starts_with("Removing listener") && e.text.ends_with("its object has been destroyed")) return;
  ++g_faults;
  if (g_faults <= 20) std::fprintf(stderr, "[%s] %s\n", platform::LogLevelName(e.level), e.text.c_str());
}

using caretest::MakeState;

// A chest-pain case: "Aufnahme" leads at once to "Verdacht"; the transition
// on to "Versorgt" needs the examination exam and the senior's approval, so the case
// engine never fires it by itself and the patient keeps needing treatment.
Ptr<Case> ChestPain(const std::string& id, const std::string& last, const char* exam) {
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
  auto first = std::make_shared<TransitionData>();
  first->SetID(std::string("T1"));
  first->SetName(std::string("T1"));
  first->SetEndStateID(std::string("S1"));
  first->SetCorrect(Correctness::Correct);
  admission->Transitions().Add(first);
  auto next = std::make_shared<TransitionData>();
  next->SetID(std::string("T2"));
  next->SetName(std::string("T2"));
  next->SetEndStateID(std::string("S2"));
  next->SetCorrect(Correctness::Perfect);
  next->Examinations().Add(std::make_shared<Identifier>(Str(exam), Str(exam)));
  auto senior = std::make_shared<TriggerCondition>();
  senior->SetID(std::string("Trigger_Oberarztfreigabe"));
  next->Trigger().Add(senior);
  suspicion->Transitions().Add(next);
  // What the solver states once the examination is done.
  suspicion->MainDiagnoses().Add(amtest::Result("Dia_AP", "Angina pectoris", 300));
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  machine->SetStartState(admission);
  machine->SetStates({suspicion, treated});
  machine->SetIsMainData(true);
  auto c = std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
  auto info = std::make_shared<CaseInfo>();
  info->SetName(std::string("Akuter Brustschmerz"));
  c->SetInfoData(info);
  return c;
}

// The patients each doctor of the last round of ours visited, in order: the
// chains' doctors visit the same (ours is deterministic, so every round of
// ours notes the same).
std::vector<std::size_t> g_visitScript[kDoctors];

// An examination room's interaction: the patient stays in its bed; the closing
// step announces it lying there again.
class DoneAction : public NPCAction {
public:
  explicit DoneAction(PatientController* patient = nullptr, bool announce = false)
      : m_patient(patient), m_announce(announce) {}
  void OnStart() override {
    if (m_announce) {
      Events::PatientEnteredBed entered;
      entered.Patient = m_patient.Get();
      EventManager::Raise(entered);
    }
    Finish();
  }

private:
  platform::engine::Handle<PatientController> m_patient;
  bool m_announce;
};

class ExamRoomProvider : public platform::engine::ScriptBehaviour, public IExternalRoomActionProvider {
public:
  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom*, NPC*) override { return std::make_shared<DoneAction>(); }
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom*, NPC* patient) override {
    return std::make_shared<DoneAction>(patient != nullptr ? patient->GetComponent<PatientController>() : nullptr,
                                        true);
  }
};

// The care jobs' scene grown to the colleagues' ward: treatment rooms with
// ready patients, the case solver, examination rooms, broken monitors, colleague
// doctors, the janitor and the pool's nurses.
class Scene : public carejobtest::CareJobScene {
public:
  struct Work {
    int visits = 0, trips = 0, repairs = 0;
  };
  Work work;

  void TestBody() override {}
  void End() { TearDown(); }
  using CareJobScene::Frames;
  using CareJobScene::player;
  using CareJobScene::staff;

  // patients: how many ready patients; characters: doctors, janitor, nurses
  // and monitors too.
  bool Build(int patientCount, bool characters) {
    // A fresh start, as each test gets one: the process-wide state reset
    // and the random sources seeded.
    platform::testing::RunResetHooks();
    const int faultsBefore = g_faults;
    SetUp();
    platform::Log::SetSink(CountFaults);
    characters::Random().Seed(kSeed);
    RegisterBedTransportTypes();
    RegisterExternalRoomTypes();
    catalogue->Examinations.clear();
    for (const char* id : kExams) {
      auto exam = std::make_shared<ExaminationData>();
      exam->SetID(std::string(id));
      exam->SetName("Name " + std::string(id));
      exam->SetPractitioner(Practitioners::Extern);
      exam->SetDuration(kExamDuration);
      catalogue->Examinations.push_back(exam);
      catalogue->ActionResults.Add(amtest::Result(id, "Erledigt", 1));
      catalogue->ID_Dictionary.Add(id, "Name " + std::string(id));
    }
    // Where released patients would leave.
    Exit* exit = MakeRoom<Exit>("Exit", {}, {16.0f, 0.0f, 18.0f});
    exit->GetGameObject()->SetTag(Exit::kTag);
    exit->GetGameObject()->AddComponent<MoveTarget>()->Target = exit->GetTransform();
    GameObject* outside = GameObject::Create("ExternalRoom");
    outside->SetTag(Exit::kExternalRoomTag);
    outside->GetTransform()->SetPosition({16.0f, 0.0f, -18.0f});
    outside->AddComponent<MoveTarget>()->Target = outside->GetTransform();
    Manager::GetManager<FinishedCasesManager>();
    solver = MakeComponent<AutoSolver>("AutoSolver");
    rooms = MakeComponent<ExternalRoomManager>("ExternalRoomManager");
    for (int r = 0; r < kExamRooms; ++r) {
      GameObject* go = GameObject::Create("Untersuchung " + std::to_string(r + 1));
      go->SetTag(ExternalRoom::kTag);
      go->GetTransform()->SetPosition({4.0f, 0.0f, -12.0f + 8.0f * static_cast<float>(r)});
      auto* room = go->AddComponent<ExternalRoom>();
      room->ActionIDs = {kExams[r]};
      GameObject* place = GameObject::Create("BedPlace", go->GetTransform());
      place->AddComponent<MoveTarget>()->Target = place->GetTransform();
      room->BedMoveTarget = place->GetComponent<MoveTarget>();
      go->AddComponent<ExamRoomProvider>();
      rooms->externalRooms.emplace_back(room);
      examRooms.push_back(room);
    }
    // Idle places with their fixtures, where nurses, the janitor and the
    // doctors wait between jobs.
    auto* places = MakeComponent<IdleTargetManager>("IdleTargetManager");
    for (int i = 0; i < kIdlePlaces; ++i) {
      GameObject* go = GameObject::Create("Kaffeemaschine " + std::to_string(i + 1));
      go->GetTransform()->SetPosition({16.0f, 0.0f, -16.0f + 3.0f * static_cast<float>(i)});
      auto* place = go->AddComponent<MoveTarget>();
      place->Target = go->GetTransform();
      place->IdleTags = {Janitor::kIdleTag};
      go->AddComponent<Fixture>()->moveTarget = place;
      places->RegisterTarget(place);
    }
    Run();
    // Only the patients made here count: the care jobs' scene's own leaves
    // its bed, so nobody treats it.
    patient->SetBed(nullptr);
    const int roomCount = (patientCount + kBedsPerRoom - 1) / kBedsPerRoom;
    for (int r = 0; r < roomCount && static_cast<int>(patients.size()) < patientCount; ++r) {
      std::vector<std::string> names;
      for (int b = 0; b < kBedsPerRoom; ++b) names.push_back("B" + std::to_string(r * kBedsPerRoom + b + 1));
      const float z = -17.0f + 2.5f * static_cast<float>(r);
      Ward w = MakeWard("Behandlung " + std::to_string(r + 1), names, true, {}, {-12.0f, 0.0f, z});
      for (int b = 0; b < kBedsPerRoom && static_cast<int>(patients.size()) < patientCount; ++b) {
        const std::string last = "Fall" + std::to_string(patients.size() + 1);
        Bed* bedB = w.beds[static_cast<std::size_t>(b)];
        // Each patient its own id (its interpreter is named after it).
        PatientController* p = Make(PatientController::kTemplate, {})->GetComponent<PatientController>();
        p->ID = "Patient_" + last;
        p->SetCase(ChestPain("P_" + last, last, kExams[patients.size() % kExamRooms]));
        p->StartStateMachine(false);
        p->StateController()->Update(1);
        p->SetBed(bedB);
        registry->AssignToBed(p, w.room, w.spots[static_cast<std::size_t>(b)]->BedName);
        // Patients run their room interactions once their model is loaded;
        // the scene's have none.
        p->StateMaschineRunning = true;
        patients.push_back(p);
      }
    }
    if (!characters) {
      Frames(2);
      return g_faults == faultsBefore;
    }
    for (int m = 0; m < kRepairs; ++m) {
      auto* monitor = MakeFixture<OverviewMonitor>("Monitor " + std::to_string(m + 1));
      monitor->GetTransform()->SetPosition({-4.0f + 3.0f * static_cast<float>(m), 0.0f, 17.0f});
      monitor->BreakEvent();
      for (int i = 0; i < 10 && !monitor->brokeTarget; ++i) Frames(1);
      if (!monitor->brokeTarget || monitor->GetBrokenMoveTarget() == nullptr) return false;
      monitors.push_back(monitor);
    }
    for (int d = 0; d < kDoctors; ++d) {
      GameObject* go = UniqueIDManager::Instance()->Instantiate(
          kDoctorTemplate, {2.0f, 0.0f, -8.0f + 3.0f * static_cast<float>(d)},
          platform::engine::Quaternion::Identity(), nullptr);
      go->SetName("Dr. Kollege " + std::to_string(d + 1));
      auto* doctor = go->GetComponent<Doctor>();
      // Between patients a doctor waits a second at the beds and looks
      // again (a tag no idle place has), on both sides.
      doctor->stats.idleTags = {"KeinePause"};
      doctors.push_back(doctor);
    }
    {
      GameObject* go = UniqueIDManager::Instance()->Instantiate(kJanitorTemplate, {0.0f, 0.0f, 14.0f},
                                                                platform::engine::Quaternion::Identity(), nullptr);
      go->SetName("Hausmeister");
      janitor = go->GetComponent<Janitor>();
    }
    for (int n = 0; n < kNurses; ++n)
      nurses.push_back(MakeNurse("Schwester " + std::to_string(n + 1),
                                 {5.0f + static_cast<float>(n % 5), 0.0f, -2.0f + 2.0f * static_cast<float>(n / 5)}));
    for (int i = 0; i < 60 && !Dressed(); ++i) Frames(1);
    if (!Dressed()) return false;
    // One game second per frame: the waits take as many frames as seconds.
    clock->TIMEMODIFIER = 60.0f;
    return g_faults == faultsBefore;
  }

  bool Dressed() const {
    for (const Doctor* d : doctors)
      if (!d->StateMaschineRunning) return false;
    return janitor != nullptr && janitor->StateMaschineRunning;
  }

  // ---- ours

  void StartOurs() {
    for (Doctor* d : doctors) {
      d->stats.TimeBetweenPatients = 1;
      d->timeTillNextPatient = 1.0f;
    }
    platform::engine::Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().Dispatch(nullptr);
    for (OverviewMonitor* m : monitors) janitor->AddJob(std::make_shared<JanitorJob>(std::vector<Fixture*>{m}));
  }

  // ---- the chains

  void StartChains() {
    for (Doctor* d : doctors) {
      // No countdown runs (no scenario start) and none is ready: the doctor
      // never searches; it takes the chains it is handed.
      d->stats.TimeBetweenPatients = 1'000'000;
      d->timeTillNextPatient = 1'000'000.0f;
      d->readyForNextPatient = false;
    }
    doctorChains.assign(kDoctors, nullptr);
    nextPatient.assign(kDoctors, 0);
    visited.assign(patients.size(), false);
    tripOf.assign(patients.size(), nullptr);
    for (auto& q : waiting) q.clear();
    for (auto& t : roomTrip) t = nullptr;
    work = Work();
    janitorChain = nullptr;
  }

  // The characters that are free get their next chain; a room's next trip
  // goes to the pool once its last one has brought its bed back (one bed
  // per room at a time, as the rooms' reservation has it).
  void HandOutChains() {
    for (int r = 0; r < kExamRooms; ++r) {
      Ptr<ChainJob>& running = roomTrip[static_cast<std::size_t>(r)];
      auto& queue = waiting[static_cast<std::size_t>(r)];
      if ((running != nullptr && !running->Finished()) || queue.empty()) continue;
      running = tripOf[queue.front()];
      queue.erase(queue.begin());
      staff->AddJob(running);
      ++work.trips;
    }
    for (std::size_t d = 0; d < doctors.size(); ++d) {
      Ptr<ChainJob>& chain = doctorChains[d];
      if (chain != nullptr && !chain->Finished()) continue;
      if (chain != nullptr) {
        // The first visit of a patient orders its examination: a trip chain.
        const std::size_t last = lastPatient[d];
        if (!visited[last]) {
          visited[last] = true;
          tripOf[last] = TripChain(last);
          waiting[last % kExamRooms].push_back(last);
        }
      }
      chain = VisitChain(d);
      if (chain != nullptr) {
        doctors[d]->SetJobAndCancelCurrent(chain);
        ++work.visits;
      }
    }
    if (janitorChain == nullptr) {
      // The repairs back to back, as the janitor's queue runs its jobs.
      std::vector<Ptr<NPCAction>> steps;
      for (OverviewMonitor* m : monitors) {
        steps.push_back(std::make_shared<MoveAction>(m->GetBrokenMoveTarget(), true));
        steps.push_back(std::make_shared<TurnToAction>());
        steps.push_back(std::make_shared<AnimationAction>(JanitorJob::kWorkTrigger));
        steps.push_back(std::make_shared<WaitAction>(kRepairSeconds));
        steps.push_back(std::make_shared<RepairAction>(std::vector<Fixture*>{m}));
        steps.push_back(std::make_shared<AnimationStopAction>());
      }
      janitorChain = std::make_shared<ChainJob>(std::move(steps));
      janitor->SetJobAndCancelCurrent(janitorChain);
    }
  }

  // The visit's steps at the doctor's next patient of the script, once its
  // bed is home and has a free nurse place; none while it has not, and once
  // the script is done.
  Ptr<ChainJob> VisitChain(std::size_t d) {
    lastPatient.resize(doctors.size());
    const std::vector<std::size_t>& script = g_visitScript[d];
    const std::size_t next = static_cast<std::size_t>(nextPatient[d]);
    if (next >= script.size()) return nullptr;
    const std::size_t index = script[next];
    PatientController* p = patients[index];
    Bed* b = p->Bed();
    // A patient with its examination ordered waits for the trip (the search skips
    // patients with queued or running actions).
    if (const Ptr<ChainJob>& trip = tripOf[index]; trip != nullptr && !trip->Finished()) return nullptr;
    if (b == nullptr || b->IsExtern() || b->IsMoving()) return nullptr;
    MoveTarget* place = b->FreeNurseTarget();
    if (place == nullptr) return nullptr;
    ++nextPatient[d];
    lastPatient[d] = index;
    return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
        std::make_shared<MoveAction>(place, true), std::make_shared<TurnToObjectAction>(p->GetGameObject()),
        std::make_shared<AnimationAction>("Treat"), std::make_shared<WaitAction>(kVisitSeconds),
        std::make_shared<AnimationStopAction>(), std::make_shared<ReleaseMTAction>(),
        std::make_shared<CheckCharacterState>()});
  }

  // The trip's walks and bed steps to the patient's examination room, the examination as a
  // wait, and the way back.
  Ptr<ChainJob> TripChain(std::size_t index) {
    Bed* b = patients[index]->Bed();
    ExternalRoom* room = examRooms[index % kExamRooms];
    MoveTarget* pusher = b->MoveTargetExtern.Get();
    auto options = std::make_shared<MoveOptions>();
    options->SlowDownDistance = 0.5f;
    options->lock_target = false;
    options->occupy_target = false;
    BedParking* home = b->RoomTarget.Get();
    return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
        std::make_shared<MoveAction>(pusher, false), std::make_shared<TurnToAction>(),
        std::make_shared<LambdaAction>([b] { b->SetExtern(); }), std::make_shared<GrabBedAction>(),
        std::make_shared<PullBedAction>(b),
        std::make_shared<MoveBedAction>(b, room->BedMoveTarget.Get(), options), std::make_shared<LooseBedAction>(),
        std::make_shared<WaitAction>(kExamDuration), std::make_shared<MoveAction>(pusher, nullptr),
        std::make_shared<TurnToAction>(pusher), std::make_shared<GrabBedAction>(),
        std::make_shared<MoveBedAction>(b, home != nullptr ? home->Target.Get() : nullptr,
                                        home != nullptr ? home->GetMoveOptions() : nullptr),
        std::make_shared<LooseBedAction>(), std::make_shared<ReleaseMTAction>(),
        std::make_shared<EventAction>(std::make_shared<IDEvent>(b, "BedBackInRoom")),
        std::make_shared<CheckCharacterState>()});
  }

  // ---- what a round did (read after it)

  // Ours: counts the visits begun (one frame's look at each doctor) and
  // notes each doctor's patients in order, the chains' script.
  void CountVisits() {
    lastVisit.resize(doctors.size());
    for (std::size_t d = 0; d < doctors.size(); ++d) {
      NPCAction* now = doctors[d]->currentAction.get();
      if (now != lastVisit[d]) {
        if (const auto* visit = dynamic_cast<Doctor::DoctorJob*>(now)) {
          ++work.visits;
          const auto it = std::find(patients.begin(), patients.end(), visit->Patient.Get());
          if (it != patients.end()) g_visitScript[d].push_back(static_cast<std::size_t>(it - patients.begin()));
        }
      }
      lastVisit[d] = now;
    }
  }
  // Visits begun, trips begun (ours: examinations that reached their room),
  // repairs done.
  Work Done(bool ours) const {
    Work w = work;
    for (OverviewMonitor* m : monitors)
      if (!m->brokeTarget) ++w.repairs;
    if (ours) {
      w.trips = 0;
      for (PatientController* p : patients) {
        const ERHistory& stay = *p->GetERHistroy();
        w.trips += static_cast<int>(stay.OngoingActions.size() + stay.FinishedActions.size());
      }
    }
    return w;
  }
  std::vector<NPCAction*> lastVisit;

  AutoSolver* solver = nullptr;
  ExternalRoomManager* rooms = nullptr;
  std::vector<ExternalRoom*> examRooms;
  std::vector<PatientController*> patients;
  std::vector<OverviewMonitor*> monitors;
  std::vector<Doctor*> doctors;
  Janitor* janitor = nullptr;
  std::vector<Nurse*> nurses;

  std::vector<Ptr<ChainJob>> doctorChains;
  std::vector<int> nextPatient;
  std::vector<std::size_t> lastPatient;
  std::vector<bool> visited;
  std::vector<Ptr<ChainJob>> tripOf;
  Ptr<ChainJob> janitorChain;
  std::vector<std::size_t> waiting[kExamRooms];
  Ptr<ChainJob> roomTrip[kExamRooms];
};

using Clock = std::chrono::steady_clock;

// One round of a side on a fresh scene: the seconds of its frames, -1 when
// the scene could not be built.
struct RoundResult {
  double seconds = -1.0;
  Scene::Work work;
};

void DropFind();
RoundResult Round(bool ours) {
  // One scene at a time: the engine is shared.
  DropFind();
  RoundResult result;
  if (ours) {
    for (auto& script : g_visitScript) script.clear();
  } else if (std::all_of(std::begin(g_visitScript), std::end(g_visitScript),
                         [](const auto& script) { return script.empty(); })) {
    // The chains follow the visits of ours: a round of ours first.
    if (Round(true).seconds < 0.0) return result;
  }
  auto scene = std::make_unique<Scene>();
  if (!scene->Build(kRooms * kBedsPerRoom, true)) {
    scene->End();
    return result;
  }
  if (ours) scene->StartOurs();
  else scene->StartChains();
  const auto start = Clock::now();
  for (int f = 0; f < kRoundFrames; ++f) {
    if (!ours) scene->HandOutChains();
    Scene::Frames(1);
    if (ours) scene->CountVisits();
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.work = scene->Done(ours);
  scene->End();
  return result;
}

Scene::Work g_oursWork, g_chainWork;

void RunRounds(benchmark::State& state, bool ours) {
  std::int64_t frames = 0;
  for (auto _ : state) {
    const RoundResult r = Round(ours);
    if (r.seconds < 0.0) {
      state.SkipWithError("the scene was not built");
      return;
    }
    state.SetIterationTime(r.seconds);
    frames += kRoundFrames;
    (ours ? g_oursWork : g_chainWork) = r.work;
  }
  if (g_faults != 0) state.SkipWithError("warnings or errors were logged");
  state.SetItemsProcessed(frames);  // frames per second
}

void Ours(benchmark::State& state) { RunRounds(state, true); }
void Chains(benchmark::State& state) { RunRounds(state, false); }

// ---- (2) the patient search

// 50 ready patients; the doctor attends two busy ones, the player attends
// the others, a few of them busy too: every search tests every patient,
// finds none and changes nothing.
struct FindScene {
  Scene scene;
  Doctor* doctor = nullptr;

  bool Build() {
    if (!scene.Build(kFindPatients, false)) return false;
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kDoctorTemplate, {2.0f, 0.0f, 0.0f},
                                                              platform::engine::Quaternion::Identity(), nullptr);
    go->SetName("Dr. Suche");
    doctor = go->GetComponent<Doctor>();
    Scene::Frames(2);
    for (std::size_t i = 0; i < scene.patients.size(); ++i) {
      PatientController* p = scene.patients[i];
      p->SetAttendingDoctor(i < 2 ? static_cast<KOVANT_NPC*>(doctor) : static_cast<KOVANT_NPC*>(scene.player));
      if (i < 2 || i % 7 == 0) {
        auto busy = std::make_shared<ActionData>();
        busy->SetID(std::string("Exa_EKG"));
        busy->SetRuntimeID("busy" + std::to_string(i));
        busy->SetState(ActionStates::InProgress);
        p->GetERHistroy()->OngoingActions.push_back(busy);
      }
    }
    return static_cast<int>(AutoSolver::GetPatientsThatNeedTreatment({}).size()) == kFindPatients;
  }

  // The idle tests of the search.
  static bool Idle(const PatientController* p) {
    if (p->BlockNPCsFromTreating) return false;
    const Ptr<ERHistory> stay = p->GetERHistroy();
    if (stay == nullptr || !stay->OutstandingActions.empty() || !stay->OngoingActions.empty()) return false;
    const Bed* b = p->Bed();
    if (b == nullptr) return false;
    const MoveTarget* doc = b->MoveTargetDoc.Get();
    return doc == nullptr || doc->Free();
  }

  // The same tests by hand: the solver's list, the doctor's own idle
  // patients, else the first idle one without attending doctor.
  PatientController* HandFind() const {
    const std::vector<PatientController*> needing = AutoSolver::GetPatientsThatNeedTreatment({});
    int assigned = 0;
    PatientController* candidate = nullptr;
    for (PatientController* p : needing) {
      if (p->AttendingDoctor() != doctor) continue;
      ++assigned;
      if (candidate == nullptr && Idle(p)) candidate = p;
    }
    if (candidate == nullptr && doctor->stats.NumConcurrentPatients >= assigned)
      for (PatientController* p : needing)
        if (Idle(p) && p->AttendingDoctor() == nullptr) {
          candidate = p;
          break;
        }
    return candidate;
  }
};

std::unique_ptr<FindScene> g_find;
bool g_findBuilt = false;

// The search scene, built on first use.
bool EnsureFind() {
  if (g_find == nullptr) {
    g_find = std::make_unique<FindScene>();
    g_findBuilt = g_find->Build();
    if (!g_findBuilt) std::fprintf(stderr, "the search scene was not built (%d warnings or errors)\n", g_faults);
  }
  return g_findBuilt;
}

void DropFind() {
  if (g_find == nullptr) return;
  g_find->scene.End();
  g_find.reset();
}

void OursFind(benchmark::State& state) {
  if (!EnsureFind()) {
    state.SkipWithError("the search scene was not built");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(g_find->doctor->FindAPatient());
  state.SetItemsProcessed(state.iterations());
}
void HandFind(benchmark::State& state) {
  if (!EnsureFind()) {
    state.SkipWithError("the search scene was not built");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(g_find->HandFind());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Log::Sink previous = platform::Log::SetSink(CountFaults);

  benchmark::RegisterBenchmark("Ours/Round", Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
  benchmark::RegisterBenchmark("Chains/Round", Chains)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
  benchmark::RegisterBenchmark("Ours/FindAPatient", OursFind)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Hand/FindAPatient", HandFind)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // (2) first, while its scene stands (the search logs its lines to the
  // sink, which drops them).
  const double o = reporter.Rate("Ours/FindAPatient");
  const double h = reporter.Rate("Hand/FindAPatient");
  if (o > 0.0 && h > 0.0 && EnsureFind()) {
    std::printf("\nFindAPatient over %d patients (none to take), per search:\n%-12s %12s %12s %12s\n", kFindPatients,
                "work", "ours us", "hand us", "ours/hand");
    std::printf("%-12s %12.2f %12.2f %12.2f   (goal: within 2.00)\n", "Search", 1e6 / o, 1e6 / h, h / o);
    const bench::Paired paired = bench::MeasurePaired([] { benchmark::DoNotOptimize(g_find->HandFind()); },
                                                      [] { benchmark::DoNotOptimize(g_find->doctor->FindAPatient()); },
                                                      2000, 15, 200);
    std::printf("paired, alternating bursts (median of 15): ours/hand %.2f\n", paired.ratio);
    bench::PrintGoal("patient search", paired.ratio, 2.0);
  }
  DropFind();

  const double ours = reporter.Rate("Ours/Round");
  const double chains = reporter.Rate("Chains/Round");
  if (ours > 0.0 && chains > 0.0) {
    std::printf("\nMedians, %d colleague doctors, the janitor and %d nurses among %d bedded patients, per 60 Hz "
                "frame:\n%-12s %12s %12s %12s\n",
                kDoctors, kNurses, kRooms * kBedsPerRoom, "work", "ours us", "chains us", "ours/chains");
    std::printf("%-12s %12.1f %12.1f %12.2f   (goal: within 1.30)\n", "Frame", 1e6 / ours, 1e6 / chains,
                chains / ours);
    std::printf("work per round of %d frames: ours %d visits, %d examinations performed, %d repairs; chains %d "
                "visits, %d trips begun, %d repairs\n",
                kRoundFrames, g_oursWork.visits, g_oursWork.trips, g_oursWork.repairs, g_chainWork.visits,
                g_chainWork.trips, g_chainWork.repairs);

    // Alternating rounds (which side goes first alternates): the median of
    // the rounds' time ratios.
    std::vector<double> ratios;
    bool bad = false;
    for (int pair = 0; pair < 5; ++pair) {
      RoundResult a, b;
      if (pair % 2) {
        a = Round(true);
        b = Round(false);
      } else {
        b = Round(false);
        a = Round(true);
      }
      if (a.seconds < 0.0 || b.seconds < 0.0) {
        bad = true;
        continue;
      }
      ratios.push_back(a.seconds / b.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty()) {
      std::printf("paired, alternating rounds (median of %zu): ours/chains per frame %.2f%s\n", ratios.size(),
                  ratios[ratios.size() / 2], bad ? "  [a scene was not built]" : "");
      bench::PrintGoal("colleagues frame", ratios[ratios.size() / 2], 1.3);
    }
  }
  if (g_returnChecks != 0 || g_idleRecalls != 0)
    std::printf("known faults logged: %d character checks at the end of a bed's push that found the push animation "
                "still set, %d idle jobs called away at their stop step\n",
                g_returnChecks, g_idleRecalls);
  if (g_faults != 0) std::fprintf(stderr, "%d warnings or errors were logged\n", g_faults);
  platform::Log::SetSink(previous);
  return g_faults == 0 ? 0 : 1;
}
