// Scenarios by id and the scenario-pack list, from downloadable content; a
// reader for scenario files in the content folder beside them.
#include <memory>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/ScenarioPack.h"
#include "content/loader/DataFiles.h"
#include "content/loader/detail/FileRead.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/YieldInstruction.h"

using platform::MessageWithCauses;
using platform::Log;
using platform::engine::ContentAssets;
using platform::engine::OperationStatus;
using platform::engine::Routine;

namespace {

// A time span as "hh:mm:ss.fffffff".
std::string TimeSpanText(double seconds) {
  // Counts in ticks of 100 ns, rounded to the nearest. For 3725.5 seconds there are 37255000000
  // ticks and 3725 whole seconds, giving "01:02:05.5000000". Negative spans become zero, and hours
  // are not wrapped into days, so 100 hours start with "100:".
  if (seconds < 0) seconds = 0;
  const auto ticks = static_cast<long long>(seconds * 1e7 + 0.5);
  const long long whole = ticks / 10000000;
  auto padded = [](long long value, std::size_t width) {
    std::string text = std::to_string(value);
    // The size test comes before the subtraction because both are unsigned: a longer text would
    // otherwise wrap around to a huge count of zeros.
    return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
  };
  return padded(whole / 3600, 2) + ":" + padded((whole / 60) % 60, 2) + ":" + padded(whole % 60, 2) + "." +
         padded(ticks % 10000000, 7);
}

// Reads a scenario's XML text; a broken file is logged naming it and gives none.
Ptr<ScenarioData> ReadScenario(const std::string& text, const std::string& id, const std::string& where) {
  // Null is returned both for text that throws and for text that yields no record, but only the
  // first is logged here. A scenario that was read gets the requested id as its file name.
  try {
    Ptr<ScenarioData> scenario = SerializationHelper::ReadUTF8DataFromXMLString<ScenarioData>(text);
    if (scenario) scenario->SetFileName(id);
    return scenario;
  } catch (const std::exception& e) {
    Log::Error("Could not read the scenario " + where + ": " + MessageWithCauses(e));
    return nullptr;
  }
}

}  // namespace

// Loads the ids one after another, so the result keeps their order, and an id given twice is
// listed twice. Any earlier content of out is discarded first; the list is also yielded at the
// end.
Routine DataFiles::LoadScenarios(std::vector<std::string> ids, std::shared_ptr<std::vector<Ptr<ScenarioData>>> out) {
  auto list = out ? out : std::make_shared<std::vector<Ptr<ScenarioData>>>();
  list->clear();
  for (const std::string& id : ids) {
    auto scenario = std::make_shared<Ptr<ScenarioData>>();
    co_yield LoadScenario(id, scenario);
    // Scenarios that failed to load or have another localization are left out, so the list can be
    // shorter than ids and does not match it by index.
    if (*scenario && platform::TextOf((*scenario)->Localization()) == Config.Localization) list->push_back(*scenario);
  }
  co_yield *list;
}

// The two readers fill scenario only on success, so a null after the first one triggers the
// second. If both fail, out is set to null and null is yielded, which callers have to test.
Routine DataFiles::LoadScenario(std::string id, std::shared_ptr<Ptr<ScenarioData>> out) {
  const double start = platform::engine::RealClock::Now();
  auto scenario = std::make_shared<Ptr<ScenarioData>>();
  co_yield StartCoroutine(GetScenarioFromParvane(id, scenario));
  Log::Info("GetScenarioFromParvane time: " + TimeSpanText(platform::engine::RealClock::Now() - start));
  // Downloadable content first, then the content folder's scenario files.
  if (!*scenario) co_yield StartCoroutine(GetScenarioFromSollerby(id, scenario));
  if (!*scenario) Log::Error("Scenario with ID: " + id + " could not be loaded from Parvane OR Sollerby");
  if (out) *out = *scenario;
  co_yield *scenario;
}

Routine DataFiles::GetScenarioFromParvane(std::string id, std::shared_ptr<Ptr<ScenarioData>> out) {
  auto operation = ContentAssets::LoadTextAsync(id);
  while (!operation->IsDone()) co_yield nullptr;
  // A finished operation without a result is treated like a failed one. In both cases out stays
  // unset, and LoadScenario goes on to the content folder.
  if (operation->Status() != OperationStatus::Succeeded || !operation->Result()) {
    Log::Error("Error loading Scenario with ID: " + id + " " + operation->ErrorText());
    co_return;
  }
  Ptr<ScenarioData> scenario = ReadScenario(*operation->Result(), id, "content asset [" + id + "]");
  // Content that arrived but could not be read also leaves out unset, so a broken asset can still
  // be replaced by a file in the content folder.
  if (!scenario) co_return;
  Log::Info("Loaded Scenario with ID: " + id + " from Parvane");
  *out = scenario;
  co_yield scenario;
}

Routine DataFiles::GetScenarioFromSollerby(std::string id, std::shared_ptr<Ptr<ScenarioData>> out) {
  const std::string path = content::detail::SollerbyPath(Config.Path_Scenarios, id, ".sce");
  auto read = std::make_shared<content::detail::FileRead>();
  co_yield content::detail::ReadFromSollerby(path, read);
  // An empty read ends without a message here; LoadScenario logs the failure once both sources
  // have been tried.
  if (read->bytes.empty()) co_return;
  Ptr<ScenarioData> scenario = ReadScenario(read->text, id, ContentName(path));
  if (!scenario) co_return;
  Log::Info("Loaded Scenario with ID: " + id + " from Sollerby");
  *out = scenario;
  co_yield scenario;
}

Routine DataFiles::LoadScenarioPackContainers() { co_yield LoadScenarioPacksFromParvane(); }

// Finds the pack lists by the label "ScenarioPack" and loads them one at a time. If the lookup
// fails, the routine ends quietly and start-up continues without packs.
Routine DataFiles::LoadScenarioPacksFromParvane() {
  auto locations = ContentAssets::LoadResourceLocationsAsync("ScenarioPack");
  while (!locations->IsDone()) co_yield platform::engine::WaitForEndOfFrame();
  if (locations->Status() != OperationStatus::Succeeded || !locations->Result()) co_return;
  // The locations are copied, so the loop works on its own list while it yields between the loads.
  const std::vector<platform::engine::ResourceLocation> found = *locations->Result();
  for (const platform::engine::ResourceLocation& location : found) {
    auto text = ContentAssets::LoadTextAsync(location.primaryKey);
    while (!text->IsDone()) co_yield platform::engine::WaitForEndOfFrame();
    // One text that cannot be loaded is logged and skipped; the remaining packs are still read.
    if (text->Status() != OperationStatus::Succeeded || !text->Result()) {
      Log::Error(text->ErrorText());
      continue;
    }
    try {
      Ptr<ScenarioPackContainer> container = ScenarioPackContainer::FromJson(*text->Result());
      if (!container) continue;
      // Appends without clearing or comparing, so containers from an earlier run of this routine
      // stay in the list.
      ScenarioPackContainers.push_back(container);
      Log::Info("ScenarioPackContainer loaded from Parvane: " + location.primaryKey);
    } catch (const std::exception& e) {
      // A broken pack list is reported with its key and file and skipped.
      Log::Error("Could not read the scenario pack list [" + location.primaryKey + "] (" + location.file +
                 "): " + MessageWithCauses(e));
    }
  }
}
