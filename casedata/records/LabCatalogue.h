#pragma once

// The lab catalogue: single lab values and the profiles that order several at
// once.

#include <vector>

#include "casedata/base/Identifier.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeRegistry.h"

// One lab value of the lab catalogue (ID, Name from Identifier).
class LabInfo : public Identifier {
public:
  // Game seconds the lab needs.
  int Duration = 0;
  int Costs = 0;
  // Id of the group it belongs to (stored only).
  Str LabGroupID;

  LabInfo() = default;
  LabInfo(Str id, Str name, int duration, int costs);
  ~LabInfo() override = default;

  static void Describe(platform::TypeModule& m);
};

// A group of lab values that the player can order as one profile.
class LabGroupData : public Identifier {
public:
  std::vector<Ptr<LabInfo>> Labs;

  LabGroupData() = default;
  ~LabGroupData() override = default;

  // Whether Labs holds a value with this id (null entries are skipped).
  bool ContainsLab(const Str& labId) const;

  static void Describe(platform::TypeModule& m);
};
