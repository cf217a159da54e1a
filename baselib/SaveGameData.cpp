/*
 * Saves component references as ids and looks them up again on load, through views that share the
 * record's nodes.
 */
#include "baselib/SaveGameData.h"

#include "baselib/UniqueID.h"

bool SaveGameData::Empty() const {
  if (!RequiredObjects.empty()) return false;
  // Recursion makes a Parent or required id anywhere down the base chain count as content.
  if (BaseData && !BaseData->Empty()) return false;
  if (XmlData && (!platform::IsNullOrEmpty(XmlData->Data) || XmlData->Sub.Count() != 0)) return false;
  return platform::IsNullOrEmpty(Parent);
}

void SaveGameData::Save_uID_Ref(const std::string& key, const UniqueID* component, bool loadFirst) {
  if (component == nullptr) return;
  XmlData->Add(key, component);
  if (loadFirst) RequiredObjects.push_back(component->ID);
}

LoadGameData::LoadGameData(const SaveGameData* record) {
  if (record == nullptr) return;
  // Without a node in the record, the default empty one stays.
  if (record->XmlData) XmlData = record->XmlData;
  if (record->BaseData) BaseData = std::make_shared<LoadGameData>(record->BaseData.get());
}

UniqueID* LoadGameData::Load_uID_Ref(const std::string& key, const std::function<void(UniqueID*)>& callback) const {
  return XmlData ? XmlData->GetUniqueID(key, callback) : nullptr;
}
