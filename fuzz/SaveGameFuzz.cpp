// Save games on any bytes, read both ways the game reads a file: as the XML
// text of a ".ksg" and as the Base64 text of a ".kxg". Each reads or fails
// with the platform's exception, never a crash, a leak, a hang or a huge
// allocation. What reads is written again and must read back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "baselib/SaveGame.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace {

void ReadAndRewrite(std::string_view text) {
  Ptr<UniqueIDManager::GSMData> data;
  try {
    data = UniqueIDManager::ReadDataFromString<UniqueIDManager::GSMData>(text);
  } catch (const platform::Exception&) {
    return;
  }
  for (const auto& [id, record] : data->saveGameData) {
    if (record) LoadGameData view(record.get());
  }
  std::string again;
  try {
    baselib::CheckSaveGameText(*data);
    again = UniqueIDManager::WriteDataToString(*data, true);
  } catch (const platform::Exception&) {
    return;  // texts the XML form cannot hold are refused on writing
  }
  UniqueIDManager::ReadDataFromString<UniqueIDManager::GSMData>(again);
  const std::string packed = UniqueIDManager::CompressString(again);
  if (UniqueIDManager::DecompressString(packed) != again) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::Log::SetSink([](const platform::LogEntry&) {}), true);
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAndRewrite(bytes);
  std::string text;
  try {
    text = UniqueIDManager::DecompressString(bytes);
  } catch (const platform::Exception&) {
    return 0;
  }
  ReadAndRewrite(text);
  return 0;
}
