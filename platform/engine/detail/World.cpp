#include "platform/engine/detail/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"

namespace platform::engine::detail {
namespace {

std::unique_ptr<World>& Owner() {
  static std::unique_ptr<World> world;
  return world;
}

}  // namespace

void TimeState::BeginFrame(double frameTime) {
  ++frame;
  unscaledDelta = frameTime;
  unscaledTime += frameTime;
  delta = std::min(frameTime, maxDelta) * static_cast<double>(timeScale);
  time += delta;
  currentDelta = CurrentDelta();
}

bool TimeState::NextFixedStep() {
  // The tolerance absorbs the rounding of summed frame times, so ten frames
  // of 0.1 s make exactly fifty fixed steps of 0.02 s.
  const double next = fixedBase + static_cast<double>(fixedCount + 1) * fixedDelta;
  if (next > time + 1e-9) return false;
  ++fixedCount;
  return true;
}

World::World() { activeScene = AddScene("Untitled", false); }

World::~World() { TearDown(); }

World& World::Create() {
  auto& world = Owner();
  if (!world) world = std::make_unique<World>();
  s_current = world.get();
  g_currentTime = &world->time;
  return *world;
}

void World::Reset() {
  auto& world = Owner();
  if (!world) return;
  if (world->inStep) throw InvalidOperationException("The engine cannot be reset from inside a frame.");
  world->TearDown();
  // Unlisted before it goes, as the owner itself is: whatever its
  // destructors ask of the engine meets a fresh world.
  s_current = nullptr;
  g_currentTime = &kFreshTime;
  world.reset();
}

void World::TearDown() {
  // Routine frames first: their locals may hold handles to objects.
  routines.Clear();
  for (auto& object : m_objects) {
    if (!object) continue;
    object->MarkDead();
    for (auto& component : object->m_components) component->MarkDead();
  }
  m_objects.clear();
  behaviours.clear();
  behaviourHooks.clear();
  hookCounts.fill(0);
  m_destroyQueue.clear();
  m_buildObjects.clear();
  m_buildComponents.clear();
  boundaryTasks.clear();
}

void World::Compact() {
  if (!std::exchange(m_freedSlots, false)) return;
  std::erase(m_objects, nullptr);
  for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->m_worldIndex = i;
  // The hook bytes move with their behaviours.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    if (behaviours[i] == nullptr) continue;
    behaviours[kept] = behaviours[i];
    behaviourHooks[kept] = behaviourHooks[i];
    behaviours[kept]->m_behaviourIndex = kept;
    ++kept;
  }
  behaviours.resize(kept);
  behaviourHooks.resize(kept);
}

void World::UnlistBehaviour(std::size_t behaviourIndex) {
  behaviours[behaviourIndex] = nullptr;
  std::uint8_t& hooks = behaviourHooks[behaviourIndex];
  for (std::uint8_t hook : {kHookFixedUpdate, kHookUpdate, kHookLateUpdate}) {
    if ((hooks & hook) != 0) --hookCounts[HookPlace(hook)];
  }
  hooks = 0;
}

void World::RunBoundaryTasks() {
  // Tasks queued by these tasks (or by the callbacks they cause) wait for
  // the next frame boundary.
  auto tasks = std::move(boundaryTasks);
  boundaryTasks.clear();
  for (auto& task : tasks) Guard("frame boundary task", nullptr, task);
}

void World::LogFailure(std::string_view what, const Component* component, std::exception_ptr error) {
  std::string text = "Exception in ";
  text += what;
  if (component != nullptr && component->GetGameObject() != nullptr) {
    text += " of ";
    text += component->TypeName();
    text += " on [";
    text += component->Name();
    text += "]";
  }
  text += ": ";
  text += ExceptionText(error);
  Log::Error(text);
}

std::string ExceptionText(std::exception_ptr error) { return platform::ExceptionText(error); }

}  // namespace platform::engine::detail
