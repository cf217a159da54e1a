#include "app/play/Ward.h"

#include <algorithm>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PatientPlay.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayDoctor.h"
#include "app/play/PlayScene.h"
#include "app/play/PlayerOrder.h"
#include "app/play/RunSetup.h"
#include "app/play/ScriptedTriage.h"
#include "app/play/WardLog.h"
#include "app/play/WardWatches.h"
#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/SaveGame.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/AutoSolver.h"
#include "care/BudgetManager.h"
#include "care/Doctor.h"
#include "care/Janitor.h"
#include "care/Triage.h"
#include "care/TriageAdmitPatientJob.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MessageData.h"
#include "game/core/ScenarioManager.h"
#include "hospital/PatientSpawnManager.h"
#include "platform/engine/WorkerPool.h"
#include "casedata/records/Case.h"
#include "casedata/records/LabData.h"
#include "casedata/records/RangedData.h"
#include "characters/CharacterRandom.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedParkingState.h"
#include "hospital/CrowdMember.h"
#include "hospital/Fixture.h"
#include "hospital/IncidentManager.h"
#include "hospital/HospitalLevel.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientController.h"
#include "hospital/PatientEnterJob.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/Exception.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/caseengine/StateMachine.h"

namespace play {

namespace {

using platform::engine::GameObject;
using platform::engine::Handle;

// The game seconds of the ward's course.
constexpr int kAssignAt = 40;
constexpr int kEmptySpotAt = 20;
// When the plain ward draws its incident.
constexpr int kIncidentAt = 60;
constexpr int kPatients = 3;

// The first spot of the room whose state is Ready.
BedParking* ReadySpot(const TreatmentRoom* room) {
  if (room == nullptr) return nullptr;
  for (BedParking* spot : room->BedSpots())
    if (spot->State() == BedParkingState::Ready) return spot;
  return nullptr;
}

// The player's messages (an incident's announcement, an emergency's
// arrival...) as they are shown, while it lives: "message  <sender>:
// "<text>"".
class MessageLog {
public:
  explicit MessageLog(WardLog& log)
      : m_listener(
            [&log](BWKEventArgs& e) {
              const auto* shown = dynamic_cast<const Brindlewood::KOVANT::Events::MenuEvents::ShowMessage*>(&e);
              if (shown == nullptr || shown->Data == nullptr) return;
              log.Line() << "message  " << platform::TextOf(shown->Data->SenderUniqueID) << ": \""
                         << platform::TextOf(shown->Data->Text) << "\"\n";
            },
            "WardMessages") {
    EventManager::AddListener<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>(m_listener);
  }
  ~MessageLog() { EventManager::RemoveListener<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>(m_listener); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

private:
  BWKDelegate m_listener;
};

// The first Ready spot of the second treatment room loses its bed and asks
// for a new one, which a porter brings.
void EmptyASpot(WardLog& log, const HospitalLevel& level) {
  TreatmentRoom* room = level.treatmentRooms.size() > 1 ? level.treatmentRooms[1].Get() : nullptr;
  BedParking* spot = ReadySpot(room);
  if (spot == nullptr) {
    log.Line() << "empty    no Ready spot in " << RoomText(room) << "\n";
    return;
  }
  log.Line() << "empty    " << SpotText(*spot) << ": its bed goes, a new one is requested\n";
  spot->DestroyBed();
  log.Watch();
  spot->StartRequestANewBed();
}

// One incident of the level's incident manager, drawn from the characters'
// seeded random source; what it does shows in the lines that follow.
void DrawAnIncident(WardLog& log, IncidentManager& incidents) {
  log.Line() << "incident drawn\n";
  incidents.DrawIncident();
  log.Watch();
}

// Loads the save file into the scene (the objects made at run time come
// back under their saved numbers, then every record is loaded); answers
// the error text, empty after a load.
std::string LoadSave(const std::string& file) {
  try {
    UniqueIDManager::LoadFromLocation(file);
  } catch (const std::exception& e) {
    return platform::ToInner(e)->MessageText();
  }
  UniqueIDManager& registry = UniqueIDManager::Required();
  UniqueIDManager::pathToLoad = file;
  const platform::engine::Coroutine load = registry.StartCoroutine(registry.LoadSaveGame());
  // The load waits a second of engine time for every id it misses; a save
  // that never completes ends the run after a minute.
  for (int frame = 0; load.IsRunning() && frame < 60 * 60; ++frame) PlayScene::Frame();
  if (load.IsRunning()) return "the save game did not finish loading";
  return {};
}

// The ward's janitor at work: once a fixture is broken and its broken
// marker stands (a frame or two after the break), the janitor is handed the
// repair (a JanitorJob of that fixture, queued with its jobs); its walk to
// the marker and its work there are printed as they begin (the fixture's
// mending is WardLog's line).
class JanitorWatch {
public:
  JanitorWatch(WardLog& log, const HospitalLevel& level, Janitor* janitor)
      : m_log(log), m_level(level), m_janitor(janitor) {}

  void Watch() {
    Janitor* janitor = m_janitor.Get();
    if (janitor == nullptr) return;
    const std::string name = janitor->GetGameObject()->Name();
    for (const auto& handle : m_level.fixtures) {
      Fixture* fixture = handle.Get();
      if (fixture == nullptr) continue;
      if (!fixture->Broken) {
        m_sent.erase(fixture->ID);
        continue;
      }
      if (m_sent.contains(fixture->ID) || fixture->brokeTarget.Get() == nullptr) continue;
      m_sent.insert(fixture->ID);
      m_log.Line() << "janitor  " << name << " is sent to repair " << fixture->Name() << "\n";
      janitor->AddJob(std::make_shared<JanitorJob>(std::vector<Fixture*>{fixture}));
      m_fixtures[janitor->jobs.back()] = fixture->Name();
    }
    const auto job = std::dynamic_pointer_cast<JanitorJob>(janitor->CurrentAction());
    const Ptr<NPCAction> step = job ? job->SubAction : nullptr;
    if (step && step != m_step) {
      const auto found = m_fixtures.find(job);
      const std::string fixture = found != m_fixtures.end() ? found->second : std::string("-");
      if (std::dynamic_pointer_cast<MoveAction>(step))
        m_log.Line() << "janitor  " << name << " walks to " << fixture << "\n";
      else if (std::dynamic_pointer_cast<WaitAction>(step))
        m_log.Line() << "janitor  " << name << " repairs " << fixture << "\n";
    }
    m_step = step;
  }

private:
  WardLog& m_log;
  const HospitalLevel& m_level;
  Handle<Janitor> m_janitor;
  std::set<std::string> m_sent;
  // The repairs handed out and their fixtures' names.
  std::map<Ptr<JanitorJob>, std::string> m_fixtures;
  Ptr<NPCAction> m_step;
};

// The player's patience in the spawn ward: a walk-in left waiting alone is
// assigned only after one round of the case list on the spawner's period
// (the next walk-in comes within it, whatever emergencies come between) and
// this many game seconds more, so the next walk-in sits down meanwhile and
// the triage nurse, from two waiting patients on, admits one of them.
constexpr int kPlayerWaitsLonger = 30;
// The game seconds the spawn ward's colleague doctors count down between two
// patients (the scene's setting, 120 by default): a visit takes one case
// step, so the emergency is taken to its release within the run.
constexpr int kColleagueSeconds = 30;
// The spawn ward's spawner period, in game seconds (the level's is 60): each
// emergency holds its bed through the colleague's whole course (some 450
// game seconds), so at the level's pace the ward's beds would be taken long
// before the first emergency leaves and the triage nurse would find none.
constexpr int kSpawnWardPeriod = 150;
// The budget the spawn ward's player starts with (the orders cost money).
constexpr std::int32_t kSpawnBudget = 1000;

// The nurse orders of one bedded patient's course: the orders the staff
// carry out, at their seconds counted from the second the patient lies in
// its bed, ordered by the player's doctor as `play` orders them.
struct NurseCourse {
  Handle<PatientController> patient;
  std::unique_ptr<PatientPlay> play;
  std::vector<PlayerOrder> orders;
  std::size_t next = 0;
  int inBedSince = -1;
};

// What the triage nurse does, as the spawn ward prints it: each admission it
// begins (the patient and its seat), each idle place it heads for, and each
// bed assignment the player did not make (the admission's end).
class TriageWatch {
public:
  TriageWatch(WardLog& log, const Triage* nurse) : m_log(log), m_nurse(nurse) {}

  void Watch(const PatientManager& registry) {
    if (m_nurse != nullptr) {
      const Ptr<NPCAction> now = m_nurse->CurrentAction();
      if (now && now != m_seen) {
        if (const auto admit = std::dynamic_pointer_cast<TriageAdmitPatientJob>(now)) {
          const MoveTarget* seat = admit->GetMt();
          m_log.Line() << "triage   " << m_nurse->ID << " admits " << PatientText(admit->GetPatient()) << " on "
                       << (seat != nullptr ? seat->GetGameObject()->Name() : std::string("-")) << "\n";
        } else if (const auto idle = std::dynamic_pointer_cast<IdleJob>(now)) {
          const MoveTarget* place = idle->moveTarget.Get();
          m_log.Line() << "triage   " << m_nurse->ID << " idles at "
                       << (place != nullptr ? place->GetGameObject()->Name() : std::string("-")) << "\n";
        }
      }
      m_seen = now;
    }
    for (const auto& entry : registry.BedAssignements()) {
      if (!entry) continue;
      // The solver's bay step assigns the emergencies (printed by it).
      if (const PatientController* p = entry->Patient.Get(); p != nullptr && ArrivesAsEmergency(*p)) continue;
      const std::string id = PatientText(entry->Patient.Get());
      if (!m_assigned.insert(id).second || m_byPlayer.contains(id)) continue;
      m_log.Line() << "triage   " << (m_nurse != nullptr ? m_nurse->ID : std::string("-")) << " assigns " << id
                   << " -> " << RoomText(entry->Room.Get()) << " / " << entry->Bed << "\n";
    }
  }
  // The player assigned the patient (printed by the caller).
  void ByPlayer(const std::string& id) { m_byPlayer.insert(id); }

private:
  WardLog& m_log;
  const Triage* m_nurse;
  Ptr<NPCAction> m_seen;
  std::set<std::string> m_assigned;
  std::set<std::string> m_byPlayer;
};

// The ward with the spawner: the case list's cases walk in on the periodic
// timer; the triage nurse admits from two waiting walk-ins on, the player
// takes a walk-in left waiting alone, and each bedded patient's nurse orders
// are carried out by the ward's nurses.
int RunSpawnWard(const WardOptions& options, std::ostream& out, std::ostream& err) {
  const SpawnRunSetup setup(options.seed, options.verbose, options.contentFolder, err);

  if (!BootContent({})) {
    err << "notaufnahme: the content loader did not finish its start-up load\n";
    return setup.Finish(1, err);
  }
  const std::vector<std::string> cases = ListedCases();
  if (cases.empty()) {
    err << "notaufnahme: CaseList.xml: the case list names no case\n";
    return setup.Finish(1, err);
  }
  PlayContent content;
  try {
    content = LoadedContent();
  } catch (const std::exception& e) {
    err << "notaufnahme: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }
  std::unique_ptr<PlayScene> scene;
  try {
    scene = PlayScene::Build(options.contentFolder, PlayScene::Models::Catalogue);
  } catch (const std::exception& e) {
    err << "notaufnahme: cannot build the hospital: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }
  const HospitalLevel& level = scene->Level();
  if (!level.moveTargetPatients || !level.patientSpawnPos) {
    err << "notaufnahme: " << kHospitalLevelFile << ": the hospital has no \"arrivals\" (spawn place, reception)\n";
    return setup.Finish(1, err);
  }
  PatientSpawnManager& spawner = scene->AddSpawner(cases);
  PlayDoctor& doctor = scene->AddPlayer();
  if (BudgetManager* budget = scene->Budget()) budget->IncreaseBudget(kSpawnBudget - budget->CurrentBudget());
  WardLog log(out, *scene);
  log.FollowClock(&scene->Clock());
  spawner.TimeBetweenSpawns = kSpawnWardPeriod;
  const int patience = kSpawnWardPeriod * static_cast<int>(cases.size()) + kPlayerWaitsLonger;
  out << "Ward with spawning: cases";
  for (const std::string& c : cases) out << " \"" << c << "\"";
  out << " in order, one every " << kSpawnWardPeriod << " game seconds, " << options.seconds
      << " game seconds, seed " << options.seed << "\n";
  out << "The triage nurse admits from two waiting walk-ins on; the player assigns a walk-in left waiting alone for "
      << patience << " game seconds; the ward's nurses carry out each bedded patient's nurse orders.\n";

  scene->StartRunning();
  log.Watch();
  spawner.StartAutoSpawn(scene->Scenario());
  ScriptedTriage player(scene->Registry(), level, ScriptedTriage::kDefaultInterval, patience);
  TriageWatch triage(log, scene->Staff().triage.Get());
  const ActionLog actions([&log](const std::string& kind, const std::string& text, const std::vector<std::string>& more) {
    std::string padded = kind;
    if (padded.size() < 8) padded.resize(8, ' ');
    std::ostream& line = log.Line();
    line << padded << " " << text << "\n";
    for (const std::string& l : more) line << "              " << l << "\n";
  });
  std::vector<std::string> arrived;
  std::map<std::string, NurseCourse> courses;
  const auto watchArrivals = [&] {
    for (PatientController* p : Patients()) {
      const std::string id = PatientText(p);
      if (std::find(arrived.begin(), arrived.end(), id) != arrived.end()) continue;
      // A patient counts as arrived once its spawn has finished (its model is made).
      if (!p->Properties()) continue;
      arrived.push_back(id);
      const Ptr<CaseData> data = p->CaseData();
      log.Line() << "patient  " << id << " \"" << p->GetFullName() << "\" arrives, case \""
                 << (data ? platform::TextOf(data->Name()) : std::string("-")) << "\", model "
                 << (data ? platform::TextOf(data->ModelPath()) : std::string("-")) << "\n";
    }
  };
  // Each patient lying in its bed gets the nurse orders of its case's course.
  const auto watchBeds = [&]() -> std::optional<std::string> {
    for (PatientController* p : Patients()) {
      const std::string id = PatientText(p);
      // The emergencies are nobody's: the colleague doctors take them.
      if (p->Bed() == nullptr || courses.contains(id) || ArrivesAsEmergency(*p)) continue;
      const Ptr<::Case>& c = p->Case();
      const std::string caseName = c && c->InfoData() ? platform::TextOf(c->InfoData()->FileName()) : std::string();
      NurseCourse& course = courses[id];
      course.patient = p;
      course.inBedSince = scene->Clock().TimeStamp();
      // The player's doctor attends the patients it plays.
      p->SetAttendingDoctor(doctor.Character());
      try {
        course.play = std::make_unique<PatientPlay>(*p, content, doctor.Character());
        course.play->SetRegistry(&scene->Registry());
        for (const PlayerOrder& order : DefaultOrders(options.contentFolder, caseName))
          if (course.play->ForStaff(order)) course.orders.push_back(order);
      } catch (const std::exception& e) {
        return "the course of \"" + caseName + "\": " + platform::ToInner(e)->MessageText();
      }
      std::stable_sort(course.orders.begin(), course.orders.end(),
                       [](const PlayerOrder& a, const PlayerOrder& b) { return a.second < b.second; });
      log.Line() << "course   " << id << " in bed: " << course.orders.size() << " nurse orders of "
                 << CourseFile(caseName) << "\n";
    }
    return std::nullopt;
  };
  const auto applyOrders = [&]() -> std::optional<std::string> {
    const int now = scene->Clock().TimeStamp();
    for (auto& [id, course] : courses) {
      if (course.patient.Get() == nullptr) continue;
      for (; course.next < course.orders.size() && course.inBedSince + course.orders[course.next].second <= now;
           ++course.next) {
        const PlayerOrder& order = course.orders[course.next];
        log.Line() << "order    " << id << " " << OrderKindWord(order.kind) << " " << order.id << "\n";
        try {
          course.play->Apply(order, now);
        } catch (const std::exception& e) {
          return "the course of " + id + " failed: " + platform::ToInner(e)->MessageText();
        }
      }
    }
    return std::nullopt;
  };
  // Beside the walk-ins, as the plain ward: a spot of the second treatment
  // room loses its bed (a porter brings a new one), one incident is drawn,
  // and the janitor repairs the fixture it breaks.
  const MessageLog messages(log);
  JanitorWatch janitor(log, level, scene->Staff().janitor.Get());
  // The emergencies: their crews, the bay, their cases; the solver's bay
  // step wheels each into a treatment room, where a colleague doctor takes
  // it (the colleagues' countdown starts with the scenario).
  EmergencyWatch emergencies(log, level);
  BayStep bay(log, level, scene->Solver(), AutoSolver::kTickSeconds);
  ColleagueWatch colleagues(log, scene->Staff().doctors);
  for (const auto& handle : scene->Staff().doctors)
    if (Doctor* colleague = handle.Get()) colleague->stats.TimeBetweenPatients = kColleagueSeconds;
  platform::engine::Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().Dispatch(scene->Scenario());
  bool emptied = false;
  bool drawn = false;
  const auto runDue = [&] {
    const int now = scene->Clock().TimeStamp();
    if (!emptied && now >= kEmptySpotAt) {
      emptied = true;
      EmptyASpot(log, level);
    }
    if (!drawn && now >= kIncidentAt) {
      drawn = true;
      if (IncidentManager* incidents = level.incidents.Get()) DrawAnIncident(log, *incidents);
    }
  };
  std::optional<std::string> failure;
  while (!failure && scene->Clock().TimeStamp() < options.seconds) {
    PlayScene::Frame();
    log.SetTime(scene->Clock().TimeStamp());
    watchArrivals();
    log.ListenToAll();
    log.Watch();
    runDue();
    janitor.Watch();
    emergencies.Watch();
    bay.Tick(scene->Clock().TimeStamp());
    colleagues.Watch();
    if (const auto made = player.Tick(scene->Clock().TimeStamp())) {
      triage.ByPlayer(PatientText(made->patient));
      log.Line() << "player   " << PatientText(made->patient) << " -> " << SpotText(*made->spot) << "\n";
      log.Watch();
    }
    triage.Watch(scene->Registry());
    failure = watchBeds();
    if (!failure) failure = applyOrders();
  }
  if (failure) {
    err << "notaufnahme: " << *failure << "\n";
    return setup.Finish(1, err);
  }
  out << "\nEnd of the ward at game second " << scene->Clock().TimeStamp() << ".\n";
  log.Summary();
  return setup.Finish(0, err);
}

}  // namespace

int RunWard(const WardOptions& options, std::ostream& out, std::ostream& err) {
  if (options.spawn) return RunSpawnWard(options, out, err);
  const RunSetup setup(options.seed, options.verbose, options.contentFolder, err);
  // The start-up load decodes the case archives on worker threads and the
  // ward starts in the frame after the last one is done: with the threads'
  // speed deciding that frame, the ward's engine time, and so the frames in
  // which the visitors' idle waits end, would differ from run to run. Worker
  // jobs run in the frame after their posting instead.
  platform::engine::WorkerPool::SetDeterministic(true);
  struct ResetEngine {
    ~ResetEngine() {
      UniqueIDManager::pathToLoad.reset();
      platform::engine::Engine::Reset();
      platform::engine::WorkerPool::SetDeterministic(false);
    }
  } reset;
  const bool resume = !options.loadFile.empty();
  // A load builds the level as the saved game left it: the spots make no
  // first beds.
  if (resume) UniqueIDManager::pathToLoad = options.loadFile;

  if (!BootContent({})) {
    err << "notaufnahme: the content loader did not finish its start-up load\n";
    return setup.Finish(1, err);
  }
  std::string caseName = options.caseName.empty() ? FirstListedCase() : options.caseName;
  PlayContent content;
  std::shared_ptr<const Case> prototype;
  if (!resume) {
    if (caseName.empty()) {
      err << "notaufnahme: CaseList.xml: the case list names no case\n";
      return setup.Finish(1, err);
    }
    prototype = RequestCasePrototype(caseName);
    if (!prototype) {
      err << "notaufnahme: cannot load the case \"" << caseName << "\" from the content folder\n";
      return setup.Finish(1, err);
    }
    try {
      content = LoadedContent();
    } catch (const std::exception& e) {
      err << "notaufnahme: " << platform::ToInner(e)->MessageText() << "\n";
      return setup.Finish(1, err);
    }
  }

  std::unique_ptr<PlayScene> scene;
  try {
    // A loaded visitor's idle job can only wind down (its place and wait
    // are not saved), and its walk waits for the next GameRunning: a ward
    // that saves or loads plays without visitors.
    const bool visitors = !resume && !options.saveAt;
    scene = PlayScene::Build(options.contentFolder, PlayScene::Models::Bare,
                             visitors ? PlayScene::Visitors::Crowd : PlayScene::Visitors::None);
  } catch (const std::exception& e) {
    err << "notaufnahme: cannot build the hospital: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }
  const HospitalLevel& level = scene->Level();
  // The plain ward's course assigns the beds itself (at kAssignAt): its
  // triage nurse only takes idle breaks (every pass of its choice finds its
  // count of admissions reached), so it never walks up to a patient the
  // course takes away from its seat.
  if (Triage* nurse = scene->Staff().triage.Get()) nurse->IdleAfterXPatients = 0;
  WardLog log(out, *scene);
  // The player's messages (an incident's announcement...) are printed.
  const MessageLog messages(log);

  if (resume) {
    const std::string failure = LoadSave(options.loadFile);
    if (!failure.empty()) {
      err << "notaufnahme: cannot load the save game " << options.loadFile << ": " << failure << "\n";
      return setup.Finish(1, err);
    }
    // The save left the clock paused.
    scene->Clock().SetClockspeed(1.0f);
    scene->StartRunning();
    log.SetTime(scene->Clock().TimeStamp());
    out << "Ward resumed from " << options.loadFile << " at game second " << scene->Clock().TimeStamp() << ", "
        << options.seconds << " game seconds, seed " << options.seed << "\n";
    for (PatientController* p : Patients()) {
      // A loaded patient takes the jobs it is given, as a new one does.
      p->StateMaschineRunning = true;
      log.ListenTo(p);
    }
    log.Settle();
    log.Summary();
  } else {
    out << "Ward: case \"" << caseName << "\", " << kPatients << " patients, " << options.seconds
        << " game seconds, seed " << options.seed << "\n";
    WaitingRoom* waiting = level.waitingRoom.Get();
    if (waiting == nullptr) {
      err << "notaufnahme: " << kHospitalLevelFile << ": the hospital has no waiting room\n";
      return setup.Finish(1, err);
    }
    scene->StartRunning();
    log.Watch();
    for (int i = 1; i <= kPatients; ++i) {
      const std::string id = "Patient_" + std::to_string(i);
      const MoveTarget* spawn = level.spawns.empty() ? nullptr : level.spawns[(i - 1) % level.spawns.size()].Get();
      platform::engine::Vector3 at = spawn != nullptr ? spawn->GetTransform()->Position()
                                                      : waiting->GetTransform()->Position();
      at.x += static_cast<float>(i - 1) * 0.8f;
      PatientController* patient = scene->MakePatient(*prototype, content, id, at);
      log.Line() << "patient  " << id << " \"" << patient->GetFullName() << "\" arrives\n";
      // The walk-in walks to the reception, where its case starts, takes a
      // free seat and is registered as waiting.
      patient->SetJobAndCancelCurrent(std::make_shared<PatientEnterJob>(level.moveTargetPatients.Get()));
    }
  }

  // The course of the ward; a resumed run skips what happened before the
  // save.
  std::vector<std::pair<int, std::function<void()>>> course;
  course.emplace_back(kAssignAt, [&] {
    const std::vector<PatientController*> patients = Patients();
    TreatmentRoom* room = level.treatmentRooms.empty() ? nullptr : level.treatmentRooms.front().Get();
    const std::vector<BedParking*> spots = room != nullptr ? room->BedSpots() : std::vector<BedParking*>{};
    for (std::size_t i = 0; i < 2 && i < spots.size() && i < patients.size(); ++i) {
      log.Line() << "assign   " << PatientText(patients[i]) << " -> " << SpotText(*spots[i]) << "\n";
      scene->Registry().AssignToBed(patients[i], room, spots[i]->BedName);
    }
  });
  course.emplace_back(kEmptySpotAt, [&] { EmptyASpot(log, level); });
  // One incident, drawn from the characters' seeded random source.
  if (IncidentManager* incidents = level.incidents.Get())
    course.emplace_back(kIncidentAt, [&log, incidents] { DrawAnIncident(log, *incidents); });
  if (options.saveAt) {
    course.push_back({*options.saveAt, [&] {
                        log.Watch();
                        log.Summary();
                        UniqueIDManager& registry = UniqueIDManager::Required();
                        const std::string file = registry.SaveGame(options.saveName);
                        for (int frame = 0; registry.Saving && frame < 60 * 60; ++frame) PlayScene::Frame();
                        if (file.empty() || registry.Saving)
                          log.Line() << "save     failed\n";
                        else
                          log.Line() << "saved    " << file << "\n";
                        scene->Clock().SetClockspeed(1.0f);
                      }});
  }
  std::stable_sort(course.begin(), course.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::size_t next = 0;
  const int start = scene->Clock().TimeStamp();
  if (resume)
    while (next < course.size() && course[next].first <= start) ++next;
  const auto runDue = [&] {
    const int now = scene->Clock().TimeStamp();
    log.SetTime(now);
    for (; next < course.size() && course[next].first <= now; ++next)
      course[next].second();
  };
  // The janitor repairs what the incident breaks (in place of the player's
  // repair quest).
  JanitorWatch janitor(log, level, scene->Staff().janitor.Get());
  runDue();
  while (scene->Clock().TimeStamp() < options.seconds) {
    PlayScene::Frame();
    log.SetTime(scene->Clock().TimeStamp());
    log.ListenToAll();
    log.Watch();
    runDue();
    janitor.Watch();
  }
  out << "\nEnd of the ward at game second " << scene->Clock().TimeStamp() << ".\n";
  log.Summary();
  return setup.Finish(0, err);
}

}  // namespace play
