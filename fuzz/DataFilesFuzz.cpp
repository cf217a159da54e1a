// The content author's check on any bytes: a data file of any kind reads or
// reports a clean error with its place, never a crash or a leak. What reads
// as a case, state machine or scenario also answers its queries, and a
// scenario's condition/action tree can be walked (with a runner that answers
// from the script text instead of running it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/DataFileCheck.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioTree.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace {

void Machine(const StateMachineData& m) {
  m.GetCorrectProcedure();
  m.CorrectEndState();
  for (const auto& image : m.ImageIDs())
    if (image) m.CountReferences(image->ID());
  for (const auto& state : m.AllStates()) {
    if (!state) continue;
    state->GetHelpTextBeginner();
    for (const auto& t : state->Transitions())
      if (t) t->ToString();
  }
}

void Scenario(ScenarioData& s) {
  int calls = 0;
  const auto run = [&calls](const Ptr<QSLCode>& code) -> qsl::Value {
    ++calls;
    const std::size_t n = code && code->Code() ? code->Code()->size() : 0;
    if (n % 3 == 0) return qsl::Value(true);
    if (n % 3 == 1) return qsl::Value(false);
    return qsl::Value();
  };
  for (int tick = 0; tick < 4; ++tick) ScenarioTree::Tick(s.ScenarioActions, run);
  for (const auto& pair : s.ScenarioActions)
    if (pair) pair->GetInfo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  casedata::EnsureCaseRecordTypesRegistered();
  static const bool quiet = (platform::Log::SetSink([](const platform::LogEntry&) {}), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const casedata::DataFileReport report = casedata::CheckDataFile(bytes);
  if (!report.ok) return 0;
  try {
    if (report.root == "StateMachineData") {
      if (auto m = SerializationHelper::ReadDataFromString<StateMachineData>(report.canonical)) Machine(*m);
    } else if (report.root == "CaseData") {
      if (auto c = SerializationHelper::ReadDataFromString<CaseData>(report.canonical)) {
        for (const auto& image : c->ImageIDs())
          if (image) c->CountReferences(image->ID());
        c->AddCaseSpecificID(std::string("x"));
      }
    } else if (report.root == "ScenarioData") {
      if (auto s = SerializationHelper::ReadDataFromString<ScenarioData>(report.canonical)) Scenario(*s);
    }
  } catch (const platform::Exception&) {
    // A record without its patient and similar gaps fail with a clear error.
  }
  return 0;
}
