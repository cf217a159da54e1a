#include "app/play/HeadlessPlayer.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/play/PatientPlay.h"
#include "app/play/PlayContent.h"
#include "app/play/RunSetup.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Interpreter.h"

namespace play {

namespace {

// "[  31] " for game second 31.
std::string Stamp(int ts) {
  std::ostringstream s;
  s << "[" << std::setw(4) << ts << "] ";
  return s.str();
}

// Continuation lines of a multi-line text are indented under the first.
std::string Indented(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += "              ";
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  return out;
}

// A result text as the case file shows it: a categorised text one category
// per line, any other text as it is.
std::vector<std::string> ResultLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.find('~') != std::string::npos) {
    for (const auto& pair : ActionResult::GetCategorisedResult(text))
      lines.push_back(platform::TextOf(pair->First()) + ": " + platform::TextOf(pair->Second()));
  } else if (!text.empty()) {
    lines.push_back(Indented(text));
  }
  return lines;
}

const char* CorrectnessWord(Correctness c) {
  switch (c) {
    case Correctness::Perfect: return "Perfect";
    case Correctness::Correct: return "Correct";
    case Correctness::Neutral: return "Neutral";
    case Correctness::Wrong: return "Wrong";
    case Correctness::VeryWrong: return "VeryWrong";
  }
  return "?";
}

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
  Printer(std::ostream& out, PatientPlay& patient) : m_out(out), m_patient(patient) {}

  void Attach() {
    StateLogic& engine = m_patient.Engine();
    for (const auto& machine : engine.StateMachines()) {
      const std::string name = machine->ID;
      machine->StateChanged = [this, name](const Ptr<StateData>& state, const Ptr<TransitionData>& t) {
        StateEntered(name, state, t);
      };
    }
    engine.SetPatientEvent([this](SM_PatientState e) { PatientEvent(e); });
  }

  void SetTime(int ts) { m_ts = ts; }

  void StateEntered(const std::string& machine, const Ptr<StateData>& state, const Ptr<TransitionData>& t) {
    m_out << Stamp(m_ts) << "state    " << machine << " -> " << platform::TextOf(state->Name());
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
      m_out << Stamp(m_ts) << "extra    " << (extra->Points() > 0 ? "+" : "") << extra->Points() << " points  "
            << Indented(m_patient.ScriptInterpreter().ParseString(extra->Text(), true)) << "\n";
    }
  }

  void PatientEvent(SM_PatientState e) {
    PatientData& p = *m_patient.Patient();
    m_out << Stamp(m_ts) << "event    " << SM_PatientStateName(e);
    switch (e) {
      case SM_PatientState::Consciousness: m_out << (p.IsConcious() ? ": conscious" : ": unconscious"); break;
      case SM_PatientState::SkinColor: m_out << ": " << SkinWord(p.SkinColor()); break;
      case SM_PatientState::Dead:
        // The game lets the patient die; the engine stops ticking it.
        p.SetAlive(PatientData::AliveState::Dead);
        m_out << ": the patient died";
        break;
    }
    m_out << "\n";
  }

  void DrainMessages() {
    NotificationQueue& queue = *m_patient.Engine().OpenNotifications();
    while (!queue.empty()) {
      const Ptr<NotificationData> note = queue.front();
      queue.pop_front();
      if (note) m_out << Stamp(m_ts) << "message  " << Indented(platform::TextOf(note->Text())) << "\n";
    }
  }

  void Order(const PlayerOrder& order, const OrderOutcome& o) {
    m_out << Stamp(m_ts) << "order    " << OrderKindWord(order.kind) << " " << order.id;
    if (!o.name.empty()) m_out << " \"" << o.name << "\"";
    m_out << "\n";
    for (const std::string& line : ResultLines(o.text)) m_out << "              " << line << "\n";
    m_out << Stamp(m_ts) << "points   " << (o.points >= 0 ? "+" : "") << o.points;
    if (o.score && o.graded) m_out << ", " << CorrectnessWord(o.score->Correct());
    if (o.score) m_out << "  (score entry \"" << platform::TextOf(o.score->Info()) << "\")";
    m_out << "\n";
    m_points += o.points;
  }

  int Points() const { return m_points; }

private:
  std::ostream& m_out;
  PatientPlay& m_patient;
  int m_ts = 0;
  int m_points = 0;
};

}  // namespace

int PlayCase(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  const RunSetup setup(options.seed, options.verbose, options.contentFolder, err);

  PlayContent content;
  Case prototype;
  try {
    content = LoadPlayContent(options.contentFolder);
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

  try {
    const int start = 0;
    PatientPlay patient(prototype, content, "Patient_1", start,
                        [](const std::string& text) { platform::Log::Info("StateLogic: " + text); });
    const PatientData& p = *patient.Patient();
    out << "Case \"" << platform::TextOf(patient.CaseCopy().CaseData()->Name()) << "\", " << options.seconds
        << " game seconds, " << orders.size() << " orders, seed " << options.seed << "\n";
    out << "Patient " << p.ToString() << ", triage category " << p.MTS() << "\n";
    if (!platform::IsNullOrEmpty(p.ShortInfo()))
      out << "         " << Indented(patient.ScriptInterpreter().ParseString(p.ShortInfo(), true)) << "\n";

    Printer printer(out, patient);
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

    std::size_t next = 0;
    for (int ts = 1; ts <= options.seconds; ++ts) {
      printer.SetTime(ts);
      for (; next < orders.size() && orders[next].second <= ts; ++next) {
        printer.Order(orders[next], patient.Apply(orders[next], ts));
      }
      patient.Tick(ts);
      printer.DrainMessages();
    }
    for (; next < orders.size(); ++next) out << "(order " << ToString(orders[next]) << " lies beyond the run)\n";

    out << "\nFinal state after " << options.seconds << " game seconds:\n";
    out << patient.Engine().StateListing();
    out << "state machines " << (p.StateMachinesActive() ? "active" : "finished") << ", patient "
        << (p.Alive() == PatientData::AliveState::Alive ? "alive" : p.Alive() == PatientData::AliveState::Dead
                                                                        ? "dead"
                                                                        : "resuscitated")
        << (p.IsConcious() ? ", conscious" : ", unconscious") << "\n";
    out << "score entries " << p.History()->Score.size() << ", points " << printer.Points() << "\n";
  } catch (const platform::ArgumentException& e) {
    err << "notaufnahme: " << e.MessageText() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "notaufnahme: the case engine failed: " << platform::ToInner(e)->MessageText() << "\n";
    return 1;
  }
  return 0;
}

std::vector<PlayerOrder> DefaultOrders(const std::string& caseName) {
  using K = OrderKind;
  if (caseName == "Pneumonie") {
    // Anamnesis, physical examination, oxygen, the sepsis labs (with CRP),
    // the chest X-ray, the diagnosis and the antibiotic: the course the
    // case rewards, at the pace of an attentive doctor.
    return {{15, K::Question, "Q_BESCHWERDEN"}, {25, K::Question, "Q_SEIT_WANN"},
            {35, K::Question, "Q_FIEBER"},      {45, K::Question, "Q_VORERKRANKUNGEN"},
            {55, K::Question, "Q_ALLERGIEN"},   {80, K::Examination, "EX_KOERPER"},
            {100, K::Examination, "EX_AUSK"},   {130, K::Treatment, "TR_O2"},
            {160, K::Lab, "LP_Sepsis"},         {220, K::Examination, "EX_ROE_THORAX"},
            {250, K::Diagnosis, "DG_PNEU"},     {280, K::Drug, "MT_CEFTRIAXON"}};
  }
  return {};
}

}  // namespace play
