// Images that share their stored members' block (ImageInfo): seeded runs of
// writes, copies, assignments and images made with another's members, each
// image checked against a twin that holds plain values of its own. A write
// must never show in another image, and an image must read, print and
// write its XML as its twin.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ImageInfo.h"

namespace {

// The image's members as plain values.
struct Twin {
  // The bytes and the container pointer belong to one image and are not part of the shared block,
  // so the comparison below leaves them out.
  platform::ByteArray data;
  ImageContainer* container = nullptr;
  Str path, id, name, sourceURL, sourceAuthor, sourceLicense, imageHash;
  int referenceCount = 0;
  float version = 0;

  // States what two images must agree on if they share a block. The version is compared by its
  // bits, so 0 and -0 count as different and a NaN equals its own copy.
  bool SameStored(const Twin& o) const {
    return path == o.path && id == o.id && name == o.name && sourceURL == o.sourceURL &&
           sourceAuthor == o.sourceAuthor && sourceLicense == o.sourceLicense && imageHash == o.imageHash &&
           referenceCount == o.referenceCount && std::memcmp(&version, &o.version, sizeof version) == 0;
  }
  // Only what the XML form stores.
  Twin StoredOnly() const {
    // Works on a copy, so the source twin keeps its bytes and container.
    Twin t = *this;
    t.data.clear();
    t.container = nullptr;
    return t;
  }
};

// A new image of the twin's values, its members its own.
Ptr<ImageInfo> Made(const Twin& t) {
  // Sets every member through its setter, so the image under test is measured against one that was
  // not made by copying or sharing.
  auto image = std::make_shared<ImageInfo>();
  image->SetData(t.data);
  image->SetContainer(t.container);
  image->SetPath(t.path);
  image->SetReferenceCount(t.referenceCount);
  image->SetID(t.id);
  image->SetName(t.name);
  image->SetVersion(t.version);
  image->SetSourceURL(t.sourceURL);
  image->SetSourceAuthor(t.sourceAuthor);
  image->SetSourceLicense(t.sourceLicense);
  image->SetImageHash(t.imageHash);
  return image;
}

std::string Xml(const Ptr<ImageInfo>& image) { return SerializationHelper::WriteDataToString<ImageInfo>(image, false); }

void ExpectAsTwin(const ImageInfo& image, const Twin& t) {
  EXPECT_EQ(image.Data(), t.data);
  EXPECT_EQ(image.Container(), t.container);
  EXPECT_EQ(image.Path(), t.path);
  EXPECT_EQ(image.ReferenceCount(), t.referenceCount);
  EXPECT_EQ(image.ID(), t.id);
  EXPECT_EQ(image.Name(), t.name);
  // memcmp needs an address, so the version goes into a local first.
  const float v = image.Version();
  EXPECT_EQ(std::memcmp(&v, &t.version, sizeof v), 0);
  EXPECT_EQ(image.SourceURL(), t.sourceURL);
  EXPECT_EQ(image.SourceAuthor(), t.sourceAuthor);
  EXPECT_EQ(image.SourceLicense(), t.sourceLicense);
  EXPECT_EQ(image.ImageHash(), t.imageHash);
  EXPECT_EQ(image.ToString(), Made(t)->ToString());
  // Equal values must hash alike even when the images hold different blocks, so the hash may not
  // depend on a block's address.
  EXPECT_EQ(image.GetHashCode(), Made(t)->GetHashCode());
}

Str SeededText(std::mt19937& rng) {
  static const char* const texts[] = {"", "a", "Roe_Thorax", "Röntgen Thorax p.a.: Infiltrat rechter Unterlappen",
                                      "Images/Roe_Thorax_Pneumonie.raw", "CC0", "Notaufnahme-Team"};
  // Null comes up one time in five, apart from the empty string in the pool.
  if (rng() % 5 == 0) return std::nullopt;
  return std::string(texts[rng() % std::size(texts)]);
}

// One write through a setter, on the image and its twin.
void Write(std::mt19937& rng, ImageInfo& image, Twin& t, ImageContainer* someContainer) {
  // The comma makes each case update the twin first and then hand the twin's value to the setter,
  // so both sides get the same value from one draw.
  switch (rng() % 11) {
    case 0: t.path = SeededText(rng), image.SetPath(t.path); break;
    case 1: t.referenceCount = static_cast<int>(rng() % 4), image.SetReferenceCount(t.referenceCount); break;
    case 2: t.id = SeededText(rng), image.SetID(t.id); break;
    case 3: t.name = SeededText(rng), image.SetName(t.name); break;
    // Gives 0, 0.5, 1, 1.5 or 2, which a float holds exactly; a draw of 3 becomes 1.5.
    case 4: t.version = static_cast<float>(rng() % 5) / 2, image.SetVersion(t.version); break;
    case 5: t.sourceURL = SeededText(rng), image.SetSourceURL(t.sourceURL); break;
    case 6: t.sourceAuthor = SeededText(rng), image.SetSourceAuthor(t.sourceAuthor); break;
    case 7: t.sourceLicense = SeededText(rng), image.SetSourceLicense(t.sourceLicense); break;
    case 8: t.imageHash = SeededText(rng), image.SetImageHash(t.imageHash); break;
    // Zero to three bytes of one repeated value, so an image may also be given empty data.
    case 9: t.data = platform::ByteArray(rng() % 4, static_cast<std::uint8_t>(rng())), image.SetData(t.data); break;
    default: t.container = rng() % 2 ? someContainer : nullptr, image.SetContainer(t.container); break;
  }
}

class SharedImageMembersTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

TEST_F(SharedImageMembersTest, ImagesWrittenAndCopiedInAnyOrderReadAsImagesOfTheirOwn) {
  // Any record holding images stands in as a container.
  struct Holder : ImageContainer {
    std::vector<Ptr<ImageInfo>> images;
    const std::vector<Ptr<ImageInfo>>& ImageIDs() const override { return images; }
    void SetImageIDs(std::vector<Ptr<ImageInfo>> value) override { images = std::move(value); }
    // The run needs the holder as an address to store and compare, so the count is a fixed zero.
    int CountReferences(const Str&) const override { return 0; }
  } holder;

  // The holder lives outside this loop and thus outlasts the images that keep a bare pointer to
  // it.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::vector<Ptr<ImageInfo>> images{std::make_shared<ImageInfo>()};
    std::vector<Twin> twins{Twin{}};
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const std::size_t i = rng() % images.size();
      switch (rng() % 8) {
        case 0:
        case 1:
        case 2: Write(rng, *images[i], twins[i], &holder); break;
        case 3:
          // The new image starts without bytes and container and takes only the stored members,
          // hence the reduced twin.
          images.push_back(ImageInfo::WithStoredMembersOf(*images[i]));
          twins.push_back(twins[i].StoredOnly());
          EXPECT_TRUE(images.back()->SharesStoredMembersWith(*images[i]));
          break;
        case 4:
          // The copy constructor carries the bytes and the container pointer along, unlike the
          // three other ways of making an image here.
          images.push_back(std::make_shared<ImageInfo>(*images[i]));
          twins.push_back(twins[i]);
          break;
        case 5: {
          // j may equal i, so assigning an image to itself is covered too. Otherwise the target
          // drops what it held, and images that shared its old block must still read it.
          const std::size_t j = rng() % images.size();
          *images[j] = *images[i];
          twins[j] = twins[i];
          break;
        }
        case 6:
          // The full copy leaves a back pointer out of the copied graph null.
          images.push_back(ObjectCopier::BinaryClone<ImageInfo>(images[i]));
          twins.push_back(twins[i]);
          twins.back().container = nullptr;
          break;
        default:
          images.push_back(ObjectCopier::XmlClone<ImageInfo>(images[i]));
          twins.push_back(twins[i].StoredOnly());
          break;
      }
      for (std::size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "image " << k);
        ExpectAsTwin(*images[k], twins[k]);
        EXPECT_EQ(Xml(images[k]), Xml(Made(twins[k])));
        // Each pair is looked at once, with l below k. The check runs one way: sharing demands
        // equal stored values, but images with equal values need not share.
        for (std::size_t l = 0; l < k; ++l)
          if (images[k]->SharesStoredMembersWith(*images[l])) {
            EXPECT_TRUE(twins[k].SameStored(twins[l])) << "shares with image " << l;
          }
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(SharedImageMembersTest, ANewImageHoldsNoBlockOfItsOwnUntilWrittenAndNeverWritesAnother) {
  ImageInfo a, b;
  EXPECT_TRUE(a.SharesStoredMembersWith(b)) << "images nothing was written into read one empty block";
  // The write gives a a block of its own; the common empty block is left as it was, so b and an
  // image made afterwards still read null.
  a.SetName(std::string("A"));
  EXPECT_FALSE(a.SharesStoredMembersWith(b));
  EXPECT_EQ(b.Name(), std::nullopt);
  EXPECT_EQ(ImageInfo().Name(), std::nullopt);
  // Setting the data or the container leaves the stored members shared.
  Ptr<ImageInfo> c = ImageInfo::WithStoredMembersOf(a);
  c->SetData(platform::ByteArray{1});
  c->SetContainer(nullptr);
  // Bytes and container sit outside the block, so writing them does not split it. The next line
  // checks that the byte given to c did not reach a.
  EXPECT_TRUE(c->SharesStoredMembersWith(a));
  EXPECT_TRUE(a.Data().empty());
  // The source writes: the image made from it keeps what it read.
  a.SetName(std::string("A2"));
  // At this point c still shared the block with a, so the new name had to go into a separate one:
  // c keeps "A" while a reads "A2".
  EXPECT_EQ(c->Name(), Str("A"));
  EXPECT_EQ(a.Name(), Str("A2"));
}

}  // namespace
