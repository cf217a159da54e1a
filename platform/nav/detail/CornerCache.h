#pragma once

// CornerCache: the straight path ahead of an agent, string-pulled along its
// corridor, without pulling the whole string again every frame.

#include <cstdint>
#include <vector>

class dtNavMeshQuery;

namespace platform::nav::detail {

// The first kMax vertices of Detour's straight path (findStraightPath, no
// options) from a start over a polygon corridor to an end: the clamped start,
// then the corners, the last one flagged as the end when it is in reach.
//
// Find answers exactly what findStraightPath answers for the same input, but
// pulls the string only as far as the first corner when nothing beyond it
// changed. The funnel restarts at every corner from that corner alone: what
// follows a corner depends only on its position, on the corridor from the
// polygon entered there onwards, on the end point and on the mesh. So when the
// first corner of a new input is the one remembered, entered in the same
// polygon, and the corridor from there on, the end, the query and the mesh
// revision are the same, the rest of the remembered answer is the answer.
// Anything else (a corner passed, a new corridor tail, a rebuilt tile, a
// polygon the corridor holds twice) pulls the whole string again.
class CornerCache {
public:
  static constexpr int kMax = 8;

  struct Corners {
    float verts[kMax * 3] = {};
    unsigned char flags[kMax] = {};
    std::uint32_t refs[kMax] = {};
    int count = 0;
  };

  // The straight path of the input (at most kMax vertices), as
  // query.findStraightPath(start, end, path, pathCount, ...) gives it. The
  // reference stays valid until the next call or Clear.
  const Corners& Find(const dtNavMeshQuery& query, std::uint64_t revision, const float* start, const float* end,
                      const std::uint32_t* path, int pathCount);
  // The last answer when the input is exactly the last one, else null.
  const Corners* Peek(const dtNavMeshQuery& query, std::uint64_t revision, const float* start, const float* end,
                      const std::uint32_t* path, int pathCount) const;
  // Forgets the last answer.
  void Clear();

  // How many answers pulled the whole string; for tests and benchmarks.
  std::uint64_t FullPulls() const { return m_fullPulls; }

private:
  bool SameInput(const dtNavMeshQuery& query, std::uint64_t revision, const float* start, const float* end,
                 const std::uint32_t* path, int pathCount) const;
  void Remember(const dtNavMeshQuery& query, std::uint64_t revision, const float* start, const float* end,
                const std::uint32_t* path, int pathCount);

  Corners m_corners;
  bool m_valid = false;
  // The input of the last answer.
  const dtNavMeshQuery* m_query = nullptr;
  std::uint64_t m_revision = 0;
  float m_start[3] = {};
  float m_end[3] = {};
  std::vector<std::uint32_t> m_path;
  // The first corner as the funnel appended it (before a later vertex at the
  // same place could update its flags and polygon), and where in m_path the
  // polygon entered at it sits; m_tail < 0 when the tail cannot be reused.
  float m_corner[3] = {};
  unsigned char m_cornerFlags = 0;
  std::uint32_t m_cornerRef = 0;
  int m_tail = -1;
  std::uint64_t m_fullPulls = 0;
};

}  // namespace platform::nav::detail
