/*
 * Describes the base library's saved records, enums and event classes to the type registry, all
 * under kBaseNamespace. EnsureTypesRegistered hands RegisterTypes to the global registry as a
 * module, and RegisterTypes writes chained descriptions into the module it receives. Member names
 * are given as text beside the member pointers, so renaming a C++ member leaves its registered
 * name unchanged.
 */
#include "baselib/BaseLibTypes.h"

#include <mutex>

#include "baselib/BWKEventArgs.h"
#include "baselib/OldEvents.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/SaveGameData.h"
#include "baselib/XmlData.h"

namespace baselib {

void RegisterTypes(platform::TypeModule& m) {
  m.Class<XmlData>("XmlData")
      .Namespace(kBaseNamespace)
      .Field("Data", &XmlData::Data)
      .Field("Sub", &XmlData::Sub);
  m.Class<SaveGameData>("SaveGameData")
      .Namespace(kBaseNamespace)
      .Field("RequiredObjects", &SaveGameData::RequiredObjects)
      .Field("Parent", &SaveGameData::Parent)
      .Field("Name", &SaveGameData::Name)
      .Field("Tag", &SaveGameData::Tag)
      .Field("XmlData", &SaveGameData::XmlData)
      .Field("BaseData", &SaveGameData::BaseData);
  m.Class<LoadGameData>("LoadGameData")
      .Namespace(kBaseNamespace)
      .Field("XmlData", &LoadGameData::XmlData)
      .Field("BaseData", &LoadGameData::BaseData);
  m.Enum<GameStates>("GameStates", {{GameStates::Initializing, "Initializing"},
                                    {GameStates::Resetted, "Resetted"},
                                    {GameStates::RunLevel1, "RunLevel1"},
                                    {GameStates::RunLevel2, "RunLevel2"},
                                    {GameStates::RunLevel3, "RunLevel3"},
                                    {GameStates::Running, "Running"}})
      .Namespace(kBaseNamespace);
  // Include names the three events that in turn name BWKEventArgs as their Base below, so the two
  // sides mirror each other. Save marks the field named just before it; Sender has no entry here.
  m.Class<BWKEventArgs>("BWKEventArgs")
      .Namespace(kBaseNamespace)
      .Include<GameStateChanged, GameRunning, GameRunlevel3>()
      .Field("SenderData", &BWKEventArgs::SenderData)
      .Save();
  m.Class<GameStateChanged>("GameStateChanged")
      .Namespace(kBaseNamespace)
      .Base<BWKEventArgs>()
      .Field("GameState", &GameStateChanged::GameState);
  m.Class<GameRunning>("GameRunning").Namespace(kBaseNamespace).Base<BWKEventArgs>();
  m.Class<GameRunlevel3>("GameRunlevel3").Namespace(kBaseNamespace).Base<BWKEventArgs>();
  m.Enum<EventReturn>("EventReturn", {{EventReturn::RemoveEvent, "RemoveEvent"},
                                      {EventReturn::ContinueListening, "ContinueListening"}})
      .Namespace(kBaseNamespace);
  m.Class<OldKovantEventArgs>("OldKovantEventArgs")
      .Namespace(kBaseNamespace)
      .Field("SenderData", &OldKovantEventArgs::SenderData)
      .Save();
  m.Type<OldKovantEventArgs>();
  m.Class<OldEventManager>("OldEventManager").Namespace(kBaseNamespace);
}

void EnsureTypesRegistered() {
  // The flag lets one call add the module; callers arriving meanwhile wait until it is in. If
  // AddModule throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("baselib", &RegisterTypes); });
}

}  // namespace baselib
