/*
 * Turns patient action events and budget changes into log lines and hands them to the sink given
 * at construction. ActionLog subscribes in its constructor and unsubscribes in its destructor; in
 * between, the event manager and the budget signal call it. Queued and StateChanged begin their
 * lines with Head, and a finished action's text passes through ResultLines to become the further
 * lines. No earlier events are remembered, so a line shows the action as it stands when its event
 * arrives.
 */
#include "app/play/WardLog.h"

#include <memory>

#include "app/play/PatientPlay.h"
#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/BudgetManager.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "game/core/GameEvents.h"
#include "hospital/KOVANT_NPC.h"

namespace play {

namespace {

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

const char* PractitionerWord(Practitioners p) {
  switch (p) {
    case Practitioners::None: return "None";
    case Practitioners::Doctor: return "Doctor";
    case Practitioners::Nurse: return "Nurse";
    case Practitioners::Specialist: return "Specialist";
    case Practitioners::Extern: return "Extern";
    case Practitioners::Lab: return "Lab";
  }
  // Reached when p holds a value outside the enumerators above.
  return "?";
}

// "Patient_1 <verb> TR_O2 "Sauerstoffgabe" #3": the catalogue's name of
// the id, else the action's own.
std::string Head(const PatientController* patient, const char* verb, const ActionData& action) {
  std::string name;
  // A null patient has no catalogue to ask, so the action's own name is used and PatientText
  // prints "-" in front.
  if (patient != nullptr)
    if (const Ptr<MedicalData> catalogue = patient->MedData()) name = platform::TextOf(catalogue->GetName(action.ID()));
  if (name.empty()) name = platform::TextOf(action.Name());
  return PatientText(patient) + " " + verb + " " + platform::TextOf(action.ID()) + " \"" + name + "\" #" +
         platform::TextOf(action.RuntimeID());
}

// "Pflege (nurse.1)": the performer's name and id; the id alone for one the
// registry does not know or one without a name (a colleague doctor).
std::string Performer(const Str& id) {
  const std::string text = platform::TextOf(id);
  if (text.empty()) return "nobody";
  const UniqueIDManager* registry = UniqueIDManager::Instance();
  // A missing registry, a null lookup and an object that is not a KOVANT_NPC all end as null here,
  // because dynamic_cast passes null through.
  const auto* npc = registry != nullptr ? dynamic_cast<const KOVANT_NPC*>(registry->GetObjectByUniqueID(id)) : nullptr;
  if (npc == nullptr || npc->NPCName().empty()) return text;
  return npc->NPCName() + " (" + text + ")";
}

}  // namespace

// One '~' anywhere makes the text categorised, with one entry per pair. Other text becomes a
// single entry even when it spans several lines, because Indented keeps the inner line breaks;
// empty text gives no entry.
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

// The callbacks capture this, so the log must stay at its address while subscribed. The delegates
// are members because the destructor hands the same ones to RemoveListener.
ActionLog::ActionLog(Sink sink) : m_sink(std::move(sink)) {
  m_queued = BWKDelegate([this](BWKEventArgs& e) { Queued(e); }, "ActionLogQueued");
  m_changed = BWKDelegate([this](BWKEventArgs& e) { StateChanged(e); }, "ActionLogStateChanged");
  EventManager::AddListener<ev::ActionQueued>(m_queued);
  EventManager::AddListener<ev::PatientActionStateChanged>(m_changed);
  // A credit of 1000 prints "+1000", while -50 prints "-50" with the sign to_string gives it. A
  // reason other than the two constants is shown as a purchase.
  m_budget = platform::engine::Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().AddListener(
      [this](const std::string& reason, std::int32_t amount, std::int32_t now) {
        // A credit adds, the debug setting sets, a purchase takes its price.
        const std::string change = reason == BudgetManager::kIncreaseReason
                                       ? (amount >= 0 ? "+" : "") + std::to_string(amount)
                                   : reason == BudgetManager::kDebugReason ? "=" + std::to_string(amount)
                                                                           : "-" + std::to_string(amount);
        m_sink("budget", change + "  " + reason + ", budget " + std::to_string(now), {});
      });
}

// Without these removals a later event or budget change would call into a destroyed log.
ActionLog::~ActionLog() {
  platform::engine::Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().RemoveListener(m_budget);
  EventManager::RemoveListener<ev::PatientActionStateChanged>(m_changed);
  EventManager::RemoveListener<ev::ActionQueued>(m_queued);
}

void ActionLog::Queued(BWKEventArgs& e) {
  const auto* queued = dynamic_cast<const ev::ActionQueued*>(&e);
  if (queued == nullptr || !queued->Action) return;
  const ActionData& action = *queued->Action;
  m_sink("action",
         Head(queued->Patient.Get(), "queued", action) + ", " + PractitionerWord(action.Practitioner()) + ", " +
             std::to_string(action.Duration()) + " s",
         {});
}

void ActionLog::StateChanged(BWKEventArgs& e) {
  const auto* changed = dynamic_cast<const ev::PatientActionStateChanged*>(&e);
  if (changed == nullptr || !changed->Action) return;
  const ActionData& action = *changed->Action;
  const PatientController* patient = changed->Patient.Get();
  // The state is read from the action, not from the event; states other than these three print
  // nothing.
  switch (action.State()) {
    case ActionStates::InProgress:
      m_sink("action", Head(patient, "started", action) + " by " + Performer(action.DoneBy()), {});
      return;
    case ActionStates::Completed: {
      // A lab order shows its measured values, whatever result it got.
      std::vector<std::string> more;
      const auto* lab = dynamic_cast<const LabExamination*>(&action);
      const Ptr<MedicalData> catalogue = patient != nullptr ? patient->MedData() : nullptr;
      // Measured values need the patient's catalogue; a lab order without one falls back to its
      // result text. With no result either, the finished line stands alone.
      if (lab != nullptr && catalogue) {
        more = ResultLines(LabValuesText(*lab, *catalogue));
      } else if (const Ptr<ActionResult> result = action.Result()) {
        more = ResultLines(platform::TextOf(result->Text()));
      }
      m_sink("action", Head(patient, "finished", action), more);
      return;
    }
    case ActionStates::Aborted: m_sink("action", Head(patient, "aborted", action), {}); return;
    default: return;
  }
}

}  // namespace play
