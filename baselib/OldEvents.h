#pragma once

// The older listener mechanism, kept for the objects that still use it (bed
// parking, the action managers, move targets): a list of listeners per owner
// that each answer an event with an EventReturn. New code uses EventManager.

#include <memory>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/ISavable.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Handle.h"

namespace platform::engine {
class Animator;
}
class OldEventManager;
class IKovantEventListener;
class UniqueID;

// What a listener answers: done after this call, or go on listening.
enum class EventReturn { RemoveEvent = 0, ContinueListening = 1 };

// The argument record of the older listeners.
class OldKovantEventArgs : public platform::Reflectable, public ISavable {
public:
  // The list that raised the event (a back reference, set while raising).
  OldEventManager* Manager = nullptr;
  // The listener being called, for listeners that want it.
  IKovantEventListener* Receiver = nullptr;
  // The data the firing listener gives.
  Ptr<::XmlData> SenderData;

  void Load(const Ptr<::XmlData>&) override {}
  Ptr<::XmlData> Save() override { return nullptr; }
};

// A listener of the older mechanism.
class IKovantEventListener : public ISavable {
public:
  virtual EventReturn Raise(OldKovantEventArgs& e) = 0;
};

// A marker of the older event classes.
class IKovantEvent {
public:
  virtual ~IKovantEvent() = default;
  virtual void DONT_USE_THIS() = 0;

protected:
  IKovantEvent() = default;
};

// A base of older listeners; nothing derives from it.
class KovantEventListener : public IKovantEvent, public ISavable {
public:
  void DONT_USE_THIS() override {}
  Ptr<::XmlData> Save() override { return nullptr; }
  void Load(const Ptr<::XmlData>&) override {}
};

// A list of older listeners.
class OldEventManager : public platform::Reflectable, public ISavable {
public:
  std::vector<std::shared_ptr<IKovantEventListener>> listener;

  // Appends the listener; one already listed logs "The event is already
  // registered" and is appended again (then called twice per raise).
  void Add(std::shared_ptr<IKovantEventListener> l);
  // Removes the listener's first occurrence.
  void Remove(const IKovantEventListener* l);
  void Clear() { listener.clear(); }
  // Calls every listener of a copy of the list with the event (Manager set to
  // this list); a listener answering RemoveEvent leaves the live list.
  void Raise(OldKovantEventArgs& e);

  void Load(const Ptr<::XmlData>&) override {}
  Ptr<::XmlData> Save() override { return nullptr; }
};

// Calls a method of a target by name, with the event. The target's class
// offers the method through the type registry (ClassBuilder::Method, taking
// OldKovantEventArgs&). A persistent component is found again through the
// identity registry at each call, so a destroyed target is never called:
// the listener then logs a warning and asks to be removed.
class IDEvent : public IKovantEventListener {
public:
  IDEvent() = default;
  IDEvent(UniqueID* target, std::string methodName, Ptr<::XmlData> senderData = nullptr,
          EventReturn result = EventReturn::RemoveEvent);
  IDEvent(const std::shared_ptr<platform::Reflectable>& target, std::string methodName,
          Ptr<::XmlData> senderData = nullptr, EventReturn result = EventReturn::RemoveEvent);

  // Sets Receiver and SenderData, calls the method; answers returnType.
  EventReturn Raise(OldKovantEventArgs& e) override;
  // "Dst" = the target's id, "method", "sender_data".
  Ptr<::XmlData> Save() override;
  void Load(const Ptr<::XmlData>& data) override;

  // The method's name and the fixed answer.
  std::string method;
  Ptr<::XmlData> sender_data;
  EventReturn returnType = EventReturn::RemoveEvent;

private:
  platform::Reflectable* ResolveTarget() const;

  Str m_targetId;  // a persistent component's id
  std::weak_ptr<platform::Reflectable> m_plainTarget;
};

// Sets a trigger on an animator; nothing in the game constructs one.
class SetAnimationTriggerEvent : public IKovantEventListener {
public:
  SetAnimationTriggerEvent() = default;
  SetAnimationTriggerEvent(platform::engine::Animator* animator, std::string trigger);

  platform::engine::Handle<platform::engine::Animator> Animator;
  std::string Trigger;

  // Sets the trigger; answers RemoveEvent.
  EventReturn Raise(OldKovantEventArgs& e) override;
  // "uID" = the id of the UniqueID on the animator's object (when any), "Trigger".
  Ptr<::XmlData> Save() override;
  void Load(const Ptr<::XmlData>& data) override;
};
