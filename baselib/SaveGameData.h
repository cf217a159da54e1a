#pragma once

// The saved record of one persistent component and its load-side view, each
// chained to the record of its base class.

#include <functional>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"

class UniqueID;

// One persistent component's saved record: its own values (XmlData), the
// ids of components the loader must restore first, its place, name and tag
// in the scene (filled by the save routine) and the record of its base class
// nested in BaseData.
//
// A class saves by creating a record, setting BaseData to its base class's
// record (absent when the base saves nothing), adding its own values to
// XmlData and returning it; a class with nothing to save returns none.
class SaveGameData : public platform::Reflectable {
public:
  // Ids of components that must be loaded before this one.
  std::vector<std::string> RequiredObjects;
  // The component's place in the scene hierarchy.
  Str Parent = std::string();
  // The scene object's name.
  Str Name = std::string();
  // The component's tag.
  Str Tag = std::string();
  // The class's own values.
  Ptr<::XmlData> XmlData = std::make_shared<::XmlData>();
  // The base class's record; absent when the base saves nothing.
  Ptr<SaveGameData> BaseData;

  // True when nothing of substance is stored: no required objects, no
  // (or an empty) base record, no Data text, no children and no Parent.
  // Name and Tag do not count.
  bool Empty() const;

  // Stores the component's ID under key (an absent component does nothing)
  // and, with loadFirst, requires it to be loaded before this record's owner.
  void Save_uID_Ref(const std::string& key, const UniqueID* component, bool loadFirst = true);
};

// The load-side view of a SaveGameData chain: one link per base-class record.
class LoadGameData : public platform::Reflectable {
public:
  Ptr<::XmlData> XmlData = std::make_shared<::XmlData>();
  Ptr<LoadGameData> BaseData;

  // An empty node, no base.
  LoadGameData() = default;
  // Takes the record's XmlData node itself (not a copy) and, when it has a
  // base record, a view built the same way from it. An absent record gives
  // the empty view.
  explicit LoadGameData(const SaveGameData* record);

  // The registered component whose id is stored under key (none when absent
  // or not registered); the callback is called only when one was found.
  UniqueID* Load_uID_Ref(const std::string& key, const std::function<void(UniqueID*)>& callback = {}) const;
};
