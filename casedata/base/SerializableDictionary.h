#pragma once

// The case records' dictionary: unique non-null keys kept in the order added,
// read and written as XML items.

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "casedata/base/ListCore.h"
#include "casedata/base/Record.h"
#include "platform/core/Ascii.h"
#include "platform/core/ChangeNumber.h"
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
      : m_entries(std::move(other.m_entries)), m_index(std::move(other.m_index)), m_used(other.m_used) {
    other.m_entries.clear();
    other.m_index.clear();
    other.m_used = 0;
    other.m_version = platform::NextChangeNumber();
  }
  SerializableDictionary& operator=(SerializableDictionary&& other) noexcept {
    if (this != &other) {
      m_entries = std::move(other.m_entries);
      m_index = std::move(other.m_index);
      m_used = other.m_used;
      other.m_entries.clear();
      other.m_index.clear();
      other.m_used = 0;
      other.m_version = platform::NextChangeNumber();
      m_version = platform::NextChangeNumber();
    }
    return *this;
  }
  ~SerializableDictionary() = default;

  // Adds an entry at the end. A key already present fails with
  // platform::ArgumentException; a null key with ArgumentNullException("key").
  void Add(TKey key, TValue value) {
    CheckKey(key);
    const std::size_t hash = KeyTraits::Hash(key);
    if (FindKey(key, hash) != kNone) throw platform::ArgumentException("An item with the same key has already been added.", std::nullopt);
    Append(hash, std::move(key), std::move(value));
  }
  // Adds the entry when the key is absent; false (and nothing changes) when
  // it is present.
  bool TryAdd(TKey key, TValue value) {
    CheckKey(key);
    const std::size_t hash = KeyTraits::Hash(key);
    if (FindKey(key, hash) != kNone) return false;
    Append(hash, std::move(key), std::move(value));
    return true;
  }
  // Writes by key: replaces the value of a present key in its place, or adds
  // the entry at the end.
  void SetItem(TKey key, TValue value) {
    CheckKey(key);
    const std::size_t hash = KeyTraits::Hash(key);
    if (const std::size_t found = FindKey(key, hash); found != kNone) {
      m_index[found].entry->second = std::move(value);
      m_version = platform::NextChangeNumber();
      return;
    }
    Append(hash, std::move(key), std::move(value));
  }
  // Removes the entry of the key; false when there is none.
  bool Remove(const TKey& key) {
    CheckKey(key);
    const std::size_t found = FindKey(key);
    if (found == kNone) return false;
    auto entry = m_index[found].entry;
    EraseSlot(found);
    m_entries.erase(entry);
    m_version = platform::NextChangeNumber();
    return true;
  }
  void Clear() {
    m_index.clear();
    m_used = 0;
    m_entries.clear();
    m_version = platform::NextChangeNumber();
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
    const std::size_t found = FindKey(key);
    return found == kNone ? nullptr : &m_index[found].entry->second;
  }
  TValue* Find(const TKey& key) {
    return const_cast<TValue*>(static_cast<const SerializableDictionary&>(*this).Find(key));
  }
  // The same for a key given as any text-like probe together with its hash
  // (DictionaryKeyTraits<TKey>::Hash of the key it equals), so that a caller
  // that knows the hash of a name saves hashing and copying it.
  template <class Probe>
  TValue* FindHashed(const Probe& key, std::size_t hash) {
    const std::size_t found = FindSlot(hash, [&key](const TKey& stored) {
      if constexpr (std::is_convertible_v<const Probe&, std::string_view> &&
                    std::is_convertible_v<const TKey&, std::string_view>)
        return platform::EqualBytes(key, stored);
      else
        return key == stored;
    });
    return found == kNone ? nullptr : &m_index[found].entry->second;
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
  // A number that every change of the entries (adding, removing, setting,
  // clearing, assigning) replaces, so that a caller can tell that nothing
  // changed since it last looked. Unique in the process and never 0: equal
  // numbers mean the same dictionary in the same state.
  std::uint64_t Version() const { return m_version; }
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
  using EntryList = std::list<value_type>;

  // The index: open addressing with linear probing over a power-of-two
  // table at most half full. A slot holds the hash of its key and its
  // entry's list node (nodes never move, so each key is stored once);
  // removal shifts the following slots back, so there are no tombstones.
  // An empty slot holds the mark 0; a key whose hash is 0 is kept as 1.
  struct IndexSlot {
    std::size_t mark = 0;
    typename EntryList::iterator entry{};
    bool used() const { return mark != 0; }
  };
  static std::size_t MarkOf(std::size_t hash) { return hash != 0 ? hash : 1; }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static void CheckKey(const TKey& key) {
    if (KeyTraits::IsNull(key)) throw platform::ArgumentNullException("key");
  }
  template <class Eq>
  std::size_t FindSlot(std::size_t hash, Eq&& equal) const {
    if (m_used == 0) return kNone;
    const std::size_t mask = m_index.size() - 1;
    const std::size_t mark = MarkOf(hash);
    for (std::size_t i = mark & mask;; i = (i + 1) & mask) {
      const IndexSlot& slot = m_index[i];
      if (!slot.used()) return kNone;
      if (slot.mark == mark && equal(slot.entry->first)) return i;
    }
  }
  std::size_t FindKey(const TKey& key, std::size_t hash) const {
    return FindSlot(hash, [&key](const TKey& stored) { return KeyTraits::Equal(key, stored); });
  }
  std::size_t FindKey(const TKey& key) const { return FindKey(key, KeyTraits::Hash(key)); }
  void PlaceSlot(std::size_t mark, typename EntryList::iterator entry) {
    const std::size_t mask = m_index.size() - 1;
    std::size_t i = mark & mask;
    while (m_index[i].used()) i = (i + 1) & mask;
    m_index[i] = IndexSlot{mark, entry};
  }
  void EraseSlot(std::size_t hole) {
    const std::size_t mask = m_index.size() - 1;
    m_index[hole].mark = 0;
    --m_used;
    // Move back every following slot of the run whose home is not between
    // the hole and it, so that probing finds every key without gaps.
    for (std::size_t i = (hole + 1) & mask; m_index[i].used(); i = (i + 1) & mask) {
      const std::size_t home = m_index[i].mark & mask;
      const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (stays) continue;
      m_index[hole] = m_index[i];
      m_index[i].mark = 0;
      hole = i;
    }
  }
  // Adds an absent key whose hash the caller has made.
  void Append(std::size_t hash, TKey key, TValue value) {
    // The index grows first, so that a failing allocation changes nothing.
    if ((m_used + 1) * 2 > m_index.size()) {
      std::vector<IndexSlot> grown(m_index.empty() ? 4 : m_index.size() * 2);
      std::swap(grown, m_index);
      for (const IndexSlot& slot : grown)
        if (slot.used()) PlaceSlot(slot.mark, slot.entry);
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    PlaceSlot(MarkOf(hash), std::prev(m_entries.end()));
    ++m_used;
    m_version = platform::NextChangeNumber();
  }
  void CopyFrom(const SerializableDictionary& other) {
    for (const auto& e : other.m_entries) Append(KeyTraits::Hash(e.first), e.first, e.second);
  }

  EntryList m_entries;
  std::vector<IndexSlot> m_index;
  std::size_t m_used = 0;  // the slots in use: the number of entries
  std::uint64_t m_version = platform::NextChangeNumber();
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
