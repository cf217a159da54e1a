#include "baselib/EventManager.h"

#include <algorithm>

#include "baselib/BaseLibTypes.h"
#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"

using platform::Concat;

namespace {

// Removes the latest registration of callback; false when it is not there.
bool RemoveLatest(std::vector<BWKDelegate>& list, const BWKDelegate& callback) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (*it == callback) {
      list.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

// The list to change: copied first when a running dispatch still walks it.
std::vector<BWKDelegate>& Writable(EventManager::EventInfo& info) {
  if (info.Listeners.use_count() > 1) info.Listeners = std::make_shared<std::vector<BWKDelegate>>(*info.Listeners);
  return *info.Listeners;
}

}  // namespace

EventManager& EventManager::Instance() {
  if (!s_instance) {
    // Event keys come from the registry: the library's own classes must be in it.
    baselib::EnsureTypesRegistered();
    s_instance.reset(new EventManager());
  }
  return *s_instance;
}

void EventManager::Reset() { Instance().m_listeners.Clear(); }

void EventManager::ResetOnLoad() { s_instance.reset(); }

const std::string& EventManager::KeyOf(const std::type_info& type) {
  // Main thread only, like the bus; the registry is immutable once started.
  static std::unordered_map<std::type_index, std::string> keys;
  auto it = keys.find(std::type_index(type));
  if (it != keys.end()) return it->second;
  const platform::ClassInfo* cls = platform::TypeRegistry::Global().FindClass(std::type_index(type));
  return keys.emplace(std::type_index(type), cls != nullptr ? cls->FullName() : baselib::FullClassName(type))
      .first->second;
}

std::size_t EventManager::ListenerCount(const std::string& key) const {
  const EventInfo* info = m_listeners.Find(key);
  return info != nullptr ? info->Listeners->size() : 0;
}

void EventManager::Add(const std::string& key, BWKDelegate callback) {
  if (!callback) {
    platform::Log::Error("Can't add null callback!");
    return;
  }
  if (EventInfo* info = m_listeners.Find(key)) Writable(*info).push_back(std::move(callback));
  else m_listeners.Set(key, EventInfo(std::move(callback)));
}

void EventManager::RemoveOne(const std::string& key, const BWKDelegate& callback) {
  if (m_listeners.Empty()) return;
  EventInfo* info = m_listeners.Find(key);
  if (info == nullptr) {
    platform::Log::Warning(Concat("Unknown event to remove: ", key));
    return;
  }
  auto& list = *info->Listeners;
  if (std::find(list.begin(), list.end(), callback) == list.end()) return;
  RemoveLatest(Writable(*info), callback);
}

void EventManager::Dispatch(const std::string& key, BWKEventArgs& event) {
  EventInfo* info = m_listeners.Find(key);
  if (info == nullptr) return;
  if (info->Listeners->empty()) {
    m_listeners.Remove(key);
    platform::Log::Warning(Concat("Delegate for ", key, " is null! Removing for safety reasons!"));
    return;
  }
  // The snapshot: changes during the dispatch copy the list first.
  const std::shared_ptr<const std::vector<BWKDelegate>> snapshot = info->Listeners;
  if (LogMessages) {
    platform::Log::Info(Concat("Raising Event: ", key, " with + ",
                               platform::num::FormatInt(static_cast<std::int64_t>(snapshot->size())), " listeners"));
  }
  std::vector<const BWKDelegate*> removals;
  for (const BWKDelegate& listener : *snapshot) {
    event.ResetRemoveFlag();
    // A listener whose object died is dropped instead of called into freed memory.
    if (!listener.Alive()) {
      platform::Log::Warning(Concat("Removing listener ", listener.MethodName(), " for: ", key,
                                    ": its object has been destroyed"));
      removals.push_back(&listener);
      continue;
    }
    if (LogMessages) platform::Log::Info(Concat("Invoking: ", listener.MethodName(), " for: ", key));
    listener(event);
    if (event.Remove()) removals.push_back(&listener);
  }
  if (removals.empty()) return;
  EventInfo* live = m_listeners.Find(key);
  if (live == nullptr) return;
  for (const BWKDelegate* listener : removals) RemoveLatest(Writable(*live), *listener);
}

Ptr<XmlData> EventManager::Save() {
  auto node = std::make_shared<XmlData>();
  for (const auto& [key, info] : m_listeners) {
    Ptr<XmlData> entry = node->Add(key);
    std::int64_t i = 0;
    for (const BWKDelegate& listener : *info.Listeners) {
      Ptr<XmlData> item = entry->Add(Concat("listener ", platform::num::FormatInt(++i)));
      item->Add("method", Str(listener.MethodName()));
      if (std::shared_ptr<platform::Reflectable> shared = listener.SharedTarget();
          shared && listener.SavableTarget() != nullptr) {
        item->Add("target", Str(UniqueIDManager::Required().SaveReference(shared)));
      } else if (listener.Target() != nullptr && listener.Alive()) {
        platform::Log::Error(Concat(listener.TargetText(), " does not implement ISavable"));
      }
    }
    entry->Add("numListener", static_cast<std::int32_t>(info.Listeners->size()));
  }
  return node;
}
