/*
 * Keeps lists of listeners, hands them one event record per raise, and turns a stored id and
 * method name back into a live call through the type registry. The record is filled on the way
 * down: the list sets Manager, then an IDEvent sets Receiver and SenderData, so listeners of one
 * raise share the record and see what earlier ones left in it. The answer travels back to the
 * list, which drops a listener on RemoveEvent. Save and Load use the same XmlData keys, so a key
 * must change in both.
 */
#include "baselib/OldEvents.h"

#include <algorithm>

#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"

using platform::Concat;

// ---- OldEventManager -----------------------------------------------------------

void OldEventManager::Add(std::shared_ptr<IKovantEventListener> l) {
  if (std::find(listener.begin(), listener.end(), l) != listener.end())
    platform::Log::Error("The event is already registered");
  listener.push_back(std::move(l));
}

void OldEventManager::Remove(const IKovantEventListener* l) {
  auto it = std::find_if(listener.begin(), listener.end(), [l](const auto& p) { return p.get() == l; });
  if (it != listener.end()) listener.erase(it);
}

void OldEventManager::Raise(OldKovantEventArgs& e) {
  // The copy keeps the loop valid while listeners add or remove entries, and its shared pointers
  // keep a listener alive through its own removal. A listener added during the raise is first
  // called by the next one; one removed by an earlier listener is still called in this one.
  const auto copy = listener;
  for (const auto& l : copy) {
    if (!l) continue;
    e.Manager = this;
    if (l->Raise(e) == EventReturn::RemoveEvent) Remove(l.get());
  }
}

// ---- IDEvent -------------------------------------------------------------------

IDEvent::IDEvent(UniqueID* target, std::string methodName, Ptr<XmlData> senderData, EventReturn result)
    : method(std::move(methodName)), sender_data(std::move(senderData)), returnType(result) {
  // Without a target no id is stored; Raise then finds neither an id nor a plain target and
  // answers RemoveEvent.
  if (target != nullptr) m_targetId = target->ID;
}

IDEvent::IDEvent(const std::shared_ptr<platform::Reflectable>& target, std::string methodName,
                 Ptr<XmlData> senderData, EventReturn result)
    : method(std::move(methodName)), sender_data(std::move(senderData)), returnType(result), m_plainTarget(target) {}

platform::Reflectable* IDEvent::ResolveTarget() const {
  if (m_targetId) {
    UniqueIDManager* registry = UniqueIDManager::Existing();
    return registry != nullptr ? registry->GetObjectByUniqueID(m_targetId) : nullptr;
  }
  return m_plainTarget.lock().get();
}

EventReturn IDEvent::Raise(OldKovantEventArgs& e) {
  e.Receiver = this;
  e.SenderData = sender_data;
  // Keep a plain target alive for the call.
  std::shared_ptr<platform::Reflectable> plain = m_plainTarget.lock();
  platform::Reflectable* target = m_targetId ? ResolveTarget() : plain.get();
  if (target == nullptr) {
    platform::Log::Warning(Concat("The target [", m_targetId.value_or(""), "] of the event method ", method,
                                  " is gone; the listener is removed"));
    return EventReturn::RemoveEvent;
  }
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  const platform::ClassInfo* cls = registry.DynamicClass(*target);
  const platform::MethodInfo* m = cls != nullptr ? cls->FindMethod(method) : nullptr;
  const platform::TypeInfo& argType = registry.TypeOf<OldKovantEventArgs>();
  // Only an exact signature passes: one parameter of this very type and no result, because Invoke
  // below gets a single untyped argument pointer and no place for a result.
  if (m == nullptr || m->Parameters().size() != 1 || m->Parameters()[0] != &argType || m->Result() != nullptr) {
    platform::Log::Error(Concat("The method [", method, "] taking OldKovantEventArgs was not found on [",
                                baselib::FullClassName(typeid(*target)), "]"));
    // Unlike a vanished target, a missing method does not end the listener: with ContinueListening
    // it stays listed and logs this error at each raise.
    return returnType;
  }
  void* args[] = {&e};
  m->Invoke(*target, args, nullptr);
  return returnType;
}

Ptr<XmlData> IDEvent::Save() {
  auto node = std::make_shared<XmlData>();
  node->Add("Dst", m_targetId);
  node->Add("method", Str(method));
  node->Add("sender_data", sender_data);
  return node;
}

void IDEvent::Load(const Ptr<XmlData>& data) {
  if (!data) return;
  data->GetStr("Dst", [this](const Str& id) { m_targetId = id; });
  data->GetStr("method", [this](const Str& name) { method = name.value_or(""); });
  data->GetXmlData("sender_data", [this](const Ptr<XmlData>& node) { sender_data = node; });
}

// ---- SetAnimationTriggerEvent --------------------------------------------------

SetAnimationTriggerEvent::SetAnimationTriggerEvent(platform::engine::Animator* animator, std::string trigger)
    : Animator(animator), Trigger(std::move(trigger)) {}

EventReturn SetAnimationTriggerEvent::Raise(OldKovantEventArgs&) {
  // A vanished animator is passed over without a log line; the answer is the same either way.
  if (platform::engine::Animator* a = Animator.Get()) a->SetTrigger(Trigger);
  return EventReturn::RemoveEvent;
}

Ptr<XmlData> SetAnimationTriggerEvent::Save() {
  auto node = std::make_shared<XmlData>();
  if (platform::engine::Animator* a = Animator.Get()) {
    if (const UniqueID* u = a->GetComponent<UniqueID>()) node->Add("uID", Str(u->ID));
  }
  node->Add("Trigger", Str(Trigger));
  return node;
}

void SetAnimationTriggerEvent::Load(const Ptr<XmlData>& data) {
  if (!data) return;
  data->GetUniqueID("uID", [this](UniqueID* u) { Animator = u->GetComponent<platform::engine::Animator>(); });
  data->GetStr("Trigger", [this](const Str& t) { Trigger = t.value_or(""); });
}
