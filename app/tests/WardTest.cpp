// The ward: three patients of the shipped case in the shipped hospital. A run
// repeats itself exactly, and a game saved at a second and resumed from its
// file shows the same patients, cases, beds, spots and assignments. With
// spawning, walk-ins of the case list come on the spawner's timer, sit down and
// are taken to the beds in arrival order, the same in every run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/Ward.h"
#include "baselib/SaveGameTool.h"
#include "platform/core/Paths.h"
#include "platform/engine/WorkerPool.h"
#include "platform/testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct WardRun {
  int status = -1;
  std::string out, err;
};

// The ward's save folder lies in a folder of the test's own.
class WardTest : public ::testing::Test {
protected:
  WardTest() : m_folder("ward") {
    platform::Paths::SetApplicationDataFolder(m_folder.Path("config"));
    platform::Paths::SetPersistentDataFolder(m_folder.Path("data"));
  }
  ~WardTest() override {
    platform::Paths::SetApplicationDataFolder(std::nullopt);
    platform::Paths::SetPersistentDataFolder(std::nullopt);
  }

  static WardRun Ward(play::WardOptions options) {
    options.contentFolder = platform::Paths::ContentFolder();
    std::ostringstream out, err;
    WardRun r;
    r.status = play::RunWard(options, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // The first summary block of a run's output (from its "summary at" line
  // to the blank line that ends it).
  static std::string FirstSummary(const std::string& out) {
    const auto from = out.find("summary at game second");
    if (from == std::string::npos) return {};
    return out.substr(from, out.find("\n\n", from) - from);
  }

  // The file a "saved" line names.
  static std::string SavedFile(const std::string& out) {
    const auto at = out.find("] saved    ");
    if (at == std::string::npos) return {};
    const auto from = at + std::string("] saved    ").size();
    return out.substr(from, out.find('\n', from) - from);
  }

  platform::testing::TempFolder m_folder;
};

TEST_F(WardTest, TheWardRunsTheSameTwice) {
  play::WardOptions options;
  options.seconds = 90;
  const WardRun first = Ward(options);
  const WardRun second = Ward(options);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, second.out);
  // Three patients arrive and walk to their seats, two are assigned to the first treatment
  // room's spots and lie down, a spot of the second room loses its bed and a
  // porter brings a new one.
  for (const char* part : {"patient  Patient_1 ", "patient  Patient_3 ", "seat     Patient_3 takes ",
                           "assign   Patient_1 -> ", "assign   Patient_2 -> ", "empty    ", ": Ready -> Empty",
                           "Empty -> BedIsOnTheWay", "BedIsOnTheWay -> Ready", "porter   ", "Patient_1 in it",
                           "Patient_2 in it"}) {
    EXPECT_THAT(first.out, HasSubstr(part));
  }
}

// Visitors come while the patients are treated: the first three within the
// first seconds, each heading for an idle place of its tag; at second 60
// one incident is drawn and what it does shows (a fixture breaks or the
// laboratory's overload is announced). The same in every run.
TEST_F(WardTest, TheWardShowsVisitorsAndOneIncidentTheSameTwice) {
  play::WardOptions options;
  options.seconds = 70;
  const WardRun first = Ward(options);
  const WardRun second = Ward(options);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  for (const char* part : {"visitor  Besucher 1 arrives (", "visitor  Besucher 3 arrives (", "visitor  Besucher 1 goes to ",
                           "visitor  Besucher 3 goes to "}) {
    EXPECT_THAT(first.out, HasSubstr(part));
  }
  // Only the crowd's idle places are visited.
  std::istringstream lines(first.out);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(" goes to ");
    if (line.find("visitor  ") == std::string::npos || at == std::string::npos) continue;
    SCOPED_TRACE(line);
    const std::string place = line.substr(at + 9);
    EXPECT_TRUE(place == "Snackautomat" || place == "Sideboard" || place == "Sideboard Flur" ||
                place == "Sideboard Aufenthalt");
  }
  EXPECT_THAT(first.out, Not(HasSubstr("visitor  Besucher 4 ")));
  EXPECT_THAT(first.out, Not(HasSubstr("porter   CrowdMember")));
  const auto drawn = first.out.find("[  60] incident drawn\n");
  ASSERT_NE(drawn, std::string::npos) << first.out;
  const std::string after = first.out.substr(drawn + 22, 30);
  EXPECT_TRUE(after.starts_with("[  60] fixture  ") || after.starts_with("[  60] message  ")) << after;
}

// Holds every thread of the shared worker pool until the first character
// is written to either stream it hands out (the ward's first line comes
// after its start-up load, an error line after a failed one), or until it
// dies.
class BusyWorkers {
public:
  BusyWorkers() : m_released(m_release.get_future().share()), m_out(*this), m_err(*this) {
    // More jobs than the pool has threads: the jobs posted later queue
    // behind them.
    for (int i = 0; i < 16; ++i)
      platform::engine::WorkerPool::Shared().Post([held = m_released] { held.wait(); });
  }
  ~BusyWorkers() { Release(); }

  std::ostream& Out() { return m_outStream; }
  std::ostream& Err() { return m_errStream; }
  std::string OutText() const { return m_out.str(); }
  std::string ErrText() const { return m_err.str(); }

private:
  // A text buffer that lets the workers go at its first character.
  class Releasing : public std::stringbuf {
  public:
    explicit Releasing(BusyWorkers& owner) : m_owner(owner) {}

  protected:
    int_type overflow(int_type c) override {
      m_owner.Release();
      return std::stringbuf::overflow(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      m_owner.Release();
      return std::stringbuf::xsputn(s, n);
    }

  private:
    BusyWorkers& m_owner;
  };

  void Release() {
    if (m_done) return;
    m_done = true;
    m_release.set_value();
  }

  std::promise<void> m_release;
  std::shared_future<void> m_released;
  bool m_done = false;
  Releasing m_out, m_err;
  std::ostream m_outStream{&m_out};
  std::ostream m_errStream{&m_err};
};

// The start-up load decodes the case archives on worker threads; how fast
// they are must not show in the ward. With every thread held, the ward
// still loads and plays as it does with idle threads.
TEST_F(WardTest, TheWardIsTheSameWhileTheWorkerThreadsAreBusy) {
  play::WardOptions options;
  options.seconds = 70;
  options.contentFolder = platform::Paths::ContentFolder();
  const WardRun idle = Ward(options);
  ASSERT_EQ(idle.status, 0) << idle.err;
  // The run put the pool back: jobs posted now go to the threads (kept
  // jobs would run, and wait, on this thread).
  ASSERT_FALSE(platform::engine::WorkerPool::Deterministic());
  BusyWorkers busy;
  const int status = play::RunWard(options, busy.Out(), busy.Err());
  ASSERT_EQ(status, 0) << busy.ErrText();
  EXPECT_EQ(busy.OutText(), idle.out);
}

TEST_F(WardTest, AResumedGameShowsTheSummaryOfTheSave) {
  play::WardOptions options;
  options.seconds = 90;
  options.saveAt = 90;
  options.saveName = "wardtest";
  const WardRun saved = Ward(options);
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::string file = SavedFile(saved.out);
  ASSERT_NE(file, "") << saved.out;
  // The save folder of the game, named as the save names its files.
  EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(m_folder.Path("config/KOVANT")));
  EXPECT_TRUE(std::filesystem::path(file).filename().string().starts_with("wardtest_")) << file;
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  // The author's save tool reads it as the game does.
  std::ostringstream shown, toolErrors;
  EXPECT_EQ(baselib::RunSaveGameTool({"check", file}, shown, toolErrors), 0) << toolErrors.str();
  EXPECT_EQ(baselib::RunSaveGameTool({"show", file}, shown, toolErrors), 0) << toolErrors.str();
  EXPECT_THAT(shown.str(), HasSubstr("<GSMData"));

  play::WardOptions resume;
  resume.seconds = 120;
  resume.loadFile = file;
  const WardRun resumed = Ward(resume);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_THAT(resumed.out, HasSubstr("Ward resumed from " + file + " at game second 90"));
  const std::string atSave = FirstSummary(saved.out);
  ASSERT_THAT(atSave, HasSubstr("summary at game second 90:"));
  // Patients with their running cases, their beds and assignments, the
  // spots: all as they were saved.
  EXPECT_THAT(atSave, HasSubstr("timers running"));
  EXPECT_THAT(atSave, HasSubstr("  assigned Patient_1 -> "));
  EXPECT_THAT(atSave, HasSubstr(", patient Patient_1\n"));
  EXPECT_EQ(FirstSummary(resumed.out), atSave);
  // The resumed game plays on: its clock passes the second it was saved at.
  EXPECT_THAT(resumed.out, HasSubstr("End of the ward at game second 120."));
}

TEST_F(WardTest, AFileThatIsNoSaveGameIsNamedAndNothingIsPlayed) {
  m_folder.Write("broken.ksg", "<GSMData><ID_Counter>x");
  m_folder.Write("empty.ksg", "");
  m_folder.Write("broken.kxg", "no base64 at all");
  for (const char* name : {"broken.ksg", "empty.ksg", "broken.kxg", "missing.ksg"}) {
    SCOPED_TRACE(name);
    play::WardOptions options;
    options.loadFile = m_folder.Path(name);
    const WardRun r = Ward(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("cannot load the save game " + options.loadFile + ": "));
    EXPECT_THAT(r.out, Not(HasSubstr("summary at")));
  }
}

}  // namespace

namespace {

// The line of a run's output that contains every part, from `from` on; npos
// when there is none.
std::size_t LineWith(const std::string& out, const std::vector<std::string>& parts, std::size_t from = 0) {
  for (std::size_t at = from; at < out.size();) {
    const std::size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    bool all = true;
    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return at;
    at = end + 1;
  }
  return std::string::npos;
}

// The spawning ward played twice with its defaults, once per test program:
// every spawn test reads the same two runs.
const std::pair<WardRun, WardRun>& SpawnRuns() {
  static const std::pair<WardRun, WardRun> runs = [] {
    play::WardOptions options;
    options.spawn = true;
    options.seconds = play::kSpawnWardSeconds;
    options.contentFolder = platform::Paths::ContentFolder();
    std::pair<WardRun, WardRun> both;
    for (WardRun* r : {&both.first, &both.second}) {
      std::ostringstream out, err;
      r->status = play::RunWard(options, out, err);
      r->out = out.str();
      r->err = err.str();
    }
    return both;
  }();
  return runs;
}

// With spawning, walk-ins come on the spawner's timer and sit down; from two
// waiting on, the triage nurse walks up to the first seated one, treats it
// and assigns it the first free bed, in arrival order, with an idle break
// between two admissions; the player, who assigns a walk-in only once it has
// waited alone for a while, has nobody to assign. Each bedded patient's
// nurse orders of its course are carried out by the ward's nurses, the
// doctor's orders are not given. The same in every run.
TEST_F(WardTest, SpawningRunsTheSameTwiceAndTheTriageNurseAdmitsTheWalkInsInArrivalOrder) {
  const auto& [first, second] = SpawnRuns();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_THAT(first.out, HasSubstr("Ward with spawning: cases \"Pneumonie\" \"Hypoglykaemie\" in order, one every 150 "
                                   "game seconds"));

  // The case list's cases in turn, one every 150 game seconds: the walk-ins
  // are every second patient.
  const char* const arrivals[][2] = {{"[   0] ", "RndPatientIDGB_ID_0"},
                                     {"[ 300] ", "RndPatientIDGB_ID_2"},
                                     {"[ 600] ", "RndPatientIDGB_ID_4"}};
  for (const auto& [at, id] : arrivals) {
    SCOPED_TRACE(id);
    const std::size_t arrives =
        LineWith(first.out, {at, "patient  " + std::string(id) + " ", " arrives, case \"Pneumonie\", model "});
    ASSERT_NE(arrives, std::string::npos) << first.out;
    // The model is one of the catalogue's.
    EXPECT_EQ(first.out.compare(first.out.find("model ", arrives) + 6, 16, "Models/Patients/"), 0);
    EXPECT_NE(LineWith(first.out, {"seat     " + std::string(id) + " takes Sitz "}, arrives), std::string::npos);
  }
  // The first admission waits for the second walk-in to sit down.
  const std::size_t secondSeated = LineWith(first.out, {"seat     RndPatientIDGB_ID_2 takes Sitz "});
  ASSERT_NE(secondSeated, std::string::npos) << first.out;
  EXPECT_EQ(LineWith(first.out, {"triage   staff.triage admits "}), LineWith(first.out, {"triage   staff.triage admits "}, secondSeated));
  const char* const admissions[][2] = {{"RndPatientIDGB_ID_0", "Behandlung 1 / Bett 2"},
                                       {"RndPatientIDGB_ID_2", "Behandlung 2 / Bett 4"}};
  std::size_t previous = secondSeated;
  for (const auto& [id, spot] : admissions) {
    SCOPED_TRACE(id);
    const std::string patient = id;
    const std::size_t admits = LineWith(first.out, {"triage   staff.triage admits " + patient + " on Sitz "}, previous);
    ASSERT_NE(admits, std::string::npos) << first.out;
    const std::size_t assigns = LineWith(first.out, {"triage   staff.triage assigns " + patient + " -> " + spot}, admits);
    ASSERT_NE(assigns, std::string::npos) << first.out;
    // The nurse treats the patient on its seat for TimeToAdmit (60) game
    // seconds before it assigns the bed.
    EXPECT_GE(std::stoi(first.out.substr(assigns + 1, 4)) - std::stoi(first.out.substr(admits + 1, 4)), 60);
    const std::size_t inBed =
        LineWith(first.out, {"bed      \"", "at " + std::string(spot) + ", " + patient + " in it"}, assigns);
    ASSERT_NE(inBed, std::string::npos) << first.out;
    EXPECT_THAT(first.out, HasSubstr("  assigned " + patient + " -> " + spot + "\n"));
    previous = assigns;
  }
  // An idle break at a nurse idle place between the two admissions.
  const std::size_t firstAssigned = LineWith(first.out, {"triage   staff.triage assigns RndPatientIDGB_ID_0"});
  const std::size_t idle = LineWith(first.out, {"triage   staff.triage idles at NurseIdle "}, firstAssigned);
  EXPECT_LT(idle, LineWith(first.out, {"triage   staff.triage admits RndPatientIDGB_ID_2"}));
  EXPECT_THAT(first.out, Not(HasSubstr("player   ")));

  // The first bedded patient's nurse orders: the oxygen and the antibiotic
  // at the bed, the X-ray through the trip, each taken by a ward nurse.
  const std::size_t course =
      LineWith(first.out, {"course   RndPatientIDGB_ID_0 in bed: 3 nurse orders of courses/Pneumonie.txt"});
  ASSERT_NE(course, std::string::npos) << first.out;
  for (const char* part : {"order    RndPatientIDGB_ID_0 treat TR_O2", "order    RndPatientIDGB_ID_0 drug MT_CEFTRIAXON",
                           "order    RndPatientIDGB_ID_0 exam EX_ROE_THORAX"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(LineWith(first.out, {part}, course), std::string::npos);
  }
  for (const char* action : {"TR_O2 \"Sauerstoffgabe\" #0", "MT_CEFTRIAXON \"Ceftriaxon 2 g i.v.\" #1"}) {
    SCOPED_TRACE(action);
    const std::size_t started =
        LineWith(first.out, {"action   RndPatientIDGB_ID_0 started " + std::string(action) + " by Pflege (nurse."}, course);
    EXPECT_NE(started, std::string::npos) << first.out;
  }
  // The X-ray: a nurse wheels the bed off to the X-ray room, where the
  // patient runs the device's sequence.
  const std::size_t away = LineWith(first.out, {"bed      \"Bett 2\" away, RndPatientIDGB_ID_0 in it"}, course);
  ASSERT_NE(away, std::string::npos) << first.out;
  const std::size_t inRoom = LineWith(first.out, {"bed      \"Bett 2\" in Röntgen-Raum"}, away);
  EXPECT_NE(inRoom, std::string::npos) << first.out;
  EXPECT_NE(LineWith(first.out, {"action   RndPatientIDGB_ID_0 started EX_ROE_THORAX \"Röntgen Thorax\" #2 by nobody"}, away),
            std::string::npos)
      << first.out;
  EXPECT_NE(LineWith(first.out, {"action   RndPatientIDGB_ID_0 finished D_CEFTRIAXON"}, course), std::string::npos);
  // The doctor's own orders (questions, his examinations, the diagnosis)
  // are no nurse orders.
  for (const char* part : {" ask ", " exam EX_KOERPER", " diag ", " transfer "}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(LineWith(first.out, {"order    ", part}), std::string::npos);
  }
  EXPECT_THAT(first.out, HasSubstr("End of the ward at game second " + std::to_string(play::kSpawnWardSeconds) + "."));
}

// The fixture a run's incident broke, then the janitor sent to it, its walk
// and its work there, and the fixture mended, in that order; the fixture's
// name, empty (with a failure) when one of them is missing.
std::string ExpectTheJanitorRepairsWhatBroke(const std::string& out) {
  const std::size_t broke = LineWith(out, {"] fixture  ", " breaks"});
  EXPECT_NE(broke, std::string::npos) << out;
  if (broke == std::string::npos) return {};
  const std::size_t nameAt = out.find("fixture  ", broke) + 9;
  const std::string fixture = out.substr(nameAt, out.find(" breaks", nameAt) - nameAt);
  std::size_t at = broke;
  for (const std::string& part : {"janitor  staff.janitor is sent to repair " + fixture,
                                 "janitor  staff.janitor walks to " + fixture, "janitor  staff.janitor repairs " + fixture,
                                 "fixture  " + fixture + " is mended"}) {
    SCOPED_TRACE(part);
    at = LineWith(out, {part}, at);
    EXPECT_NE(at, std::string::npos) << out;
    if (at == std::string::npos) return {};
  }
  return fixture;
}

// The fixture the seeded incident breaks is repaired by the level's
// janitor, handed the repair once the broken fixture's marker stands: it
// walks there, works and the fixture is whole again; the porter who brings
// the bed is still printed as the porter, the janitor and the colleague
// doctor are not.
TEST_F(WardTest, TheJanitorRepairsTheFixtureTheIncidentBroke) {
  play::WardOptions options;
  const WardRun run = Ward(options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ExpectTheJanitorRepairsWhatBroke(run.out), "");
  EXPECT_THAT(run.out, HasSubstr("porter   Bed_Nurse(Clone) arrives\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("porter   staff.janitor")));
  EXPECT_THAT(run.out, Not(HasSubstr("porter   doctor.1")));
}

// The spawning ward has its incident too: at second 60 the seeded draw
// breaks a fixture, which the janitor repairs; at second 20 a spot of the
// second treatment room loses its bed and a porter brings a new one, which
// stands Ready again long before the run ends. The same in every run.
TEST_F(WardTest, SpawningShowsTheJanitorsRepairAndThePortersBed) {
  const auto& [first, second] = SpawnRuns();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  const std::size_t drawn = first.out.find("[  60] incident drawn\n");
  ASSERT_NE(drawn, std::string::npos) << first.out;
  const std::string fixture = ExpectTheJanitorRepairsWhatBroke(first.out);
  EXPECT_NE(fixture, "");
  EXPECT_GT(first.out.find("fixture  " + fixture + " breaks"), drawn);
  std::size_t at = LineWith(first.out, {"[  20] empty    Behandlung 2 / Bett 3: its bed goes, a new one is requested"});
  ASSERT_NE(at, std::string::npos) << first.out;
  for (const char* part : {"spot     Behandlung 2 / Bett 3: Ready -> Empty",
                           "spot     Behandlung 2 / Bett 3: Empty -> BedIsOnTheWay", "porter   Bed_Nurse(Clone) arrives",
                           "spot     Behandlung 2 / Bett 3: BedIsOnTheWay -> Ready", "porter   Bed_Nurse(Clone) leaves"}) {
    SCOPED_TRACE(part);
    at = LineWith(first.out, {part}, at);
    ASSERT_NE(at, std::string::npos) << first.out;
  }
  EXPECT_THAT(first.out, Not(HasSubstr("porter   staff.janitor")));
  EXPECT_THAT(first.out, Not(HasSubstr("porter   doctor.1")));
}

// The case list's emergency: spawned into the ambulance bay, where the
// emergency doctor wheels the stretcher into its place, the player is told
// who was brought, and the case starts; the solver's bay step hands it to
// the first treatment room with a free bed, where the crew wheels it. It is
// nobody's patient, so the colleague doctor takes it: one case step per
// visit through the solver (the blood sugar test, the diagnosis, the
// glucose...) until the case has ended and the visit releases it, its bed
// left empty in its spot. The walk-ins stay the player's: no colleague
// visits them, and the emergencies get no course and no triage.
TEST_F(WardTest, SpawningBringsTheEmergencyThroughTheBayToTheColleaguesRelease) {
  const auto& [first, second] = SpawnRuns();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  const std::size_t arrives =
      LineWith(first.out, {"[ 150] patient  RndPatientIDGB_ID_1 \"", "\" arrives, case \"Hypoglykaemie\""});
  ASSERT_NE(arrives, std::string::npos) << first.out;
  const std::size_t nameAt = first.out.find('"', arrives) + 1;
  const std::string name = first.out.substr(nameAt, first.out.find('"', nameAt) - nameAt);
  const std::string id = "RndPatientIDGB_ID_1";
  std::size_t at = arrives;
  for (const std::string& part : std::vector<std::string>{
           "crew     EmergencyDoc(Clone) brings " + id + " to Liegendanfahrt / Rampe 1",
           "message  Ambulance: \"Der Notarzt hat " + name + " gebracht.\"",
           "bed      \"Bed 1\" at Liegendanfahrt / Rampe 1, " + id + " in it",
           "case     " + id + " starts in \"Bewusstlos aufgefunden\"",
           "bay      " + id + " waits at Liegendanfahrt / Rampe 1",
           "solver   " + id + " from Liegendanfahrt / Rampe 1 -> Behandlung 1 / Bett 1",
           "bed      \"Bett 1\" at Behandlung 1 / Bett 1, " + id + " in it",
           "doctor   doctor.1 visits " + id,
           "doctor   doctor.1 case step for " + id + ": orders EX_BZ",
           "action   " + id + " finished EX_BZ",
           "doctor   doctor.1 visits " + id,
           "doctor   doctor.1 case step for " + id + ": diagnosis DG_HYPOGLYKAEMIE",
           "doctor   doctor.1 case step for " + id + ": orders MT_GLUKOSE_40ML",
           "state    " + id + " Main -> Patient erwacht",
       }) {
    SCOPED_TRACE(part);
    at = LineWith(first.out, {part}, at);
    ASSERT_NE(at, std::string::npos) << first.out;
  }
  // The release: the patient leaves its bed, which stays in its spot, empty.
  const std::size_t freed = first.out.find("] bed      \"Bett 1\" at Behandlung 1 / Bett 1\n", at);
  ASSERT_NE(freed, std::string::npos) << first.out;
  const std::size_t released = LineWith(first.out, {"doctor   doctor.1 releases " + id + " to Release"}, freed);
  EXPECT_NE(released, std::string::npos) << first.out;
  // The freed bed's spot takes the next emergency.
  EXPECT_NE(LineWith(first.out, {"solver   RndPatientIDGB_ID_5 from Liegendanfahrt / Rampe 1 -> Behandlung 1 / Bett 1"},
                     released),
            std::string::npos)
      << first.out;
  // The crew leaves once the stretcher is in the room; the bay's place is
  // free again for the next emergency.
  EXPECT_NE(LineWith(first.out, {"crew     EmergencyDoc(Clone) leaves"}, arrives), std::string::npos);
  EXPECT_NE(LineWith(first.out, {"crew     EmergencyDoc(Clone) brings RndPatientIDGB_ID_3 to Liegendanfahrt / Rampe 1"}),
            std::string::npos)
      << first.out;
  // Released: it has left the hospital.
  EXPECT_THAT(first.out, Not(HasSubstr("  patient  " + id + " ")));
  for (const std::string& none : std::vector<std::string>{"course   " + id, "triage   staff.triage assigns " + id,
                                  "doctor   doctor.1 visits RndPatientIDGB_ID_0", "doctor   doctor.1 visits RndPatientIDGB_ID_2",
                                  "porter   EmergencyDoc", "porter   doctor.1"}) {
    SCOPED_TRACE(none);
    EXPECT_THAT(first.out, Not(HasSubstr(none)));
  }
}

TEST_F(WardTest, ThePlainWardsWalkInsGoByTheReceptionToTheirSeats) {
  play::WardOptions options;
  options.seconds = 40;
  const WardRun run = Ward(options);
  ASSERT_EQ(run.status, 0) << run.err;
  // All three sit before the assignment, and their cases have started.
  for (const char* id : {"Patient_1", "Patient_2", "Patient_3"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(run.out, HasSubstr("seat     " + std::string(id) + " takes Sitz "));
  }
  EXPECT_THAT(run.out, Not(HasSubstr("no case engine")));
}

}  // namespace
