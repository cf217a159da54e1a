// The scenario pack list reader on any text: packs or a KovantException,
// never a crash or a leak.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "casedata/base/KovantException.h"
#include "casedata/records/ScenarioPack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto packs = ScenarioPackContainer::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& pack : packs->Packs())
      if (!pack) __builtin_trap();  // null packs are left out
  } catch (const KovantException&) {
  }
  return 0;
}
