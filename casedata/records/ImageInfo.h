#pragma once

// The images of a case archive: the descriptor of one image and the records
// that hold images.

#include <memory>
#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/MadeOnWrite.h"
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
//
// The stored members sit in one block that images may share (the images of
// every patient's machine shell share those of the case's machine, see
// WithStoredMembersOf): a write takes a block of the image's own first, so
// it never shows in another image. A getter's reference reads the block
// the image holds at the time.
class ImageInfo : public platform::Reflectable {
public:
  ImageInfo() = default;
  ~ImageInfo() override = default;

  // A new image with the stored members of `image` (its block, shared until
  // either side writes), without bytes and container: what the image's XML
  // form reads back when its texts and version survive that form.
  static Ptr<ImageInfo> WithStoredMembersOf(const ImageInfo& image);
  // True while this image reads its stored members from the same block as
  // `other`.
  bool SharesStoredMembersWith(const ImageInfo& other) const { return m_stored == other.m_stored; }

  // The image bytes once the archive has been read.
  const platform::ByteArray& Data() const { return m_data; }
  void SetData(platform::ByteArray value) { m_data = std::move(value); }
  // The record that holds the image (a back reference; not stored).
  ImageContainer* Container() const { return m_container; }
  void SetContainer(ImageContainer* value) { m_container = value; }

  const Str& Path() const { return m_stored->path; }
  void SetPath(Str value) { Own().path = std::move(value); }
  // The editor's count of the places that use the image.
  int ReferenceCount() const { return m_stored->referenceCount; }
  void SetReferenceCount(int value) { Own().referenceCount = value; }
  // The image id; compared ordinally.
  const Str& ID() const { return m_stored->id; }
  void SetID(Str value) { Own().id = std::move(value); }
  const Str& Name() const { return m_stored->name; }
  void SetName(Str value) { Own().name = std::move(value); }
  float Version() const { return m_stored->version; }
  void SetVersion(float value) { Own().version = value; }
  const Str& SourceURL() const { return m_stored->sourceURL; }
  void SetSourceURL(Str value) { Own().sourceURL = std::move(value); }
  const Str& SourceAuthor() const { return m_stored->sourceAuthor; }
  void SetSourceAuthor(Str value) { Own().sourceAuthor = std::move(value); }
  const Str& SourceLicense() const { return m_stored->sourceLicense; }
  void SetSourceLicense(Str value) { Own().sourceLicense = std::move(value); }
  const Str& ImageHash() const { return m_stored->imageHash; }
  void SetImageHash(Str value) { Own().imageHash = std::move(value); }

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
  // The members the XML form stores.
  struct Stored {
    Str path;
    int referenceCount = 0;
    Str id;
    Str name;
    float version = 0;
    Str sourceURL;
    Str sourceAuthor;
    Str sourceLicense;
    Str imageHash;
  };

  // The block to write into: the image's own, copied first from the one it
  // reads while another image (or the empty block) holds that.
  Stored& Own() { return casedata_detail::OwnBlock(m_stored); }

  platform::ByteArray m_data;
  ImageContainer* m_container = nullptr;
  std::shared_ptr<const Stored> m_stored = casedata_detail::EmptyBlock<Stored>();
};

namespace casedata_detail {
// The first image of the list whose ID equals id (ordinal), or null.
Ptr<ImageInfo> FindImage(const std::vector<Ptr<ImageInfo>>& images, const Str& id);
}  // namespace casedata_detail
