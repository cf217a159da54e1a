/*
 * Keeps move targets grouped by idle tag and draws a random one on request. Targets arrive through
 * RegisterIdleTarget events, whose unique id is resolved to an object and its MoveTarget, so
 * Initialize must run before such events can be received. The lists hold handles, and a draw skips
 * those that no longer resolve.
 */
#include "hospital/IdleTargetManager.h"

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"

using platform::Log;
using platform::engine::Handle;

// Adding and removing both build their delegate here, so the two calls name the same object and
// method.
BWKDelegate IdleTargetManager::RegisterListener() {
  return BWKDelegate(this, &IdleTargetManager::OnRegisterIdleTarget, "OnRegisterIdleTarget");
}

void IdleTargetManager::Initialize() {
  // The flag keeps a repeated Initialize from adding a second listener; the base Initialize still
  // runs each time.
  if (!m_listening) {
    EventManager::AddListener<RegisterIdleTarget>(RegisterListener());
    m_listening = true;
  }
  Manager::Initialize();
}

void IdleTargetManager::OnDestroy() {
  if (m_listening) {
    EventManager::RemoveListener<RegisterIdleTarget>(RegisterListener());
    m_listening = false;
  }
  Manager::OnDestroy();
}

void IdleTargetManager::OnRegisterIdleTarget(BWKEventArgs& e) {
  const auto* event = dynamic_cast<const RegisterIdleTarget*>(&e);
  const UniqueIDManager* registry = UniqueIDManager::Existing();
  if (event == nullptr || registry == nullptr) return;
  UniqueID* found = registry->GetObjectByUniqueID(event->uID);
  if (found == nullptr) return;
  RegisterTarget(found->GetGameObject()->GetComponent<MoveTarget>());
}

void IdleTargetManager::RegisterTarget(MoveTarget* target) {
  if (target == nullptr) return;
  // A target with tags "a" and "b" lands in both lists, and one without tags in none. Indexing
  // creates a tag's list on first use.
  for (const std::string& tag : target->IdleTags) targets[tag].emplace_back(target);
}

namespace {

// One of list uniformly; none when empty.
template <class T>
T* PickOne(const std::vector<T*>& list) {
  if (list.empty()) return nullptr;
  return list[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(list.size())))];
}

}  // namespace

MoveTarget* IdleTargetManager::GetRandomTarget(const Str& tag, bool onlyFree) const {
  std::string key;
  if (tag) {
    key = *tag;
  } else {
    // Without a tag, a tag is drawn first and a target second, so chances are even per tag, not
    // per target: if "a" holds one target and "b" nine, the one in "a" comes up about half the
    // time.
    if (targets.empty()) return nullptr;
    auto it = targets.begin();
    std::advance(it, characters::Random().Next(0, static_cast<int>(targets.size())));
    key = it->first;
  }
  const auto found = targets.find(key);
  // Only an unknown tag warns; a known tag with no usable target answers null silently.
  if (found == targets.end()) {
    Log::Warning(std::string(kMissingTagStart) + "\"" + key + "\"" + kMissingTagEnd);
    return nullptr;
  }
  std::vector<MoveTarget*> candidates;
  candidates.reserve(found->second.size());
  for (const Handle<MoveTarget>& handle : found->second) {
    MoveTarget* target = handle.Get();
    // Filtering before the draw means a busy target cannot use up the pick when onlyFree is set.
    if (target != nullptr && (!onlyFree || target->Free())) candidates.push_back(target);
  }
  return PickOne(candidates);
}

MoveTarget* IdleTargetManager::GetRandomTarget(const std::vector<std::string>& tags, bool onlyFree) const {
  if (tags.empty()) return GetRandomTarget(std::nullopt, onlyFree);
  // Only the drawn tag is searched, so the result can be null although another listed tag has a
  // free target. A repeated tag weighs more: in {"a", "a", "b"}, "a" has two chances in three.
  const std::string& tag = tags[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(tags.size())))];
  return GetRandomTarget(Str(tag), onlyFree);
}
