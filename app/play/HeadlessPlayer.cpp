#include "app/play/HeadlessPlayer.h"

#include <algorithm>
#include <exception>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/play/PatientPlay.h"
#include "app/play/PlayDoctor.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayScene.h"
#include "app/play/RunSetup.h"
#include "app/play/WardLog.h"
#include "baselib/TimeManager.h"
#include "care/BudgetManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/CaseResultData.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/ScoreManager.h"
#include "hospital/Bed.h"
#include "hospital/Exit.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/BedParking.h"
#include "hospital/HospitalLevel.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/engine/Engine.h"
#include "platform/core/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Interpreter.h"

namespace play {

namespace {

// The overview tab's booking when the player's doctor takes a patient over.
constexpr const char* kTakenOver = " übernommen.";
constexpr std::int32_t kTakeOverPoints = 100;

const char* SkinWord(SkinColors c) {
  switch (c) {
    case SkinColors::Unchanged: return "Unchanged";
    case SkinColors::Normal: return "Normal";
    case SkinColors::Pale: return "Pale";
    case SkinColors::Icteric: return "Icteric";
  }
  return "?";
}

// Prints what the case engine says while one patient plays.
class Printer {
public:
  // The lines are stamped with the clock's second as it is when they are
  // printed.
  Printer(std::ostream& out, PatientPlay& patient, const TimeManager& clock)
      : m_out(out), m_patient(patient), m_clock(clock) {}
  ~Printer() {
    if (m_ledgerListener != 0)
      platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().RemoveListener(m_ledgerListener);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Every entry of the score ledger (points the patient credits, the menu's
  // bookings) as it is added.
  void WatchLedger() {
    m_ledgerListener = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
        [this](const ScoreManager::GameScoreData& entry) {
          std::ostringstream line;
          line << Stamp(Now()) << "score    " << (entry.Points >= 0 ? "+" : "") << entry.Points << "  "
               << Indented(entry.Text) << "\n";
          // What an order books is printed after the order.
          if (m_holding)
            m_held += line.str();
          else
            m_out << line.str();
        });
  }

  // The ledger entries, actions and budget changes from here to the
  // order's printing follow its lines.
  void BeginOrder() { m_holding = true; }

  // One line of the action log (kind, text, further lines indented).
  void Emit(const std::string& kind, const std::string& text, const std::vector<std::string>& more) {
    std::string padded = kind;
    if (padded.size() < 8) padded.resize(8, ' ');
    std::ostringstream line;
    line << Stamp(Now()) << padded << " " << text << "\n";
    for (const std::string& l : more) line << "              " << l << "\n";
    if (m_holding)
      m_held += line.str();
    else
      m_out << line.str();
  }

  // Listens to every machine and to the patient events after the patient's
  // own handlers, which stay in place.
  void Attach() {
    StateLogic& engine = m_patient.Engine();
    for (const auto& machine : engine.StateMachines()) {
      const std::string name = machine->ID;
      machine->StateChanged = [this, name, before = machine->StateChanged](const Ptr<StateData>& state,
                                                                            const Ptr<TransitionData>& t) {
        if (before) before(state, t);
        StateEntered(name, state, t);
      };
    }
    engine.SetPatientEvent([this, before = engine.PatientEvent()](SM_PatientState e) {
      if (before) before(e);
      PatientEvent(e);
    });
  }

  int Now() const { return m_clock.TimeStamp(); }

  void StateEntered(const std::string& machine, const Ptr<StateData>& state, const Ptr<TransitionData>& t) {
    m_out << Stamp(Now()) << "state    " << machine << " -> " << platform::TextOf(state->Name());
    if (t) {
      m_out << "  (transition " << platform::TextOf(t->ID());
      if (!platform::IsNullOrEmpty(t->Name())) m_out << " \"" << *t->Name() << "\"";
      m_out << ")";
    }
    if (state->IsEndState) m_out << "  [end state]";
    if (state->Dead()) m_out << "  [dead]";
    m_out << "\n";
    // The game shows a state's extra points when the doctor is at the bed.
    if (const Ptr<ExtraPoints>& extra = state->ExtraPoints(); extra && extra->Points() != 0) {
      m_out << Stamp(Now()) << "extra    " << (extra->Points() > 0 ? "+" : "") << extra->Points() << " points  "
            << Indented(m_patient.ScriptInterpreter().ParseString(extra->Text(), true)) << "\n";
    }
  }

  void PatientEvent(SM_PatientState e) {
    PatientData& p = *m_patient.Patient();
    m_out << Stamp(Now()) << "event    " << SM_PatientStateName(e);
    switch (e) {
      case SM_PatientState::Consciousness: m_out << (p.IsConcious() ? ": conscious" : ": unconscious"); break;
      case SM_PatientState::SkinColor: m_out << ": " << SkinWord(p.SkinColor()); break;
      case SM_PatientState::Dead:
        m_out << ": the patient died";
        break;
    }
    m_out << "\n";
  }

  // The bed the patient lies in, once it is linked.
  void WatchBed() {
    const ::Bed* bed = m_patient.Controller().Bed();
    if (bed == m_bed) return;
    m_bed = bed;
    if (bed == nullptr) {
      m_out << Stamp(Now()) << "bed      left the bed\n";
      return;
    }
    const Room* room = m_patient.Controller().CurrentRoom();
    m_out << Stamp(Now()) << "bed      \"" << bed->GetGameObject()->Name() << "\"";
    if (room != nullptr) m_out << " in " << room->RoomName;
    m_out << "\n";
  }

  void DrainMessages() {
    NotificationQueue& queue = *m_patient.Engine().OpenNotifications();
    while (!queue.empty()) {
      const Ptr<NotificationData> note = queue.front();
      queue.pop_front();
      if (note) m_out << Stamp(Now()) << "message  " << Indented(platform::TextOf(note->Text())) << "\n";
    }
  }

  void Order(const PlayerOrder& order, const OrderOutcome& o) {
    m_out << Stamp(Now()) << "order    " << OrderKindWord(order.kind) << " " << order.id;
    if (!o.name.empty()) m_out << " \"" << o.name << "\"";
    m_out << "\n";
    for (const std::string& line : ResultLines(o.text)) m_out << "              " << line << "\n";
    m_holding = false;
    m_out << m_held;
    m_held.clear();
    // Questions, diagnoses and transfers score through the ledger.
    if (!o.action) return;
    m_out << Stamp(Now()) << "points   " << (o.points >= 0 ? "+" : "") << o.points;
    if (o.score && o.graded) m_out << ", " << CorrectnessWord(o.score->Correct());
    if (o.score) m_out << "  (score entry \"" << platform::TextOf(o.score->Info()) << "\")";
    m_out << "\n";
    m_points += o.points;
  }

  // The end of a run of questions: the anamnesis tab's score entry.
  void Anamnesis(const ScoreData& entry, std::size_t questions) {
    m_out << Stamp(Now()) << "anamnesis " << questions << (questions == 1 ? " question" : " questions") << ", "
          << CorrectnessWord(entry.Correct()) << "  (score entry \"" << platform::TextOf(entry.Info()) << "\")\n";
  }

  // What the departure left: the exit's score entry, the finished case's
  // sheet with its ratings, and the debrief of the correct procedure.
  void Departure(PatientController& controller, const FinishedCasesManager* finished) {
    const Ptr<PatientData> data = controller.Patient_Data();
    const ERHistory& stay = *data->History();
    m_out << Stamp(Now()) << "departure \"" << platform::TextOf(stay.TransferTo) << "\"";
    for (auto it = stay.Score.rbegin(); it != stay.Score.rend(); ++it) {
      const ScoreData& entry = **it;
      if (entry.ActionType() != ActionTypes::Transfer && entry.ActionType() != ActionTypes::CaseComplete) continue;
      m_out << ", " << CorrectnessWord(entry.Correct()) << "  (score entry \"" << platform::TextOf(entry.Info())
            << "\" at " << entry.StartTime() << ")";
      break;
    }
    m_out << "\n";
    const Ptr<CaseData> sheetCase =
        finished != nullptr && !finished->FinishedCases.empty() ? finished->FinishedCases.back() : nullptr;
    const Ptr<CaseResultData> sheet = sheetCase ? sheetCase->CaseResult() : nullptr;
    if (sheet) {
      const auto stars = [](const Ptr<StarRatingData>& r) { return r ? r->Points() : 0; };
      m_out << Stamp(Now()) << "released at " << sheetCase->TimeOfRelease() << ", case "
            << (sheet->CaseFinished() ? "finished" : "not finished") << "\n";
      m_out << Stamp(Now()) << "ratings  anamnesis " << stars(sheet->AnamnesisScore()) << ", physical examination "
            << stars(sheet->PhysicalExamScore()) << ", diagnosis " << stars(sheet->DiagnosisScore())
            << ", transfer " << stars(sheet->TransferScore()) << ", case completed "
            << stars(sheet->CaseCompletedScore()) << "\n";
    } else {
      m_out << Stamp(Now()) << "ratings  none (the finished cases hold no sheet of the case)\n";
    }
    if (Exit* exit = Exit::Find()) {
      m_out << Stamp(Now()) << "Solve    " << Indented(exit->DisplayCorrectActions(&controller)) << "\n";
    }
  }

  int Points() const { return m_points; }

private:
  std::ostream& m_out;
  PatientPlay& m_patient;
  const TimeManager& m_clock;
  int m_points = 0;
  const ::Bed* m_bed = nullptr;
  platform::engine::SignalListenerId m_ledgerListener = 0;
  bool m_holding = false;
  std::string m_held;
};

}  // namespace

int PlayCase(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  const RunSetup setup(options.seed, options.verbose, options.contentFolder, err);
  // The engine goes back to its start after the run (its objects, the
  // loader and its decoding workers).
  struct ResetEngine {
    ~ResetEngine() { platform::engine::Engine::Reset(); }
  } reset;
  if (!BootContent({})) {
    err << "notaufnahme: the content loader did not finish its start-up load\n";
    return setup.Finish(1, err);
  }
  PlayContent content;
  Case prototype;
  try {
    content = LoadedContent();
    prototype = LoadCaseSource(options.contentFolder, options.caseName);
  } catch (const std::exception& e) {
    // The message names the file and the position; the rest of the error's
    // text (raise places) says nothing to a case author.
    err << "notaufnahme: cannot load the case \"" << options.caseName << "\": " << platform::ToInner(e)->MessageText()
        << "\n";
    return setup.Finish(1, err);
  }
  return setup.Finish(PlayPrototype(options, content, prototype, out, err), err);
}

int PlayPrototype(const PlayOptions& options, const PlayContent& content, const Case& prototype, std::ostream& out,
                  std::ostream& err) {
  std::vector<PlayerOrder> orders = options.orders;
  std::stable_sort(orders.begin(), orders.end(),
                   [](const PlayerOrder& a, const PlayerOrder& b) { return a.second < b.second; });

  std::unique_ptr<PlayScene> scene;
  try {
    scene = PlayScene::Build(options.contentFolder);
  } catch (const std::exception& e) {
    err << "notaufnahme: cannot build the hospital: " << platform::ToInner(e)->MessageText() << "\n";
    return 1;
  }
  TreatmentRoom* room = scene->Level().treatmentRooms.empty() ? nullptr : scene->Level().treatmentRooms.front().Get();
  const std::vector<BedParking*> spots = room != nullptr ? room->BedSpots() : std::vector<BedParking*>{};
  if (spots.empty()) {
    err << "notaufnahme: " << kHospitalLevelFile << ": the hospital has no treatment room with a bed spot\n";
    return 1;
  }
  BedParking* spot = spots.front();
  PlayDoctor& doctor = scene->AddPlayer();

  try {
    // The player's orders of a second come before the patient's tick of
    // that second: their timer is on the clock first.
    std::size_t next = 0;
    std::function<void(int)> applyOrders;
    scene->Clock().AddTimer(platform::engine::GameObject::Create("Player"), 0, 1, [&](std::int32_t ts) {
      if (applyOrders) applyOrders(ts);
      return TimeManager::CONTINUE;
    });
    scene->StartRunning();
    // The patient comes in where a leaving bed is backed to, a few steps
    // from its spot.
    const platform::engine::GameObject* entry = spot->BackUpPos.Get();
    PatientController* controller = scene->MakePatient(
        prototype, content, "Patient_1", (entry != nullptr ? entry->GetTransform() : spot->GetTransform())->Position());
    controller->StartStateMachine(false);
    PatientPlay patient(*controller, content, doctor.Character());
    patient.SetRegistry(&scene->Registry());
    // Every order names something the catalogue (or the case) knows before
    // anything is printed.
    patient.Check(orders);
    const PatientData& p = *patient.Patient();
    out << "Case \"" << platform::TextOf(patient.CaseCopy().CaseData()->Name()) << "\", " << options.seconds
        << " game seconds, " << orders.size() << " orders, seed " << options.seed << "\n";
    out << "Patient " << p.ToString() << ", triage category " << p.MTS() << "\n";
    if (!platform::IsNullOrEmpty(p.ShortInfo()))
      out << "         " << Indented(platform::TextOf(p.ShortInfo())) << "\n";

    Printer printer(out, patient, scene->Clock());
    ActionLog actions([&printer](const std::string& kind, const std::string& text,
                                 const std::vector<std::string>& more) { printer.Emit(kind, text, more); });
    // The player's budget before anything is ordered: a credit of what the
    // scene's budget (0) lacks.
    if (BudgetManager* budget = scene->Budget(); budget != nullptr && budget->CurrentBudget() != options.budget)
      budget->IncreaseBudget(options.budget - budget->CurrentBudget());
    const int start = scene->Clock().TimeStamp();
    // The start states were entered while the engine was built, before any
    // handler could listen; list them from the machines.
    std::vector<std::shared_ptr<StateMachine>> machines = patient.Engine().StateMachines();
    std::rotate(machines.rbegin(), machines.rbegin() + 1, machines.rend());  // the main machine first
    for (const auto& machine : machines) {
      if (const Ptr<StateData> s = machine->CurrentState())
        out << Stamp(start) << "state    " << machine->ID << " -> " << platform::TextOf(s->Name()) << "  (start)\n";
    }
    printer.DrainMessages();
    printer.Attach();
    printer.WatchLedger();
    // The patient walks the step to its spot's bed and lies down.
    scene->Registry().AssignToBed(controller, room, spot->BedName);

    // The orders' seconds count from the second the patient lies in its
    // bed. Before the first order the player's doctor takes the patient
    // over, as the overview tab does. An order the catalogue does not know
    // ends the run (the clock would log it and go on); so does a transfer
    // the exit takes.
    int inBedSince = -1;
    bool attending = false;
    bool departed = false;
    std::exception_ptr refused;
    applyOrders = [&](int ts) {
      if (departed || inBedSince < 0) return;
      try {
        for (; !departed && next < orders.size() && inBedSince + orders[next].second <= ts; ++next) {
          if (!attending) {
            attending = true;
            controller->SetAttendingDoctor(doctor.Character());
            if (ScoreManager* ledger = scene->Ledger())
              ledger->AddPatientScore(controller, controller->Patient() + kTakenOver, kTakeOverPoints, false);
          }
          printer.BeginOrder();
          const OrderOutcome outcome = patient.Apply(orders[next], ts);
          printer.Order(orders[next], outcome);
          // A run of questions is one opening of the anamnesis tab; it
          // closes before the next order of another kind (or at the end).
          const bool runEnds = next + 1 >= orders.size() || orders[next + 1].kind != OrderKind::Question;
          if (orders[next].kind == OrderKind::Question && runEnds) {
            const std::size_t asked = p.History()->Anamnesis.empty() ? 0 : p.History()->Anamnesis.back()->Questions.size();
            if (const Ptr<ScoreData> booked = patient.CloseAnamnesis()) printer.Anamnesis(*booked, asked);
          }
          if (outcome.transferred) {
            departed = true;
            printer.Departure(*controller, scene->FinishedCases());
          }
        }
      } catch (const std::exception&) {
        refused = std::current_exception();
      }
    };
    while (!refused && !departed && scene->Clock().TimeStamp() < options.seconds) {
      PlayScene::Frame();
      printer.WatchBed();
      if (inBedSince < 0 && controller->Bed() != nullptr) inBedSince = scene->Clock().TimeStamp();
      printer.DrainMessages();
    }
    applyOrders = nullptr;
    if (refused) std::rethrow_exception(refused);
    const int end = scene->Clock().TimeStamp();
    for (; next < orders.size(); ++next)
      out << "(order " << ToString(orders[next]) << (departed ? " comes after the departure)\n" : " lies beyond the run)\n");

    out << "\nFinal state after " << end << " game seconds:\n";
    out << patient.Engine().StateListing();
    out << "state machines " << (p.StateMachinesActive() ? "active" : "finished") << ", patient "
        << (p.Alive() == PatientData::AliveState::Alive ? "alive" : p.Alive() == PatientData::AliveState::Dead
                                                                        ? "dead"
                                                                        : "resuscitated")
        << (p.IsConcious() ? ", conscious" : ", unconscious") << "\n";
    out << "score entries " << p.History()->Score.size() << ", points " << printer.Points() << ", ledger "
        << (scene->Ledger() != nullptr ? scene->Ledger()->GetPoints() : 0) << "\n";
    // What the player's monitor shows: the case values with the patient's
    // drifting offsets, and its mood.
    out << "shown: heart rate " << controller->HeartRate() << ", blood pressure " << controller->BloodpressureSys()
        << "/" << controller->BloodpressureDia() << ", oxygen saturation " << controller->OxygenSaturation()
        << ", temperature " << platform::num::FormatGeneral(controller->Temperatur()) << ", mood "
        << platform::num::FormatGeneral(controller->Mood()) << "\n";
  } catch (const platform::ArgumentException& e) {
    err << "notaufnahme: " << e.MessageText() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "notaufnahme: the case engine failed: " << platform::ToInner(e)->MessageText() << "\n";
    return 1;
  }
  return 0;
}

std::vector<PlayerOrder> DefaultOrders(const std::string& contentFolder, const std::string& caseName) {
  return ReadCourse(contentFolder, caseName);
}

std::vector<PlayerOrder> DefaultOrders(const std::string& caseName) {
  return DefaultOrders(platform::Paths::ContentFolder(), caseName);
}

}  // namespace play
