// The whole ward's 60 Hz frame on the shipped level: 40 patients in beds
// playing the shipped case on their case engines, 10 nurses of the ward
// pool at work, 5 colleague doctors, the janitor and 20 visitors of the
// crowd. The player's doctor plays every second patient's course (its
// staff orders: oxygen, the antibiotic, the chest X-ray's trip), which the
// nurses carry out; the colleague doctors share the other patients
// (visits, the case solver's steps); the janitor repairs three broken
// fixtures; the visitors idle at their places.
//
// The shipped level has five beds, two nurses and one colleague doctor: the
// benchmark plays it from a content folder of its own in which the level's
// description gains a ward wing (a floor reached from the corridor through
// a passage, eight treatment rooms of five beds, idle places for the staff
// and the visitors) and the staff gain eight nurses and four colleague
// doctors; everything else is the shipped content (linked, not copied).
// After the set-up the staff work for two game minutes before the
// measurement.
//
// Against it, in the same run and in alternating bursts of one game second
// (60 frames): the same characters on bare path corridors (findCorners and
// movePosition on the level's navigation mesh, every character every
// frame, walking between the level's places) plus the same patients' case
// engines run bare (StateLogic over copies of their cases, with the
// patient's value functions), updated once per game second. The ratio is
// ours / bare per frame (goal: within 2). The frame's parts are printed:
// ours' navigation phase (timed around its handler) and the rest of the
// frame, the bare corridors and the bare case engines; then what ours did
// (characters walking, staff on a job, repairs). Run from the source root;
// takes about two seconds.

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PatientPlay.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayDoctor.h"
#include "app/play/PlayScene.h"
#include "baselib/TimeManager.h"
#include "bench/BareCaseEngine.h"
#include "bench/PeerComparison.h"
#include "care/BudgetManager.h"
#include "care/Doctor.h"
#include "care/Janitor.h"
#include "care/Nurse.h"
#include "care/NurseIdleJob.h"
#include "care/NurseManagerLogic.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/ScenarioManager.h"
#include "hospital/BedParking.h"
#include "hospital/CrowdManager.h"
#include "hospital/CrowdMember.h"
#include "hospital/Fixture.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientScriptFunctions.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorkerPool.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshData.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

using bench::BareEngine;

namespace {

namespace engine = platform::engine;
namespace fs = std::filesystem;
using engine::Vector3;
using Clock = std::chrono::steady_clock;

constexpr const char* kCase = "Pneumonie";
constexpr std::size_t kPatients = 40;
constexpr int kNurses = 10;
constexpr int kDoctors = 5;
constexpr int kVisitors = 20;
// The fixtures broken for the janitor to repair.
constexpr const char* kBroken[] = {"Übersicht 1", "Waschbecken 1", "Waschbecken 2"};
// The colleague doctors' idle tag: no place has it, so between patients a
// doctor waits a second where it stands and looks again (and says so).
constexpr const char* kNoIdlePlace = "KeinePause";
constexpr double kFrame = 1.0 / 60.0;
// The player's budget (the orders cost money).
constexpr std::int32_t kBudget = 1'000'000;
// Game seconds the staff work before the measurement.
constexpr int kWorkSeconds = 120;
constexpr int kFramesPerSecond = 60;
// Bursts of one game second, rounds, warm-up frames of the paired
// measurement.
constexpr int kBurst = kFramesPerSecond;
constexpr int kRounds = 31;
constexpr int kWarm = kFramesPerSecond;
// The ward wing: rows of beds in a hall north of the building.
constexpr int kWingRows = 4;
constexpr int kBedsPerRow = 10;
constexpr int kBedsPerRoom = 5;
constexpr float kRowZ0 = 27.0f, kRowStep = 6.0f, kBedX0 = 1.5f, kBedStep = 3.0f;
constexpr float kWalkSpeed = 1.3f;  // the bare corridors' speed, m/s

// The grown content folder, removed at the end (and on a failure).
std::filesystem::path& GrownFolder() {
  static std::filesystem::path folder;
  return folder;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_ward: %s\n", why.c_str());
  std::error_code error;
  if (!GrownFolder().empty()) std::filesystem::remove_all(GrownFolder(), error);
  std::exit(1);
}

// Warnings and errors of the set-up and the measurement, counted by text
// (the first lines of each kind are shown at the end).
std::map<std::string, int>& Faults() {
  static std::map<std::string, int> faults;
  return faults;
}
int g_noIdlePlace = 0;
void CountFaults(const platform::LogEntry& e) {
  if (e.level == platform::LogLevel::Information) return;
  if (e.text.starts_with("No Idle Target with the Key") && e.text.find(kNoIdlePlace) != std::string::npos) {
    ++g_noIdlePlace;
    return;
  }
  ++Faults()[std::string(platform::LogLevelName(e.level)) + ": " + e.text.substr(0, 140)];
}

// ---- the content folder with the ward wing

nlohmann::json Point(float x, float z) { return nlohmann::json::array({x, z}); }

// The shipped description with the wing, its staff and idle places added.
std::string GrowLevel(const std::string& shipped) {
  nlohmann::json level = nlohmann::json::parse(shipped);
  nlohmann::json& rooms = level["rooms"];
  int bed = 0;
  for (int row = 0; row < kWingRows; ++row) {
    const float z = kRowZ0 + kRowStep * static_cast<float>(row);
    for (int half = 0; half < kBedsPerRow / kBedsPerRoom; ++half) {
      const int number = row * (kBedsPerRow / kBedsPerRoom) + half + 1;
      nlohmann::json room;
      room["id"] = "room.wing" + std::to_string(number);
      room["name"] = "Wing" + std::to_string(number);
      room["kind"] = "TreatmentRoom";
      room["roomName"] = "Station " + std::to_string(number);
      room["tags"] = nlohmann::json::array({"Innere"});
      const float x0 = kBedX0 - 1.5f + kBedStep * static_cast<float>(half * kBedsPerRoom);
      const float width = kBedStep * kBedsPerRoom;
      room["at"] = Point(x0 + width / 2.0f, z + 0.5f);
      room["size"] = Point(width, kRowStep);
      nlohmann::json spots = nlohmann::json::array();
      for (int b = 0; b < kBedsPerRoom; ++b) {
        ++bed;
        const float x = kBedX0 + kBedStep * static_cast<float>(half * kBedsPerRoom + b);
        nlohmann::json spot;
        spot["id"] = "spot.wing" + std::to_string(bed);
        spot["bedName"] = "Station Bett " + std::to_string(bed);
        spot["at"] = Point(x, z);
        spot["facing"] = Point(0.0f, -1.0f);
        spot["backUp"] = Point(x, z + 3.0f);
        spot["hasMonitor"] = b == 0;
        spot["bed"] = true;
        spots.push_back(spot);
      }
      room["spots"] = spots;
      rooms.push_back(room);
    }
  }
  // Idle places along the wing's entrance aisle: the staff's and the
  // visitors' (both genders).
  nlohmann::json& fixtures = level["fixtures"];
  const auto sideboard = [&fixtures](const std::string& id, float x, float z, const char* tag) {
    nlohmann::json f;
    f["id"] = "fixture." + id;
    f["name"] = id;
    f["kind"] = "Sideboard";
    f["at"] = Point(x, z);
    f["facing"] = Point(0.0f, -1.0f);
    f["idleTags"] = nlohmann::json::array({tag});
    fixtures.push_back(f);
  };
  for (int i = 0; i < 10; ++i)
    sideboard("WingIdle" + std::to_string(i + 1), 15.5f + 1.4f * static_cast<float>(i), 22.8f, "NurseIdleTarget");
  // West of the passage's mouth (x 10 to 14), in two rows.
  for (int i = 0; i < 16; ++i)
    sideboard("WingVisitor" + std::to_string(i + 1), 0.8f + 1.2f * static_cast<float>(i % 8), i < 8 ? 22.8f : 24.2f,
              i % 2 ? CrowdManager::kFemaleTarget : CrowdManager::kMaleTarget);
  nlohmann::json& staff = level["staff"];
  nlohmann::json& nurses = staff["nurseManager"]["nurses"];
  for (int n = static_cast<int>(nurses.size()); n < kNurses; ++n) {
    nlohmann::json nurse;
    nurse["id"] = "nurse.wing" + std::to_string(n + 1);
    nurse["at"] = Point(16.0f + 1.2f * static_cast<float>(n), 24.2f);
    nurses.push_back(nurse);
  }
  nlohmann::json& doctors = staff["doctors"];
  for (int d = static_cast<int>(doctors.size()); d < kDoctors; ++d) {
    nlohmann::json doctor;
    doctor["id"] = "doctor.wing" + std::to_string(d + 1);
    doctor["at"] = Point(16.0f + 1.2f * static_cast<float>(d), 25.2f);
    doctors.push_back(doctor);
  }
  return level.dump(1);
}

// The wing's floor: a passage from the corridor's north side (between the
// staff room and the store) and the hall.
constexpr const char* kWingFloor = R"(
g wing_passage
v 10 0 12
v 10 0 22
v 14 0 22
v 14 0 12
f -4 -3 -2 -1
g wing_hall
v 0 0 22
v 0 0 49
v 30 0 49
v 30 0 22
f -4 -3 -2 -1
)";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A content folder linking every entry of the shipped one but the hospital,
// whose level and floor are the grown ones; removed at the end.
fs::path GrownContent(const fs::path& shipped) {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error) / ("bench_ward_" + std::to_string(::getpid()));
  fs::remove_all(folder, error);
  GrownFolder() = folder;
  fs::create_directories(folder / "Hospital", error);
  if (error) Fail("cannot make the folder " + folder.string() + ": " + error.message());
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
    if (entry.path().filename() == "Hospital") continue;
    fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename(), error);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "Hospital")) {
    const std::string name = entry.path().filename().string();
    if (name == "Hospital.json" || name == "Hospital.obj") continue;
    fs::create_symlink(fs::absolute(entry.path()), folder / "Hospital" / name, error);
  }
  if (error) Fail("cannot link the shipped content: " + error.message());
  std::ofstream(folder / "Hospital" / "Hospital.json") << GrowLevel(ReadText(shipped / "Hospital" / "Hospital.json"));
  std::ofstream(folder / "Hospital" / "Hospital.obj") << ReadText(shipped / "Hospital" / "Hospital.obj") << kWingFloor;
  return folder;
}

// ---- the scene

// A patient's case engine run bare: over its own interpreter with the
// patient's value functions, on a copy of the patient's case.
// A character's bare path corridor.
struct Corridor {
  std::unique_ptr<dtPathCorridor> corridor;
  int leg = 0;
};

// The player's course at one patient's bed: the staff orders of the case's
// course (oxygen, the antibiotic, the chest X-ray's trip), given at their
// course seconds counted from `start`.
struct Course {
  std::unique_ptr<play::PatientPlay> play;
  std::vector<play::PlayerOrder> orders;
  std::size_t next = 0;
  int start = 0;
};

struct Ward {
  play::PlayContent content;
  std::unique_ptr<play::PlayScene> scene;
  std::vector<Course> courses;
  std::vector<PatientController*> patients;
  std::vector<BareEngine> bare;
  int bareTs = 0;
  std::vector<engine::Handle<engine::GameObject>> characters;  // staff and visitors
  std::vector<Fixture*> broken;
  // The bare side's corridors and the places they walk between.
  std::vector<Corridor> corridors;
  std::vector<Vector3> places;
  int peerFrame = 0;
};

void Frames(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
}

template <class Done>
bool FramesUntil(Done done, int limit) {
  for (int i = 0; i < limit && !done(); ++i) Frames(1);
  return done();
}

// The player's orders that are due.
void GiveOrders(Ward& w) {
  const int now = w.scene->Clock().TimeStamp();
  for (Course& c : w.courses) {
    for (; c.next < c.orders.size() && c.start + c.orders[c.next].second <= now; ++c.next) {
      try {
        c.play->Apply(c.orders[c.next], now);
      } catch (const std::exception& e) {
        Fail("the order " + c.orders[c.next].id + " failed: " + e.what());
      }
    }
  }
}

void Build(Ward& w, const fs::path& folder) {
  engine::WorkerPool::SetDeterministic(true);
  platform::Random::SetSeedSource(1);
  if (!play::BootContent({})) Fail("the content loader did not finish its start-up load");
  w.content = play::LoadedContent();
  const play::PlayContent& content = w.content;
  const Case prototype = play::LoadCaseSource(platform::Paths::ContentFolder(), kCase);
  w.scene = play::PlayScene::Build(folder.string(), play::PlayScene::Models::Bare, play::PlayScene::Visitors::Crowd);
  w.scene->AddScoreKeeping();
  w.scene->StartRunning();
  const HospitalLevel& level = w.scene->Level();

  // The crowd grows to kVisitors and no further.
  CrowdManager* crowd = level.crowd.Get();
  if (crowd == nullptr) Fail("the level has no crowd");
  crowd->MaxCrowdNumber = kVisitors - 1;
  crowd->InitialSpawnAmount = kVisitors;
  const auto visitors = [crowd] { return static_cast<int>(crowd->CrowdMember.size()); };
  FramesUntil([&] { return visitors() > 0; }, 600);
  crowd->autoSpawn = false;
  Frames(30);
  for (int i = visitors(); i < kVisitors; ++i) crowd->CreateCrowdMember();
  if (!FramesUntil([&] { return visitors() >= kVisitors; }, 600))
    Fail("the crowd has " + std::to_string(visitors()) + " visitors, not " + std::to_string(kVisitors));

  // The beds: the shipped treatment and shock rooms' spots, then the wing's.
  struct Spot {
    TreatmentRoom* room;
    BedParking* spot;
  };
  std::vector<Spot> spots;
  std::vector<TreatmentRoom*> rooms;
  for (const auto& handle : level.treatmentRooms) rooms.push_back(handle.Get());
  rooms.push_back(level.shockRoom.Get());
  for (TreatmentRoom* room : rooms)
    if (room != nullptr)
      for (BedParking* spot : room->BedSpots()) spots.push_back({room, spot});
  if (spots.size() < kPatients)
    Fail("the grown level has " + std::to_string(spots.size()) + " bed spots, not " + std::to_string(kPatients));

  const int start = w.scene->Clock().TimeStamp();
  for (std::size_t i = 0; i < kPatients; ++i) {
    const Spot& at = spots[i];
    const engine::GameObject* entry = at.spot->BackUpPos.Get();
    PatientController* patient =
        w.scene->MakePatient(prototype, content, "Patient_" + std::to_string(i + 1),
                             (entry != nullptr ? entry->GetTransform() : at.spot->GetTransform())->Position());
    w.bare.push_back(bench::MakeBareEngine(*patient, i + 1, start, StateLogic::StateLogicOptions{}));
    patient->StartStateMachine(false);
    w.scene->Registry().AssignToBed(patient, at.room, at.spot->BedName);
    w.patients.push_back(patient);
  }
  w.bareTs = start;
  const auto inBed = [&w] {
    return std::all_of(w.patients.begin(), w.patients.end(),
                       [](const PatientController* p) { return p->Bed() != nullptr; });
  };
  if (!FramesUntil(inBed, kFramesPerSecond * 300)) {
    const auto lying = std::count_if(w.patients.begin(), w.patients.end(),
                                     [](const PatientController* p) { return p->Bed() != nullptr; });
    Fail(std::to_string(lying) + " of " + std::to_string(kPatients) + " patients reached their beds");
  }

  // The player plays every second patient's course (and attends it, so the
  // colleagues leave it alone): its staff orders, the first at once for the
  // first patient, each further patient's three seconds later.
  play::PlayDoctor& player = w.scene->AddPlayer();
  if (BudgetManager* budget = w.scene->Budget()) budget->IncreaseBudget(kBudget - budget->CurrentBudget());
  const std::vector<play::PlayerOrder> course = play::DefaultOrders(platform::Paths::ContentFolder(), kCase);
  const int ordersFrom = w.scene->Clock().TimeStamp();
  for (std::size_t i = 0; i < w.patients.size(); i += 2) {
    PatientController* p = w.patients[i];
    p->SetAttendingDoctor(player.Character());
    Course c;
    c.play = std::make_unique<play::PatientPlay>(*p, w.content, player.Character());
    c.play->SetRegistry(&w.scene->Registry());
    for (const play::PlayerOrder& order : course)
      if (c.play->ForStaff(order)) c.orders.push_back(order);
    std::stable_sort(c.orders.begin(), c.orders.end(),
                     [](const play::PlayerOrder& a, const play::PlayerOrder& b) { return a.second < b.second; });
    if (c.orders.empty()) Fail("the course of the case gives the staff nothing to do");
    c.start = ordersFrom + 3 * static_cast<int>(i / 2) - c.orders.front().second;
    w.courses.push_back(std::move(c));
  }

  // The staff go to work: the colleague doctors search patients every
  // game second, the janitor repairs the broken monitors.
  const WardStaff& staff = w.scene->Staff();
  if (static_cast<int>(staff.nurses.size()) != kNurses || static_cast<int>(staff.doctors.size()) != kDoctors ||
      staff.janitor.Get() == nullptr)
    Fail("the ward's staff are not the grown level's");
  for (const auto& handle : staff.doctors)
    if (Doctor* d = handle.Get()) {
      d->stats.TimeBetweenPatients = 1;
      // The colleagues share the patients the player leaves them.
      d->stats.NumConcurrentPatients = static_cast<int>(kPatients / 2) / kDoctors;
      d->stats.idleTags = {kNoIdlePlace};
      // Out of the idle job the level's start gave it: a doctor looks for
      // patients only between jobs.
      d->SetJobAndCancelCurrent(std::make_shared<WaitAction>(1));
      d->timeTillNextPatient = 1.0f;
    }
  engine::Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().Dispatch(nullptr);
  for (const char* name : kBroken) {
    Fixture* fixture = level.FixtureNamed(name);
    if (fixture == nullptr) Fail(std::string("the level has no fixture ") + name);
    fixture->BreakEvent();
    w.broken.push_back(fixture);
  }
  FramesUntil([&w] {
    return std::all_of(w.broken.begin(), w.broken.end(),
                       [](const Fixture* f) { return f->brokeTarget.Get() != nullptr; });
  }, 60);
  for (Fixture* f : w.broken) staff.janitor.Get()->AddJob(std::make_shared<JanitorJob>(std::vector<Fixture*>{f}));

  // The staff at work before the measurement: the doctors' first visits
  // and the solver's steps order what the nurses carry out.
  for (int f = 0; f < kFramesPerSecond * kWorkSeconds; ++f) {
    Frames(1);
    GiveOrders(w);
  }

  // The characters that walk: the staff and the visitors.
  for (const auto& n : staff.nurses)
    if (n.Get() != nullptr) w.characters.emplace_back(n.Get()->GetGameObject());
  for (const auto& d : staff.doctors)
    if (d.Get() != nullptr) w.characters.emplace_back(d.Get()->GetGameObject());
  w.characters.emplace_back(staff.janitor.Get()->GetGameObject());
  for (const auto& v : crowd->CrowdMember)
    if (v.Get() != nullptr) w.characters.emplace_back(v.Get()->GetGameObject());

  // The bare engines catch up with the patients' (whole game seconds).
  const int now = w.scene->Clock().TimeStamp();
  FramesUntil([&] { return w.scene->Clock().TimeStamp() != now; }, kFramesPerSecond * 2);
  while (w.bareTs < w.scene->Clock().TimeStamp()) {
    ++w.bareTs;
    for (BareEngine& b : w.bare) b.engine->Update(w.bareTs);
  }
}

// ---- the bare side

dtNavMeshQuery* Query() {
  const auto& mesh = platform::nav::NavMesh::Active();
  if (mesh == nullptr || mesh->Query() == nullptr) Fail("no navigation mesh is active");
  return mesh->Query();
}

const dtQueryFilter& Filter() {
  static const dtQueryFilter filter;
  return filter;
}

void Plan(Ward& w, Corridor& c, std::size_t k) {
  static dtPolyRef polys[256];
  const float extents[3] = {2.0f, 2.0f, 2.0f};
  const Vector3& goal = w.places[(k * 7 + static_cast<std::size_t>(c.leg) * 3) % w.places.size()];
  ++c.leg;
  const float g[3] = {goal.x, goal.y, goal.z};
  dtPolyRef end = 0;
  float at[3];
  dtNavMeshQuery* q = Query();
  q->findNearestPoly(g, extents, &Filter(), &end, at);
  int n = 0;
  q->findPath(c.corridor->getFirstPoly(), end, c.corridor->getPos(), at, &Filter(), polys, &n, 256);
  c.corridor->setCorridor(at, polys, n);
}

// One corridor per walking character from where it stands, heading for the
// level's places in turn.
void StartCorridors(Ward& w) {
  const HospitalLevel& level = w.scene->Level();
  for (const auto& p : level.places)
    if (p.Get() != nullptr) w.places.push_back(p.Get()->GetTransform()->Position());
  for (const auto& f : level.fixtures)
    if (f.Get() != nullptr) w.places.push_back(f.Get()->GetTransform()->Position());
  for (const auto& s : level.spots)
    if (s.Get() != nullptr && s.Get()->BackUpPos.Get() != nullptr)
      w.places.push_back(s.Get()->BackUpPos.Get()->GetTransform()->Position());
  if (w.places.empty()) Fail("the level has no places");
  const float extents[3] = {2.0f, 2.0f, 2.0f};
  for (std::size_t k = 0; k < w.characters.size(); ++k) {
    const engine::GameObject* go = w.characters[k].Get();
    if (go == nullptr) continue;
    Corridor c;
    c.corridor = std::make_unique<dtPathCorridor>();
    c.corridor->init(256);
    const Vector3 start = go->GetTransform()->Position();
    const float s[3] = {start.x, start.y, start.z};
    dtPolyRef ref = 0;
    float at[3];
    Query()->findNearestPoly(s, extents, &Filter(), &ref, at);
    c.corridor->reset(ref, at);
    Plan(w, c, k);
    w.corridors.push_back(std::move(c));
  }
}

double g_corridorSeconds = 0, g_engineSeconds = 0, g_navSeconds = 0;

void StepCorridors(Ward& w) {
  dtNavMeshQuery* q = Query();
  const float step = kWalkSpeed * static_cast<float>(kFrame);
  for (std::size_t k = 0; k < w.corridors.size(); ++k) {
    Corridor& c = w.corridors[k];
    float corners[3 * 2];
    unsigned char flags[2];
    dtPolyRef refs[2];
    const int n = c.corridor->findCorners(corners, flags, refs, 2, q, &Filter());
    if (n == 0) {
      Plan(w, c, k);
      continue;
    }
    const float* pos = c.corridor->getPos();
    const float d[3] = {corners[0] - pos[0], 0.0f, corners[2] - pos[2]};
    const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    const float t = len > step ? step / len : 1.0f;
    const float next[3] = {pos[0] + d[0] * t, pos[1], pos[2] + d[2] * t};
    c.corridor->movePosition(next, q, &Filter());
  }
}

// One frame of the bare side: the corridors' steps and, once per game
// second, the case engines.
[[gnu::noinline]] void PeerFrame(Ward& w) {
  const auto a = Clock::now();
  StepCorridors(w);
  const auto b = Clock::now();
  g_corridorSeconds += std::chrono::duration<double>(b - a).count();
  if (++w.peerFrame % kFramesPerSecond == 0) {
    ++w.bareTs;
    for (BareEngine& e : w.bare) e.engine->Update(w.bareTs);
    g_engineSeconds += std::chrono::duration<double>(Clock::now() - b).count();
  }
}

// ---- what ours did

struct Work {
  double walking = 0;       // characters with a path, per frame
  double nursesBusy = 0;    // nurses on a job other than idling, per frame
  double doctorsBusy = 0;   // colleague doctors on a job other than idling, per frame
  int frames = 0;  // frames looked at
  int looks = 0;
};

// The class of a character's current job ("-" for none).
std::string JobName(const NPC* npc) {
  const Ptr<NPCAction> job = npc != nullptr ? npc->CurrentAction() : nullptr;
  if (job == nullptr) return "-";
  const NPCAction& action = *job;
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(action).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name != nullptr ? name : typeid(action).name();
  std::free(name);
  return text;
}

// Every sixth frame (to keep the look out of the frame's time).
void Sample(const Ward& w, Work& work) {
  if (++work.looks % 6 != 0) return;
  ++work.frames;
  for (const auto& h : w.characters)
    if (const engine::GameObject* go = h.Get())
      if (const auto* agent = go->GetComponent<platform::nav::NavMeshAgent>(); agent != nullptr && agent->hasPath())
        work.walking += 1;
  const auto busy = [](const NPC* npc) {
    const NPCAction* job = npc != nullptr ? npc->CurrentAction().get() : nullptr;
    return job != nullptr && dynamic_cast<const IdleJob*>(job) == nullptr &&
           dynamic_cast<const NurseIdleJob*>(job) == nullptr && dynamic_cast<const WaitAction*>(job) == nullptr;
  };
  for (const auto& n : w.scene->Staff().nurses) work.nursesBusy += busy(n.Get()) ? 1 : 0;
  for (const auto& d : w.scene->Staff().doctors) work.doctorsBusy += busy(d.Get()) ? 1 : 0;
}

// The staff's current jobs, counted by class: "Nurse: TreatJob x3, ...".
std::string JobCounts(const char* who, const std::vector<const NPC*>& staff) {
  std::map<std::string, int> counts;
  for (const NPC* npc : staff) ++counts[JobName(npc)];
  std::string text = who;
  for (const auto& [name, count] : counts) text += " " + name + " x" + std::to_string(count) + ",";
  if (!counts.empty()) text.pop_back();
  return text;
}

// One frame of ours: the engine frame, the player's orders that are due,
// and the look at what the characters do (kept apart for a profile).
[[gnu::noinline]] void OursFrame(Ward& w, Work& work) {
  engine::Engine::Step(kFrame);
  GiveOrders(w);
  Sample(w, work);
}

}  // namespace

int main(int argc, char** argv) {
  // Google Benchmark's flags (scripts/bench hands its arguments to every
  // benchmark) are taken and ignored: the ward measures itself.
  for (int i = 1; i < argc; ++i)
    if (!std::string_view(argv[i]).starts_with("--benchmark_")) {
      std::fprintf(stderr, "usage: %s (no arguments; run from the source root)\n", argv[0]);
      return 2;
    }
  const platform::Log::Sink previous = platform::Log::SetSink(CountFaults);
  const fs::path folder = GrownContent(platform::Paths::ContentFolder());

  Ward w;
  const auto buildStart = Clock::now();
  Build(w, folder);
  StartCorridors(w);
  const double buildSeconds = std::chrono::duration<double>(Clock::now() - buildStart).count();
  const int faultsBefore = [] {
    int n = 0;
    for (const auto& [text, count] : Faults()) n += count;
    return n;
  }();

  // Ours' navigation phase, timed around the handler the navigation
  // library installed.
  auto navigation = std::make_shared<engine::Engine::PhaseHandler>(
      engine::Engine::SetPhaseHandler(engine::Engine::Phase::Navigation, {}));
  engine::Engine::SetPhaseHandler(engine::Engine::Phase::Navigation, [navigation] {
    const auto start = Clock::now();
    if (*navigation) (*navigation)();
    g_navSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  });

  Work work;
  const int before = w.scene->Clock().TimeStamp();
  const bench::Paired paired = bench::MeasurePaired([&w] { PeerFrame(w); },
                                                    [&w, &work] { OursFrame(w, work); },
                                                    kBurst, kRounds, kWarm);
  const int seconds = w.scene->Clock().TimeStamp() - before;
  engine::Engine::SetPhaseHandler(engine::Engine::Phase::Navigation, *navigation);

  // Per frame, over every frame each side ran (warm-up included for the
  // parts, which are timed on every frame).
  const double frames = static_cast<double>(kRounds * kBurst + kWarm);
  const double oursUs = 1e6 / paired.secondRate, bareUs = 1e6 / paired.firstRate;
  const std::size_t repaired = static_cast<std::size_t>(
      std::count_if(w.broken.begin(), w.broken.end(), [](const Fixture* f) { return !f->Broken; }));
  int logged = -faultsBefore;
  for (const auto& [text, count] : Faults()) logged += count;

  std::printf("The ward on the shipped level grown by a wing: %zu patients in beds (case \"%s\"), %d nurses, %d "
              "colleague doctors, the janitor, %zu visitors; set-up %.1f s\n",
              w.patients.size(), kCase, kNurses, kDoctors,
              w.characters.size() - static_cast<std::size_t>(kNurses + kDoctors + 1), buildSeconds);
  std::printf("one 60 Hz frame, paired in alternating bursts of %d frames (median of %d); per frame:\n", kBurst,
              kRounds);
  std::printf("  %-52s %10s\n", "", "us");
  std::printf("  %-52s %10.1f\n", "ours: the engine frame and the player's due orders", oursUs);
  std::printf("  %-52s %10.1f\n", "  navigation phase (agents along their corridors)", 1e6 * g_navSeconds / frames);
  std::printf("  %-52s %10.1f\n", "  the rest (updates, routines, animators, jobs, clock)",
              oursUs - 1e6 * g_navSeconds / frames);
  std::printf("  %-52s %10.1f\n", "bare: corridors and case engines", bareUs);
  const std::string corridorRow =
      "  corridor steps (" + std::to_string(w.corridors.size()) + " characters, each every frame)";
  std::printf("  %-52s %10.1f\n", corridorRow.c_str(), 1e6 * g_corridorSeconds / frames);
  std::printf("  %-52s %10.1f\n", "  case engines (once per game second, per frame)", 1e6 * g_engineSeconds / frames);
  std::printf("  %-52s %10.2f (goal 2.00)\n", "ours / bare", paired.ratio);
  std::printf("what ours did per frame: %.1f characters walking, %.1f nurses and %.1f doctors on a job; %zu of %zu "
              "fixtures repaired; the game clock ran %d s\n",
              work.walking / work.frames, work.nursesBusy / work.frames, work.doctorsBusy / work.frames, repaired,
              w.broken.size(), seconds);
  if (logged != 0 || faultsBefore != 0) {
    std::printf("warnings and errors: %d during the set-up, %d during the measurement; the most frequent:\n",
                faultsBefore, logged);
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [text, count] : Faults()) byCount.emplace_back(count, text);
    std::sort(byCount.rbegin(), byCount.rend());
    for (std::size_t i = 0; i < byCount.size() && i < 8; ++i)
      std::printf("  %5d  %s\n", byCount[i].first, byCount[i].second.c_str());
  }
  std::vector<const NPC*> nurses, doctors;
  for (const auto& n : w.scene->Staff().nurses) nurses.push_back(n.Get());
  for (const auto& d : w.scene->Staff().doctors) doctors.push_back(d.Get());
  if (g_noIdlePlace != 0)
    std::printf("the colleague doctors' waits between patients (no idle place, as set): %d\n", g_noIdlePlace);
  std::printf("jobs at the end: %s; %s; janitor %s\n", JobCounts("nurses", nurses).c_str(),
              JobCounts("doctors", doctors).c_str(), JobName(w.scene->Staff().janitor.Get()).c_str());
  bench::PrintGoal("ward frame", paired.ratio, 2.0);
  std::fflush(stdout);

  w.courses.clear();
  w.bare.clear();
  w.patients.clear();
  w.scene.reset();
  engine::Engine::Reset();
  engine::WorkerPool::SetDeterministic(false);
  platform::Log::SetSink(previous);
  std::error_code error;
  fs::remove_all(folder, error);
  return 0;
}
