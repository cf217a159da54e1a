#pragma once

// Group<T>: a named group of entries, as the drug requirements of states and
// transitions use them.

#include <memory>
#include <utility>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/Record.h"
#include "platform/core/Reflectable.h"

// A named group of entries (T is the stored entry type, as for
// NotifierList<T>). Plain setters, no change notification. The drug
// requirements of states and transitions are lists of groups: a group is met
// when any of its conditions is met. In XML a Group<Ptr<DrugCondition>> is
// named "GroupOfDrugCondition" and holds ID, Name, Entries in this order.
template <class T>
class Group : public platform::Reflectable, public virtual IIdentifier {
public:
  // ID and Name null, Entries empty.
  Group() = default;
  ~Group() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { m_name = std::move(value); }
  const NotifierList<T>& Entries() const { return m_entries; }
  NotifierList<T>& Entries() { return m_entries; }
  void SetEntries(NotifierList<T> value) { m_entries = std::move(value); }

  // Name (null when Name is null).
  const Str& ToString() const { return m_name; }

private:
  Str m_id;
  Str m_name;
  NotifierList<T> m_entries;
};
