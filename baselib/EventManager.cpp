#include "baselib/EventManager.h"

#include <algorithm>
#include <unordered_map>

#include "baselib/BaseLibTypes.h"
#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"

using platform::Concat;

// The listeners of one event class. Removing a listener leaves its place
// vacant (an empty delegate, which the bus never registers) instead of
// moving the later ones, and an index from each listener's identity hash to
// its places finds the latest registration without a search, so that many
// objects leaving one by one stay linear. The places are compacted, keeping
// the order, when the vacant ones outnumber the listeners.
class EventManager::ListenerList {
public:
  // The number of listeners.
  std::size_t Count() const { return m_live; }
  bool Empty() const { return m_live == 0; }
  // The places in registration order; vacant ones read as empty delegates.
  const std::vector<BWKDelegate>& Places() const { return m_places; }

  void Append(BWKDelegate listener) {
    m_index.emplace(listener.IdentityHash(), m_places.size());
    m_places.push_back(std::move(listener));
    ++m_live;
  }
  bool Contains(const BWKDelegate& listener) const { return Latest(listener) != m_index.end(); }
  // Removes the latest registration of listener; false when it is not
  // there. The removed delegate is destroyed before it returns, once the
  // list is whole again.
  bool RemoveLatest(const BWKDelegate& listener) {
    const auto found = Latest(listener);
    if (found == m_index.end()) return false;
    const std::size_t at = found->second;
    m_index.erase(found);
    BWKDelegate gone = std::move(m_places[at]);
    m_places[at] = BWKDelegate();
    if (--m_live == 0) {
      m_places.clear();
      m_index.clear();
      return true;
    }
    while (!m_places.back()) m_places.pop_back();
    if (m_places.size() - m_live > m_live) Compact();
    return true;
  }

private:
  using Index = std::unordered_multimap<std::size_t, std::size_t>;

  // The index entry of the latest registration equal to listener, or end.
  Index::const_iterator Latest(const BWKDelegate& listener) const {
    auto [it, last] = m_index.equal_range(listener.IdentityHash());
    Index::const_iterator best = m_index.end();
    for (; it != last; ++it) {
      if ((best == m_index.end() || it->second > best->second) && m_places[it->second] == listener) best = it;
    }
    return best;
  }
  void Compact() {
    std::size_t to = 0;
    for (std::size_t from = 0; from < m_places.size(); ++from) {
      if (!m_places[from]) continue;
      if (to != from) m_places[to] = std::move(m_places[from]);
      ++to;
    }
    m_places.resize(to);
    m_index.clear();
    for (std::size_t i = 0; i < m_places.size(); ++i) m_index.emplace(m_places[i].IdentityHash(), i);
  }

  std::vector<BWKDelegate> m_places;
  Index m_index;
  std::size_t m_live = 0;
};

EventManager::EventInfo::EventInfo() : Listeners(std::make_shared<ListenerList>()) {}

EventManager::EventInfo::EventInfo(BWKDelegate first) : EventInfo() { Listeners->Append(std::move(first)); }

namespace {

// The list to change: copied first when a running dispatch still walks it.
EventManager::ListenerList& Writable(EventManager::EventInfo& info) {
  if (info.Listeners.use_count() > 1) info.Listeners = std::make_shared<EventManager::ListenerList>(*info.Listeners);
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
  return info != nullptr && info->Listeners ? info->Listeners->Count() : 0;
}

void EventManager::Add(const std::string& key, BWKDelegate callback) {
  if (!callback) {
    platform::Log::Error("Can't add null callback!");
    return;
  }
  if (EventInfo* info = m_listeners.Find(key)) Writable(*info).Append(std::move(callback));
  else m_listeners.Set(key, EventInfo(std::move(callback)));
}

void EventManager::RemoveOne(const std::string& key, const BWKDelegate& callback) {
  if (m_listeners.Empty()) return;
  EventInfo* info = m_listeners.Find(key);
  if (info == nullptr) {
    platform::Log::Warning(Concat("Unknown event to remove: ", key));
    return;
  }
  if (!info->Listeners->Contains(callback)) return;
  Writable(*info).RemoveLatest(callback);
}

void EventManager::Dispatch(const std::string& key, BWKEventArgs& event) {
  EventInfo* info = m_listeners.Find(key);
  if (info == nullptr) return;
  if (info->Listeners->Empty()) {
    m_listeners.Remove(key);
    platform::Log::Warning(Concat("Delegate for ", key, " is null! Removing for safety reasons!"));
    return;
  }
  // The snapshot: changes during the dispatch copy the list first.
  const std::shared_ptr<const ListenerList> snapshot = info->Listeners;
  if (LogMessages) {
    platform::Log::Info(Concat("Raising Event: ", key, " with + ",
                               platform::num::FormatInt(static_cast<std::int64_t>(snapshot->Count())), " listeners"));
  }
  std::vector<const BWKDelegate*> removals;
  for (const BWKDelegate& listener : snapshot->Places()) {
    if (!listener) continue;  // a vacant place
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
  for (const BWKDelegate* listener : removals) Writable(*live).RemoveLatest(*listener);
}

Ptr<XmlData> EventManager::Save() {
  auto node = std::make_shared<XmlData>();
  for (const auto& [key, info] : m_listeners) {
    Ptr<XmlData> entry = node->Add(key);
    std::int64_t i = 0;
    for (const BWKDelegate& listener : info.Listeners->Places()) {
      if (!listener) continue;
      Ptr<XmlData> item = entry->Add(Concat("listener ", platform::num::FormatInt(++i)));
      item->Add("method", Str(listener.MethodName()));
      if (std::shared_ptr<platform::Reflectable> shared = listener.SharedTarget();
          shared && listener.SavableTarget() != nullptr) {
        item->Add("target", Str(UniqueIDManager::Required().SaveReference(shared)));
      } else if (listener.Target() != nullptr && listener.Alive()) {
        platform::Log::Error(Concat(listener.TargetText(), " does not implement ISavable"));
      }
    }
    entry->Add("numListener", static_cast<std::int32_t>(info.Listeners->Count()));
  }
  return node;
}
