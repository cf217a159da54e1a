#pragma once

// Storing references to shared plain objects in saved-state nodes through the
// identity registry's reference table.

#include <memory>
#include <string>

#include "baselib/BaseTypes.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"

// Stores references to shared plain objects in a node through the identity
// registry's reference table.
class XmlDataExtensions {
public:
  // Stores the object's reference ("ObjectReference_" + n, "null" for none)
  // as text under key; answers the new child.
  static Ptr<XmlData> SaveReference(XmlData& node, const std::string& key,
                                    const std::shared_ptr<platform::Reflectable>& object);
  // The object of the reference under key; none for an absent key.
  static std::shared_ptr<platform::Reflectable> LoadReference(const XmlData& node, const std::string& key);
};
