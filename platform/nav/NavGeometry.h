#pragma once

// NavGeometry: the triangles a navigation mesh is built from, each with its
// area or marked not walkable.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Vector3.h"

namespace platform::nav {

// The triangles a navigation mesh is built from, each with an area (0 to 15;
// area 0 is plain walkable floor, the others are kinds of floor that an area
// mask can leave out) or NotWalkable (solid: it blocks, nobody walks on it).
// Coordinates are metres, y up.
class NavGeometry {
public:
  static constexpr int kAreaCount = 16;
  static constexpr std::uint8_t NotWalkable = 0xff;
  // Upper bounds on what one geometry may hold, so that a broken or hostile
  // file cannot make the build allocate without end.
  static constexpr std::size_t kMaxVertices = 1'000'000;
  static constexpr std::size_t kMaxTriangles = 2'000'000;
  static constexpr float kMaxCoordinate = 100'000.0f;

  // Adds a vertex; answers its index.
  int AddVertex(const engine::Vector3& v);
  // Adds a triangle of three vertex indices; its walkable side is the one
  // (b - a) x (c - a) points to, so floor must point up. Bad indices or
  // areas raise ArgumentOutOfRangeException.
  void AddTriangle(int a, int b, int c, std::uint8_t area = 0);
  // Adds an axis-aligned box: its top is floor of the area, its sides and
  // bottom are solid. A box with NotWalkable is a wall or a pillar.
  void AddBox(const engine::Vector3& min, const engine::Vector3& max, std::uint8_t area = 0);
  // Appends every triangle of other.
  void Append(const NavGeometry& other);

  // Reads the Wavefront OBJ subset that level exports use (below). A fault
  // raises FormatException whose message starts with "<fileName>:<line>: ".
  //
  //   # comment            ignored, as are blank lines, "o", "g" and "s"
  //   v x y z              a vertex (finite numbers, |value| <= 100000)
  //   f a b c ...          a face of 3 to 32 vertices (1-based indices, or
  //                        negative ones counting back from the last vertex;
  //                        "a/t", "a//n" and "a/t/n" keep only a), fanned
  //                        into triangles
  //   usemtl area<N>       the following faces are of area N (0 to 15)
  //   usemtl notwalkable   the following faces are solid
  // Everything else ("vt", "vn", "mtllib", other materials) is refused.
  static NavGeometry ReadObj(std::string_view text, std::string_view fileName);

  const std::vector<float>& Vertices() const { return m_vertices; }  // x, y, z per vertex
  const std::vector<int>& Triangles() const { return m_triangles; }  // three indices per triangle
  const std::vector<std::uint8_t>& Areas() const { return m_areas; }  // one per triangle
  std::size_t VertexCount() const { return m_vertices.size() / 3; }
  std::size_t TriangleCount() const { return m_areas.size(); }
  bool Empty() const { return m_areas.empty(); }

  // The bounds of all vertices (zero for an empty geometry).
  void Bounds(float* min, float* max) const;

private:
  std::vector<float> m_vertices;
  std::vector<int> m_triangles;
  std::vector<std::uint8_t> m_areas;
};

}  // namespace platform::nav
