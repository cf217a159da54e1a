#pragma once

// Saving and restoring plain objects held by reference: ISavable objects
// member by member, others as XML text.

#include <functional>
#include <memory>

#include "baselib/BaseTypes.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"

// Saves plain objects that are stored by reference: shared ISavable objects
// member by member (their own Save record and their marked members), other
// registered objects as their XML text. Classes are named by their complete
// registered name and created empty from it.
class ObjectSave {
public:
  // Data = the class's name; "Data" = the object's own Save (the key is kept
  // even when it answers none), "AutoSave" = its marked members (when any).
  // The object must be an ISavable; none answers none.
  static Ptr<XmlData> Save(const std::shared_ptr<platform::Reflectable>& object);
  // Creates the class named by Data (it must be an ISavable), shows it to the
  // callback before its content is loaded, restores its marked members and
  // then calls its Load with "Data". Without "Data" the new object is
  // answered as created.
  static std::shared_ptr<platform::Reflectable> Load(
      const Ptr<XmlData>& node, const std::function<void(const std::shared_ptr<platform::Reflectable>&)>& created = {});
  // Data = the class's name; "Data" = the object as XML text (with a
  // declaration, not indented).
  static Ptr<XmlData> Serialize(const std::shared_ptr<platform::Reflectable>& object);
  // The object read back from that XML text; none without node or "Data".
  static std::shared_ptr<platform::Reflectable> Desiralize(const Ptr<XmlData>& node);
};
