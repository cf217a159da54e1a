#pragma once

// What the spawning ward prints of its emergencies and its colleague
// doctors: the crews bringing emergency patients into the ambulance bay, the
// bay's patients wheeled into a treatment room, each case starting, and the
// colleague doctors' visits with the case step each visit takes and the
// release it ends with.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/play/WardLog.h"
#include "care/Doctor.h"
#include "platform/engine/Handle.h"

class AutoSolver;
class PatientController;
struct HospitalLevel;

namespace play {

// Whether the patient's case brings it by ambulance or with the emergency
// doctor (its arrival type "AT_Ambulance" or "AT_EmergencyDoctor"): such a
// patient arrives in the ambulance bay, not on foot.
bool ArrivesAsEmergency(const PatientController& patient);

// The solver's auto-play reduced to its bay step (AutoSolver::SolveBay):
// every emergency patient lying on its stretcher in the bay, its case
// started and the emergency doctor still at the stretcher, is taken over by
// the first treatment room (by room name) with a Ready and empty bed, where
// the crew wheels it. The full auto-play would also order, in the player's
// doctor's name, the next steps of every patient that doctor attends; the
// ward's player plays its walk-ins itself, so only the bay step runs, every
// `period` game seconds. Prints "solver   <patient> from <bay spot> -> <room
// / bed>" for each patient taken over.
class BayStep {
public:
  BayStep(WardLog& log, const HospitalLevel& level, AutoSolver* solver, std::int32_t period);

  // Runs the step when the period has passed since the last run.
  void Tick(std::int32_t now);

private:
  void Run();

  WardLog& m_log;
  const HospitalLevel& m_level;
  platform::engine::Handle<AutoSolver> m_solver;
  std::int32_t m_period;
  std::int32_t m_next = 0;
};

// The emergencies' arrival: each crew member the bay makes, the patient it
// brings and the bay spot it wheels the stretcher to ("crew     <name>
// brings <patient> to <spot>"), the stretcher standing in its place ("bay
// <patient> waits at <spot>"), the crew member leaving; and every patient's
// case as it starts ("case     <patient> starts in "<main state>"").
class EmergencyWatch {
public:
  EmergencyWatch(WardLog& log, const HospitalLevel& level) : m_log(log), m_level(level) {}

  void Watch();

private:
  struct Crew {
    std::string name;
    bool announced = false;
    bool waiting = false;
  };

  WardLog& m_log;
  const HospitalLevel& m_level;
  std::map<std::string, Crew> m_crew;
  std::set<std::string> m_started;
};

// The colleague doctors at work: each visit ("doctor   <name> visits
// <patient>"), the case step the solver takes in it ("doctor   <name> case
// step for <patient>: ..." naming the questions asked, the actions ordered
// and the diagnosis stated, or "nothing to order"), and the release that
// sends the patient away ("doctor   <name> releases <patient> to
// <station>").
class ColleagueWatch {
public:
  ColleagueWatch(WardLog& log, std::vector<platform::engine::Handle<::Doctor>> doctors);

  void Watch();

private:
  // What a patient's stay holds, to tell what one step added.
  struct Snapshot {
    std::size_t questions = 0;
    std::set<std::string> actions;
    std::string diagnosis;
  };
  struct Visit {
    Ptr<Doctor::DoctorJob> job;
    platform::engine::Handle<PatientController> patient;
    std::string patientId;
    Snapshot before;
    bool stepShown = false;
  };

  static Snapshot Take(const PatientController* patient);
  void ShowStep(const std::string& doctor, Visit& visit);

  WardLog& m_log;
  std::vector<platform::engine::Handle<::Doctor>> m_doctors;
  std::map<std::string, Visit> m_visits;
  // The patients a colleague visited, for their release.
  std::map<std::string, std::pair<std::string, platform::engine::Handle<PatientController>>> m_attended;
  std::set<std::string> m_released;
};

}  // namespace play
