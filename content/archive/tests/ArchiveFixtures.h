#pragma once

// Small case archives built in memory for the tests of this library.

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

}  // namespace fixtures
