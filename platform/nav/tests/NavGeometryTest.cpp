/*
 * Checks how level geometry is gathered for a nav mesh, from OBJ text and from boxes, by comparing
 * vertices, triangle indices and the area number kept per triangle. The fault tests are tables of
 * bad input: bad text must raise a FormatException whose message starts with file and line, a bad
 * box an ArgumentOutOfRangeException. No mesh is built here and no engine has to run.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exception.h"
#include "platform/nav/NavGeometry.h"

using namespace platform;
using namespace platform::nav;
using namespace std::literals;

namespace {

TEST(NavGeometryTest, ObjFacesAreFannedWithTheirAreas) {
  // Negative indices count back from the latest vertex: with seven read, -3 -2 -1 become 4 5 6
  // counted from zero, and what follows a slash is dropped. The quad 1 2 3 4 fans out from its
  // first corner into 0 1 2 and 0 2 3. Faces before the first usemtl get area 0.
  const std::string text =
      "# a floor and a ramp\r\n"
      "o level\n"
      "v 0 0 0\nv 4 0 0\nv 4 0 4\nv 0 0 4\n"
      "g floor\n"
      "f 1 2 3 4\n"
      "usemtl area3\n"
      "v 4 1 0\nv 8 1 0\nv 8 1 4\n"
      "f -3/1 -2//7 -1/2/3\n"
      "usemtl notwalkable\n"
      "f 5 6 7\n"
      "\n";
  const NavGeometry g = NavGeometry::ReadObj(text, "Levels/ward.obj");
  EXPECT_EQ(g.VertexCount(), 7u);
  ASSERT_EQ(g.TriangleCount(), 4u);
  EXPECT_EQ(g.Triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 5, 6}));
  EXPECT_EQ(g.Areas(), (std::vector<std::uint8_t>{0, 0, 3, NavGeometry::NotWalkable}));
  float min[3], max[3];
  g.Bounds(min, max);
  EXPECT_FLOAT_EQ(max[0], 8.0f);
  EXPECT_FLOAT_EQ(max[1], 1.0f);
}

TEST(NavGeometryTest, ObjFaultsNameTheFileAndLine) {
  struct Case {
    std::string_view text;
    const char* message;
  };
  // Three vertices allow 1 to 3 and -1 to -3, so 4, 0 and -4 are the nearest misses. The last text
  // needs its sv suffix: taken from a plain char pointer it would end at the zero byte.
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\nvt 0 1\n", "ward.obj:3: 'vt' is not a statement"},
      {"v 0 0\n", "ward.obj:1: a vertex needs exactly three coordinates"},
      {"v 0 0 0\nv 1 x 0\n", "ward.obj:2: 'x' is not a coordinate"},
      {"v 0 NaN 0\n", "ward.obj:1: 'NaN' is not a coordinate"},
      {"v 0 1e9 0\n", "ward.obj:1: '1e9' is not a coordinate"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2\n", "ward.obj:4: a face needs 3 to 32 vertices"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 4\n", "ward.obj:4: vertex index 4 is out of range (3 vertices so far)"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 0 1 2\n", "ward.obj:4: vertex index 0 is out of range"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 -4\n", "ward.obj:4: vertex index -4 is out of range"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 3x\n", "ward.obj:4: '3x' is not a vertex index"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 3/a\n", "ward.obj:4: '3/a' is not a vertex index"},
      {"v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 99999999999999999999\n", "ward.obj:4: '99999999999999999999' is not"},
      {"usemtl area16\n", "ward.obj:1: area 'area16' is not area0 to area15"},
      {"usemtl area-1\n", "ward.obj:1: area 'area-1' is not area0 to area15"},
      {"usemtl tiles\n", "ward.obj:1: material 'tiles' is neither"},
      {"usemtl\n", "ward.obj:1: usemtl needs one material name"},
      {"v 0 0 0\n", "ward.obj:1: the file holds no faces"},
      {"", "ward.obj:1: the file holds no faces"},
      {"v 0 0 0\nv 1 0\0 0\n"sv, "ward.obj:2: the line holds a zero byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    try {
      NavGeometry::ReadObj(c.text, "ward.obj");
      ADD_FAILURE() << "read";
    } catch (const FormatException& e) {
      // rfind from position 0 matches at the very start or not at all, so the table holds required
      // beginnings and may leave the rest of a message open.
      EXPECT_EQ(e.MessageText().rfind(c.message, 0), 0u) << e.MessageText();
    }
  }
}

TEST(NavGeometryTest, BoxesHaveAWalkableTopAndSolidSides) {
  NavGeometry g;
  g.AddBox({0, 0, 0}, {2, 1, 3}, 4);
  ASSERT_EQ(g.TriangleCount(), 12u);
  EXPECT_EQ(g.Areas()[0], 4);
  EXPECT_EQ(g.Areas()[1], 4);
  for (std::size_t i = 2; i < 12; ++i) EXPECT_EQ(g.Areas()[i], NavGeometry::NotWalkable);
  // The top faces up: (b - a) x (c - a) points up.
  const auto& v = g.Vertices();
  const auto& t = g.Triangles();
  const auto corner = [&](int k) { return &v[static_cast<std::size_t>(t[static_cast<std::size_t>(k)]) * 3]; };
  const float* a = corner(0);
  const float* b = corner(1);
  const float* c = corner(2);
  // With corners (0,1,0), (0,1,3) and (2,1,3) this is 3 * 2 - 0 * 3 = 6; swapping two corners
  // would turn the sign and the face.
  const float normalY = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
  EXPECT_GT(normalY, 0.0f);

  NavGeometry flat;
  // Zero height is accepted and leaves just the two top triangles, while zero width is refused
  // below.
  flat.AddBox({0, 0, 0}, {2, 0, 3});
  EXPECT_EQ(flat.TriangleCount(), 2u);

  struct Bad {
    const char* what;
    platform::engine::Vector3 min, max;
    std::uint8_t area;
  };
  // Each row breaks a single rule; 16 is the first number past area15.
  const Bad bad[] = {{"no width", {0, 0, 0}, {0, 1, 1}, 0},
                     {"upside down", {0, 1, 0}, {1, 0, 1}, 0},
                     {"an area out of range", {0, 0, 0}, {1, 1, 1}, 16},
                     {"not finite", {0, 0, 0}, {1, std::numeric_limits<float>::infinity(), 1}, 0}};
  for (const Bad& b2 : bad) {
    SCOPED_TRACE(b2.what);
    NavGeometry g2;
    EXPECT_THROW(g2.AddBox(b2.min, b2.max, b2.area), ArgumentOutOfRangeException);
  }
}

}  // namespace
