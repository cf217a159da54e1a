/*
 * Keeps two lists of fixtures taken from the identity registry and breaks one random whole fixture
 * when the incident starts. Start subscribes to the run-level events, whose handlers rebuild both
 * lists through FillFixtures. Ready and StartIncident read only the breakable list and filter it
 * afresh on each call. Two flags record which listeners are registered, so that OnDestroy removes
 * just those.
 */
#include "hospital/BrokenFixture.h"

#include <cstddef>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/UniqueIDManager.h"
#include "characters/CharacterRandom.h"
#include "hospital/Fixture.h"
#include "platform/core/Log.h"

using platform::Log;

BWKDelegate BrokenFixture::GameRunningListener() {
  return BWKDelegate(this, &BrokenFixture::OnGameRunning, "OnGameRunning");
}

BWKDelegate BrokenFixture::RunLevel3Listener() { return BWKDelegate(this, &BrokenFixture::OnRunLevel3, "OnRunLevel3"); }

void BrokenFixture::Start() {
  Incident::Start();
  EventManager::AddListener<GameRunlevel3>(RunLevel3Listener());
  m_listeningRunLevel3 = true;
  // Started into a running game, there is no GameRunning to wait for.
  const UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry != nullptr && registry->State() == GameStates::Running) {
    // Returning here leaves m_waitingForRunning false, so OnDestroy does not try to remove a
    // GameRunning listener that was never added.
    FillFixtures();
    return;
  }
  EventManager::AddListener<GameRunning>(GameRunningListener());
  m_waitingForRunning = true;
}

void BrokenFixture::OnDestroy() {
  if (m_waitingForRunning) EventManager::RemoveListener<GameRunning>(GameRunningListener());
  if (m_listeningRunLevel3) EventManager::RemoveListener<GameRunlevel3>(RunLevel3Listener());
  m_waitingForRunning = m_listeningRunLevel3 = false;
  Incident::OnDestroy();
}

void BrokenFixture::OnGameRunning(BWKEventArgs&) {
  // The first one is enough: the fixtures of the scene are all there by then.
  if (m_waitingForRunning) {
    EventManager::RemoveListener<GameRunning>(GameRunningListener());
    m_waitingForRunning = false;
  }
  FillFixtures();
}

void BrokenFixture::OnRunLevel3(BWKEventArgs&) { FillFixtures(); }

void BrokenFixture::FillFixtures() {
  // Clearing first makes a repeated fill replace the lists instead of listing fixtures twice.
  // Without a registry both stay empty and Ready answers false.
  fixtures.clear();
  breakable_fixtures.clear();
  const UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry == nullptr) {
    Log::Error("BrokenFixture [" + ID + "] finds no identity registry; no fixture can break");
    return;
  }
  for (Fixture* fixture : registry->GetUniqueIDComponents<Fixture>()) {
    fixtures.emplace_back(fixture);
    if (fixture->Breakable()) breakable_fixtures.emplace_back(fixture);
  }
}

namespace {

// Tested at the time of the call, because a fixture may have been broken or destroyed since it was
// gathered; a handle that no longer resolves is skipped.
std::vector<Fixture*> WholeOnes(const std::vector<platform::engine::Handle<Fixture>>& list) {
  std::vector<Fixture*> whole;
  for (const auto& handle : list)
    if (Fixture* fixture = handle.Get(); fixture != nullptr && !fixture->Broken) whole.push_back(fixture);
  return whole;
}

}  // namespace

bool BrokenFixture::Ready() { return !WholeOnes(breakable_fixtures).empty(); }

void BrokenFixture::StartIncident() {
  const std::vector<Fixture*> candidates = WholeOnes(breakable_fixtures);
  if (candidates.empty()) {
    Log::Warning("BrokenFixture [" + ID + "]: no breakable fixture is whole");
    return;
  }
  // The list is not empty here, and the upper bound is exclusive: three candidates give index 0, 1
  // or 2.
  const int index = characters::Random().Next(0, static_cast<int>(candidates.size()));
  candidates[static_cast<std::size_t>(index)]->BreakEvent();
}
