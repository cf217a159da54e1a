/*
 * Runs one scenario headless from content load to written report: RunScenario fixes the
 * process-wide surroundings (wall clock, time zone, data folder, engine hooks), boots the content,
 * builds the hospital and steps frames until the scenario ends, the time limit is reached or a
 * course fails. Run is the observer and the player in one: its signal handlers and its per-frame
 * Watch methods print what changed, while ApplyOrders, called from a clock timer inside the frame,
 * plays the patients' orders. A patient passes through WatchArrivals, WatchBeds, ApplyOrders and
 * Departure, with its Course as the shared record. Listeners and scenario state must be in place
 * before the scenario starts, and Summary comes after the game's quit.
 */
#include "app/scenario/ScenarioRun.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <typeindex>
#include <vector>

#include "app/play/PatientPlay.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayScene.h"
#include "app/play/PlayerOrder.h"
#include "app/play/HeadlessPlayer.h"
#include "app/play/RunSetup.h"
#include "app/play/ScriptedTriage.h"
#include "app/play/WardLog.h"
#include "app/scenario/PlayFrontEnd.h"
#include "app/scenario/PlayerDoctor.h"
#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/BudgetManager.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabData.h"
#include "casedata/records/LevelObjective.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/RangedData.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditionData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioPack.h"
#include "characters/CharacterRandom.h"
#include "content/loader/DataFiles.h"
#include "game/core/BWKLogger.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/GameSettings.h"
#include "game/core/GameStateManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/JsonPlayerPrefs.h"
#include "game/core/Progression.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScenarioPackData.h"
#include "game/core/ScoreManager.h"
#include "game/core/ScriptHost.h"
#include "hospital/HospitalLevel.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientSpawnManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/WallClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorkerPool.h"
#include "scripting/qsl/Interpreter.h"

namespace play {

namespace {

namespace engineEvents = Brindlewood::KOVANT::Events::KovantEngineEvents;
using platform::engine::GameObject;

// The wall clock of every run: 2027-01-04 07:00:00 UTC, the start of an
// early shift; evaluation and log file names and dates read it.
constexpr std::int64_t kRunWallClock = 1799046000;
// The operating system's names as the run gives them (file names carry them).
constexpr const char* kRunUser = "spieler";
constexpr const char* kRunHost = "notaufnahme";
// The overview tab's booking when the player's doctor takes a patient over.
constexpr const char* kTakenOver = " übernommen.";
// Booked once per course, just before its first order is applied, and not again for later orders.
constexpr std::int32_t kTakeOverPoints = 100;

// The time zone UTC while it lives (the evaluation's local dates), the one
// before afterwards.
class UtcTimeZone {
public:
  // Changing TZ takes effect for the C library's local time after tzset, so both ends of the
  // object's life call it.
  UtcTimeZone() {
    // The text is copied at once, since the pointer from getenv may no longer hold the old value
    // after setenv.
    if (const char* tz = std::getenv("TZ")) m_previous = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Puts back exactly what the constructor found, including the case that TZ was not set at all.
  ~UtcTimeZone() {
    if (m_previous)
      ::setenv("TZ", m_previous->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  UtcTimeZone(const UtcTimeZone&) = delete;
  UtcTimeZone& operator=(const UtcTimeZone&) = delete;

private:
  // Empty means TZ was unset, which differs from TZ set to an empty text: the first is restored by
  // unsetenv, the second by setenv.
  std::optional<std::string> m_previous;
};

// The persistent data folder of the run while it lives, the process's
// afterwards; the stores that read it are forgotten at both ends so that
// each reads its own folder.
class DataFolder {
public:
  // The previous folder is read in the initialiser, before the body replaces it; the other way
  // round the destructor would restore the run's own folder.
  explicit DataFolder(const std::string& folder) : m_previous(platform::Paths::PersistentDataFolder()) {
    // An empty name leaves the current folder in place, but the stores are forgotten all the same.
    if (!folder.empty()) platform::Paths::SetPersistentDataFolder(folder);
    Forget();
  }
  ~DataFolder() {
    Forget();
    platform::Paths::SetPersistentDataFolder(m_previous);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

private:
  // Drops what the stores hold in memory, so that their next use starts from the folder set by
  // then. A new store that caches data from the persistent folder belongs in this list too.
  static void Forget() {
    Progression::DropInstance();
    JsonPlayerPrefs::DropInstance();
    GameSettings::Reset();
  }
  std::string m_previous;
};

// The name of the object's runtime class as the type registry knows it, for the printed lines: "-"
// for no object, "?" for a class that is not registered.
std::string TypeNameOf(const platform::Reflectable* object) {
  if (object == nullptr) return "-";
  const platform::ClassInfo* info = platform::TypeRegistry::Global().FindClass(std::type_index(typeid(*object)));
  return info != nullptr ? info->Name() : std::string("?");
}

// The switch has no default, so a compiler can warn when a new enumerator is not handled; a value
// outside the three gives "?".
const char* SuccessWord(LevelObjective::Success s) {
  switch (s) {
    case LevelObjective::Success::UNDEFINED: return "open";
    case LevelObjective::Success::WON: return "won";
    case LevelObjective::Success::LOST: return "lost";
  }
  return "?";
}

// A text on one line: line breaks become blanks.
std::string OneLine(std::string text) {
  // Blanks are trimmed after the replacement, so a closing line break vanishes as well: "a\nb\n"
  // becomes "a b". Leading blanks stay.
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Every pair of the tree, parents before their sub pairs.
void CollectPairs(const std::vector<Ptr<ScenarioConditionEventPair>>& pairs,
                  std::vector<Ptr<ScenarioConditionEventPair>>& all) {
  // Depth first: a pair A with the sub pairs A1 and A2, followed by B, gives A, A1, A2, B. Missing
  // pairs are skipped, so the result holds no null and WatchPairs may dereference each entry.
  for (const auto& pair : pairs) {
    if (!pair) continue;
    all.push_back(pair);
    CollectPairs(pair->SubConditionEventPairs(), all);
  }
}

// The scenario's ID of the pack list (in list order), the pack holding it.
struct PackChoice {
  Ptr<::ScenarioPack> pack;
  std::string scenarioID;
};

// Finds the wanted scenario ID, or the first non-empty ID of the list when none is wanted. When
// several packs name the same ID, the first one wins. The known IDs are appended to the second
// argument for the caller's error message.
std::optional<PackChoice> ChoosePack(const std::string& wanted, std::vector<std::string>& known) {
  std::optional<PackChoice> found;
  for (const auto& container : DataFiles::Instance().ScenarioPackContainers) {
    if (!container) continue;
    for (const auto& pack : container->Packs()) {
      if (!pack) continue;
      for (const Str& id : pack->ScenarioIDs()) {
        const std::string text = platform::TextOf(id);
        if (text.empty()) continue;
        known.push_back(text);
        // The loops go on after a hit so that the list of known IDs is complete.
        if (!found && (wanted.empty() || wanted == text)) found = PackChoice{pack, text};
      }
    }
  }
  return found;
}

// Every file below the folder, named from it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
  // A folder that is missing or cannot be read gives an empty list, since the error code overloads
  // are used instead of the throwing ones.
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(std::filesystem::relative(it->path(), folder, ec).generic_string());
  }
  // The order in which a directory is iterated is unspecified; sorting keeps the printed list the
  // same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The player's doctor playing the course of one patient: the orders of
// courses/<case>.txt at their seconds counted from the second the patient
// lies in its bed, as the headless player plays them.
struct Course {
  std::string patientID;
  std::string caseName;
  // The patient can leave the scene while its course is still kept, so each use asks the handle
  // and skips a null.
  platform::engine::Handle<PatientController> controller;
  // Null until WatchBeds has found the patient in its bed; being set also marks the course as
  // already begun.
  std::unique_ptr<PatientPlay> play;
  std::vector<PlayerOrder> orders;
  // Index of the first order not yet applied; the orders before it are done.
  std::size_t next = 0;
  // Game second the orders count from, -1 until the patient is bedded. With 120 here, an order at
  // second 30 is due at game second 150.
  int inBedSince = -1;
  // Set at the first order that comes due, so that the take-over is booked once.
  bool attending = false;
  // Set when an order reports a transfer; from then on no further order is applied and no new
  // course is begun for this patient.
  bool departed = false;
};

// The whole run once the content is booted and the scene is built.
class Run {
public:
  // The options, stream, scene and content are kept as references and must outlive the run;
  // RunScenario declares them before it.
  Run(const ScenarioOptions& options, std::ostream& out, PlayScene& scene, const PlayContent& content)
      : m_options(options), m_out(out), m_scene(scene), m_content(content), m_log(out, scene) {
    m_log.FollowClock(&scene.Clock());
  }
  // The handlers capture this, so they have to be gone before the object is. An ID of 0 means the
  // listener was never added, which happens when Listen was not called.
  ~Run() {
    using platform::engine::Signals;
    if (m_scoreListener != 0) Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().RemoveListener(m_scoreListener);
    if (m_stopListener != 0)
      Signals::Get<ScenarioManager::SignalInfo_ScenarioStopped>().RemoveListener(m_stopListener);
    if (m_startListener != 0)
      Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().RemoveListener(m_startListener);
    if (m_endListening) EventManager::RemoveListener<engineEvents::EndScenario>(m_endListener);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Lines begun here go to the ward log directly and do not pass through the holding that Print
  // applies.
  std::ostream& Line() { return m_log.Line(); }
  // One event line; while an order is applied, the lines it causes (its
  // score entry, its payment) are held and follow the order's line.
  void Print(const std::string& kind, const std::string& text, const std::vector<std::string>& more = {}) {
    // Short kinds are filled up to eight characters so that the texts line up: "pair" gets four
    // blanks. Longer ones such as "objective" are left whole, because resize would cut them.
    std::string padded = kind;
    if (padded.size() < 8) padded.resize(8, ' ');
    std::ostringstream line;
    line << Stamp(m_log.Time()) << padded << " " << OneLine(text) << "\n";
    for (const std::string& l : more) line << "              " << l << "\n";
    if (m_holding)
      m_held += line.str();
    else
      m_out << line.str();
  }
  // Between Hold and Release, Print collects its lines in m_held. The two calls do not nest: one
  // Release ends the holding.
  void Hold() { m_holding = true; }
  // With nothing held this writes nothing, so it may also be called when no holding is going on,
  // as the failure path of ApplyOrders may do.
  void Release() {
    m_holding = false;
    m_out << m_held;
    m_held.clear();
  }

  // Listens to the scenario's signals, the ledger, the patients' actions,
  // the budget and the end event.
  void Listen() {
    using platform::engine::Signals;
    // The action log prints through Print, so its lines are held back during an order like the
    // score lines.
    m_actions = std::make_unique<ActionLog>(
        [this](const std::string& kind, const std::string& text, const std::vector<std::string>& more) {
          Print(kind, text, more);
        });
    // Negative points bring their own minus sign, so a plus is added from zero upwards: 100 prints
    // as "+100", 0 as "+0".
    m_scoreListener = Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
        [this](const ScoreManager::GameScoreData& entry) {
          std::ostringstream text;
          text << (entry.Points >= 0 ? "+" : "") << entry.Points << "  " << OneLine(entry.Text);
          Print("score", text.str());
        });
    // This line appears when Listen has run before StartScenario, which is the order RunScenario
    // keeps.
    m_startListener = Signals::Get<ScenarioManager::SignalInfo_ScenarioStarted>().AddListener(
        [this](const Ptr<ScenarioData>& s) { Print("scenario", "started \"" + platform::TextOf(s->ID()) + "\""); });
    // The outcome is taken from the manager at the moment of the stop and stored for Summary; with
    // no current manager it counts as lost.
    m_stopListener = Signals::Get<ScenarioManager::SignalInfo_ScenarioStopped>().AddListener(
        [this](const Ptr<ScenarioData>& s) {
          const ScenarioManager* manager = ScenarioManager::Current();
          const bool won = manager != nullptr && manager->Won();
          m_stopped = true;
          m_won = won;
          m_stoppedAt = m_scene.Clock().TimeStamp();
          // The objective test that asked for the stop comes first.
          WatchObjectives();
          // From here on WatchObjectives returns at once, so the frame loop's own look prints no
          // objective after the line of the stop.
          m_watchObjectives = false;
          Print("scenario", "stopped \"" + platform::TextOf(s->ID()) + "\": " + (won ? "Won" : "lost"));
        });
    // The delegate is kept as a member because the same one is needed again to remove the
    // listener.
    m_endListener = BWKDelegate(
        [this](BWKEventArgs& e) {
          const auto* end = dynamic_cast<const engineEvents::EndScenario*>(&e);
          if (end == nullptr) return;
          // The event is copied, since Summary prints it long after the handler has returned.
          // Should several arrive, the last one counts.
          m_end = *end;
          m_endAt = m_scene.Clock().TimeStamp();
          std::ostringstream text;
          text << end->Score << " stars, \"" << platform::TextOf(end->Title) << "\": \""
               << OneLine(platform::TextOf(end->Text)) << "\"";
          Print("EndScenario", text.str());
        },
        "ScenarioRunEnd");
    EventManager::AddListener<engineEvents::EndScenario>(m_endListener);
    m_endListening = true;
  }

  // Must run before the scenario starts: the pairs and objectives are recorded in their first
  // state, and later looks print the differences from it.
  void WatchScenario(const Ptr<ScenarioData>& scenario) {
    m_scenario = scenario;
    CollectPairs(scenario->ScenarioActions, m_pairs);
    // m_fired runs parallel to m_pairs, index by index. Pairs whose condition is already processed
    // at this point are marked as fired and are therefore never printed.
    m_fired.assign(m_pairs.size(), false);
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
      m_fired[i] = m_pairs[i]->Condition() && m_pairs[i]->Condition()->Processed;
    m_objectives.assign(scenario->LevelObjectives().size(), LevelObjective::Success::UNDEFINED);
  }

  // The pairs that fired since the last look, in tree order.
  void WatchPairs() {
    // Called once a frame, so pairs that fire within the same frame are printed in tree order,
    // whatever order they fired in.
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
      const auto& pair = *m_pairs[i];
      // A pair without a condition is never reported as fired.
      if (m_fired[i] || !pair.Condition() || !pair.Condition()->Processed) continue;
      m_fired[i] = true;
      const std::string text = TypeNameOf(pair.Condition().get()) + " -> " + TypeNameOf(pair.Action().get()) +
                               "  (" + pair.GetInfo() + ")";
      Print("pair", text);
      // Kept as text for the summary's "ended by" line. When more than one pair with this action
      // fires, the one printed last is named, with the second at which it was noticed.
      if (dynamic_cast<const SA_EndScenario*>(pair.Action().get()) != nullptr) m_endPair = text;
      if (m_endPair == text) m_endPairAt = m_scene.Clock().TimeStamp();
    }
  }

  // The objectives whose test answers something new.
  void WatchObjectives() {
    // The tests run on the manager's interpreter, so without a manager or an interpreter there is
    // nothing to ask. The method is called both by the frame loop and by the stop handler.
    const ScenarioManager* manager = ScenarioManager::Current();
    if (manager == nullptr || !manager->interpreter || !m_scenario || !m_watchObjectives) return;
    const auto& objectives = m_scenario->LevelObjectives();
    // m_objectives was sized in WatchScenario; the second bound keeps the index inside it should
    // the scenario's list have grown since.
    for (std::size_t i = 0; i < objectives.size() && i < m_objectives.size(); ++i) {
      if (!objectives[i]) continue;
      LevelObjective::Success now = LevelObjective::Success::UNDEFINED;
      try {
        now = objectives[i]->Check(*manager->interpreter);
      } catch (const std::exception&) {
        // The poll itself reports a broken objective; the print skips it.
        continue;
      }
      // Each change of the answer is printed, also one back to open; the stored value is what the
      // next look compares with.
      if (now == m_objectives[i]) continue;
      Print("objective", platform::TextOf(objectives[i]->ID()) + " \"" + platform::TextOf(objectives[i]->Name()) +
                             "\": " + SuccessWord(m_objectives[i]) + " -> " + SuccessWord(now));
      m_objectives[i] = now;
    }
  }
  // The objectives are watched only while the scenario runs.
  void SetWatchObjectives(bool on) { m_watchObjectives = on; }

  // Arrivals: a patient has arrived once its spawn has finished.
  void WatchArrivals() {
    for (PatientController* p : Patients()) {
      const std::string id = PatientText(p);
      // A patient without Properties is not finished spawning; it is passed over without a course
      // and looked at again in the next frame. Known IDs are skipped, so an arrival is printed
      // once.
      if (m_courses.contains(id) || !p->Properties()) continue;
      Course& course = m_courses[id];
      course.patientID = id;
      course.controller = p;
      const Ptr<CaseData> data = p->CaseData();
      const Ptr<::Case>& c = p->Case();
      // Without a case or its info record the name stays empty; it later selects the order file in
      // WatchBeds.
      course.caseName = c && c->InfoData() ? platform::TextOf(c->InfoData()->FileName()) : std::string();
      Line() << "patient  " << id << " \"" << p->GetFullName() << "\" arrives, case \"" << course.caseName
             << "\", model " << (data ? platform::TextOf(data->ModelPath()) : std::string("-")) << "\n";
    }
    m_log.ListenToAll();
  }

  // Each patient lying in its bed gets its course; the failure text of a
  // course that cannot be read or played.
  std::optional<std::string> WatchBeds() {
    // Returns at the first failure and leaves the other courses untouched; the frame loop then
    // ends the run.
    for (auto& [id, course] : m_courses) {
      PatientController* p = course.controller.Get();
      if (p == nullptr || course.play || course.departed || p->Bed() == nullptr) continue;
      // Stamped before the orders are read, so it is the second at which the bed was noticed after
      // a frame.
      course.inBedSince = m_scene.Clock().TimeStamp();
      try {
        course.orders = DefaultOrders(m_options.contentFolder, course.caseName);
        // The sort is stable: orders given for the same second keep their sequence from the file.
        // ApplyOrders relies on ascending seconds, since it stops at the first order not yet due.
        std::stable_sort(course.orders.begin(), course.orders.end(),
                         [](const PlayerOrder& a, const PlayerOrder& b) { return a.second < b.second; });
        course.play = std::make_unique<PatientPlay>(*p, m_content, PlayersDoctor());
        course.play->SetRegistry(&m_scene.Registry());
        // The whole list goes through Check before the first order is applied, so an exception
        // from it ends the run at the bedding and not in the middle of the course.
        course.play->Check(course.orders);
        // The player's doctor attends the patient it plays from its bedding
        // on, so no colleague doctor takes it before the first order.
        p->SetAttendingDoctor(PlayersDoctor());
      } catch (const std::exception& e) {
        return "the course of \"" + course.caseName + "\": " + platform::ToInner(e)->MessageText();
      }
      Line() << "course   " << id << " in bed: " << course.orders.size() << " orders of courses/" << course.caseName
             << ".txt\n";
    }
    return std::nullopt;
  }

  // The orders due at game second ts (the clock's player timer, before the
  // patients' ticks of that second).
  void ApplyOrders(int ts) {
    // This runs inside a clock timer and cannot hand a failure to the frame loop directly; it
    // leaves the text in m_failure and does nothing more, until the loop picks it up after the
    // frame.
    if (m_failure) return;
    // The frame loop sets the log's time only after the frame, so it is set here for the lines
    // printed during it.
    m_log.SetTime(ts);
    // The map is sorted by patient ID, so orders of several patients due in the same second are
    // applied in the text order of their IDs.
    for (auto& [id, course] : m_courses) {
      PatientController* controller = course.controller.Get();
      if (!course.play || course.departed || controller == nullptr) continue;
      try {
        PatientPlay& patient = *course.play;
        const PatientData& p = *patient.Patient();
        // The comparison is "not later than" and not "equal", so orders whose second has already
        // gone by are caught up. In bed since 120 with orders at 0, 30 and 30, a call with 150
        // applies both later ones in file order, and the first one too if it is still waiting. A
        // transfer ends the loop even when more orders are due.
        for (; !course.departed && course.next < course.orders.size() &&
               course.inBedSince + course.orders[course.next].second <= ts;
             ++course.next) {
          const PlayerOrder& order = course.orders[course.next];
          // Comes before Hold, so the score line of the take-over stands ahead of the order's
          // line. Without a ledger no points are booked, but the flag is set anyway.
          if (!course.attending) {
            course.attending = true;
            controller->SetAttendingDoctor(PlayersDoctor());
            if (ScoreManager* ledger = m_scene.Ledger())
              ledger->AddPatientScore(controller, controller->Patient() + kTakenOver, kTakeOverPoints, false);
          }
          Hold();
          const OrderOutcome o = patient.Apply(order, ts);
          std::ostringstream text;
          text << id << " " << OrderKindWord(order.kind) << " " << order.id;
          if (!o.name.empty()) text << " \"" << o.name << "\"";
          if (o.action) {
            text << ": " << (o.points >= 0 ? "+" : "") << o.points << " points";
            if (o.score && o.graded) text << ", " << CorrectnessWord(o.score->Correct());
          }
          // Holding is switched off without writing m_held yet: the order's line goes out first,
          // and the Release after it adds the lines the order caused.
          m_holding = false;
          Print("order", text.str());
          Release();
          // Questions in direct sequence form one anamnesis, even when their seconds differ. With
          // question, question, examination it is closed after the second question; the last order
          // of the course closes it too.
          const bool runEnds = course.next + 1 >= course.orders.size() ||
                               course.orders[course.next + 1].kind != OrderKind::Question;
          if (order.kind == OrderKind::Question && runEnds) {
            // The count is taken from the newest anamnesis of the history before CloseAnamnesis is
            // called.
            const std::size_t asked =
                p.History()->Anamnesis.empty() ? 0 : p.History()->Anamnesis.back()->Questions.size();
            // A null result means nothing was booked, and no line is printed.
            if (const Ptr<ScoreData> booked = patient.CloseAnamnesis())
              Print("anamnesis", id + " " + std::to_string(asked) + " questions, " +
                                     CorrectnessWord(booked->Correct()));
          }
          if (o.transferred) {
            course.departed = true;
            Departure(course, *controller);
          }
        }
      } catch (const std::exception& e) {
        // An exception may have come between Hold and Release; this writes the lines collected so
        // far and ends the holding, so that nothing printed later is swallowed.
        Release();
        m_failure = "the course of " + id + " failed: " + platform::ToInner(e)->MessageText();
        return;
      }
    }
  }

  // Prints where the patient went and how that was graded.
  void Departure(Course& course, PatientController& controller) {
    const ERHistory& stay = *controller.Patient_Data()->History();
    std::ostringstream text;
    text << course.patientID << " to \"" << platform::TextOf(stay.TransferTo) << "\"";
    // Searched from the newest entry backwards, stopping at the first that belongs to a transfer
    // or a case completion; without one the line carries no grade.
    for (auto it = stay.Score.rbegin(); it != stay.Score.rend(); ++it) {
      const ScoreData& entry = **it;
      if (entry.ActionType() != ActionTypes::Transfer && entry.ActionType() != ActionTypes::CaseComplete) continue;
      text << ", " << CorrectnessWord(entry.Correct());
      break;
    }
    Print("departure", text.str());
  }

  // The run's end is near: nothing more is applied.
  const std::optional<std::string>& Failure() const { return m_failure; }

  // Works for a run that never reached its end as well: a missing ledger, budget or sheet prints
  // as 0 or as a text of its own.
  void Summary(const std::string& outFolder) {
    const ScoreManager* ledger = m_scene.Ledger();
    m_out << "\nEnd of the scenario run at game second " << m_scene.Clock().TimeStamp() << ".\n";
    m_out << "result:   " << (m_stopped ? (m_won ? "Won" : "lost") : "not stopped");
    if (m_stopped) m_out << " at game second " << m_stoppedAt;
    m_out << "\n";
    if (!m_endPair.empty()) m_out << "ended by: " << m_endPair << " at game second " << m_endPairAt << "\n";
    m_out << "score:    " << (ledger != nullptr ? ledger->CurrentScore() : 0) << ", points "
          << (ledger != nullptr ? ledger->GetPoints() : 0) << "\n";
    const BudgetManager* budget = m_scene.Budget();
    m_out << "budget:   " << (budget != nullptr ? budget->CurrentBudget() : 0) << "\n";
    if (m_end)
      m_out << "stars:    " << m_end->Score << " (EndScenario at game second " << m_endAt << ")";
    else
      m_out << "stars:    none (no EndScenario)";
    const auto defaultScore = GameStateManager::GetDefaultScenarioScore();
    m_out << ", default score " << (defaultScore ? defaultScore->Score : 0) << "\n";
    const FinishedCasesManager* finished = m_scene.FinishedCases();
    m_out << "finished patients: " << (finished != nullptr ? finished->FinishedCases.size() : 0) << "\n";
    if (finished != nullptr) {
      for (const Ptr<CaseData>& c : finished->FinishedCases) {
        if (!c) continue;
        const Ptr<PatientData>& p = c->Patient();
        m_out << "  " << (p ? platform::TextOf(p->PatientID()) + " \"" + platform::TextOf(p->FirstName()) + " " +
                                  platform::TextOf(p->LastName()) + "\""
                            : std::string("-"))
              << ", released at " << c->TimeOfRelease();
        const Ptr<CaseResultData> sheet = c->CaseResult();
        if (sheet) {
          // A category without a rating counts as 0 stars.
          const auto stars = [](const Ptr<StarRatingData>& r) { return r ? r->Points() : 0; };
          m_out << ": anamnesis " << stars(sheet->AnamnesisScore()) << ", physical examination "
                << stars(sheet->PhysicalExamScore()) << ", diagnosis " << stars(sheet->DiagnosisScore())
                << ", transfer " << stars(sheet->TransferScore()) << ", case completed "
                << stars(sheet->CaseCompletedScore());
        } else {
          m_out << ": no ratings";
        }
        m_out << "\n";
      }
    }
    const ProgressionData& progress = Progression::Instance().Data();
    m_out << "progression: last selected pack " << platform::TextOf(progress.LastSelectedScenarioPackID) << "\n";
    for (const auto& pack : progress.ScenarioProgression) {
      if (!pack) continue;
      m_out << "  pack " << platform::TextOf(pack->ScenarioPackID) << ":";
      for (const auto& score : pack->ScenarioScores) {
        if (!score) continue;
        m_out << " " << platform::TextOf(score->ScenarioID) << " " << (score->Unlocked ? "unlocked" : "locked")
              << " score " << platform::num::FormatGeneral(score->Score);
      }
      m_out << "\n";
    }
    m_out << "files written:\n";
    // Lists what the folder holds now, so files left there by earlier runs into the same folder
    // appear too.
    for (const std::string& file : FilesBelow(outFolder)) m_out << "  " << file << "\n";
  }

  bool Stopped() const { return m_stopped; }
  WardLog& Log() { return m_log; }

private:
  // The player's doctor the scene's doctor registry knows; none before the
  // doctor made from the scenario's template has started.
  DoctorController* PlayersDoctor() const {
    const DoctorManager* doctors = m_scene.Doctors();
    return doctors != nullptr ? doctors->GetPlayer() : nullptr;
  }

  // Refers to the copy in RunScenario whose empty folders have been filled in, not to the options
  // the caller passed.
  const ScenarioOptions& m_options;
  std::ostream& m_out;
  PlayScene& m_scene;
  const PlayContent& m_content;
  WardLog m_log;
  Ptr<ScenarioData> m_scenario;
  std::vector<Ptr<ScenarioConditionEventPair>> m_pairs;
  std::vector<bool> m_fired;
  std::vector<LevelObjective::Success> m_objectives;
  bool m_watchObjectives = false;
  // The courses stay in the map after a patient has left, which is how a known ID is recognised.
  // References to its entries remain valid when others are added.
  std::map<std::string, Course> m_courses;
  std::optional<std::string> m_failure;
  bool m_holding = false;
  std::string m_held;
  std::unique_ptr<ActionLog> m_actions;
  platform::engine::SignalListenerId m_scoreListener = 0;
  platform::engine::SignalListenerId m_startListener = 0;
  platform::engine::SignalListenerId m_stopListener = 0;
  BWKDelegate m_endListener;
  bool m_endListening = false;
  bool m_stopped = false;
  bool m_won = false;
  int m_stoppedAt = 0;
  std::optional<engineEvents::EndScenario> m_end;
  int m_endAt = 0;
  std::string m_endPair;
  int m_endPairAt = 0;
};

// Loads the scenario through the content loader (downloadable content,
// then the content folder's scenario files); null when it does not load.
Ptr<ScenarioData> LoadScenario(const std::string& id) {
  DataFiles& loader = DataFiles::Instance();
  // The slot is shared with the coroutine, which puts the scenario into it; if it puts nothing
  // there, the null inside is the answer.
  auto scenario = std::make_shared<Ptr<ScenarioData>>();
  const platform::engine::Coroutine load = loader.StartCoroutine(loader.LoadScenario(id, scenario));
  // The load advances with the engine's frames, so frames are stepped here until the coroutine has
  // ended.
  StepFrames([&] { return !load.IsRunning(); }, 60 * 60);
  return *scenario;
}

}  // namespace

// The report goes to the first stream, failures to the second. Once the setup object exists, each
// return goes through its Finish. The declaration order of the locals matters, as they are undone
// in reverse: run and scene go first, then the engine is reset, and after that the data folder,
// time zone and wall clock are restored.
int RunScenario(const ScenarioOptions& given, std::ostream& out, std::ostream& err) {
  ScenarioOptions options = given;
  if (options.contentFolder.empty()) options.contentFolder = platform::Paths::ContentFolder();
  // Resolved before DataFolder replaces the persistent folder, so an empty option means the folder
  // of the process.
  if (options.outFolder.empty()) options.outFolder = platform::Paths::PersistentDataFolder();
  {
    std::error_code ec;
    std::filesystem::create_directories(options.outFolder, ec);
    // An already existing folder is no error for create_directories, so the error code and a check
    // that it really is a folder decide together.
    if (ec || !std::filesystem::is_directory(options.outFolder, ec)) {
      err << "notaufnahme: " << options.outFolder << ": cannot make the folder\n";
      return 1;
    }
  }
  // Every date the run stamps, and the local time it is shown in.
  // The wall clock goes on by the frame step with every frame, so that the
  // report's real times follow the game.
  const platform::WallClock::TimePoint runStart{std::chrono::seconds(kRunWallClock)};
  // The scoped clock gives the former wall clock back on each way out of the function.
  platform::ScopedWallClock wallClock{runStart};
  constexpr long long kFramesPerSecond = 30;
  // Ties the wall clock to the game: if the scene's frame step were no longer a thirtieth of a
  // second, the two would drift apart, so the build stops instead.
  static_assert(PlayScene::kFrame * kFramesPerSecond == 1.0);
  const UtcTimeZone utc;
  const DataFolder data(options.outFolder);
  const SpawnRunSetup setup(options.seed, options.verbose, options.contentFolder, err);
  // A fresh logger; the game context the run makes has the game's script
  // bindings.
  BWKLogger::ResetStatics();
  ScriptHost::Install();
  ScenarioManager::ResetStatics();
  // QuitGame ends the run, not the process.
  const platform::engine::Engine::QuitProcessHook previousQuit =
      platform::engine::Engine::SetQuitProcessHook([] {});
  // A local object does the cleanup so that early returns are covered as well. The former quit
  // hook is put back last, after the engine's reset.
  struct ResetEngine {
    platform::engine::Engine::QuitProcessHook quit;
    ~ResetEngine() {
      platform::engine::Engine::Reset();
      ScenarioManager::ResetStatics();
      BWKLogger::ResetStatics();
      platform::engine::Engine::SetQuitProcessHook(std::move(quit));
    }
  } reset{previousQuit};

  if (!BootContent({})) {
    err << "notaufnahme: the content loader did not finish its start-up load\n";
    return setup.Finish(1, err);
  }
  {
    // The run writes its log and evaluation files; who and where are fixed.
    DataFiles& loader = DataFiles::Instance();
    loader.Config.EnableLogFiles = true;
    loader.Username = kRunUser;
    loader.HostName = kRunHost;
  }
  GlobalVariables::Instance()->SetEvaluation(true);

  std::vector<std::string> known;
  const std::optional<PackChoice> choice = ChoosePack(options.scenarioID, known);
  if (!choice) {
    // With no ID given, any named scenario would have been chosen; the other branch is therefore
    // reached only with an ID that is not in the list.
    if (known.empty()) {
      err << "notaufnahme: Downloadable/ScenarioPacks.json: the pack list names no scenario\n";
    } else {
      err << "notaufnahme: " << options.scenarioID << ": no scenario of the pack list has this ID; known:";
      for (const std::string& k : known) err << " " << k;
      err << "\n";
    }
    return setup.Finish(1, err);
  }
  // As the selection window: the pack is unlocked and selected.
  const ScenarioPackData packData(*choice->pack);
  // First use after DataFolder has dropped the old instance, so the progression is that of the
  // run's folder.
  Progression& progression = Progression::Instance();
  progression.UnlockScenarioPack(packData, true);
  progression.SetLastSelectedScenarioPack(packData.ID);
  const Ptr<ScenarioData> scenario = LoadScenario(choice->scenarioID);
  if (!scenario) {
    err << "notaufnahme: cannot load the scenario \"" << choice->scenarioID << "\"\n";
    return setup.Finish(1, err);
  }
  PlayContent content;
  try {
    content = LoadedContent();
  } catch (const std::exception& e) {
    err << "notaufnahme: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }

  // Registered before the manager gets the template's name and starts the scenario with it.
  RegisterPlayerDoctorTemplate();
  std::unique_ptr<PlayScene> scene;
  try {
    scene = PlayScene::Build(options.contentFolder, PlayScene::Models::Catalogue, PlayScene::Visitors::None);
  } catch (const std::exception& e) {
    err << "notaufnahme: cannot build the hospital: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }
  const HospitalLevel& level = scene->Level();
  // Patients need a place to appear and a place to walk to; without either the run would wait for
  // arrivals in vain, so it ends here.
  if (!level.moveTargetPatients || !level.patientSpawnPos) {
    err << "notaufnahme: " << kHospitalLevelFile << ": the hospital has no \"arrivals\" (spawn place, reception)\n";
    return setup.Finish(1, err);
  }
  scene->AddScoreKeeping();
  scene->AddScenarioSpawner();
  auto* manager = GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  manager->doctorTemplate = kPlayerDoctorTemplate;

  Run run(options, out, *scene, content);
  // The front end's lines go through Print and are thus stamped, and held during an order, like
  // the others. It refers to the run, which is declared before it.
  PlayFrontEnd frontEnd([&run](const std::string& kind, const std::string& text) { run.Print(kind, text); });
  run.Listen();
  run.WatchScenario(scenario);
  out << "Scenario \"" << platform::TextOf(scenario->ID()) << "\" \"" << platform::TextOf(scenario->Name())
      << "\" of the pack \"" << platform::TextOf(packData.ID) << "\", at most " << options.seconds
      << " game seconds, seed " << options.seed << "\n";

  try {
    // The start happens inside this call, so signals it raises already reach the listeners added
    // above.
    manager->StartScenario(scenario);
  } catch (const std::exception& e) {
    err << "notaufnahme: the scenario's start script failed: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }
  run.SetWatchObjectives(true);
  // A first look right after the start prints objectives that are already decided before any frame
  // has run.
  run.WatchObjectives();
  // The doctor and the nurses stand from the start; beds and seats are
  // printed as they change from here on.
  run.Log().Settle();
  // The player's orders of a second come before the patients' ticks of
  // that second: their timer is on the clock first.
  scene->Clock().AddTimer(GameObject::Create("Player"), 0, 1, [&run](std::int32_t ts) {
    run.ApplyOrders(ts);
    return TimeManager::CONTINUE;
  });
  ScriptedTriage triage(scene->Registry(), level);
  // A bound in frames in case the game clock falls behind or stands still. For 600 seconds it is
  // 30 * 600 + 3000 = 21000 frames, 100 seconds more than a steadily running clock needs.
  const long long frameCap = 30LL * options.seconds + 3000;
  std::optional<std::string> failure;
  for (long long frame = 0; frame < frameCap; ++frame) {
    // A stopped scenario alone does not end the loop: frames go on until the front end has also
    // been asked for its finished menu.
    if (run.Stopped() && frontEnd.FinishedMenuAsked()) break;
    if (scene->Clock().TimeStamp() >= options.seconds) break;
    // Computed afresh from the frame number, multiplying before dividing, so rounding does not add
    // up: frame 0 gives 33333333 ns, frame 29 exactly one second. It is set before the frame so
    // that dates stamped during it already show its time.
    wallClock.Set(runStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                 std::chrono::nanoseconds((frame + 1) * 1000000000LL / kFramesPerSecond)));
    // The game's own work happens here, including the orders applied through the player's timer;
    // the looks below report what it changed.
    PlayScene::Frame();
    const int now = scene->Clock().TimeStamp();
    run.Log().SetTime(now);
    run.WatchArrivals();
    run.Log().Watch();
    run.WatchPairs();
    // The objectives as the poll finds them, up to the stop.
    run.WatchObjectives();
    // Triage acts after the frame's changes are printed. The second Watch shows the effect of its
    // placement right below its line.
    if (const auto made = triage.Tick(now)) {
      run.Line() << "triage   " << PatientText(made->patient) << " -> " << SpotText(*made->spot) << "\n";
      run.Log().Watch();
    }
    // The first failure is kept. One from a bedding in this frame goes before one that ApplyOrders
    // stored.
    if (!failure) failure = run.WatchBeds();
    if (!failure && run.Failure()) failure = run.Failure();
    if (failure) break;
  }
  // A failed course ends the run without the game's quit and without a summary.
  if (failure) {
    err << "notaufnahme: " << *failure << "\n";
    return setup.Finish(1, err);
  }
  // The game's quit: the evaluation files are written.
  if (GameStateManager* states = GameStateManager::Instance()) states->QuitGame();
  // Comes after the quit, so the list of files includes the evaluation files written by it.
  run.Summary(options.outFolder);
  return setup.Finish(0, err);
}

}  // namespace play
