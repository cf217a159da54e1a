#pragma once

// ISavable: a plain object shared between components and saved once, by
// reference.

#include "baselib/BaseTypes.h"

class XmlData;

// A plain object shared between components and saved once by reference.
// Save answers the object's own values (none: nothing of its own to store);
// Load receives the same node back.
class ISavable {
public:
  virtual ~ISavable() = default;
  virtual void Load(const Ptr<XmlData>& data) = 0;
  virtual Ptr<XmlData> Save() = 0;

protected:
  ISavable() = default;
  ISavable(const ISavable&) = default;
  ISavable& operator=(const ISavable&) = default;
};
