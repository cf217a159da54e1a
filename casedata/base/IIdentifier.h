#pragma once

// IIdentifier: the interface of every record that has an id.

#include "casedata/base/Record.h"

// Interface of every record that has an id. Ids are compared ordinally
// throughout the system. Inherit it virtually: a record may reach it along
// more than one path.
class IIdentifier {
public:
  virtual ~IIdentifier() = default;
  // The record's id; may be null.
  virtual const Str& ID() const = 0;
};
