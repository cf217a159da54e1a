#pragma once

// An insertion-ordered dictionary with absent values allowed, which writes
// and reads itself as XML.

#include <cstddef>
#include <iterator>
#include <memory>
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
// index. Removing from a small dictionary shifts the later entries; a large
// one only marks the entry's place as vacant and drops its key from the
// index (the value goes at once), and closes the gaps in one pass when they
// outnumber the entries, so that removing every entry of a large dictionary
// one by one stays linear. Not synchronised.
template <class TKey, class TValue>
class SerializableDictionary {
public:
  using Entry = std::pair<TKey, TValue>;

  class const_iterator;

  SerializableDictionary() = default;
  SerializableDictionary(const SerializableDictionary& other)
      : m_entries(other.m_entries),
        m_index(other.m_index),
        m_vacantAt(other.m_vacantAt ? std::make_unique<std::vector<bool>>(*other.m_vacantAt) : nullptr) {}
  SerializableDictionary& operator=(const SerializableDictionary& other) {
    if (this != &other) {
      SerializableDictionary copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  SerializableDictionary(SerializableDictionary&&) noexcept = default;
  SerializableDictionary& operator=(SerializableDictionary&&) noexcept = default;
  ~SerializableDictionary() = default;

  // An indexed dictionary indexes exactly its entries; vacant places are
  // neither indexed nor counted.
  std::size_t Count() const { return m_index.empty() ? m_entries.size() : m_index.size(); }
  bool Empty() const { return Count() == 0; }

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
  // Removes the entry; false when the key is absent. The removed key and
  // value are destroyed before it returns, once the dictionary is whole
  // again (so a value whose destruction looks into the dictionary finds the
  // entry gone). Removing leaves the places of the other entries alone,
  // except when it closes the gaps of a large dictionary.
  bool Remove(const TKey& key) {
    const std::size_t at = IndexOf(key);
    if (at == kNone) return false;
    Entry gone = std::move(m_entries[at]);
    if (m_index.empty()) {
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
      return true;
    }
    m_index.erase(gone.first);
    if (at + 1 == m_entries.size()) {
      // The last entry: its place and the vacant ones before it go.
      m_entries.pop_back();
      if (m_vacantAt) {
        m_vacantAt->pop_back();
        while (!m_entries.empty() && m_vacantAt->back()) {
          m_entries.pop_back();
          m_vacantAt->pop_back();
        }
        if (m_entries.size() == m_index.size()) m_vacantAt.reset();
      }
    } else {
      if (!m_vacantAt) m_vacantAt = std::make_unique<std::vector<bool>>(m_entries.size(), false);
      (*m_vacantAt)[at] = true;
      m_entries[at] = Entry();
    }
    const std::size_t live = m_index.size();
    if (m_entries.size() - live > live || m_entries.size() < kIndexed) Compact();
    return true;
  }
  void Clear() {
    m_entries.clear();
    m_vacantAt.reset();
    m_index.clear();
  }

  // The entries in order.
  const_iterator begin() const { return const_iterator(m_entries.data(), End(), VacantFlags(), 0); }
  const_iterator end() const { return const_iterator(End(), End(), nullptr, 0); }
  // The entry at position i of the order (i < Count()). Direct when nothing
  // was removed since the gaps were last closed, else a walk to it.
  const Entry& EntryAt(std::size_t i) const {
    if (!m_vacantAt) return m_entries[i];
    auto it = begin();
    std::advance(it, static_cast<std::ptrdiff_t>(i));
    return *it;
  }

  // The XML schema of the dictionary: none.
  static std::nullptr_t GetSchema() { return nullptr; }

  // Walks the entries in order, over the places of removed ones.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = const Entry&;
    using pointer = const Entry*;

    const_iterator() = default;
    reference operator*() const { return *m_at; }
    pointer operator->() const { return m_at; }
    const_iterator& operator++() {
      ++m_at;
      if (m_vacant != nullptr) {
        ++m_place;
        Skip();
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

  private:
    friend class SerializableDictionary;
    const_iterator(const Entry* at, const Entry* end, const std::vector<bool>* vacant, std::size_t place)
        : m_at(at), m_end(end), m_vacant(vacant), m_place(place) {
      if (m_vacant != nullptr) Skip();
    }
    void Skip() {
      while (m_at != m_end && (*m_vacant)[m_place]) {
        ++m_at;
        ++m_place;
      }
    }
    const Entry* m_at = nullptr;
    const Entry* m_end = nullptr;
    // The vacant marks when there are removed places, else null.
    const std::vector<bool>* m_vacant = nullptr;
    std::size_t m_place = 0;
  };

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kIndexed = 8;

  const Entry* End() const { return m_entries.data() + m_entries.size(); }
  const std::vector<bool>* VacantFlags() const { return m_vacantAt.get(); }

  std::size_t IndexOf(const TKey& key) const {
    if (m_index.empty()) {
      // No vacant places below kIndexed entries: the gaps are closed first.
      for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key) return i;
      return kNone;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? kNone : it->second;
  }
  void Append(TKey key, TValue value) {
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_vacantAt) m_vacantAt->push_back(false);
    if (m_entries.size() == kIndexed && m_index.empty()) {
      for (std::size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
    } else if (m_entries.size() > kIndexed) {
      m_index.emplace(m_entries.back().first, m_entries.size() - 1);
    }
  }
  // Moves the entries over the vacant places, keeping their order, and
  // tells the index their new places; a dictionary left below kIndexed
  // entries drops its index and is searched in order again.
  void Compact() {
    std::vector<std::size_t> moved(m_entries.size());
    std::size_t to = 0;
    for (std::size_t from = 0; from < m_entries.size(); ++from) {
      if (m_vacantAt && (*m_vacantAt)[from]) continue;
      moved[from] = to;
      if (to != from) m_entries[to] = std::move(m_entries[from]);
      ++to;
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(to), m_entries.end());
    m_vacantAt.reset();
    if (m_entries.size() < kIndexed) {
      m_index.clear();
    } else {
      for (auto& [key, place] : m_index) place = moved[place];
    }
  }

  std::vector<Entry> m_entries;
  // The place of every key in m_entries, from kIndexed places on.
  std::unordered_map<TKey, std::size_t> m_index;
  // Which places of m_entries a removal left vacant; null while none is
  // (kept aside, so that a dictionary stays as small as it was).
  std::unique_ptr<std::vector<bool>> m_vacantAt;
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
