#include "platform/sdk/Analytics.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/FileWrite.h"

namespace platform::sdk {

namespace {

struct Switches {
  bool enabled = true;
  bool initializeOnStartup = true;
  bool deviceStats = true;
  bool performanceReporting = true;
};

Switches& State() {
  static Switches switches;
  return switches;
}

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
  return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value);
}

void Send(const char* kind, const std::string& name, const std::string& subjectName, const AnalyticsValue* subject,
          const AnalyticsData& data) {
  if (!State().enabled) return;
  nlohmann::ordered_json line;
  line["event"] = name;
  line["kind"] = kind;
  if (subject != nullptr && !subjectName.empty()) line[subjectName] = ToJson(*subject);
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [key, value] : data) values[key] = ToJson(value);
  line["data"] = std::move(values);
  AppendJsonLine("analytics.jsonl", line);
}

}  // namespace

void Analytics::StandardEvent(const std::string& name, const std::string& subjectName, const AnalyticsValue& subject,
                              const AnalyticsData& data) {
  Send("standard", name, subjectName, &subject, data);
}

void Analytics::StandardEvent(const std::string& name, const AnalyticsData& data) {
  Send("standard", name, {}, nullptr, data);
}

void Analytics::CustomEvent(const std::string& name, const AnalyticsData& data) {
  Send("custom", name, {}, nullptr, data);
}

bool Analytics::Enabled() { return State().enabled; }
void Analytics::SetEnabled(bool on) { State().enabled = on; }
bool Analytics::InitializeOnStartup() { return State().initializeOnStartup; }
void Analytics::SetInitializeOnStartup(bool on) { State().initializeOnStartup = on; }
bool Analytics::DeviceStatsEnabled() { return State().deviceStats; }
void Analytics::SetDeviceStatsEnabled(bool on) { State().deviceStats = on; }
bool Analytics::PerformanceReportingEnabled() { return State().performanceReporting; }
void Analytics::SetPerformanceReportingEnabled(bool on) { State().performanceReporting = on; }
void Analytics::Reset() { State() = Switches{}; }

}  // namespace platform::sdk
