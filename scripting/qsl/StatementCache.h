#pragma once

// StatementCache: the process-wide cache of parsed statements, keyed by their
// text.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "scripting/qsl/SyntaxTree.h"

namespace qsl {

// The process-wide cache of parsed statements, keyed by the statement text,
// so that a statement evaluated again (a script that runs every game second,
// a transition condition checked every tick) is not parsed again.
//
// Bounded: beyond the entry or byte limit the least recently used trees are
// dropped (an Expression that still holds one keeps it alive), so memory
// stays flat however many distinct texts pass through. Texts that are no
// expression are cached too, with their syntax error. Safe to use from
// several threads.
class StatementCache {
public:
  static constexpr std::size_t kDefaultMaxEntries = 4096;
  static constexpr std::size_t kDefaultMaxBytes = 32u << 20;

  static StatementCache& Instance();

  // The tree of the text: the cached one, or a new parse that is then cached.
  std::shared_ptr<const SyntaxTree> Get(std::string_view text);
  // The cached tree of the text, or null; does not parse.
  std::shared_ptr<const SyntaxTree> Find(std::string_view text);

  // Drops every entry and zeroes the counters.
  void Clear();
  // Sets the bounds (and applies them at once); a tree larger than a quarter
  // of the byte bound is never cached.
  void SetLimits(std::size_t maxEntries, std::size_t maxBytes);
  // Back to the default bounds, empty.
  void Reset();

  struct Stats {
    std::size_t entries = 0;
    std::size_t bytes = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t evictions = 0;
  };
  Stats GetStats() const;

private:
  StatementCache() = default;
  void EvictLocked();

  struct Entry {
    std::shared_ptr<const SyntaxTree> tree;
    std::list<std::string_view>::iterator lru;
    std::size_t bytes = 0;
  };

  mutable std::mutex m_mutex;
  // Keys view the text held by the entry's own tree.
  std::unordered_map<std::string_view, Entry> m_entries;
  std::list<std::string_view> m_lru;  // most recently used first
  std::size_t m_bytes = 0;
  std::size_t m_maxEntries = kDefaultMaxEntries;
  std::size_t m_maxBytes = kDefaultMaxBytes;
  std::uint64_t m_hits = 0, m_misses = 0, m_evictions = 0;
};

}  // namespace qsl
