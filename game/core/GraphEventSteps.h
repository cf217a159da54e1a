#pragma once

// Graph steps on the event bus: tasks that raise game events and conditions
// that wait for them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "game/core/GameEvents.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graph/ActionTask.h"
#include "platform/graph/ConditionTask.h"

// The node-graph steps that bridge graphs and the event bus: action steps
// that raise an event of the catalogue and condition steps that report true
// once when an event of their class arrives (optionally for one menu or
// patient-menu category).
namespace Brindlewood::KOVANT::Graph {

// The registered short name of an event class ("LoadScenario").
template <class T>
std::string EventClassName() {
  Events::EnsureEventTypesRegistered();
  return platform::TypeRegistry::Global().ClassOf<T>().Name();
}

// The bus key of an event class ("Brindlewood.KOVANT.Events.KovantEngineEvents.LoadScenario").
template <class T>
const std::string& EventFullName() {
  Events::EnsureEventTypesRegistered();
  return EventManager::KeyOf(typeid(T));
}

// Raises the configured event (under its own run-time class) and ends; an
// empty Event makes the bus raise a plain BWKEventArgs under T's name.
template <class T>
  requires std::is_base_of_v<BWKEventArgs, T>
class SendKovantEvent : public platform::graph::ActionTask {
public:
  std::shared_ptr<T> Event;

protected:
  void OnExecute() override {
    Events::EnsureEventTypesRegistered();
    EventManager::Raise<T>(Event);
    EndAction(true);
  }
};

// Raises an empty event for T and ends: T's listeners receive a plain
// BWKEventArgs without T's fields.
template <class T>
  requires std::is_base_of_v<BWKEventArgs, T>
class SendKovantEngineEvent : public platform::graph::ActionTask {
public:
  // Configured in the asset; not used.
  std::shared_ptr<T> Event;

  std::string Summary() const override { return "Raise KovantEngineEvent: " + EventFullName<T>(); }

protected:
  void OnExecute() override {
    Events::EnsureEventTypesRegistered();
    EventManager::Raise<T>();
    EndAction(true);
  }
};

// Carries a menu argument record and does nothing: it never ends by itself,
// the graph leaves it.
template <class T>
  requires std::is_base_of_v<Events::MenuEventArgs, T>
class SendUIEvent : public platform::graph::ActionTask {
public:
  std::shared_ptr<T> Event;
  Ptr<Events::MenuEventArgs> Data;
};

// Raises the configured event object when it is a bus event; otherwise a
// plain BWKEventArgs under the base class's own name (which no game listener
// hears). Ends either way. The other fields are the editing state of the
// graph editor.
class SendBWKEvent : public platform::graph::ActionTask {
public:
  // The root namespace of the event classes the editor offers.
  static constexpr const char* BaseNameSpace = Events::kEventsNamespace;

  std::string categoryName;
  std::string eventName;
  std::shared_ptr<platform::Reflectable> eventInstance;
  const platform::ClassInfo* eventType = nullptr;
  std::string eventCategory;
  std::int32_t categoryIndex = 0;
  std::int32_t lastCategoryIndex = 0;
  std::int32_t eventIndex = 0;
  std::int32_t lastEventIndex = 0;
  // Not saved: the editor's lists.
  std::vector<const platform::ClassInfo*> events;
  std::vector<std::string> eventCategories;

  std::string Summary() const override { return "Send BWKEvent:" + categoryName + "." + eventName; }

  // Every class of the assembly whose namespace is exactly ns (ordinal).
  static std::vector<const platform::ClassInfo*> GetTypesInNamespace(
      std::span<const platform::ClassInfo* const> assembly, std::string_view ns);

protected:
  void OnExecute() override;
};

// A condition that reports true once when a matching event of class E
// arrives. It listens from its initialisation until it is disabled, and
// again whenever it is enabled after that.
template <class E>
class EventCondition : public platform::graph::ConditionTask {
public:
  ~EventCondition() override { StopListening(); }

protected:
  EventCondition() = default;

  // Whether the event makes the condition hold.
  virtual bool Matches(BWKEventArgs& event) = 0;

  std::optional<std::string> OnInit() override {
    StartListening();
    return std::nullopt;
  }
  void OnEnable() override { StartListening(); }
  void OnDisable() override { StopListening(); }

private:
  void StartListening() {
    if (m_listening) return;
    Events::EnsureEventTypesRegistered();
    EventManager::AddListener<E>(m_listener);
    m_listening = true;
  }
  void StopListening() {
    if (!m_listening) return;
    m_listening = false;
    EventManager::RemoveListener<E>(m_listener);
  }

  bool m_listening = false;
  BWKDelegate m_listener{[this](BWKEventArgs& event) {
                           if (Matches(event)) YieldReturn(true);
                         },
                         "OnEvent"};
};

// Holds when any event of T arrives.
template <class T>
  requires std::is_base_of_v<BWKEventArgs, T>
class CDN_KovantEvents : public EventCondition<T> {
public:
  std::string Summary() const override { return EventClassName<T>() + " event"; }

protected:
  bool Matches(BWKEventArgs&) override { return true; }
};

// Holds when a T for the configured menu arrives; an argument that is not a
// T logs "Wrong EventArgs Type" and is ignored.
template <class T>
  requires std::is_base_of_v<Events::MenuEvents::MenuEvent, T>
class CDN_UIEvent : public EventCondition<T> {
public:
  MenuNames MenuName = MenuNames::Undefined;
  // Hidden in the asset; not used.
  std::shared_ptr<T> Event;

  std::string Summary() const override { return EventClassName<T>() + " " + MenuNameText(MenuName); }

protected:
  bool Matches(BWKEventArgs& event) override {
    auto* typed = dynamic_cast<T*>(&event);
    if (typed == nullptr) {
      platform::Log::Error("Wrong EventArgs Type");
      return false;
    }
    return typed->MenuName == MenuName;
  }
};

// Holds when a T for the configured patient-menu category arrives.
template <class T>
  requires std::is_base_of_v<Events::CategoryEvents::CategoryEventArgs, T>
class CategoryEvent : public EventCondition<T> {
public:
  CategoryNames Name = CategoryNames::Ambulance;
  // Hidden in the asset; not used.
  std::shared_ptr<T> Event;

  std::string Summary() const override { return EventClassName<T>() + " " + CategoryNameText(Name); }

protected:
  bool Matches(BWKEventArgs& event) override {
    auto* typed = dynamic_cast<T*>(&event);
    return typed != nullptr && typed->CategoryName == Name;
  }
};

// Holds when an E for the configured menu arrives; with AnyMenu, the name
// Any matches every menu. An argument that is not an E is ignored.
template <class E, bool AnyMenu>
class MenuNameCondition : public EventCondition<E> {
public:
  MenuNames Name = MenuNames::Undefined;

protected:
  MenuNameCondition() = default;
  std::string SummaryWith(const char* label) const { return std::string(label) + ":  " + MenuNameText(Name); }
  bool Matches(BWKEventArgs& event) override {
    auto* typed = dynamic_cast<E*>(&event);
    if (typed == nullptr) return false;
    return typed->MenuName == Name || (AnyMenu && Name == MenuNames::Any);
  }
};

class OpenMenuEvent : public MenuNameCondition<Events::MenuEvents::OpenMenu, true> {
public:
  std::string Summary() const override { return SummaryWith("OpenMenuEvent"); }
};

class CloseMenuEvent : public MenuNameCondition<Events::MenuEvents::CloseMenu, true> {
public:
  std::string Summary() const override { return SummaryWith("CloseMenuEvent"); }
};

class OnMenuOpenedEvent : public MenuNameCondition<Events::MenuEvents::OnMenuOpened, true> {
public:
  std::string Summary() const override { return SummaryWith("OnMenuOpened"); }
};

class OnMenuClosedEvent : public MenuNameCondition<Events::MenuEvents::OnMenuClosed, true> {
public:
  std::string Summary() const override { return SummaryWith("OnMenuClosed"); }
};

class OnMenuOpenAnimStartedEvent : public MenuNameCondition<Events::MenuEvents::OnMenuOpenAnimStarted, false> {
public:
  std::string Summary() const override { return SummaryWith("OnMenuOpenAnimStartedEvent"); }
};

class OnMenuCloseAnimStartedEvent : public MenuNameCondition<Events::MenuEvents::OnMenuCloseAnimStarted, false> {
public:
  std::string Summary() const override { return SummaryWith("OnMenuCloseAnimStartedEvent"); }
};

}  // namespace Brindlewood::KOVANT::Graph

namespace Brindlewood::KOVANT::Events {

// Thrown on unchanged by listeners that catch it around their handlers;
// nothing in the game raises it.
NA_DECLARE_EXCEPTION(WrongEventArgsException, platform::Exception);

}  // namespace Brindlewood::KOVANT::Events
