#pragma once

// What the tile cache of a navigation mesh needs besides the mesh: layer
// store, allocator and area step.

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cstring>

#include "platform/nav/NavMeshData.h"

namespace platform::nav {

// What the tile cache needs beside the mesh: a store for the layers (kept
// as they are: the layers of a level are small, and copying is faster than
// any compression), the scratch allocator of rebuilds and the step that
// turns our areas into Detour areas and flags.
struct NavMeshData::CacheParts {
  struct Store final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
      if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
      std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
      *compressedSize = bufferSize;
      return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
      if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
      std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
      *bufferSize = compressedSize;
      return DT_SUCCESS;
    }
  };

  // Layers hold area + 1 (0 is "no floor" there); Detour polygons get the
  // area itself and the flag bit of the area, which the area mask filters.
  struct Areas final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
      for (int i = 0; i < params->polyCount; ++i) {
        const int area = polyAreas[i];
        if (area >= 1 && area <= 16) {
          polyAreas[i] = static_cast<unsigned char>(area - 1);
          polyFlags[i] = static_cast<unsigned short>(1u << (area - 1));
        } else {
          polyAreas[i] = 0;
          polyFlags[i] = 0;
        }
      }
    }
  };

  Store store;
  dtTileCacheAlloc alloc;
  Areas areas;
};

}  // namespace platform::nav
