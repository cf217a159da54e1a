// The hospital level's reader on any bytes: a description or one clean
// error naming the file and position, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hospital/HospitalLevel.h"
#include "platform/core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const HospitalLevelInfo info = ReadHospitalLevel(text);
    // What was read is whole: every room has its kind and a size.
    for (const LevelRoomInfo& room : info.rooms)
      if (room.kind == RoomTypes::None || !(room.size.x > 0.0f && room.size.z > 0.0f)) std::abort();
  } catch (const platform::FormatException& e) {
    // Every error starts with the file's name and a position.
    if (e.MessageText().rfind("Hospital/Hospital.json:", 0) != 0) std::abort();
  }
  return 0;
}
