#pragma once

// NotifierList<T>: the ordered, change-reporting list behind nearly every
// collection of the case records.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/base/ListCore.h"
#include "casedata/base/ListObject.h"
#include "casedata/base/PropertyChanged.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/RecordEquality.h"
#include "platform/core/TypeInfo.h"

// The list type of nearly every collection of the case records: an ordered
// list of T that reports its changes.
//
// T is the stored item type: Str for a keyword list, Ptr<ActionResult> for
// a list of records. Equality inside the list (Contains, IndexOf, Remove) is
// the item type's own (RecordEquality): identity for records, ordinal for
// texts, by value for VersionData and numbers.
//
// Records hold their lists as values (`NotifierList<Str> m_keywords;`),
// give them out through a reference getter and replace them through the
// setter; a list handed to a change-notified setter is always a change. The
// ListTraits below plug the list into the type registry, so the XML mapping
// and both copies handle it like a plain list.
//
// A change calls the PropertyChanged subscribers directly, in subscription
// order, with the list and a change name ("NotifierList (Add)", ...). The
// list's own forwarding handler comes first: it hands every report to
// PropertyChangedNotificationInterceptor::Intercept with an action that does
// nothing, so while the interceptor is enabled a report sets
// ProtertyHasChanged. The other subscribers are called whether or not the
// interceptor is enabled.
//
// The untyped operations (...Object) take and give ListObject values of any
// type, tested against T when they run; they fail with KovantException for
// values of another type.
//
// Positions outside the list fail with platform::ArgumentOutOfRangeException;
// enumerating after the list changed (through any of its operations) fails
// with platform::InvalidOperationException. Not synchronised: one thread at
// a time, except subscribing and unsubscribing.
template <class T>
class NotifierList : public virtual INotifyPropertyChanged {
public:
  using value_type = T;
  using const_iterator = casedata_detail::CheckedIterator<T>;
  using iterator = const_iterator;
  // Compared by identity in setters and lists (RecordEquality).
  static constexpr bool kEqualsByIdentity = true;

  // An empty list.
  NotifierList() = default;
  // Adds every item in order through Add: one "NotifierList (Add)" per item.
  explicit NotifierList(const std::vector<T>& items) { AddEach(items); }
  NotifierList(std::initializer_list<T> items) { AddEach(items); }
  template <std::input_iterator It, std::sentinel_for<It> End>
  NotifierList(It first, End last) {
    for (; first != last; ++first) Add(*first);
  }

  // Copies the items without reports. The copy has its own forwarding
  // handler and no other subscribers; assigning keeps the target's own.
  NotifierList(const NotifierList& other) : m_items(other.m_items) {}
  NotifierList(NotifierList&& other) noexcept : m_items(std::move(other.m_items)) { other.Changed(); }
  NotifierList& operator=(const NotifierList& other) {
    if (this != &other) {
      m_items = other.m_items;
      Changed();
    }
    return *this;
  }
  NotifierList& operator=(NotifierList&& other) noexcept {
    if (this != &other) {
      m_items = std::move(other.m_items);
      other.Changed();
      Changed();
    }
    return *this;
  }
  ~NotifierList() override = default;

  // The explicit conversion from a plain list: a new list with the same
  // items in the same order, added as by AddRange (no reports).
  static NotifierList FromList(const std::vector<T>& items) {
    NotifierList list;
    list.AddRange(items);
    return list;
  }

  // ---- Change event -----------------------------------------------------

  PropertyChangedToken SubscribePropertyChanged(PropertyChangedHandler handler) override {
    return m_propertyChanged.Subscribe(std::move(handler));
  }
  bool UnsubscribePropertyChanged(PropertyChangedToken token) override {
    return m_propertyChanged.Unsubscribe(token);
  }

  // ---- Reported changes -------------------------------------------------

  // Appends; then "NotifierList (Add)".
  void Add(T item) {
    m_items.push_back(std::move(item));
    Changed();
    Report("NotifierList (Add)");
  }
  // Inserts before position index (0..Count); then "NotifierList (Insert)".
  void Insert(int index, T item) {
    const auto at = casedata_detail::CheckInsertIndex(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    Changed();
    Report("NotifierList (Insert)");
  }
  // Removes the item at index; then "NotifierList (RemoveAt)".
  void RemoveAt(int index) {
    const auto at = casedata_detail::CheckIndex(index, m_items.size());
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
    Changed();
    Report("NotifierList (RemoveAt)");
  }
  // Reports "NotifierList (Remove)" first, whether or not the item is in the
  // list, then removes the first equal item; true when one was removed.
  bool Remove(const T& itemRef) {
    // A copy: itemRef may name a slot of this list, which a subscriber of the
    // report may change.
    const T item = itemRef;
    Report("NotifierList (Remove)");
    const int at = IndexOf(item);
    if (at < 0) return false;
    m_items.erase(m_items.begin() + at);
    Changed();
    return true;
  }
  // Removes all items; then "NotifierList (Clear)", also for an empty list.
  void Clear() {
    m_items.clear();
    Changed();
    Report("NotifierList (Clear)");
  }
  // Replaces the item at index; then "NotifierList[<index>]".
  void SetItem(int index, T item) {
    const auto at = casedata_detail::CheckIndex(index, m_items.size());
    m_items[at] = std::move(item);
    Changed();
    Report("NotifierList[" + std::to_string(index) + "]");
  }

  // ---- Unreported changes -----------------------------------------------

  // Appends all items in order, without a report.
  template <class Range>
  void AddRange(const Range& items) {
    for (const auto& item : items) m_items.push_back(item);
    Changed();
  }
  void AddRange(std::initializer_list<T> items) { AddRange<std::initializer_list<T>>(items); }
  // Removes every item the predicate accepts, without a report; returns how
  // many were removed.
  template <class Predicate>
  int RemoveAll(Predicate predicate) {
    const auto removed = std::erase_if(m_items, predicate);
    if (removed > 0) Changed();
    return static_cast<int>(removed);
  }

  // ---- Reading ----------------------------------------------------------

  // The item at index (0..Count-1).
  const T& operator[](int index) const { return m_items[casedata_detail::CheckIndex(index, m_items.size())]; }
  const T& Item(int index) const { return (*this)[index]; }
  // The position of the first equal item, -1 when there is none.
  int IndexOf(const T& item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (RecordEquals(m_items[i], item)) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  // Copies every item into destination from position arrayIndex on.
  void CopyTo(std::span<T> destination, int arrayIndex) const {
    casedata_detail::CopyItems(m_items, destination, arrayIndex);
  }
  int Count() const { return casedata_detail::CheckedCount(m_items.size()); }
  bool empty() const { return m_items.empty(); }

  const_iterator begin() const { return const_iterator(&m_items, &m_version, 0); }
  const_iterator end() const { return const_iterator(&m_items, &m_version, m_items.size()); }

  bool IsReadOnly() const { return false; }
  bool IsFixedSize() const { return false; }
  bool IsSynchronized() const { return false; }
  // A fresh placeholder on each call: the list offers no locking.
  std::shared_ptr<const void> SyncRoot() const { return std::make_shared<const char>('\0'); }

  // ---- Untyped operations ------------------------------------------------

  // Appends a value of type T to the inner list directly, without a report.
  // Null fails ("The non generic Add(object) method ..."), a value of another
  // type fails with "Wrong Type: <full name> Required: <short name of T>".
  [[deprecated("use the typed Add")]] void AddObject(const ListObject& value) {
    if (value.IsNull())
      throw KovantException(
          "The non generic Add(object) method of NotifierList should not be used!!!!! Please use generics or check if "
          "the object you try to add is of the correct type.");
    auto item = value.As<T>();
    if (!item)
      throw KovantException(
          platform::Concat("Wrong Type: ", value.FullTypeName(), " Required: ", ListObject::ShortNameOf<T>()));
    m_items.push_back(std::move(*item));
    Changed();
  }
  // The typed Insert (with its report); null or another type fails with
  // "Wrong Type: <full name>".
  void InsertObject(int index, const ListObject& value) { Insert(index, Typed(value)); }
  // Null: removes the first null item from the inner list, without a report.
  // A T: the typed Remove (with its report). Another type fails with
  // "Wrong Type: <full name>".
  void RemoveObject(const ListObject& value) {
    if (value.IsNull()) {
      const int at = IndexOfNull();
      if (at >= 0) {
        m_items.erase(m_items.begin() + at);
        Changed();
      }
      return;
    }
    Remove(Typed(value));
  }
  // Null: whether the list holds a null item. Another type fails with
  // "Wrong Type: <full name> expected: <full name of T>".
  bool ContainsObject(const ListObject& value) const {
    if (value.IsNull()) return IndexOfNull() >= 0;
    auto item = value.As<T>();
    if (!item)
      throw KovantException(
          platform::Concat("Wrong Type: ", value.FullTypeName(), " expected: ", ListObject::FullNameOf<T>()));
    return Contains(*item);
  }
  // Null: the position of the first null item (-1 when none). Another type
  // fails with "Wrong Type: <full name>".
  int IndexOfObject(const ListObject& value) const {
    if (value.IsNull()) return IndexOfNull();
    return IndexOf(Typed(value));
  }
  // The item at index, boxed.
  ListObject ObjectAt(int index) const { return ListObject::Of((*this)[index]); }
  // Not offered: fail with NotImplementedException.
  [[noreturn]] void SetObjectAt(int /*index*/, const ListObject& /*value*/) {
    throw NotImplementedException("The method or operation is not implemented.");
  }
  [[noreturn]] void CopyToObjects(std::span<ListObject> /*destination*/, int /*index*/) const {
    throw NotImplementedException("The method or operation is not implemented.");
  }

  // The inner list itself. Changes made through it are not reported, and
  // enumerations running at the time do not notice them (they only stay in
  // bounds).
  std::vector<T>& GetList() { return m_items; }
  const std::vector<T>& GetList() const { return m_items; }
  // The explicit conversion to a plain list: the inner list itself.
  explicit operator std::vector<T>&() { return m_items; }
  explicit operator const std::vector<T>&() const { return m_items; }

private:
  template <class Range>
  void AddEach(const Range& items) {
    for (const auto& item : items) Add(item);
  }
  // The value as a T, or the "Wrong Type" error (null included).
  static T Typed(const ListObject& value) {
    auto item = value.As<T>();
    if (!item) throw KovantException(platform::Concat("Wrong Type: ", value.FullTypeName()));
    return std::move(*item);
  }
  static bool IsNullItem(const T& item) {
    if constexpr (requires { item.has_value(); })
      return !item.has_value();
    else if constexpr (requires { item == nullptr; })
      return item == nullptr;
    else
      return false;
  }
  int IndexOfNull() const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (IsNullItem(m_items[i])) return static_cast<int>(i);
    return -1;
  }
  // Every change made through the list ends the enumerations running on it.
  void Changed() { ++m_version; }
  void Report(std::string_view name) {
    PropertyChangedNotificationInterceptor::Intercept(this, [] {}, name);
    m_propertyChanged.Raise(*this, name);
  }

  std::vector<T> m_items;
  std::uint64_t m_version = 0;
  PropertyChangedEvent m_propertyChanged;
};

// The registry reaches into a NotifierList through its own operations: the
// reader adds items with the list's Add (reports included).
template <class T>
struct platform::ListTraits<NotifierList<T>> {
  using Item = T;
  static constexpr bool kCreatable = true;
  static std::size_t Count(const NotifierList<T>& l) { return l.GetList().size(); }
  static const Item& At(const NotifierList<T>& l, std::size_t i) { return l.GetList()[i]; }
  static void Clear(NotifierList<T>& l) { l.Clear(); }
  static void Add(NotifierList<T>& l, Item&& item) { l.Add(std::move(item)); }
};
