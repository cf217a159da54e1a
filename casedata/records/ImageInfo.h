#pragma once

// The images of a case archive: the descriptor of one image and the records
// that hold images.

#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"

class ImageInfo;

// A record that holds images of a case archive (the case record and each
// state machine): its list of image descriptors and the number of places in
// the record that use an image.
class ImageContainer {
public:
  virtual ~ImageContainer() = default;
  virtual const std::vector<Ptr<ImageInfo>>& ImageIDs() const = 0;
  virtual void SetImageIDs(std::vector<Ptr<ImageInfo>> value) = 0;
  // How many places of the record use the image with this id.
  virtual int CountReferences(const Str& imageId) const = 0;
};

// The descriptor of one image of a case archive: its id (the entry name
// under "Images/"), display name, source and licence, and at run time its
// bytes. A plain record whose constructor sets nothing; Data and Container
// are run-time members, not stored.
class ImageInfo : public platform::Reflectable {
public:
  ImageInfo() = default;
  ~ImageInfo() override = default;

  // The image bytes once the archive has been read.
  const platform::ByteArray& Data() const { return m_data; }
  void SetData(platform::ByteArray value) { m_data = std::move(value); }
  // The record that holds the image (a back reference; not stored).
  ImageContainer* Container() const { return m_container; }
  void SetContainer(ImageContainer* value) { m_container = value; }

  const Str& Path() const { return m_path; }
  void SetPath(Str value) { m_path = std::move(value); }
  // The editor's count of the places that use the image.
  int ReferenceCount() const { return m_referenceCount; }
  void SetReferenceCount(int value) { m_referenceCount = value; }
  // The image id; compared ordinally.
  const Str& ID() const { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { m_name = std::move(value); }
  float Version() const { return m_version; }
  void SetVersion(float value) { m_version = value; }
  const Str& SourceURL() const { return m_sourceURL; }
  void SetSourceURL(Str value) { m_sourceURL = std::move(value); }
  const Str& SourceAuthor() const { return m_sourceAuthor; }
  void SetSourceAuthor(Str value) { m_sourceAuthor = std::move(value); }
  const Str& SourceLicense() const { return m_sourceLicense; }
  void SetSourceLicense(Str value) { m_sourceLicense = std::move(value); }
  const Str& ImageHash() const { return m_imageHash; }
  void SetImageHash(Str value) { m_imageHash = std::move(value); }

  // A new image id: the name (cleaned to ASCII, dots as "_"), the local
  // time of the wall clock as yyyyMMddHHmmss, "_", the Base64 of the SHA-1
  // of Data without "/" and "\", "_", the name again with its dots. An
  // empty name becomes "FIX THIS!"; a name of only non-ASCII characters
  // raises "XXXX". Nothing is stored.
  std::string CalculateID() const;
  // True for an image record (or one derived from it) with the same bytes;
  // names, ids and metadata play no part.
  bool Equals(const platform::Reflectable* other) const;
  // The length of Data; 1 without bytes.
  int GetHashCode() const;
  // Name + "(" + ReferenceCount + ")".
  std::string ToString() const;

  static void Describe(platform::TypeModule& m);

private:
  platform::ByteArray m_data;
  ImageContainer* m_container = nullptr;
  Str m_path;
  int m_referenceCount = 0;
  Str m_id;
  Str m_name;
  float m_version = 0;
  Str m_sourceURL;
  Str m_sourceAuthor;
  Str m_sourceLicense;
  Str m_imageHash;
};

namespace casedata_detail {
// The first image of the list whose ID equals id (ordinal), or null.
Ptr<ImageInfo> FindImage(const std::vector<Ptr<ImageInfo>>& images, const Str& id);
}  // namespace casedata_detail
