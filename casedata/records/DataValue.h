#pragma once

// DataValue<T>: a value holder whose write hook sees the new value first; and
// the empty CriticalValues record.

#include <functional>
#include <utility>

#include "casedata/base/NotifyingRecord.h"
#include "platform/core/TypeRegistry.h"

// A value holder with a write hook: writing Value first calls the hook with
// the new value and then stores it, so the hook still reads the old value.
// Never written to files.
template <class T>
class DataValue {
public:
  using Setter = std::function<void(const T&)>;

  DataValue(T value, Setter setter) : m_value(std::move(value)), m_setter(std::move(setter)) {}

  const T& Value() const { return m_value; }
  void SetValue(T value) {
    if (m_setter) m_setter(value);
    m_value = std::move(value);
  }

private:
  T m_value;
  Setter m_setter;
};

// A change-notified record without members.
class CriticalValues : public NotifyingRecord {
public:
  CriticalValues() = default;
  ~CriticalValues() override = default;

  static void Describe(platform::TypeModule& m);
};
