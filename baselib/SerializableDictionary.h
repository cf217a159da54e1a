#pragma once

// An insertion-ordered dictionary with absent values allowed, which writes
// and reads itself as XML.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/TypeInfo.h"

namespace Serialization {

// A dictionary that keeps its entries in the order in which their keys were
// first added; setting an existing key replaces the value in its place.
// Values may be absent (a null Ptr). It writes and reads itself as XML
// through the type registry: one "item" per entry holding "key" and "value",
// each a complete element of its type; as a document root it is named
// "Dictionary". A read that repeats a key fails.
//
// Small dictionaries (most saved-state nodes hold a handful of children) are
// searched in order; from kIndexed entries on, look-ups go through a hash
// index. Removal shifts the later entries (rare in saved state). Not
// synchronised.
template <class TKey, class TValue>
class SerializableDictionary {
public:
  using Entry = std::pair<TKey, TValue>;

  SerializableDictionary() = default;

  std::size_t Count() const { return m_entries.size(); }
  bool Empty() const { return m_entries.empty(); }

  // Sets the value under key: replaces it in its place, or appends the entry.
  void Set(const TKey& key, TValue value) {
    if (TValue* existing = Find(key)) {
      *existing = std::move(value);
      return;
    }
    Append(key, std::move(value));
  }
  // Appends the entry; false (and nothing changed) when the key is present.
  bool TryAdd(TKey key, TValue value) {
    if (IndexOf(key) != kNone) return false;
    Append(std::move(key), std::move(value));
    return true;
  }
  // Appends the entry; a key already present raises ArgumentException.
  void Add(TKey key, TValue value) {
    if (!TryAdd(std::move(key), std::move(value)))
      throw platform::ArgumentException("An item with the same key has already been added.", std::nullopt);
  }
  bool ContainsKey(const TKey& key) const { return IndexOf(key) != kNone; }
  // The value under key, or null when the key is absent.
  const TValue* Find(const TKey& key) const {
    const std::size_t at = IndexOf(key);
    return at == kNone ? nullptr : &m_entries[at].second;
  }
  TValue* Find(const TKey& key) {
    const std::size_t at = IndexOf(key);
    return at == kNone ? nullptr : &m_entries[at].second;
  }
  // The value under key; an absent key raises KeyNotFoundException.
  const TValue& At(const TKey& key) const {
    const TValue* v = Find(key);
    if (v == nullptr) throw platform::KeyNotFoundException("The given key was not present in the dictionary.");
    return *v;
  }
  // Removes the entry; false when the key is absent.
  bool Remove(const TKey& key) {
    const std::size_t at = IndexOf(key);
    if (at == kNone) return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    m_index.clear();
    if (m_entries.size() >= kIndexed)
      for (std::size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
    return true;
  }
  void Clear() {
    m_entries.clear();
    m_index.clear();
  }

  // The entries in order.
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }
  const Entry& EntryAt(std::size_t i) const { return m_entries[i]; }

  // The XML schema of the dictionary: none.
  static std::nullptr_t GetSchema() { return nullptr; }

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kIndexed = 8;

  std::size_t IndexOf(const TKey& key) const {
    if (m_entries.size() < kIndexed) {
      for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key) return i;
      return kNone;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? kNone : it->second;
  }
  void Append(TKey key, TValue value) {
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_entries.size() == kIndexed) {
      for (std::size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
    } else if (m_entries.size() > kIndexed) {
      m_index.emplace(m_entries.back().first, m_entries.size() - 1);
    }
  }

  std::vector<Entry> m_entries;
  std::unordered_map<TKey, std::size_t> m_index;
};

}  // namespace Serialization

template <class K, class V>
struct platform::DictionaryTraits<Serialization::SerializableDictionary<K, V>> {
  using Key = K;
  using Value = V;
  using D = Serialization::SerializableDictionary<K, V>;
  static constexpr const char* kXmlName = "Dictionary";
  static constexpr bool kCreatable = true;
  static std::size_t Count(const D& d) { return d.Count(); }
  template <class F>
  static void ForEach(const D& d, F&& visit) {
    for (const auto& [key, value] : d) visit(key, value);
  }
  static void Clear(D& d) { d.Clear(); }
  static bool TryAdd(D& d, Key&& key, Value&& value) { return d.TryAdd(std::move(key), std::move(value)); }
};
