// The XML object reader on any bytes: a record of the test hierarchy (every
// kind of member: lists, dictionaries, derived classes, enumerations,
// numbers, dates) or a clean error, never a crash or a leak. What was read
// must write and read back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/tests/TestRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::TypeRegistry& reg = testrec::Registry();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testrec::Ptr<testrec::Item> item;
  try {
    item = platform::XmlObjectSerializer::ReadBytes<testrec::Ptr<testrec::Item>>(reg, bytes);
  } catch (const platform::XmlDocumentException&) {
    return 0;
  }
  std::string again = platform::XmlObjectSerializer::Write(reg, item);
  platform::XmlObjectSerializer::ReadText<testrec::Ptr<testrec::Item>>(reg, again);
  return 0;
}
