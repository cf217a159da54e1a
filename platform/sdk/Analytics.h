#pragma once

// Analytics: the engine's analytics service, with the values and data of an
// event.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::sdk {

// One value of an analytics event.
using AnalyticsValue = std::variant<std::string, std::int32_t, float, bool>;
// The named values of an event, in the order given.
using AnalyticsData = std::vector<std::pair<std::string, AnalyticsValue>>;

// The engine's analytics service. The stand-in writes every event it sends
// as one JSON object per line to "analytics.jsonl" in the persistent data
// folder:
//   {"event":"level_fail","kind":"standard","level":"S1","data":{"score":10}}
// "kind" is "standard" for the service's predefined events (their subject,
// such as "level", "step", "screen" or "rewarded", beside "event") and
// "custom" for the game's own; "data" holds the values with their JSON type.
// Nothing is sent while the service is off.
class Analytics {
public:
  // A predefined event: its name, its subject (name and value; an empty
  // name for none) and its data.
  static void StandardEvent(const std::string& name, const std::string& subjectName, const AnalyticsValue& subject,
                            const AnalyticsData& data = {});
  static void StandardEvent(const std::string& name, const AnalyticsData& data = {});
  // One of the game's own events.
  static void CustomEvent(const std::string& name, const AnalyticsData& data);

  // The service's switches; all on at program start.
  static bool Enabled();
  static void SetEnabled(bool on);
  static bool InitializeOnStartup();
  static void SetInitializeOnStartup(bool on);
  static bool DeviceStatsEnabled();
  static void SetDeviceStatsEnabled(bool on);
  // The engine's performance reporting.
  static bool PerformanceReportingEnabled();
  static void SetPerformanceReportingEnabled(bool on);

  // Every switch on again (tests).
  static void Reset();
};

}  // namespace platform::sdk
