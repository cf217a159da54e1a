#include "hospital/PatientRuntimeData.h"

#include <algorithm>
#include <string>

#include "game/core/GameClock.h"
#include "platform/core/Log.h"

bool PatientRuntimeData::AddEvent(std::unique_ptr<PatientRuntimeDataEvent> dataEvent) {
  if (!dataEvent) {
    platform::Log::Error("Can't add null RunTimeEvent!");
    return false;
  }
  // A patient lives on a running game clock; without one (a tool, a test)
  // the record is stamped second 0, as the clock itself starts.
  dataEvent->TS = GameClockTimeStamp().value_or(0);
  dataEvent->RuntimeDataEventID = m_idCounter;
  m_runtimeEvents.push_back(std::move(dataEvent));
  ++m_idCounter;
  return true;
}

bool PatientRuntimeData::ReplaceEvent(PatientRuntimeDataEvent& dataEvent,
                                      std::unique_ptr<PatientRuntimeDataEvent> newDataEvent) {
  // By identity: a record of another log, or one never added (number 0),
  // may carry the number of one of ours. Replacements mostly concern recent
  // records, so the search runs from the end.
  const bool ours = std::any_of(m_runtimeEvents.rbegin(), m_runtimeEvents.rend(),
                                [&dataEvent](const auto& event) { return event.get() == &dataEvent; });
  if (!ours) {
    platform::Log::Error("Could not find RunTimeEvent: " + std::to_string(dataEvent.RuntimeDataEventID));
    return false;
  }
  // One record has at most one newer version: the chain stays a line whose
  // current version is the last one added.
  if (dataEvent.Next != nullptr) {
    platform::Log::Error("RunTimeEvent already replaced: " + std::to_string(dataEvent.RuntimeDataEventID));
    return false;
  }
  PatientRuntimeDataEvent* added = newDataEvent.get();
  if (!AddEvent(std::move(newDataEvent))) return false;
  added->Previous = &dataEvent;
  dataEvent.Next = added;
  return true;
}
