#include "casedata/records/ImageInfo.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/TypeModule.h"

void ImageInfo::Describe(platform::TypeModule& m) {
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

namespace casedata_detail {

Ptr<ImageInfo> FindImage(const std::vector<Ptr<ImageInfo>>& images, const Str& id) {
  for (const auto& image : images)
    if (image && image->ID() == id) return image;
  return nullptr;
}

}  // namespace casedata_detail
