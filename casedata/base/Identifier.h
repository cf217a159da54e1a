#pragma once

// Identifier: the base record of named records, a change-notified id and
// display name.

#include <string>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"

// The base record of catalogue entries and other named records: an id and a
// display name, both change-notified ("ID", "Name").
class Identifier : public NotifyingRecord, public virtual IIdentifier {
public:
  // Both null.
  Identifier() = default;
  // Assigns ID and then Name through their setters.
  Identifier(Str id, Str name);
  ~Identifier() override = default;

  // "ToString-> " followed by Name (nothing after the blank when Name is null).
  virtual std::string ToString() const;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  // The display name.
  virtual const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }

private:
  Str m_id;
  Str m_name;
};
