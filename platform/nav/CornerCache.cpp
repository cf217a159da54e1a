#include "platform/nav/detail/CornerCache.h"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform::nav::detail {

static_assert(std::is_same_v<dtPolyRef, std::uint32_t>, "the corridor's polygons are Detour's 32-bit references");

namespace {

bool SameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

}  // namespace

void CornerCache::Clear() {
  m_valid = false;
  m_tail = -1;
  m_query = nullptr;
}

bool CornerCache::SameInput(const dtNavMeshQuery& query, std::uint64_t revision, const float* start, const float* end,
                            const std::uint32_t* path, int pathCount) const {
  return m_valid && m_query == &query && m_revision == revision && SameBits(m_start, start) && SameBits(m_end, end) &&
         pathCount >= 0 && static_cast<std::size_t>(pathCount) == m_path.size() &&
         (pathCount == 0 || std::memcmp(m_path.data(), path, m_path.size() * sizeof(std::uint32_t)) == 0);
}

void CornerCache::Remember(const dtNavMeshQuery& query, std::uint64_t revision, const float* start, const float* end,
                           const std::uint32_t* path, int pathCount) {
  m_valid = true;
  m_query = &query;
  m_revision = revision;
  std::memcpy(m_start, start, sizeof m_start);
  std::memcpy(m_end, end, sizeof m_end);
  m_path.assign(path, path + std::max(pathCount, 0));
}

const CornerCache::Corners* CornerCache::Peek(const dtNavMeshQuery& query, std::uint64_t revision, const float* start,
                                              const float* end, const std::uint32_t* path, int pathCount) const {
  return SameInput(query, revision, start, end, path, pathCount) ? &m_corners : nullptr;
}

const CornerCache::Corners& CornerCache::Find(const dtNavMeshQuery& query, std::uint64_t revision, const float* start,
                                              const float* end, const std::uint32_t* path, int pathCount) {
  if (SameInput(query, revision, start, end, path, pathCount)) return m_corners;

  // The string as far as the first corner: the start and one vertex.
  float verts[2 * 3];
  unsigned char flags[2] = {0, 0};
  dtPolyRef refs[2] = {0, 0};
  int count = 0;
  const dtStatus status = query.findStraightPath(start, end, path, pathCount, verts, flags, refs, &count, 2, 0);
  // Only a corner of the funnel fills the two places and leaves the string
  // unfinished; the end, a broken corridor or a failure finish it there.
  const bool corner = status == (DT_SUCCESS | DT_BUFFER_TOO_SMALL) && count == 2 && refs[1] != 0 &&
                      (flags[1] & DT_STRAIGHTPATH_END) == 0;
  if (!corner) {
    Remember(query, revision, start, end, path, pathCount);
    m_tail = -1;
    m_corners.count = count;
    std::copy(verts, verts + 3 * count, m_corners.verts);
    std::copy(flags, flags + count, m_corners.flags);
    std::copy(refs, refs + count, m_corners.refs);
    return m_corners;
  }

  // The funnel went on from the corner with the polygon entered there.
  const std::uint32_t* found = std::find(path, path + pathCount, refs[1]);
  const int at = static_cast<int>(found - path);
  const std::size_t tail = static_cast<std::size_t>(pathCount - at);
  if (m_valid && m_tail >= 0 && at >= 1 && at < pathCount && m_query == &query && m_revision == revision &&
      SameBits(m_end, end) && refs[1] == m_cornerRef && flags[1] == m_cornerFlags && SameBits(verts + 3, m_corner) &&
      tail == m_path.size() - static_cast<std::size_t>(m_tail) &&
      std::memcmp(path + at, m_path.data() + m_tail, tail * sizeof(std::uint32_t)) == 0) {
    // The same corner and what lies beyond it: only the start is new.
    Remember(query, revision, start, end, path, pathCount);
    m_tail = at;
    std::copy(verts, verts + 3, m_corners.verts);
    m_corners.flags[0] = flags[0];
    m_corners.refs[0] = refs[0];
    return m_corners;
  }

  ++m_fullPulls;
  Remember(query, revision, start, end, path, pathCount);
  m_corners.count = 0;
  query.findStraightPath(start, end, path, pathCount, m_corners.verts, m_corners.flags, m_corners.refs,
                         &m_corners.count, kMax, 0);
  std::copy(verts + 3, verts + 6, m_corner);
  m_cornerFlags = flags[1];
  m_cornerRef = refs[1];
  // The tail is known by its first polygon, so that one must not come again.
  const bool once = at >= 1 && at < pathCount && std::find(path + at + 1, path + pathCount, refs[1]) == path + pathCount;
  m_tail = once ? at : -1;
  return m_corners;
}

}  // namespace platform::nav::detail
