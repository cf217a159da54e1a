#pragma once

// The save game file: its root record, the generic XML helpers of the
// registry, and the limits of the compressed form.

#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/SaveGameData.h"
#include "baselib/SerializableDictionary.h"
#include "baselib/UniqueIDManager.h"
#include "platform/core/Exception.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/XmlObjectSerializer.h"

namespace baselib {

// The largest XML text a compressed save may state (and inflate to).
inline constexpr std::size_t kMaxSaveGameTextBytes = std::size_t{256} << 20;

// Registers the save file's records (GSMData and its items) once.
void EnsureSaveGameTypesRegistered();

// The save name of a file path: the file name without its extension, up to
// its first "_".
std::string SaveNameOf(std::string_view path);

// Whether a save name can begin a file name in the save folder: not empty,
// not "." or "..", and without "/", "\\" or a NUL. A save name comes from
// outside (the player's input, a scenario), so a name that could reach a
// file outside the save folder, or that the system would cut short, is
// refused before any path is built from it.
bool IsPlainSaveName(std::string_view name);

// The file name stamp "d_M_yyyy_HH_mm" of the wall clock's local time.
std::string SaveGameTimeStamp();

// The whole file at path. Raises IOException "Could not find file [<path>]"
// when there is none, "Could not read file [<path>]" when it is a folder or
// cannot be read.
std::string ReadSaveFile(const std::string& path);

// Raises InvalidOperationException naming the place when a text of the
// record holds a character that an XML document cannot hold (a control
// character other than tab, line feed and carriage return, or bytes that are
// not UTF-8); the XML writer would otherwise drop or escape it into a file
// that cannot be read back.
void CheckSaveGameText(const UniqueIDManager::GSMData& data);

}  // namespace baselib

// The root record of a save file.
class UniqueIDManager::GSMData : public platform::Reflectable {
public:
  // The registry's object number counter at the time of the save.
  std::int32_t ID_Counter = 0;
  // The file's own path.
  Str Path;
  // Never set.
  std::int32_t Slot = 0;
  // The runtime objects, in creation order.
  std::vector<Ptr<RuntimeObjectEntry>> runtimeObjects;
  // One record per saved component id, in registry order.
  Serialization::SerializableDictionary<std::string, Ptr<SaveGameData>> saveGameData;
  // Never filled.
  std::vector<std::string> AvailableCases;
  std::vector<std::string> ActiveCases;
  // The reference table of saved plain objects.
  std::vector<Ptr<ObjectInfo>> ObjectsToSave;
};

template <class T>
std::string UniqueIDManager::WriteDataToString(const T& data, bool indent) {
  baselib::EnsureSaveGameTypesRegistered();
  platform::XmlWriteOptions options;
  options.indent = indent;
  // Records are written as what a member holds (a Ptr); this one is borrowed.
  const Ptr<T> borrowed(Ptr<T>(), const_cast<T*>(&data));
  return platform::XmlObjectSerializer::Write(platform::TypeRegistry::Global(), borrowed, options);
}

template <class T>
void UniqueIDManager::WriteDataToXML(const T& data, const std::string& file) {
  const std::string text = WriteDataToString(data, true);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw platform::IOException("Could not write the file [" + file + "]");
}

template <class T>
Ptr<T> UniqueIDManager::ReadDataFromString(std::string_view text) {
  baselib::EnsureSaveGameTypesRegistered();
  Ptr<T> out;
  const auto& registry = platform::TypeRegistry::Global();
  platform::XmlObjectSerializer::ReadText(registry, registry.TypeOf<Ptr<T>>(), text, &out);
  if (!out) throw platform::InvalidOperationException("The document holds no record");
  return out;
}

template <class T>
Ptr<T> UniqueIDManager::ReadDataFromXML(const std::string& file) {
  const std::string bytes = baselib::ReadSaveFile(file);
  // The file's own encoding (byte-order mark or declaration) decides.
  std::string storage;
  return ReadDataFromString<T>(platform::XmlBytesToUtf8(bytes, true, storage));
}
