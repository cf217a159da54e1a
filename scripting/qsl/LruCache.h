#pragma once

// LruCache<V>: a least-recently-used map from texts to values, bounded by
// entries and bytes.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qsl {

// A bounded least-recently-used map from texts to values: beyond the entry
// or byte limit the entries used longest ago are dropped, so the cache
// stays flat however many distinct texts pass through it. The byte count of
// an entry is its key's length plus what the caller states for its value.
// Not synchronised.
template <class V>
class LruCache {
public:
  LruCache(std::size_t maxEntries, std::size_t maxBytes) : m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

  // The value of the key, now the most recently used, or null.
  const V* Find(std::string_view key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return nullptr;
    m_order.splice(m_order.begin(), m_order, it->second);
    return &it->second->value;
  }

  // Adds the entry unless the key is present (the first one stays); an
  // entry larger than a quarter of the byte limit is not kept.
  void Add(std::string_view key, V value, std::size_t valueBytes) {
    const std::size_t bytes = key.size() + valueBytes;
    if (bytes > m_maxBytes / 4 || m_maxEntries == 0) return;
    if (m_index.count(key) != 0) return;
    m_order.push_front(Node{std::string(key), std::move(value), bytes});
    m_index.emplace(std::string_view(m_order.front().key), m_order.begin());
    m_bytes += bytes;
    while (m_order.size() > m_maxEntries || m_bytes > m_maxBytes) DropOldest();
  }

  void Clear() {
    m_index.clear();
    m_order.clear();
    m_bytes = 0;
  }
  void SetLimits(std::size_t maxEntries, std::size_t maxBytes) {
    m_maxEntries = maxEntries;
    m_maxBytes = maxBytes;
    while (!m_order.empty() && (m_order.size() > m_maxEntries || m_bytes > m_maxBytes)) DropOldest();
  }

  std::size_t Count() const { return m_order.size(); }
  std::size_t Bytes() const { return m_bytes; }
  std::size_t MaxEntries() const { return m_maxEntries; }
  std::size_t MaxBytes() const { return m_maxBytes; }
  std::uint64_t Evictions() const { return m_evictions; }

private:
  struct Node {
    std::string key;
    V value;
    std::size_t bytes;
  };
  void DropOldest() {
    Node& last = m_order.back();
    m_index.erase(std::string_view(last.key));
    m_bytes -= last.bytes;
    m_order.pop_back();
    ++m_evictions;
  }

  std::size_t m_maxEntries;
  std::size_t m_maxBytes;
  std::size_t m_bytes = 0;
  std::uint64_t m_evictions = 0;
  std::list<Node> m_order;  // most recently used first
  std::unordered_map<std::string_view, typename std::list<Node>::iterator> m_index;
};

}  // namespace qsl
