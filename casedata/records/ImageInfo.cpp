/*
 * Registers the image descriptor, builds new image ids and compares images by their bytes. The
 * bytes belong to one object, while the name, id and other stored members sit in a block behind
 * m_stored that several images may share. The code here only reads through that pointer; changes
 * go through the setters. Equality rests on the bytes alone, so two images whose Data is not yet
 * set compare equal.
 */
#include "casedata/records/ImageInfo.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/TypeModule.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "casedata/records/StringToCleanASCII.h"
#include "platform/core/Base64.h"
#include "platform/core/Log.h"
#include "platform/core/Sha1.h"
#include "platform/core/Text.h"
#include "platform/core/WallClock.h"

void ImageInfo::Describe(platform::TypeModule& m) {
  // XmlIgnore belongs to Data, the property just before it, and keeps the bytes out of the XML
  // form. Container is not registered at all.
  m.Class<ImageInfo>("ImageInfo")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Data", &ImageInfo::Data, &ImageInfo::SetData)
      .XmlIgnore()
      .Property("Path", &ImageInfo::Path, &ImageInfo::SetPath)
      .Property("ReferenceCount", &ImageInfo::ReferenceCount, &ImageInfo::SetReferenceCount)
      .Property("ID", &ImageInfo::ID, &ImageInfo::SetID)
      .Property("Name", &ImageInfo::Name, &ImageInfo::SetName)
      .Property("Version", &ImageInfo::Version, &ImageInfo::SetVersion)
      .Property("SourceURL", &ImageInfo::SourceURL, &ImageInfo::SetSourceURL)
      .Property("SourceAuthor", &ImageInfo::SourceAuthor, &ImageInfo::SetSourceAuthor)
      .Property("SourceLicense", &ImageInfo::SourceLicense, &ImageInfo::SetSourceLicense)
      .Property("ImageHash", &ImageInfo::ImageHash, &ImageInfo::SetImageHash);
}

Ptr<ImageInfo> ImageInfo::WithStoredMembersOf(const ImageInfo& image) {
  auto out = std::make_shared<ImageInfo>();
  // Copies the pointer, not the texts, so the cost does not grow with their length.
  out->m_stored = image.m_stored;
  return out;
}

// The result depends on the clock: calls for the same image in different seconds give different
// ids, so keep the returned value instead of computing it again.
std::string ImageInfo::CalculateID() const {
  std::string name = platform::TextOf(m_stored->name);
  if (StringToCleanASCII::ContainsNonAsciiCharacters(name)) name = StringToCleanASCII::RemoveSpecialCharacters(name);
  // An empty name is traced and replaced, not rejected, so the caller still gets an id.
  if (name.empty()) {
    platform::Trace::Write("Fix this!");
    name = "FIX THIS!";
  }
  const auto digest = platform::Sha1(std::string_view(reinterpret_cast<const char*>(m_data.data()), m_data.size()));
  std::string hash = platform::Base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  // Ids serve as archive entry names, where a slash from the Base64 text would read as a folder
  // level. A 20-byte digest encodes to 28 characters, fewer once slashes are dropped.
  std::erase_if(hash, [](char c) { return c == '/' || c == '\\'; });

  const std::time_t now = std::chrono::system_clock::to_time_t(platform::WallClock::Now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[80];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 202403.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);

  std::string dotless = name;
  std::replace(dotless.begin(), dotless.end(), '.', '_');
  // "a.png" on 5 March 2024 at 07:08:09 gives "a_png20240305070809_", the hash, then "_a.png".
  return platform::Concat(dotless, stamp, "_", hash, "_", name);
}

bool ImageInfo::Equals(const platform::Reflectable* other) const {
  // The cast yields null for a null argument as well as for another type, so both compare unequal.
  const auto* image = dynamic_cast<const ImageInfo*>(other);
  return image && image->m_data == m_data;
}

// Agrees with Equals, since equal bytes have equal lengths. Different images of one length
// collide, as do an empty and a one-byte image.
int ImageInfo::GetHashCode() const { return m_data.empty() ? 1 : static_cast<int>(m_data.size()); }

std::string ImageInfo::ToString() const {
  return platform::Concat(m_stored->name, "(", std::to_string(m_stored->referenceCount), ")");
}

namespace casedata_detail {

// With duplicate ids the earlier entry wins; null entries are passed over.
Ptr<ImageInfo> FindImage(const std::vector<Ptr<ImageInfo>>& images, const Str& id) {
  for (const auto& image : images)
    if (image && image->ID() == id) return image;
  return nullptr;
}

}  // namespace casedata_detail
