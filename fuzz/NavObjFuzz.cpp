// The navigation geometry reader on any bytes: a geometry or a clean error,
// never a crash. Small geometries are built into a mesh and queried too, so
// odd triangles reach the voxeliser and the tile cache.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::nav;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  NavGeometry geometry;
  try {
    geometry = NavGeometry::ReadObj(text, "level.obj");
  } catch (const platform::FormatException&) {
    return 0;
  }
  float min[3], max[3];
  geometry.Bounds(min, max);
  if (geometry.TriangleCount() > 64 || max[0] - min[0] > 20.0f || max[1] - min[1] > 20.0f ||
      max[2] - min[2] > 20.0f)
    return 0;
  try {
    auto mesh = NavMeshData::Build(geometry, {});
    NavMeshPath path;
    const platform::engine::Vector3 a(min[0], min[1], min[2]);
    const platform::engine::Vector3 b(max[0], max[1], max[2]);
    mesh->CalculatePath(a, b, -1, path);
    mesh->SamplePosition((a + b) * 0.5f, 5.0f, -1);
    const auto cut = mesh->AddCylinder((a + b) * 0.5f, 0.5f, 2.0f);
    mesh->Refresh();
    mesh->Remove(cut);
    mesh->Refresh();
    mesh->CalculatePath(b, a, -1, path);
  } catch (const platform::InvalidOperationException&) {
  }
  return 0;
}
