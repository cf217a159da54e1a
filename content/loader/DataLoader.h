#pragma once

// Data access over the content loader: catalogues and game data by version,
// cases decoded from bytes, and the registry of their images.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/Case.h"
#include "platform/core/InflateBudget.h"
#include "platform/core/TypeInfo.h"
#include "platform/engine/Routine.h"

class GameData;
class ImageInfo;
class MedicalData;
class StateMachineData;

namespace platform::engine {
class Texture2D;
}

// One registered image of a decoded case: its texture once PreloadImages has
// reached it, its id and source texts, and the entry's bytes.
class ImageData {
public:
  const std::shared_ptr<platform::engine::Texture2D>& Texture() const { return m_texture; }
  void SetTexture(std::shared_ptr<platform::engine::Texture2D> value) { m_texture = std::move(value); }
  const Str& ID() const { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  const Str& SourceURL() const { return m_sourceURL; }
  void SetSourceURL(Str value) { m_sourceURL = std::move(value); }
  const Str& SourceAuthor() const { return m_sourceAuthor; }
  void SetSourceAuthor(Str value) { m_sourceAuthor = std::move(value); }
  const Str& SourceLicense() const { return m_sourceLicense; }
  void SetSourceLicense(Str value) { m_sourceLicense = std::move(value); }
  const Str& ImageHash() const { return m_imageHash; }
  void SetImageHash(Str value) { m_imageHash = std::move(value); }

  // The entry's bytes as read from the archive.
  platform::ByteArray data;

private:
  std::shared_ptr<platform::engine::Texture2D> m_texture;
  Str m_id;
  Str m_sourceURL;
  Str m_sourceAuthor;
  Str m_sourceLicense;
  Str m_imageHash;
};

// Data access over the content loader: the medical catalogue and the game
// data of a data version, cases and state machines decoded from bytes, and
// the registry of every image that came with a decoded case.
//
// The registry is shared by the decoding workers (which append to it) and
// the main thread (which reads it and builds textures); every access to it
// takes its lock. Entries are never removed except by Init.
class DataLoader {
public:
  // The catalogue of a version (null: the current one). A version that was
  // not loaded raises KovantException "The MedData version <v> does not exist".
  static Ptr<MedicalData> GetMedicalData(const Ptr<VersionData>& version);
  static Ptr<MedicalData> GetMedicalData();
  // The game data of a version (null: the current one); KovantException
  // naming the version when it was not loaded.
  static Ptr<GameData> GetGameData(const Ptr<VersionData>& version);
  static Ptr<GameData> GetGameData();

  // Reads a case archive from bytes and registers the images of its state
  // machines (in list order), then those of its case data. The reader's
  // error passes to the caller. Safe on worker threads. `readBudget`: the
  // bytes the read may inflate (Config::CaseArchiveReadBudget).
  static Case GetCaseData(const platform::ByteArray& bytes,
                          std::uint64_t readBudget = platform::InflateBudget::kDefaultBytes);
  // Reads one state machine archive and registers its images.
  static Ptr<StateMachineData> GetStateData(const platform::ByteArray& bytes);

  static void LoadTextureList(const std::vector<Ptr<ImageInfo>>& images);
  // Appends a new entry for the image; there is no check for an id already
  // registered.
  static void AddImage(const ImageInfo& info);
  // The first entry of exactly this id; null when none.
  static std::shared_ptr<ImageData> GetImageData(const std::string& id);
  // The number of registered entries.
  static std::size_t ImageCount();

  // Builds the texture of every registered entry again, one per frame. An
  // entry whose bytes do not make a picture is logged and left without a
  // texture; the others go on.
  static platform::engine::Routine PreloadImages();
  // A texture from an image entry: 32-bit little-endian width and height,
  // then 3 bytes per pixel (red, green, blue), bottom row first. The layout
  // is checked before a texture is made: a short header, a size below 1 or
  // too few pixel bytes raise KovantException naming the picture.
  static std::shared_ptr<platform::engine::Texture2D> GetTexture(const platform::ByteArray& bytes,
                                                                const std::string& name);

  // Empties the registry and forgets the loader.
  static void Init();
};
