#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "casedata/base/ListCore.h"
#include "casedata/base/Record.h"
#include "platform/core/Exception.h"
#include "platform/core/TypeInfo.h"

// Hash and key equality of a dictionary key type: std::hash and ==, and for
// an optional key (a Str) those of the value inside (a dictionary never holds
// a null key).
template <class K>
struct DictionaryKeyTraits {
  static std::size_t Hash(const K& key) { return std::hash<K>()(key); }
  static bool Equal(const K& a, const K& b) { return a == b; }
  static bool IsNull(const K&) { return false; }
};
template <class K>
struct DictionaryKeyTraits<std::optional<K>> {
  static std::size_t Hash(const std::optional<K>& key) { return key ? std::hash<K>()(*key) : 0; }
  static bool Equal(const std::optional<K>& a, const std::optional<K>& b) { return a == b; }
  static bool IsNull(const std::optional<K>& key) { return !key.has_value(); }
};
template <class K>
struct DictionaryKeyTraits<std::shared_ptr<K>> {
  static std::size_t Hash(const std::shared_ptr<K>& key) { return std::hash<std::shared_ptr<K>>()(key); }
  static bool Equal(const std::shared_ptr<K>& a, const std::shared_ptr<K>& b) { return a == b; }
  static bool IsNull(const std::shared_ptr<K>& key) { return key == nullptr; }
};

// The dictionary of the case records: unique keys, no null key, with the
// entries enumerated (and so written to XML) in the order in which they were
// added. A key that is removed and added again goes to the end.
//
// Its XML form is "item" elements, each holding "key" and "value", which
// hold the key and the value as complete elements of their own types; the
// XML object serializer reads and writes it through the registry's
// dictionary support. As a root it would be named "Dictionary".
//
// Enumerating after a change fails with platform::InvalidOperationException.
// Not synchronised.
template <class TKey, class TValue>
class SerializableDictionary {
  using KeyTraits = DictionaryKeyTraits<TKey>;

public:
  using key_type = TKey;
  // Compared by identity in setters and lists (RecordEquality).
  static constexpr bool kEqualsByIdentity = true;
  using mapped_type = TValue;
  using value_type = std::pair<const TKey, TValue>;

  class const_iterator;
  using iterator = const_iterator;

  // An empty dictionary.
  SerializableDictionary() = default;
  SerializableDictionary(std::initializer_list<std::pair<TKey, TValue>> entries) {
    for (const auto& e : entries) Add(e.first, e.second);
  }
  SerializableDictionary(const SerializableDictionary& other) { CopyFrom(other); }
  SerializableDictionary& operator=(const SerializableDictionary& other) {
    if (this != &other) {
      Clear();
      CopyFrom(other);
    }
    return *this;
  }
  // Moving keeps the entries; the source is left empty.
  SerializableDictionary(SerializableDictionary&& other) noexcept
      : m_entries(std::move(other.m_entries)), m_index(std::move(other.m_index)) {
    other.m_entries.clear();
    other.m_index.clear();
    ++other.m_version;
  }
  SerializableDictionary& operator=(SerializableDictionary&& other) noexcept {
    if (this != &other) {
      m_entries = std::move(other.m_entries);
      m_index = std::move(other.m_index);
      other.m_entries.clear();
      other.m_index.clear();
      ++other.m_version;
      ++m_version;
    }
    return *this;
  }
  ~SerializableDictionary() = default;

  // Adds an entry at the end. A key already present fails with
  // platform::ArgumentException; a null key with ArgumentNullException("key").
  void Add(TKey key, TValue value) {
    CheckKey(key);
    if (m_index.count(KeyRef{&key})) throw platform::ArgumentException("An item with the same key has already been added.", std::nullopt);
    Append(std::move(key), std::move(value));
  }
  // Adds the entry when the key is absent; false (and nothing changes) when
  // it is present.
  bool TryAdd(TKey key, TValue value) {
    CheckKey(key);
    if (m_index.count(KeyRef{&key})) return false;
    Append(std::move(key), std::move(value));
    return true;
  }
  // Writes by key: replaces the value of a present key in its place, or adds
  // the entry at the end.
  void SetItem(TKey key, TValue value) {
    CheckKey(key);
    auto found = m_index.find(KeyRef{&key});
    if (found != m_index.end()) {
      found->second->second = std::move(value);
      ++m_version;
      return;
    }
    Append(std::move(key), std::move(value));
  }
  // Removes the entry of the key; false when there is none.
  bool Remove(const TKey& key) {
    CheckKey(key);
    auto found = m_index.find(KeyRef{&key});
    if (found == m_index.end()) return false;
    auto entry = found->second;
    m_index.erase(found);
    m_entries.erase(entry);
    ++m_version;
    return true;
  }
  void Clear() {
    m_index.clear();
    m_entries.clear();
    ++m_version;
  }

  // Reads by key; an absent key fails with platform::KeyNotFoundException.
  const TValue& operator[](const TKey& key) const {
    if (const TValue* v = Find(key)) return *v;
    throw platform::KeyNotFoundException("The given key was not present in the dictionary.");
  }
  const TValue& Item(const TKey& key) const { return (*this)[key]; }
  // The value of the key, or null when it is absent (a null key is absent).
  const TValue* Find(const TKey& key) const {
    if (KeyTraits::IsNull(key)) return nullptr;
    auto found = m_index.find(KeyRef{&key});
    return found == m_index.end() ? nullptr : &found->second->second;
  }
  TValue* Find(const TKey& key) {
    return const_cast<TValue*>(static_cast<const SerializableDictionary&>(*this).Find(key));
  }
  // The same for a key given as any text-like probe together with its hash
  // (DictionaryKeyTraits<TKey>::Hash of the key it equals), so that a caller
  // that knows the hash of a name saves hashing and copying it.
  template <class Probe>
  TValue* FindHashed(const Probe& key, std::size_t hash) {
    auto found = m_index.find(HashedProbe<Probe>{&key, hash});
    return found == m_index.end() ? nullptr : &found->second->second;
  }
  template <class Probe>
  const TValue* FindHashed(const Probe& key, std::size_t hash) const {
    return const_cast<SerializableDictionary*>(this)->FindHashed(key, hash);
  }
  // Copies the value of the key into value; false (value untouched) when
  // the key is absent.
  bool TryGetValue(const TKey& key, TValue& value) const {
    const TValue* v = Find(key);
    if (v == nullptr) return false;
    value = *v;
    return true;
  }
  // A null key fails with ArgumentNullException("key").
  bool ContainsKey(const TKey& key) const {
    CheckKey(key);
    return Find(key) != nullptr;
  }
  int Count() const { return casedata_detail::CheckedCount(m_entries.size()); }
  bool empty() const { return m_entries.empty(); }
  // The keys / values in enumeration order.
  std::vector<TKey> Keys() const {
    std::vector<TKey> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) out.push_back(e.first);
    return out;
  }
  std::vector<TValue> Values() const {
    std::vector<TValue> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) out.push_back(e.second);
    return out;
  }

  // Part of the XML form's interface; the form has no schema.
  std::nullptr_t GetSchema() const { return nullptr; }

  // Enumeration in the order the entries were added; fails once the
  // dictionary has changed.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<const TKey, TValue>;
    using difference_type = std::ptrdiff_t;
    using reference = const value_type&;
    using pointer = const value_type*;

    const_iterator() = default;
    reference operator*() const {
      Check();
      return *m_it;
    }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      Check();
      ++m_it;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_it == b.m_it; }

  private:
    friend class SerializableDictionary;
    using Inner = typename std::list<value_type>::const_iterator;
    const_iterator(const SerializableDictionary* owner, Inner it)
        : m_owner(owner), m_start(owner->m_version), m_it(it) {}
    void Check() const {
      // The list iterator may point at a removed node once the dictionary
      // changed, so the count is tested before it is touched.
      if (m_owner == nullptr || m_owner->m_version != m_start) casedata_detail::ThrowCollectionModified();
      if (m_it == m_owner->m_entries.end()) casedata_detail::ThrowIndexOutOfRange();
    }
    const SerializableDictionary* m_owner = nullptr;
    std::uint64_t m_start = 0;
    Inner m_it{};
  };

  const_iterator begin() const { return const_iterator(this, m_entries.begin()); }
  const_iterator end() const { return const_iterator(this, m_entries.end()); }

private:
  // Index keys point at the key stored in the entry's list node (nodes
  // never move), so each key is stored once.
  struct KeyRef {
    const TKey* key;
  };
  // A probe of FindHashed: the key to compare with and its hash.
  template <class Probe>
  struct HashedProbe {
    const Probe* key;
    std::size_t hash;
  };
  struct KeyRefHash {
    using is_transparent = void;
    std::size_t operator()(const KeyRef& k) const { return KeyTraits::Hash(*k.key); }
    template <class Probe>
    std::size_t operator()(const HashedProbe<Probe>& p) const {
      return p.hash;
    }
  };
  struct KeyRefEqual {
    using is_transparent = void;
    bool operator()(const KeyRef& a, const KeyRef& b) const { return KeyTraits::Equal(*a.key, *b.key); }
    template <class Probe>
    bool operator()(const HashedProbe<Probe>& a, const KeyRef& b) const {
      return *a.key == *b.key;
    }
    template <class Probe>
    bool operator()(const KeyRef& a, const HashedProbe<Probe>& b) const {
      return *a.key == *b.key;
    }
  };
  using EntryList = std::list<value_type>;

  static void CheckKey(const TKey& key) {
    if (KeyTraits::IsNull(key)) throw platform::ArgumentNullException("key");
  }
  void Append(TKey key, TValue value) {
    m_entries.emplace_back(std::move(key), std::move(value));
    auto last = std::prev(m_entries.end());
    m_index.emplace(KeyRef{&last->first}, last);
    ++m_version;
  }
  void CopyFrom(const SerializableDictionary& other) {
    for (const auto& e : other.m_entries) Append(e.first, e.second);
  }

  EntryList m_entries;
  std::unordered_map<KeyRef, typename EntryList::iterator, KeyRefHash, KeyRefEqual> m_index;
  std::uint64_t m_version = 0;
};

// The registry writes a SerializableDictionary as "item" elements holding
// "key" and "value" (element name "Dictionary" where the type itself is
// named) and reads it through TryAdd, so a key listed twice fails the read.
template <class K, class V>
struct platform::DictionaryTraits<SerializableDictionary<K, V>> {
  using Key = K;
  using Value = V;
  using D = SerializableDictionary<K, V>;
  static constexpr const char* kXmlName = "Dictionary";
  static constexpr bool kCreatable = true;
  static std::size_t Count(const D& d) { return static_cast<std::size_t>(d.Count()); }
  template <class F>
  static void ForEach(const D& d, F&& visit) {
    for (const auto& [key, value] : d) visit(key, value);
  }
  static void Clear(D& d) { d.Clear(); }
  static bool TryAdd(D& d, Key&& key, Value&& value) { return d.TryAdd(std::move(key), std::move(value)); }
};
