/*
 * Runs a chain of game-clock timers, each ending in one weighted draw among the child incidents.
 * StartIncidents only subscribes to GameRunning; that event unsubscribes, sets the chain flag and
 * adds the first timer, and OnTimer draws and then adds the next. Both DrawIncident variants go
 * through RunDraw, which collects the ready incidents, gets a number and maps it to one of them.
 * The offsets are stored on the incidents themselves, so ReadyIncidents must run before Choose in
 * the same draw.
 */
#include "hospital/IncidentManager.h"

#include <exception>
#include <functional>
#include <string>

#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/TimeManager.h"
#include "characters/CharacterRandom.h"
#include "hospital/Incident.h"
#include "hospital/ScriptHospitalSeams.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

using platform::Log;

void IncidentManager::Start() {
  Manager::Start();
  // Emptied first, so that running this again would not list an incident twice.
  incidents.clear();
  for (Incident* incident : GetComponentsInChildren<Incident>()) incidents.emplace_back(incident);
}

void IncidentManager::Initialize() {
  ScriptHospitalSeams::Attach(this);
  Manager::Initialize();
}

void IncidentManager::OnDestroy() {
  ScriptHospitalSeams::Detach(this);
  if (m_listening) {
    EventManager::RemoveListener<GameRunning>(GameRunningListener());
    m_listening = false;
  }
  Manager::OnDestroy();
}

// Adding and removing both build their delegate here, so the removal names the same object and
// method as the registration.
BWKDelegate IncidentManager::GameRunningListener() {
  return BWKDelegate(this, &IncidentManager::OnGameRunning, "OnGameRunning");
}

void IncidentManager::StartIncidents() {
  if (m_listening || m_chainStarted) return;
  EventManager::AddListener<GameRunning>(GameRunningListener());
  m_listening = true;
}

void IncidentManager::OnGameRunning(BWKEventArgs&) {
  // One chain for the manager's life: a later GameRunning (a load) finds
  // the chain running and must not start a second one.
  if (m_listening) {
    EventManager::RemoveListener<GameRunning>(GameRunningListener());
    m_listening = false;
  }
  if (m_chainStarted) return;
  m_chainStarted = true;
  timer = [this](std::int32_t second) { return OnTimer(second); };
  AddIncidentTimer();
}

void IncidentManager::AddIncidentTimer() {
  TimeManager* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    Log::Error("IncidentManager [" + ID + "] finds no game clock; no incidents happen");
    return;
  }
  // A broken range (the maximum not above the minimum) waits the minimum.
  const std::int32_t minutes =
      MaxWaitMinutes > MinWaitMinutes ? characters::Random().Next(MinWaitMinutes, MaxWaitMinutes) : MinWaitMinutes;
  m_timerId = clock->AddTimer(GetGameObject(), minutes, 0, timer);
}

bool IncidentManager::OnTimer(std::int32_t) {
  Log::Info(kTimerExpiredLog);
  try {
    DrawIncident();
  } catch (const std::exception& e) {
    // A failing incident costs its draw, not the chain.
    Log::Error("IncidentManager [" + ID + "]: the incident failed: " + e.what());
  }
  // Reached whether the draw started an incident, found none or threw a standard exception. QUIT
  // then ends the expired timer, which leaves the new one as the only timer of the chain.
  AddIncidentTimer();
  return TimeManager::QUIT;
}

// Ready incidents with the weights 1, 2 and 1 get the offsets 0, 1 and 3, and sum becomes 4.
// Destroyed and unready incidents take up no part of the range.
std::vector<Incident*> IncidentManager::ReadyIncidents(float& sum) {
  std::vector<Incident*> ready;
  sum = 0.0f;
  for (const auto& handle : incidents) {
    Incident* incident = handle.Get();
    if (incident == nullptr || !incident->Ready()) continue;
    incident->calc_offset = sum;
    sum += incident->Probability;
    ready.push_back(incident);
  }
  return ready;
}

// With those weights 2.5 falls into the second range (1 to 3), while 1 touches the first two and
// goes to the first. If all weights are 0, the number 0 picks the first ready incident.
Incident* IncidentManager::Choose(const std::vector<Incident*>& ready, float r) {
  for (Incident* incident : ready) {
    if (incident->calc_offset <= r && r <= incident->calc_offset + incident->Probability) return incident;
  }
  return nullptr;
}

void IncidentManager::DrawIncident() {
  RunDraw([](float sum) { return characters::Random().Range(0.0f, sum); });
}

void IncidentManager::DrawIncident(float r) {
  RunDraw([r](float) { return r; });
}

// The number is asked for only after the sum is known and something is ready; the two DrawIncident
// variants differ in pick alone.
void IncidentManager::RunDraw(const std::function<float(float sum)>& pick) {
  if (incidents.empty()) {
    Log::Warning(kEmptyWarning);
    return;
  }
  float sum = 0.0f;
  const std::vector<Incident*> ready = ReadyIncidents(sum);
  if (ready.empty()) {
    Log::Warning(kNoneReadyWarning);
    return;
  }
  const float r = pick(sum);
  Incident* incident = Choose(ready, r);
  // A number given from outside can land here, such as 5 with a sum of 4, or a negative one.
  if (incident == nullptr) {
    Log::Error("Could not find an incident! This should never happen. Random [" + platform::num::FormatGeneral(r) +
               "]. Sum [" + platform::num::FormatGeneral(sum) + "]");
    return;
  }
  incident->StartIncident();
}
