// Number texts of data files: any bytes either fail cleanly or give a value
// whose XML text reads back as the same value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/Numbers.h"
#include "platform/core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace platform::num;

  auto d = ParseXmlDouble(text);
  if (d.ok() && !std::isnan(d.value)) {
    auto back = ParseXmlDouble(FormatXml(d.value));
    if (!back.ok() || std::memcmp(&back.value, &d.value, sizeof(double)) != 0) std::abort();
  }
  auto f = ParseXmlFloat(text);
  if (f.ok() && !std::isnan(f.value)) {
    auto back = ParseXmlFloat(FormatXml(f.value));
    if (!back.ok() || std::memcmp(&back.value, &f.value, sizeof(float)) != 0) std::abort();
  }
  auto i = ParseInt64(text);
  if (i.ok() && ParseInt64(FormatInt(i.value)).value != i.value) std::abort();
  (void)ParseInt32(text);
  (void)ParseUInt16(text);
  (void)ParseXmlBool(text);
  (void)platform::Trim(text);
  if (d.ok()) (void)FormatGeneral(RoundHalfEven(d.value, static_cast<int>(size % 20)));
  if (d.ok()) (void)FloatToInt32(d.value);
  return 0;
}
