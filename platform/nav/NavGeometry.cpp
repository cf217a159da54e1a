/*
 * Collects the triangles for a navigation mesh in three flat arrays: three floats per vertex,
 * three indices per triangle and one area per triangle. AddVertex and AddTriangle check their
 * input before they store it, and AddBox and the OBJ reader build on them, so stored indices name
 * existing vertices. Append copies data that was already checked and only tests the totals.
 * ReadObj hands the text to an ObjReader, which goes through it line by line and reports faults
 * with file and line.
 */
#include "platform/nav/NavGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/Numbers.h"

namespace platform::nav {

using engine::Vector3;

int NavGeometry::AddVertex(const Vector3& v) {
  if (VertexCount() >= kMaxVertices) throw ArgumentOutOfRangeException("v", "Too many vertices.");
  for (float c : {v.x, v.y, v.z}) {
    // NaN would pass the size comparison, as comparisons with it are false, so isfinite has to
    // catch it.
    if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate)
      throw ArgumentOutOfRangeException("v", "A coordinate is not a finite number within 100000 m.");
  }
  m_vertices.insert(m_vertices.end(), {v.x, v.y, v.z});
  return static_cast<int>(VertexCount()) - 1;
}

void NavGeometry::AddTriangle(int a, int b, int c, std::uint8_t area) {
  const int count = static_cast<int>(VertexCount());
  for (int i : {a, b, c}) {
    if (i < 0 || i >= count) throw ArgumentOutOfRangeException("index", "A triangle names a vertex that does not exist.");
  }
  // Lets through 0 to 15 and 255; the values from 16 to 254 are refused.
  if (area >= kAreaCount && area != NotWalkable) throw ArgumentOutOfRangeException("area", "Areas are 0 to 15.");
  if (TriangleCount() >= kMaxTriangles) throw ArgumentOutOfRangeException("triangle", "Too many triangles.");
  // Both arrays grow only after every check has passed, which keeps three indices for each area
  // even when a call throws.
  m_triangles.insert(m_triangles.end(), {a, b, c});
  m_areas.push_back(area);
}

void NavGeometry::AddBox(const Vector3& min, const Vector3& max, std::uint8_t area) {
  // Written as a negated condition so that a NaN coordinate is refused too. Equal heights are
  // allowed and give a flat plate.
  if (!(min.x < max.x && min.y <= max.y && min.z < max.z))
    throw ArgumentOutOfRangeException("max", "A box needs a positive extent in x and z.");
  // The corners follow in a fixed order that the tables below rely on: 0 to 3 go round the bottom,
  // and 4 to 7 lie above them, so corner n + 4 is over corner n.
  const int base = AddVertex(min);
  AddVertex({max.x, min.y, min.z});
  AddVertex({max.x, min.y, max.z});
  AddVertex({min.x, min.y, max.z});
  AddVertex({min.x, max.y, min.z});
  AddVertex({max.x, max.y, min.z});
  AddVertex(max);
  AddVertex({min.x, max.y, max.z});
  // Top (walkable side up), then the four sides and the bottom as solid.
  const int top[2][3] = {{4, 7, 6}, {4, 6, 5}};
  const int solid[10][3] = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7},
                            {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, {0, 2, 1}, {0, 3, 2}};
  // The winding makes the top face up: in a unit box the triangle 4, 7, 6 has the edges (0, 0, 1)
  // and (1, 0, 1), whose cross product is (0, 1, 0).
  for (const auto& t : top) AddTriangle(base + t[0], base + t[1], base + t[2], area);
  // A flat box has no height for sides, and its bottom would lie in the same plane as the floor.
  if (max.y > min.y) {
    for (const auto& t : solid) AddTriangle(base + t[0], base + t[1], base + t[2], NotWalkable);
  }
}

void NavGeometry::Append(const NavGeometry& other) {
  // Taken before the vertices are appended: with 8 vertices here, index 2 of the other geometry
  // becomes 10.
  const int offset = static_cast<int>(VertexCount());
  if (VertexCount() + other.VertexCount() > kMaxVertices || TriangleCount() + other.TriangleCount() > kMaxTriangles)
    throw ArgumentOutOfRangeException("other", "The geometry grows beyond its limits.");
  m_vertices.insert(m_vertices.end(), other.m_vertices.begin(), other.m_vertices.end());
  for (int i : other.m_triangles) m_triangles.push_back(i + offset);
  m_areas.insert(m_areas.end(), other.m_areas.begin(), other.m_areas.end());
}

void NavGeometry::Bounds(float* min, float* max) const {
  // Starting from the first vertex rather than from zero keeps the origin out of the bounds when
  // the geometry lies elsewhere.
  for (int k = 0; k < 3; ++k) min[k] = max[k] = m_vertices.empty() ? 0.0f : m_vertices[static_cast<std::size_t>(k)];
  for (std::size_t i = 0; i < m_vertices.size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], m_vertices[i + k]);
      max[k] = std::max(max[k], m_vertices[i + k]);
    }
  }
}

namespace {

// Splits a line into words at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave an empty word, which is dropped here.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Reads one text and is then used up. The line number serves the messages, and the area set by the
// last usemtl applies to the faces after it.
class ObjReader {
public:
  ObjReader(std::string_view fileName) : m_file(fileName) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw FormatException(std::string(m_file) + ":" + std::to_string(m_line) + ": " + what);
  }

  float Number(std::string_view word) const {
    const auto parsed = num::ParseXmlFloat(word);
    if (!parsed.ok() || !std::isfinite(parsed.value) || std::fabs(parsed.value) > NavGeometry::kMaxCoordinate)
      Fail("'" + std::string(word) + "' is not a coordinate (a finite number within 100000)");
    return parsed.value;
  }

  int Index(std::string_view word) const {
    const std::string_view digits = word.substr(0, word.find('/'));
    const auto parsed = num::ParseInt64(digits);
    if (!parsed.ok() || digits.empty() || digits.front() == '+' || digits.front() == ' ')
      Fail("'" + std::string(word) + "' is not a vertex index");
    // The part after a slash must be numbers too, even though it is dropped.
    std::string_view rest = word.substr(digits.size());
    // Each round drops one slash and checks what follows it. For "3//7" the first part is empty,
    // which is allowed, and the second is "7".
    while (!rest.empty()) {
      rest.remove_prefix(1);
      const std::string_view part = rest.substr(0, rest.find('/'));
      if (!part.empty() && !num::ParseInt64(part).ok()) Fail("'" + std::string(word) + "' is not a vertex index");
      rest.remove_prefix(part.size());
    }
    const std::int64_t count = static_cast<std::int64_t>(m_geometry.VertexCount());
    // With 8 vertices so far, 1 becomes 0, and both 8 and -1 become 7; -9 becomes -1 and is
    // refused below. A face can therefore only use vertices that stand above it.
    const std::int64_t index = parsed.value < 0 ? count + parsed.value : parsed.value - 1;
    if (parsed.value == 0 || index < 0 || index >= count)
      Fail("vertex index " + std::string(digits) + " is out of range (" + std::to_string(count) + " vertices so far)");
    return static_cast<int>(index);
  }

  void Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) Fail("the line holds a zero byte");
    const auto words = Words(line);
    if (words.empty() || words[0].front() == '#') return;
    const std::string_view key = words[0];
    if (key == "v") {
      if (words.size() != 4) Fail("a vertex needs exactly three coordinates");
      // Checked here although AddVertex has the same limit, so that the error is a FormatException
      // with the line number.
      if (m_geometry.VertexCount() >= NavGeometry::kMaxVertices) Fail("more than 1000000 vertices");
      m_geometry.AddVertex({Number(words[1]), Number(words[2]), Number(words[3])});
    } else if (key == "f") {
      if (words.size() < 4 || words.size() > 33) Fail("a face needs 3 to 32 vertices");
      int first = Index(words[1]);
      int previous = Index(words[2]);
      // Fans the face around its first vertex: "f 1 2 3 4" gives the triangles 0, 1, 2 and 0, 2,
      // 3.
      for (std::size_t i = 3; i < words.size(); ++i) {
        const int current = Index(words[i]);
        if (m_geometry.TriangleCount() >= NavGeometry::kMaxTriangles) Fail("more than 2000000 triangles");
        m_geometry.AddTriangle(first, previous, current, m_area);
        previous = current;
      }
    } else if (key == "usemtl") {
      if (words.size() != 2) Fail("usemtl needs one material name");
      const std::string_view name = words[1];
      if (name == "notwalkable") {
        m_area = NavGeometry::NotWalkable;
      } else if (name.starts_with("area") && name.size() > 4 && name.size() <= 6) {
        const auto n = num::ParseInt32(name.substr(4));
        if (!n.ok() || n.value < 0 || n.value >= NavGeometry::kAreaCount || name[4] == '+' || name[4] == '-')
          Fail("area '" + std::string(name) + "' is not area0 to area15");
        m_area = static_cast<std::uint8_t>(n.value);
      } else {
        Fail("material '" + std::string(name) + "' is neither area0 to area15 nor notwalkable");
      }
    } else if (key == "o" || key == "g" || key == "s") {
      // Object and group names and smoothing groups do not matter here.
    } else {
      Fail("'" + std::string(key) + "' is not a statement of a navigation geometry");
    }
  }

  NavGeometry Read(std::string_view text) {
    std::size_t start = 0;
    // The comparison includes the end of the text, so an empty text still counts as one line. A
    // final newline only adds an empty line, which is ignored.
    while (start <= text.size()) {
      ++m_line;
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      Line(text.substr(start, end - start));
      start = end + 1;
    }
    if (m_geometry.Empty()) {
      m_line = 1;
      Fail("the file holds no faces");
    }
    return std::move(m_geometry);
  }

private:
  std::string_view m_file;
  int m_line = 0;
  std::uint8_t m_area = 0;
  NavGeometry m_geometry;
};

}  // namespace

NavGeometry NavGeometry::ReadObj(std::string_view text, std::string_view fileName) {
  return ObjReader(fileName).Read(text);
}

}  // namespace platform::nav
