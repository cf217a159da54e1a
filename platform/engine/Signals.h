#pragma once

// Signals: the typed-signal hub, one global signal per signal class, whose
// listeners take zero to three arguments and are called in the order they
// were added.
//
// Stands in for the typed-signal hub package. A signal class derives from
// Signal with the types of its arguments and is declared inside the class
// that owns it:
//
//   class ScoreManager {
//   public:
//     class SignalInfo_ScoreAdded : public Signal<GameScoreData> {};
//   };
//   Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(this, &ScorePanel::OnScoreAdded);
//   Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().Dispatch(entry);

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

namespace platform::engine {

// The id of one listener of a signal, for removing it; 0 is no listener.
using SignalListenerId = std::uint64_t;

namespace detail {

// What every signal class shares: its name for the log and its place in the
// hub's list, which Signals::Reset walks.
class SignalBase {
public:
  SignalBase(const SignalBase&) = delete;
  SignalBase& operator=(const SignalBase&) = delete;

  // The class name of the signal ("ScoreManager::SignalInfo_ScoreAdded").
  std::string Name() const;
  // Drops every listener.
  virtual void RemoveAllListeners() = 0;

protected:
  SignalBase();
  virtual ~SignalBase();

  // Logs an exception that escaped a listener of this signal.
  void LogListenerFailure(std::exception_ptr error) const;
  // Ids count up across all signals, so an id never names a listener of
  // another signal.
  static SignalListenerId NextListenerId();
};

// A listener's member function, kept so that the same receiver and method
// can be found again for removal. Two keys are the same when they hold the
// same receiver and the same method of the same class.
class MethodKey {
public:
  MethodKey() = default;
  template <class C, class M>
  MethodKey(const C* receiver, M method)
      : m_receiver(receiver),
        m_type(&typeid(M)),
        m_method(std::make_shared<M>(method)),
        m_equal([](const void* a, const void* b) { return *static_cast<const M*>(a) == *static_cast<const M*>(b); }) {}

  bool Empty() const { return m_receiver == nullptr; }
  bool operator==(const MethodKey& other) const {
    if (Empty() || other.Empty()) return false;
    return m_receiver == other.m_receiver && *m_type == *other.m_type && m_equal(m_method.get(), other.m_method.get());
  }

private:
  const void* m_receiver = nullptr;
  const std::type_info* m_type = nullptr;
  std::shared_ptr<const void> m_method;
  bool (*m_equal)(const void*, const void*) = nullptr;
};

}  // namespace detail

// A typed signal with zero to three arguments. Derive a signal class from it
// and reach its one global instance through Signals::Get. Main thread only.
//
// Dispatch calls the listeners in the order they were added. Changing the
// listeners while a dispatch runs is safe:
// - a listener removed during a dispatch (by itself or by another listener)
//   is not called again, not even later in that dispatch;
// - a listener added during a dispatch is first called by the next dispatch
//   (a nested dispatch from inside a listener counts as a next one);
// - an exception that escapes a listener is logged ("Exception in a listener
//   of <signal>: <text>") and the dispatch goes on with the next listener.
// A listener whose receiver is an engine object (a component) is skipped and
// dropped once that object has been destroyed, so a component that forgot to
// remove itself is never called after its death.
template <class... Args>
class Signal : public detail::SignalBase {
  static_assert(sizeof...(Args) <= 3, "a signal carries at most three arguments");

public:
  using Handler = std::function<void(Args...)>;

  // Adds a listener; answers its id for RemoveListener. An empty handler
  // adds nothing and answers 0.
  SignalListenerId AddListener(Handler handler) {
    if (!handler) return 0;
    return Add(std::move(handler), detail::MethodKey(), nullptr, nullptr);
  }
  // Adds a member function of receiver (of its class or a base) as a
  // listener. The same receiver and method are kept once: adding them again
  // adds nothing and answers the id they already have. A null receiver adds
  // nothing and answers 0.
  template <class R, class C>
    requires std::is_base_of_v<C, R>
  SignalListenerId AddListener(R* receiver, void (C::*method)(Args...)) {
    if (receiver == nullptr || method == nullptr) return 0;
    C* self = receiver;
    detail::MethodKey key(self, method);
    for (const auto& entry : m_entries) {
      if (Listens(*entry) && entry->key == key) return entry->id;
    }
    std::shared_ptr<ObjectLife> life;
    if constexpr (std::is_base_of_v<Object, R>) life = static_cast<const Object*>(receiver)->LifeToken();
    return Add([self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); }, std::move(key),
               std::move(life), receiver);
  }

  // Removes the listener with this id; false when it is not (or no longer)
  // a listener of this signal.
  bool RemoveListener(SignalListenerId id) {
    return RemoveWhere([id](const Entry& e) { return e.id == id; }) > 0;
  }
  // Removes receiver's method; false when it was not a listener.
  template <class R, class C>
    requires std::is_base_of_v<C, R>
  bool RemoveListener(R* receiver, void (C::*method)(Args...)) {
    const detail::MethodKey key(static_cast<const C*>(receiver), method);
    return RemoveWhere([&key](const Entry& e) { return e.key == key; }) > 0;
  }
  // Removes every method of receiver that listens (receiver as it was
  // passed to AddListener); answers how many.
  std::size_t RemoveListeners(const void* receiver) {
    if (receiver == nullptr) return 0;
    return RemoveWhere([receiver](const Entry& e) { return e.receiver == receiver; });
  }
  void RemoveAllListeners() override {
    RemoveWhere([](const Entry&) { return true; });
  }

  // The number of listeners (removed ones and those of destroyed receivers
  // not counted).
  std::size_t ListenerCount() const {
    std::size_t count = 0;
    for (const auto& entry : m_entries) count += Listens(*entry) ? 1 : 0;
    return count;
  }
  // True when receiver's method is a listener.
  template <class R, class C>
    requires std::is_base_of_v<C, R>
  bool HasListener(const R* receiver, void (C::*method)(Args...)) const {
    const detail::MethodKey key(static_cast<const C*>(receiver), method);
    for (const auto& entry : m_entries) {
      if (Listens(*entry) && entry->key == key) return true;
    }
    return false;
  }

  // Calls every listener with the arguments, in the order they were added
  // (see the class comment for changes during the dispatch).
  void Dispatch(Args... args) {
    ++m_dispatchDepth;
    struct Leave {
      Signal& s;
      ~Leave() {
        if (--s.m_dispatchDepth == 0) s.Compact();
      }
    } leave{*this};
    // Those added from here on wait for the next dispatch. Entries are held
    // by shared pointers, so a removal that marks one does not move the
    // others under this loop.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::shared_ptr<Entry> entry = m_entries[i];
      if (!Listens(*entry)) continue;
      try {
        entry->handler(args...);
      } catch (...) {
        LogListenerFailure(std::current_exception());
      }
    }
  }

protected:
  Signal() = default;
  ~Signal() override = default;

private:
  using ObjectLife = detail::ObjectLife;

  struct Entry {
    SignalListenerId id = 0;
    Handler handler;
    detail::MethodKey key;
    std::shared_ptr<ObjectLife> life;  // the receiver's, when it is an engine object
    const void* receiver = nullptr;    // as passed to AddListener
    bool removed = false;
  };

  static bool Listens(const Entry& entry) { return !entry.removed && (!entry.life || entry.life->alive); }

  SignalListenerId Add(Handler handler, detail::MethodKey key, std::shared_ptr<ObjectLife> life,
                       const void* receiver) {
    auto entry = std::make_shared<Entry>();
    entry->id = NextListenerId();
    entry->handler = std::move(handler);
    entry->key = std::move(key);
    entry->life = std::move(life);
    entry->receiver = receiver;
    m_entries.push_back(entry);
    Compact();
    return entry->id;
  }

  // Marks the listening entries that match as removed, then drops them
  // (unless a dispatch runs); answers how many.
  template <class Match>
  std::size_t RemoveWhere(Match match) {
    std::size_t removed = 0;
    for (const auto& entry : m_entries) {
      if (!Listens(*entry) || !match(*entry)) continue;
      entry->removed = true;
      ++removed;
    }
    Compact();
    return removed;
  }

  // Drops removed entries and those of destroyed receivers, but never while
  // a dispatch walks the list.
  void Compact() {
    if (m_dispatchDepth > 0) return;
    std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) { return !Listens(*e); });
  }

  std::vector<std::shared_ptr<Entry>> m_entries;
  int m_dispatchDepth = 0;
};

// The hub: one global instance per signal class. Main thread only.
class Signals {
public:
  // The global instance of signal class T, made on first use.
  template <class T>
  static T& Get() {
    static_assert(std::is_base_of_v<detail::SignalBase, T>, "Signals::Get needs a signal class");
    static T instance;
    return instance;
  }

  // Drops every listener of every signal (the engine's reset calls it, so
  // no listener outlives the run that added it).
  static void Reset();
};

}  // namespace platform::engine
