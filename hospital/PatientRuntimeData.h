#pragma once

// A patient's runtime event log: the append-only list of what happened to
// the patient during its stay, with queries by exact record class.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "hospital/PatientRuntimeDataEvent.h"

// The runtime event log of one patient (PatientController::RuntimeData).
// Records are appended by Add and never removed; each gets the next running
// number and the game clock's current second. A record can be superseded by
// a newer version (Replace); queries can keep to the current versions.
//
// The log owns its records. Pointers that Add, Replace and the queries
// answer stay valid as long as the log lives. The log is not saved.
class PatientRuntimeData {
public:
  using Events = std::vector<std::unique_ptr<PatientRuntimeDataEvent>>;

  PatientRuntimeData() = default;
  PatientRuntimeData(PatientRuntimeData&&) = default;
  PatientRuntimeData& operator=(PatientRuntimeData&&) = default;

  // The number the next record receives (0 in a new log).
  std::int32_t IDCounter() const { return m_idCounter; }

  // Appends the record: its TS becomes the game clock's current second (0
  // without a game clock), its RuntimeDataEventID the next number. Answers
  // the record, now owned by the log; a null record is refused with an
  // error and answers null.
  template <class T>
  T* Add(std::unique_ptr<T> dataEvent) {
    static_assert(std::is_base_of_v<PatientRuntimeDataEvent, T>, "a log holds PatientRuntimeDataEvents");
    T* record = dataEvent.get();
    return AddEvent(std::move(dataEvent)) ? record : nullptr;
  }

  // Every record in the order added (the log's own list, not a copy).
  const Events& GetRuntimeEvents() const { return m_runtimeEvents; }

  // The queries select the records whose run-time class is exactly T, then,
  // when filter_for_valid, only the current versions (Next none), then those
  // that satisfy the predicate. The predicate takes a const T& and may be
  // none (nullptr, an empty std::function or a null function pointer): then
  // every selected record satisfies it.

  // The first such record in log order, or null.
  template <class T, class Predicate>
  T* FirstOrDefault(const Predicate& predicate, bool filter_for_valid) const {
    for (const auto& event : m_runtimeEvents)
      if (Selects<T>(*event, predicate, filter_for_valid)) return static_cast<T*>(event.get());
    return nullptr;
  }

  // The last such record in log order, or null.
  template <class T, class Predicate>
  T* LastOrDefault(const Predicate& predicate, bool filter_for_valid) const {
    for (auto it = m_runtimeEvents.rbegin(); it != m_runtimeEvents.rend(); ++it)
      if (Selects<T>(**it, predicate, filter_for_valid)) return static_cast<T*>(it->get());
    return nullptr;
  }

  // Every such record, in log order.
  template <class T, class Predicate>
  std::vector<T*> Where(const Predicate& predicate, bool filter_for_valid) const {
    std::vector<T*> found;
    for (const auto& event : m_runtimeEvents)
      if (Selects<T>(*event, predicate, filter_for_valid)) found.push_back(static_cast<T*>(event.get()));
    return found;
  }

  // Supersedes dataEvent, a current record of this log, by newDataEvent:
  // adds newDataEvent as Add does, then links the two (newDataEvent.Previous
  // is dataEvent, dataEvent.Next is newDataEvent). Answers the new record.
  //
  // The old record is found by identity, not by number: a record that is
  // not in this log (never added, or added to another log) is refused with
  // "Could not find RunTimeEvent: <its number>"; a record already replaced
  // (its Next set) is refused with "RunTimeEvent already replaced: <its
  // number>", since a second newer version would fork the chain; a null new
  // record is refused as Add refuses it. A refused call changes nothing and
  // answers null.
  template <class T>
  T* Replace(T& dataEvent, std::unique_ptr<T> newDataEvent) {
    static_assert(std::is_base_of_v<PatientRuntimeDataEvent, T>, "a log holds PatientRuntimeDataEvents");
    T* record = newDataEvent.get();
    return ReplaceEvent(dataEvent, std::move(newDataEvent)) ? record : nullptr;
  }

private:
  // A predicate that may be empty: std::function and function pointers.
  template <class P>
  struct MayBeEmpty : std::is_pointer<P> {};
  template <class Signature>
  struct MayBeEmpty<std::function<Signature>> : std::true_type {};

  template <class T, class Predicate>
  static bool Selects(const PatientRuntimeDataEvent& event, const Predicate& predicate, bool filter_for_valid) {
    static_assert(std::is_base_of_v<PatientRuntimeDataEvent, T> && std::is_final_v<T>,
                  "queries name a final record class");
    if (event.RuntimeKind() != PatientRuntimeDataEvent::KindOf<T>()) return false;
    if (filter_for_valid && event.Next != nullptr) return false;
    if constexpr (std::is_null_pointer_v<Predicate>) {
      return true;
    } else if constexpr (MayBeEmpty<Predicate>::value) {
      return !predicate || std::invoke(predicate, static_cast<const T&>(event));
    } else {
      return std::invoke(predicate, static_cast<const T&>(event));
    }
  }

  bool AddEvent(std::unique_ptr<PatientRuntimeDataEvent> dataEvent);
  bool ReplaceEvent(PatientRuntimeDataEvent& dataEvent, std::unique_ptr<PatientRuntimeDataEvent> newDataEvent);

  std::int32_t m_idCounter = 0;
  Events m_runtimeEvents;
};
