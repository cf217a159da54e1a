// The case choice: in order, or at random with the spawn counts shared by
// the periodic spawning and the filler watch.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "casedata/records/ScenarioData.h"
#include "characters/CharacterRandom.h"
#include "game/core/ScenarioManager.h"
#include "hospital/PatientSpawnManager.h"
#include "platform/core/Log.h"

using platform::Log;

namespace {

// The case names of the running scenario's Cases list.
std::vector<std::string> ScenarioCaseNames() {
  std::vector<std::string> names;
  ScenarioManager* scenarios = ScenarioManager::Current();
  if (scenarios == nullptr || !scenarios->scenario) return names;
  for (const Ptr<SpawnData>& spawn : scenarios->scenario->Cases())
    if (spawn && spawn->Case()) names.push_back(*spawn->Case());
  return names;
}

// The names of the entries with the lowest count.
std::vector<std::string> LeastSpawned(const std::vector<std::pair<std::string, int>>& entries) {
  std::vector<std::string> names;
  int lowest = std::numeric_limits<int>::max();
  for (const auto& [name, count] : entries) lowest = std::min(lowest, count);
  for (const auto& [name, count] : entries)
    if (count == lowest) names.push_back(name);
  return names;
}

}  // namespace

std::string PatientSpawnManager::GetNextCase(bool random, const std::vector<std::string>* candidates) {
  const std::vector<std::string> names = candidates != nullptr ? *candidates : ScenarioCaseNames();
  if (names.empty()) {
    Log::Error(kNoCaseToSpawn);
    return {};
  }
  if (!random) {
    const int count = static_cast<int>(names.size());
    const std::string& next = names[static_cast<std::size_t>(((numSpawn % count) + count) % count)];
    ++numSpawn;
    return next;
  }

  std::vector<std::string> fresh;
  for (const std::string& name : names)
    if (!already_spawned_cases.contains(name) && std::find(fresh.begin(), fresh.end(), name) == fresh.end())
      fresh.push_back(name);
  if (fresh.empty()) {
    // Every candidate came before: with more than one patient waiting
    // nothing is added; otherwise the least spawned of every name ever
    // counted, preferring those the player has not treated.
    if (SeatedPatients() > 1) return {};
    std::vector<std::pair<std::string, int>> untreated;
    std::vector<std::pair<std::string, int>> all;
    for (const auto& [name, count] : already_spawned_cases) {
      all.emplace_back(name, count);
      if (std::find(playerInteractedCases.begin(), playerInteractedCases.end(), name) == playerInteractedCases.end())
        untreated.emplace_back(name, count);
    }
    fresh = LeastSpawned(untreated.empty() ? all : untreated);
  }
  if (fresh.empty()) return {};
  const std::string chosen =
      fresh[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(fresh.size())))];
  Log::Info(kSpawningRandomCase + chosen);
  ++already_spawned_cases[chosen];
  return chosen;
}
