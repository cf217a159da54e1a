#pragma once

// Small case archives built in memory for the tests of this library.

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/core/ZipArchive.h"

namespace fixtures {

using Entries = std::vector<std::pair<std::string, platform::ByteArray>>;

inline platform::ByteArray Bytes(std::string_view s) { return platform::ByteArray(s.begin(), s.end()); }

inline std::filesystem::path Assets() { return std::filesystem::path(NA_SOURCE_ASSETS); }

// A picture in the image-entry layout: width, height (little-endian), then
// width * height RGB pixels whose bytes count up from `seed`.
inline platform::ByteArray Picture(int width, int height, int seed = 0) {
  platform::ByteArray out;
  for (int v : {width, height})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(v) >> (8 * i)));
  for (int i = 0; i < width * height * 3; ++i) out.push_back(static_cast<std::uint8_t>(seed + i));
  return out;
}

inline std::string ImageList(const std::vector<std::string>& ids) {
  std::string xml = "<ImageIDs>";
  for (const auto& id : ids) xml += "<ImageInfo><ID>" + id + "</ID><Name>Bild " + id + "</Name></ImageInfo>";
  return xml + "</ImageIDs>";
}

inline platform::ByteArray CaseXml(const std::vector<std::string>& images = {}, const std::string& name = "Fall") {
  return Bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CaseData><Name>" + name + "</Name>" + ImageList(images) +
               "</CaseData>");
}

inline platform::ByteArray InfoXml(const std::string& id) {
  return Bytes("<CaseInfo><Name>Husten</Name><ID>" + id + "</ID></CaseInfo>");
}

inline platform::ByteArray MachineXml(const std::string& name, const std::vector<std::string>& images = {}) {
  return Bytes("\xEF\xBB\xBF<StateMachineData><Name>" + name + "</Name>" + ImageList(images) + "</StateMachineData>");
}

inline platform::ByteArray Zip(const Entries& entries) {
  platform::ZipWriter w;
  for (const auto& [name, bytes] : entries) w.Add(name, bytes);
  return w.Finish();
}

// Whether a child process may limit its address space: a sanitizer's
// shadow memory needs terabytes of it, so the sanitizer build reads bombs
// without the limit (the budgets still hold; only the proof that nothing
// beyond them was claimed is lost there).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCanLimitAddressSpace = false;
#else
inline constexpr bool kCanLimitAddressSpace = true;
#endif

// Limits this process's address space to `bytes` where that is possible
// (see above); says so on standard output where it is not. False when the
// limit could not be set.
inline bool LimitAddressSpace(rlim_t bytes) {
  if (!kCanLimitAddressSpace) {
    std::printf("note: sanitizer build, read without the address-space limit\n");
    return true;
  }
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace fixtures
