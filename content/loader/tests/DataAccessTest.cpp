// The image registry and the textures built from image entries.
#include <gtest/gtest.h>

#include <thread>

#include "casedata/base/KovantException.h"
#include "casedata/records/ImageInfo.h"
#include "content/archive/tests/ArchiveFixtures.h"
#include "content/loader/DataLoader.h"
#include "content/loader/tests/LoaderTestSupport.h"
#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Color;

namespace {

using DataAccessTest = loadertest::LoaderTest;

// Exercises the image registry and the conversion of image bytes into textures, from the pixel
// layout up to registration from several threads. The tests fill the registry through DataLoader's
// static functions, so its contents are shared state, and the expected counts of 2 and 800 hold
// only if it is empty when a test begins. Textures are built either directly from bytes or by the
// preloading coroutine, which needs a component to run on; the empty class here is that component.
class Host : public platform::engine::ScriptBehaviour {};

// The author is the one field that tells two entries of the same id apart, which the duplicate
// test relies on.
ImageInfo Image(const std::string& id, platform::ByteArray data, const std::string& author = "") {
  ImageInfo info;
  info.SetID(id);
  info.SetSourceAuthor(author);
  info.SetData(std::move(data));
  return info;
}

// The first eight bytes are width and height, four bytes each with the low byte first, so {2, 0,
// 0, 0} reads as 2. The other 2 * 2 * 3 = 12 bytes are the pixels. Pixel (0, 1) must be blue,
// which is the third triple stored, so row 0 is the first row in the data and no row is flipped.
TEST_F(DataAccessTest, ATextureTakesThePixelsBottomRowFirst) {
  // 2 x 2: bottom row red, green; top row blue, white.
  platform::ByteArray bytes = {2, 0, 0, 0, 2, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  LogCapture log;
  const auto texture = DataLoader::GetTexture(bytes, "IMG_Raster");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 2);
  EXPECT_EQ(texture->Height(), 2);
  EXPECT_EQ(texture->Format(), platform::engine::TextureFormat::RGB24);
  EXPECT_FALSE(texture->HasMipChain());
  EXPECT_TRUE(texture->GetPixel(0, 0) == Color(1, 0, 0));
  EXPECT_TRUE(texture->GetPixel(1, 0) == Color(0, 1, 0));
  EXPECT_TRUE(texture->GetPixel(0, 1) == Color(0, 0, 1));
  EXPECT_TRUE(texture->GetPixel(1, 1) == Color(1, 1, 1));
  // The whole picture is applied once, not once per row or pixel.
  EXPECT_EQ(texture->ApplyCount(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "DataLoader.GetTexture() for name: IMG_Raster"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, "DataLoader.GetTexture() Time Copy: "));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, "DataLoader.GetTexture() Time Apply: "));
}

TEST_F(DataAccessTest, AnEntryThatMakesNoPictureFailsBeforeATextureIsMade) {
  struct Row {
    const char* what;
    platform::ByteArray bytes;
    const char* message;
  };
  // Four bytes of 0xFF read as -1, so the sizes are signed. The row with too few pixels holds 19 -
  // 8 = 11 bytes where 12 are needed. The huge one needs 65535 * 65535 * 3 = 12884508675 bytes,
  // more than 32 bits hold; wrapped to a signed 32-bit number that would be -393213, and three
  // bytes would seem enough.
  const Row rows[] = {
      {"short header", {2, 0, 0, 0, 2}, "is shorter than its 8-byte header"},
      {"zero width", fixtures::Picture(0, 2), "width and height must be positive"},
      {"negative height", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, "width and height must be positive"},
      {"too few pixels", {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "needs 12 pixel bytes but holds 11"},
      {"huge size", {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 1, 2, 3}, "pixel bytes but holds 3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    try {
      DataLoader::GetTexture(row.bytes, "IMG_Kaputt");
      // Reached only when nothing was thrown; it records a failure and lets the remaining rows
      // run.
      ADD_FAILURE() << "no error";
    } catch (const KovantException& e) {
      EXPECT_NE(e.MessageText().find("[IMG_Kaputt]"), std::string::npos) << e.MessageText();
      EXPECT_NE(e.MessageText().find(row.message), std::string::npos) << e.MessageText();
    }
  }
}

TEST_F(DataAccessTest, TheRegistryKeepsEveryEntryAndAnswersTheFirstOfAnId) {
  DataLoader::AddImage(Image("IMG_A", fixtures::Picture(1, 1), "erste"));
  DataLoader::AddImage(Image("IMG_A", fixtures::Picture(1, 1), "zweite"));
  EXPECT_EQ(DataLoader::ImageCount(), 2u);
  EXPECT_EQ(platform::TextOf(DataLoader::GetImageData("IMG_A")->SourceAuthor()), "erste");
  EXPECT_EQ(DataLoader::GetImageData("img_a"), nullptr) << "ids compare as exact text";
  // An unknown id gives a null pointer, not an exception.
  EXPECT_EQ(DataLoader::GetImageData("IMG_B"), nullptr);
}

TEST_F(DataAccessTest, PreloadingBuildsOneTexturePerFrameAndABrokenImageStopsNothing) {
  DataLoader::AddImage(Image("IMG_1", fixtures::Picture(1, 1)));
  // Two bytes cannot hold the 8-byte header, so this entry fails between two good ones.
  DataLoader::AddImage(Image("IMG_Kaputt", {9, 9}));
  DataLoader::AddImage(Image("IMG_3", fixtures::Picture(3, 2)));
  auto* host = platform::engine::GameObject::Create("Host")->AddComponent<Host>();
  LogCapture log;
  host->StartCoroutine(DataLoader::PreloadImages());
  // The coroutine runs up to its first wait inside StartCoroutine, so the first texture is there
  // before any frame is stepped.
  EXPECT_TRUE(DataLoader::GetImageData("IMG_1")->Texture());
  EXPECT_FALSE(DataLoader::GetImageData("IMG_3")->Texture()) << "one per frame";
  for (int i = 0; i < 4; ++i) platform::engine::Engine::Step(1.0 / 30.0);
  EXPECT_FALSE(DataLoader::GetImageData("IMG_Kaputt")->Texture());
  ASSERT_TRUE(DataLoader::GetImageData("IMG_3")->Texture());
  EXPECT_EQ(DataLoader::GetImageData("IMG_3")->Texture()->Width(), 3);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Could not build the texture [IMG_Kaputt]: The picture [IMG_Kaputt]"));
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

TEST_F(DataAccessTest, SeveralThreadsRegisterImagesWithoutLosingOne) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) DataLoader::AddImage(Image("IMG_" + std::to_string(t), fixtures::Picture(1, 1)));
    });
  // Reads run against the writers on purpose. The result is dropped because it depends on timing:
  // it is null until the first thread has added its entry.
  for (int i = 0; i < 200; ++i) (void)DataLoader::GetImageData("IMG_0");
  // The count is settled only after the joins, and a thread destroyed while still joinable would
  // end the program. The total is 4 * 200 = 800, although only four different ids are used.
  for (auto& th : threads) th.join();
  EXPECT_EQ(DataLoader::ImageCount(), 800u);
}

}  // namespace
