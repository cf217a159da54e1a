#pragma once

// Records that know their owner, and the list of children that keeps each
// child's parent in step.

#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "casedata/base/ListCore.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeInfo.h"

// Interface of a record that knows the record owning it. The parent is a
// non-owning back reference: the owner's collection sets it and clears it.
template <class P>
class IChildItem {
public:
  virtual ~IChildItem() = default;
  virtual P* Parent() const = 0;
  virtual void SetParent(P* parent) = 0;
};

// A list of children (Ptr<T>, T implementing IChildItem<P>) that keeps each
// child's Parent in step with its membership. Created by its owner with the
// owner as parent, so the XML reader fills it in place. Nothing is reported.
//
// A removed or replaced item loses its Parent only when the collection no
// longer lists it, so an item written over itself or listed twice keeps it.
// Positions outside the list fail with platform::ArgumentOutOfRangeException;
// enumerating after a change fails with platform::InvalidOperationException.
// When the collection dies (with its owner), every child whose Parent still
// names the owner has it cleared, so no child keeps a dangling back
// reference. Not copyable: a copy would name the wrong owner.
template <class P, class T>
class ChildItemCollection {
public:
  using value_type = Ptr<T>;
  using const_iterator = casedata_detail::CheckedIterator<Ptr<T>>;
  using iterator = const_iterator;

  // Owner = parent, no children.
  explicit ChildItemCollection(P* parent) : m_parent(parent) { CheckItemType(); }
  // Owner = parent, the given children as they are: their Parent is not
  // touched.
  ChildItemCollection(P* parent, std::vector<Ptr<T>> items) : m_parent(parent), m_items(std::move(items)) {
    CheckItemType();
  }
  ChildItemCollection(const ChildItemCollection&) = delete;
  ChildItemCollection& operator=(const ChildItemCollection&) = delete;
  ~ChildItemCollection() {
    for (const auto& item : m_items)
      if (item && item->Parent() == m_parent) item->SetParent(nullptr);
  }

  // The owner fixed at construction.
  P* Owner() const { return m_parent; }

  // Sets the item's Parent to the owner (when the item is not null), then
  // appends it.
  void Add(Ptr<T> item) {
    Adopt(item);
    m_items.push_back(std::move(item));
    Changed();
  }
  // Sets the item's Parent to the owner (not null), then inserts it before
  // position index (0..Count).
  void Insert(int index, Ptr<T> item) {
    const auto at = casedata_detail::CheckInsertIndex(index, m_items.size());
    Adopt(item);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    Changed();
  }
  // Removes the item at index, then sets its Parent to null (not null).
  void RemoveAt(int index) {
    const auto at = casedata_detail::CheckIndex(index, m_items.size());
    Ptr<T> item = std::move(m_items[at]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
    Changed();
    ReleaseIfGone(item);
  }
  // Removes the first equal (identical) item; then sets the given item's
  // Parent to null (when not null) whether or not it was found, unless it is
  // still listed. True when one was removed.
  bool Remove(const Ptr<T>& itemRef) {
    const Ptr<T> item = itemRef;  // itemRef may name the slot that is erased
    const int at = IndexOf(item);
    if (at >= 0) {
      m_items.erase(m_items.begin() + at);
      Changed();
    }
    ReleaseIfGone(item);
    return at >= 0;
  }
  // Takes the old item, sets the new item's Parent to the owner (not null),
  // stores the new item, then sets the old item's Parent to null (not null).
  void SetItem(int index, Ptr<T> item) {
    const auto at = casedata_detail::CheckIndex(index, m_items.size());
    Ptr<T> old = m_items[at];
    Adopt(item);
    m_items[at] = std::move(item);
    Changed();
    ReleaseIfGone(old);
  }
  // Sets the Parent of every item to null, then empties the list.
  void Clear() {
    for (const auto& item : m_items) Release(item);
    m_items.clear();
    Changed();
  }

  const Ptr<T>& operator[](int index) const { return m_items[casedata_detail::CheckIndex(index, m_items.size())]; }
  const Ptr<T>& Item(int index) const { return (*this)[index]; }
  int IndexOf(const Ptr<T>& item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i] == item) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const Ptr<T>& item) const { return IndexOf(item) >= 0; }
  void CopyTo(std::span<Ptr<T>> destination, int arrayIndex) const {
    casedata_detail::CopyItems(m_items, destination, arrayIndex);
  }
  int Count() const { return casedata_detail::CheckedCount(m_items.size()); }
  bool empty() const { return m_items.empty(); }
  // That of the wrapped list: the collection can always be changed.
  bool IsReadOnly() const { return false; }

  const_iterator begin() const { return const_iterator(&m_items, &m_version, 0); }
  const_iterator end() const { return const_iterator(&m_items, &m_version, m_items.size()); }

private:
  static void CheckItemType() {
    static_assert(std::is_base_of_v<IChildItem<P>, T>, "the items of a ChildItemCollection<P,T> implement IChildItem<P>");
  }
  void Adopt(const Ptr<T>& item) const {
    if (item) item->SetParent(m_parent);
  }
  static void Release(const Ptr<T>& item) {
    if (item) item->SetParent(nullptr);
  }
  // An item that is still listed (written over itself, or listed twice)
  // stays a child of the owner.
  void ReleaseIfGone(const Ptr<T>& item) const {
    if (!Contains(item)) Release(item);
  }
  void Changed() { ++m_version; }

  P* m_parent;
  std::vector<Ptr<T>> m_items;
  std::uint64_t m_version = 0;
};

// The registry fills a ChildItemCollection in place (it needs its owner, so
// it cannot be created on its own); adding sets each child's Parent.
template <class P, class T>
struct platform::ListTraits<ChildItemCollection<P, T>> {
  using Item = Ptr<T>;
  static constexpr bool kCreatable = false;
  static std::size_t Count(const ChildItemCollection<P, T>& l) { return static_cast<std::size_t>(l.Count()); }
  static const Item& At(const ChildItemCollection<P, T>& l, std::size_t i) { return l[static_cast<int>(i)]; }
  static void Clear(ChildItemCollection<P, T>& l) { l.Clear(); }
  static void Add(ChildItemCollection<P, T>& l, Item&& item) { l.Add(std::move(item)); }
};
