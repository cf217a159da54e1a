#pragma once

// What the headless ward programs print as the ward changes: "[ssss] kind
// text" lines for seats taken and left, spot states, beds made, moved and
// gone, porters, visitors, fixtures and the states the patients' cases
// enter, the ward's summary, and the patients' actions and the budget as
// they change (ActionLog).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/PlayScene.h"
#include "baselib/BWKDelegate.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/StateData.h"
#include "care/Doctor.h"
#include "care/DoctorController.h"
#include "care/Janitor.h"
#include "care/Nurse.h"
#include "care/Triage.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedParkingState.h"
#include "hospital/CrowdMember.h"
#include "hospital/ExternalRoom.h"
#include "hospital/Fixture.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signals.h"
#include "platform/engine/Transform.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/caseengine/StateMachine.h"

namespace play {

// "[  31] " for game second 31.
inline std::string Stamp(int ts) {
  std::ostringstream s;
  s << "[" << std::setw(4) << ts << "] ";
  return s.str();
}

// Continuation lines of a multi-line text are indented under the first
// (past "[ssss] kind     "); trailing blanks and line breaks go.
inline std::string Indented(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // An empty line stays empty.
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] != '\n') out += "              ";
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  return out;
}

// A result text as the case file shows it: a categorised text one category
// per line, any other text as it is (its further lines indented).
std::vector<std::string> ResultLines(const std::string& text);

// Prints the patients' actions as the action manager moves them and the
// budget's changes, from its making to its end, through a sink: one line
// per action queued (its practitioner and duration), started (its
// performer's name and id), finished (its result text as further lines: a
// lab order's measured values, any other action's expanded result) and
// aborted, and one per budget change ("-10  Sauerstoffgabe, budget 990";
// a credit "+1000  IncreaseBudget, ..."). Every line names the patient and
// the action's catalogue id, name and run-time id. Main thread only.
class ActionLog {
public:
  // kind ("action" or "budget"), the line's text and its further lines.
  using Sink =
      std::function<void(const std::string& kind, const std::string& text, const std::vector<std::string>& more)>;

  explicit ActionLog(Sink sink);
  ~ActionLog();
  ActionLog(const ActionLog&) = delete;
  ActionLog& operator=(const ActionLog&) = delete;

private:
  void Queued(BWKEventArgs& e);
  void StateChanged(BWKEventArgs& e);

  Sink m_sink;
  BWKDelegate m_queued;
  BWKDelegate m_changed;
  platform::engine::SignalListenerId m_budget = 0;
};

inline const char* StateWord(BedParkingState state) {
  switch (state) {
    case BedParkingState::Empty: return "Empty";
    case BedParkingState::Dirty: return "Dirty";
    case BedParkingState::BedIsOnTheWay: return "BedIsOnTheWay";
    case BedParkingState::Ready: return "Ready";
  }
  return "?";
}

inline std::string RoomText(const Room* room) {
  if (room == nullptr) return "-";
  return room->RoomName.empty() ? room->GetGameObject()->Name() : room->RoomName;
}

// "Behandlung 1 / Bett 1".
inline std::string SpotText(const BedParking& spot) { return RoomText(spot.Room.Get()) + " / " + spot.BedName; }

inline std::string PatientText(const PatientController* patient) {
  if (patient == nullptr) return "-";
  return platform::TextOf(patient->PatientID());
}

// The patient on an object (a place's occupant); none for anybody else.
inline const PatientController* PatientOn(const platform::engine::GameObject* object) {
  return object != nullptr ? object->GetComponent<PatientController>() : nullptr;
}

// Patients in the order of their ids; the registry lists the loaded ones
// in load order, which need not be the order they were made in.
inline std::vector<PatientController*> Patients() {
  std::vector<PatientController*> patients = UniqueIDManager::Required().GetUniqueIDComponents<PatientController>();
  std::sort(patients.begin(), patients.end(), [](const PatientController* a, const PatientController* b) {
    return PatientText(a) < PatientText(b);
  });
  return patients;
}

// Every bed in the order of its home spot, then its name.
inline std::vector<Bed*> Beds() {
  std::vector<Bed*> beds = UniqueIDManager::Required().GetUniqueIDComponents<Bed>();
  const auto key = [](const Bed* b) {
    const BedParking* home = b->RoomTarget.Get();
    return (home != nullptr ? SpotText(*home) : std::string("~")) + "|" + b->GetGameObject()->Name() + "|" + b->ID;
  };
  std::sort(beds.begin(), beds.end(), [&](const Bed* a, const Bed* b) { return key(a) < key(b); });
  return beds;
}

// Prints what happens in the ward, frame by frame.
class WardLog {
public:
  WardLog(std::ostream& out, PlayScene& scene) : m_out(out), m_scene(scene) {}

  void SetTime(int ts) { m_ts = ts; }
  // The lines are stamped with the clock's second as it is when they are
  // printed (also inside a frame) instead of the second set last.
  void FollowClock(const TimeManager* clock) { m_clock = clock; }
  int Time() const { return m_clock != nullptr ? m_clock->TimeStamp() : m_ts; }
  std::ostream& Line() { return m_out << Stamp(Time()); }

  // Prints every state a patient's case enters from now on, after the
  // patient's own handler.
  void ListenTo(PatientController* patient) {
    StateLogic* engine = patient->StateController();
    if (engine == nullptr || std::find(m_listened.begin(), m_listened.end(), patient) != m_listened.end()) return;
    m_listened.push_back(patient);
    const std::string id = PatientText(patient);
    for (const auto& machine : engine->StateMachines()) {
      const std::string name = machine->ID;
      machine->StateChanged = [this, id, name, before = machine->StateChanged](const Ptr<StateData>& state,
                                                                                const Ptr<TransitionData>& t) {
        if (before) before(state, t);
        Line() << "state    " << id << " " << name << " -> " << platform::TextOf(state->Name());
        if (t) m_out << "  (transition " << platform::TextOf(t->ID()) << ")";
        m_out << "\n";
      };
    }
  }

  // Listens to every patient whose case has started.
  void ListenToAll() {
    for (PatientController* p : Patients()) ListenTo(p);
  }

  // The changes since the last frame: seats, spots, beds, porters,
  // visitors, fixtures.
  void Watch() {
    WatchSeats();
    WatchSpots();
    WatchBeds();
    WatchPorters();
    WatchVisitors();
    WatchFixtures();
  }

  // Takes the current picture without printing it (after a load).
  void Settle() {
    Quiet quiet(*this);
    Watch();
  }

  // Patients, their cases' current states, beds, spots, assignments.
  void Summary() {
    m_out << "summary at game second " << m_scene.Clock().TimeStamp() << ":\n";
    for (PatientController* p : Patients()) {
      m_out << "  patient  " << PatientText(p) << " \"" << p->GetFullName() << "\"";
      m_out << (p->PatientActive() ? ", active" : ", inactive") << (p->Alive() ? ", alive" : ", not alive");
      m_out << ", timers " << (p->TimersRunning() ? "running" : p->TimersArmed() ? "armed" : "off");
      const ::Bed* bed = p->Bed();
      m_out << ", bed " << (bed != nullptr ? "\"" + bed->GetGameObject()->Name() + "\"" : std::string("none"));
      m_out << "\n";
      if (StateLogic* engine = p->StateController()) {
        std::vector<std::shared_ptr<StateMachine>> machines = engine->StateMachines();
        std::rotate(machines.rbegin(), machines.rbegin() + 1, machines.rend());  // the main machine first
        for (const auto& machine : machines) {
          const Ptr<StateData> state = machine->CurrentState();
          m_out << "           " << machine->ID << ": " << (state ? platform::TextOf(state->Name()) : "-") << "\n";
        }
      } else {
        m_out << "           no case engine\n";
      }
    }
    for (const Bed* bed : Beds()) {
      const BedParking* home = bed->RoomTarget.Get();
      m_out << "  bed      \"" << bed->GetGameObject()->Name() << "\" home " << (home ? SpotText(*home) : "-")
            << ", patient " << PatientText(bed->Patient()) << (bed->IsExtern() ? ", away" : "") << "\n";
    }
    for (const auto& handle : m_scene.Level().spots) {
      const BedParking* spot = handle.Get();
      if (spot == nullptr) continue;
      const ::Bed* linked = spot->LinkedBed();
      m_out << "  spot     " << SpotText(*spot) << ": " << StateWord(spot->State()) << ", bed "
            << (linked != nullptr ? "\"" + linked->GetGameObject()->Name() + "\"" : std::string("none")) << "\n";
    }
    std::vector<std::string> assignments;
    for (const auto& entry : m_scene.Registry().BedAssignements()) {
      if (!entry) continue;
      assignments.push_back(PatientText(entry->Patient.Get()) + " -> " + RoomText(entry->Room.Get()) + " / " +
                            entry->Bed);
    }
    std::sort(assignments.begin(), assignments.end());
    for (const std::string& a : assignments) m_out << "  assigned " << a << "\n";
    m_out << "\n";
  }

private:
  // Watches without printing while it lives.
  class Quiet {
  public:
    explicit Quiet(WardLog& log) : m_log(log), m_saved(log.m_out.rdbuf(nullptr)) {}
    ~Quiet() {
      m_log.m_out.rdbuf(m_saved);
      m_log.m_out.clear();
    }

  private:
    WardLog& m_log;
    std::streambuf* m_saved;
  };

  void WatchSeats() {
    const auto& seats = m_scene.Level().seats;
    m_seats.resize(seats.size(), PatientText(nullptr));
    for (std::size_t i = 0; i < seats.size(); ++i) {
      const MoveTarget* seat = seats[i].Get();
      const PatientController* on = seat != nullptr ? PatientOn(seat->Occupant()) : nullptr;
      const std::string now = PatientText(on);
      if (now == m_seats[i]) continue;
      const std::string name = seat != nullptr ? seat->GetGameObject()->Name() : std::string("-");
      if (on != nullptr)
        Line() << "seat     " << now << " takes " << name << "\n";
      else
        Line() << "seat     " << m_seats[i] << " leaves " << name << "\n";
      m_seats[i] = now;
    }
  }

  void WatchSpots() {
    for (const auto& handle : m_scene.Level().spots) {
      const BedParking* spot = handle.Get();
      if (spot == nullptr) continue;
      const BedParkingState state = spot->State();
      const auto known = m_spots.find(spot->ID);
      if (known != m_spots.end() && known->second == state) continue;
      if (known != m_spots.end())
        Line() << "spot     " << SpotText(*spot) << ": " << StateWord(known->second) << " -> " << StateWord(state)
               << "\n";
      m_spots[spot->ID] = state;
    }
  }

  // The external room the bed stands parked in (it holds the room and
  // stands at the room's bed place); none while it is wheeled.
  const ExternalRoom* ExternalRoomOf(const Bed& bed) const {
    for (const auto& handle : m_scene.Level().externalRooms) {
      const ExternalRoom* room = handle.Get();
      if (room == nullptr || room->isUsedBy.Get() != bed.GetGameObject()) continue;
      const MoveTarget* place = room->BedMoveTarget.Get();
      if (place == nullptr) return nullptr;
      const platform::engine::Vector3 a = place->GetTransform()->Position();
      const platform::engine::Vector3 b = bed.GetTransform()->Position();
      const float dx = a.x - b.x;
      const float dz = a.z - b.z;
      return dx * dx + dz * dz < kParkedDistance * kParkedDistance && !bed.IsMoving() ? room : nullptr;
    }
    return nullptr;
  }
  static constexpr float kParkedDistance = 0.75f;

  void WatchBeds() {
    std::map<std::string, std::string> now;
    for (const Bed* bed : Beds()) {
      const BedParking* home = bed->RoomTarget.Get();
      std::string text = "\"" + bed->GetGameObject()->Name() + "\"";
      if (bed->IsExtern()) {
        const ExternalRoom* room = ExternalRoomOf(*bed);
        text += room != nullptr ? " in " + room->GetGameObject()->Name() : std::string(" away");
      } else if (home != nullptr) {
        text += " at " + SpotText(*home);
      }
      if (const PatientController* p = bed->Patient()) text += ", " + PatientText(p) + " in it";
      now[bed->ID] = text;
    }
    for (const auto& [id, text] : now) {
      const auto was = m_beds.find(id);
      if (was == m_beds.end())
        Line() << "bed      " << text << " made\n";
      else if (was->second != text)
        Line() << "bed      " << text << "\n";
    }
    for (const auto& [id, text] : m_beds)
      if (!now.contains(id)) Line() << "bed      " << text << " gone\n";
    m_beds = std::move(now);
  }

  void WatchPorters() {
    std::map<std::string, std::string> now;
    for (const KOVANT_NPC* npc : UniqueIDManager::Required().GetUniqueIDComponents<KOVANT_NPC>())
      // The ward's staff (nurses, the triage nurse, the colleague doctors,
      // the janitor) and the doctors are no porters: what they do is the
      // actions' log and the programs' own lines.
      if (dynamic_cast<const PatientController*>(npc) == nullptr && dynamic_cast<const CrowdMember*>(npc) == nullptr &&
          dynamic_cast<const Nurse*>(npc) == nullptr && dynamic_cast<const Triage*>(npc) == nullptr &&
          dynamic_cast<const DoctorController*>(npc) == nullptr && dynamic_cast<const Doctor*>(npc) == nullptr &&
          npc != m_scene.Staff().janitor.Get())
        now[npc->ID] = npc->GetGameObject()->Name();
    for (const auto& [id, name] : now)
      if (!m_porters.contains(id)) Line() << "porter   " << name << " arrives\n";
    for (const auto& [id, name] : m_porters)
      if (!now.contains(id)) Line() << "porter   " << name << " leaves\n";
    m_porters = std::move(now);
  }

  // Visitors are numbered in the order they arrive (their objects share
  // one name); a visitor has arrived once its model has given it its idle
  // tag. Then every place it heads for is printed.
  void WatchVisitors() {
    std::vector<CrowdMember*> visitors = UniqueIDManager::Required().GetUniqueIDComponents<CrowdMember>();
    std::sort(visitors.begin(), visitors.end(), [](const CrowdMember* a, const CrowdMember* b) { return a->ID < b->ID; });
    std::map<std::string, bool> present;
    for (CrowdMember* visitor : visitors) {
      if (visitor->IdleTargetNames.empty()) continue;
      present[visitor->ID] = true;
      auto known = m_visitors.find(visitor->ID);
      if (known == m_visitors.end()) {
        known = m_visitors.emplace(visitor->ID, Visitor{++m_visitorCount, "-"}).first;
        Line() << "visitor  Besucher " << known->second.number << " arrives ("
               << visitor->IdleTargetNames.back() << ")\n";
      }
      const Move* move = visitor->GetComponent<Move>();
      const MoveTarget* target = move != nullptr ? move->CurrentTarget() : nullptr;
      const std::string place = target != nullptr ? target->GetGameObject()->Name() : std::string("-");
      if (place == known->second.place) continue;
      known->second.place = place;
      if (target != nullptr) Line() << "visitor  Besucher " << known->second.number << " goes to " << place << "\n";
    }
    for (auto it = m_visitors.begin(); it != m_visitors.end();) {
      if (present.contains(it->first)) {
        ++it;
        continue;
      }
      Line() << "visitor  Besucher " << it->second.number << " leaves\n";
      it = m_visitors.erase(it);
    }
  }

  // A fixture breaking or being mended.
  void WatchFixtures() {
    for (const auto& handle : m_scene.Level().fixtures) {
      const Fixture* fixture = handle.Get();
      if (fixture == nullptr) continue;
      const auto known = m_fixtures.find(fixture->ID);
      if (known != m_fixtures.end() && known->second != fixture->Broken)
        Line() << "fixture  " << fixture->Name() << (fixture->Broken ? " breaks" : " is mended") << "\n";
      m_fixtures[fixture->ID] = fixture->Broken;
    }
  }

  struct Visitor {
    int number = 0;
    std::string place;
  };

  std::ostream& m_out;
  PlayScene& m_scene;
  int m_ts = 0;
  const TimeManager* m_clock = nullptr;
  std::map<std::string, Visitor> m_visitors;
  int m_visitorCount = 0;
  std::map<std::string, bool> m_fixtures;
  std::vector<PatientController*> m_listened;
  std::vector<std::string> m_seats;
  std::map<std::string, BedParkingState> m_spots;
  std::map<std::string, std::string> m_beds;
  std::map<std::string, std::string> m_porters;
};

}  // namespace play
