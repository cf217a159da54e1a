/*
 * Looks up parsed statements by text in a hash map and keeps their order of use in a list, both
 * guarded by one mutex. Get parses and inserts a missing text, while Find only looks. Each entry
 * holds its list position, so a hit moves to the front without a search.
 */
#include "scripting/qsl/StatementCache.h"

namespace qsl {

StatementCache& StatementCache::Instance() {
  static StatementCache cache;
  return cache;
}

std::shared_ptr<const SyntaxTree> StatementCache::Find(std::string_view text) {
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(text);
  if (it == m_entries.end()) return nullptr;
  // Counts as a use for eviction, but not as a hit or miss.
  m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
  return it->second.tree;
}

std::shared_ptr<const SyntaxTree> StatementCache::Get(std::string_view text) {
  {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(text);
    if (it != m_entries.end()) {
      ++m_hits;
      // Splicing relinks the node, so the stored iterator stays valid.
      m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
      return it->second.tree;
    }
    ++m_misses;
  }
  // Parse outside the lock; another thread may insert the same text meanwhile.
  auto tree = SyntaxTree::Parse(text);
  const std::size_t bytes = tree->Footprint() + 64;
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(text);
  // The tree inserted first wins and this parse is dropped, so callers share one tree.
  if (it != m_entries.end()) return it->second.tree;
  // With the default 32 MiB bound, a tree over 8 MiB is returned uncached.
  if (bytes > m_maxBytes / 4 || m_maxEntries == 0) return tree;
  // The key must view the tree's own text, since the caller's may be gone after the call.
  const std::string_view key = tree->Text();
  m_lru.push_front(key);
  m_entries.emplace(key, Entry{tree, m_lru.begin(), bytes});
  m_bytes += bytes;
  EvictLocked();
  return tree;
}

void StatementCache::EvictLocked() {
  while (!m_lru.empty() && (m_entries.size() > m_maxEntries || m_bytes > m_maxBytes)) {
    const std::string_view key = m_lru.back();
    auto it = m_entries.find(key);
    m_bytes -= it->second.bytes;
    m_lru.pop_back();
    m_entries.erase(it);  // the key's text dies with the tree, after the erase
    ++m_evictions;
  }
}

void StatementCache::Clear() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
  m_lru.clear();
  m_bytes = 0;
  m_hits = m_misses = m_evictions = 0;
}

void StatementCache::SetLimits(std::size_t maxEntries, std::size_t maxBytes) {
  std::lock_guard lock(m_mutex);
  m_maxEntries = maxEntries;
  m_maxBytes = maxBytes;
  EvictLocked();
}

void StatementCache::Reset() {
  // Each call locks by itself, as the mutex is not recursive.
  Clear();
  SetLimits(kDefaultMaxEntries, kDefaultMaxBytes);
}

StatementCache::Stats StatementCache::GetStats() const {
  std::lock_guard lock(m_mutex);
  return Stats{m_entries.size(), m_bytes, m_hits, m_misses, m_evictions};
}

}  // namespace qsl
