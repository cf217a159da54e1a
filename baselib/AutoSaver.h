#pragma once

// The reflection saver: a class's Save-marked members stored as typed
// saved-state nodes and read back.

#include <functional>
#include <string>
#include <typeindex>

#include "baselib/BaseTypes.h"
#include "baselib/Queue.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// The reflection saver: stores and restores every member that the type
// registry marks Save (.Save() in the class's registration), without code of
// the class. Each member becomes a child named by the member holding "Value",
// a typed node ("AssemblyType", "Value", "Type"); private marked members of
// base classes go under "PrivateBaseMember", each holding its typed node
// directly.
//
// Kinds of value (the "Type" text): a component reference ("UniqueID", its
// ID), a shared ISavable ("ISavable", its table reference), a node
// ("XmlData"), "Boolean", "String", "Single", "Int32", a vector ("Vector3"),
// lists ("IList", items under "Items0", "Items1" ...), dictionaries
// ("IDictionary", items with "Key" and "Value"), queues (std::deque, "Queue",
// in queue order), enumerations ("Enum", the
// integer value) and other registered objects ("SerializedObject", stored as
// their XML text by reference). Values of other types log "Unknown type: ".
//
// Loading reads into the member's own type; a stored value that the member
// cannot hold (another class, another kind) fails the load.
class AutoSaver {
public:
  // The member node of the object's marked members; none when it has none.
  static Ptr<XmlData> Save(const platform::Reflectable& object);
  // Restores the marked members that the node names; members without a key
  // keep their values.
  static void Load(platform::Reflectable& object, const Ptr<XmlData>& node);

  // The typed node of a value of type (none for an absent value).
  static Ptr<XmlData> SaveType(const platform::TypeInfo& type, const void* value);
  // Reads a typed node into *out, a constructed value of type; an absent or
  // unreadable node gives the type's empty value.
  static void LoadType(const Ptr<XmlData>& node, const platform::TypeInfo& type, void* out);

  // Makes component references of class T (members of type T*) loadable:
  // a loaded id must name a T. Call it beside T's registration.
  template <class T>
  static void AllowComponentReference() {
    AllowComponentReference(std::type_index(typeid(T*)),
                            [](platform::Reflectable* r) { return dynamic_cast<T*>(r) != nullptr; });
  }
  static void AllowComponentReference(std::type_index pointerType, std::function<bool(platform::Reflectable*)> isA);

  // Checks a class's marked members: two private marked members of base
  // classes with the same name would share one key under
  // "PrivateBaseMember", so the class is refused (InvalidOperationException).
  // Save and Load check each class once.
  static void CheckMarkedMembers(const platform::ClassInfo& cls);
};
