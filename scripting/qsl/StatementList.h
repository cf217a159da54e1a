#pragma once

// StatementList: the statements of a compiled unit, with a change number for
// the trees parsed from them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ChangeNumber.h"
#include "platform/core/TypeInfo.h"

namespace qsl {

// The statements of a compiled unit (QSLCode::CompiledCode): a list of texts
// that names its state with a change number, so that the parsed trees a
// unit keeps for its statements can tell that they are still the
// statements' without comparing the texts at every run.
//
// It reads as a std::vector<std::string>. Every way in that can change a
// text takes a new number: assigning, the list's own changes, and the
// element access and iterators of a non-const list, when they are taken. A
// reference or iterator taken from a non-const list is therefore for
// changing the list now, not for keeping until after the unit ran again;
// read through a const list (or Items()) to keep one.
class StatementList {
public:
  using value_type = std::string;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = std::string&;
  using const_reference = const std::string&;
  using iterator = std::vector<std::string>::iterator;
  using const_iterator = std::vector<std::string>::const_iterator;

  StatementList() = default;
  StatementList(std::vector<std::string> items) : m_items(std::move(items)) {}
  StatementList(std::initializer_list<std::string> items) : m_items(items) {}
  // A copy has the texts and a number of its own.
  StatementList(const StatementList& o) : m_items(o.m_items) {}
  // A move leaves the source empty; both take new numbers.
  StatementList(StatementList&& o) noexcept : m_items(std::move(o.m_items)) { o.Changed(); }
  StatementList& operator=(const StatementList& o) {
    if (this != &o) {
      m_items = o.m_items;
      Changed();
    }
    return *this;
  }
  StatementList& operator=(StatementList&& o) noexcept {
    if (this != &o) {
      m_items = std::move(o.m_items);
      o.m_items.clear();
      o.Changed();
      Changed();
    }
    return *this;
  }
  StatementList& operator=(std::vector<std::string> items) {
    m_items = std::move(items);
    Changed();
    return *this;
  }
  StatementList& operator=(std::initializer_list<std::string> items) {
    m_items.assign(items);
    Changed();
    return *this;
  }
  ~StatementList() = default;

  // The number of the list's state: unique in the process, new at every
  // change (see the class comment).
  std::uint64_t Change() const { return m_change; }
  const std::vector<std::string>& Items() const { return m_items; }
  operator const std::vector<std::string>&() const { return m_items; }

  size_type size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  const std::string& operator[](size_type i) const { return m_items[i]; }
  const std::string& at(size_type i) const { return m_items.at(i); }
  const std::string& front() const { return m_items.front(); }
  const std::string& back() const { return m_items.back(); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }
  const_iterator cbegin() const { return m_items.cbegin(); }
  const_iterator cend() const { return m_items.cend(); }

  std::string& operator[](size_type i) {
    Changed();
    return m_items[i];
  }
  std::string& at(size_type i) {
    Changed();
    return m_items.at(i);
  }
  std::string& front() {
    Changed();
    return m_items.front();
  }
  std::string& back() {
    Changed();
    return m_items.back();
  }
  iterator begin() {
    Changed();
    return m_items.begin();
  }
  iterator end() {
    Changed();
    return m_items.end();
  }

  void push_back(std::string text) {
    m_items.push_back(std::move(text));
    Changed();
  }
  template <class... A>
  std::string& emplace_back(A&&... args) {
    Changed();
    return m_items.emplace_back(std::forward<A>(args)...);
  }
  void pop_back() {
    m_items.pop_back();
    Changed();
  }
  void clear() {
    m_items.clear();
    Changed();
  }
  void assign(size_type count, const std::string& text) {
    m_items.assign(count, text);
    Changed();
  }
  template <class It>
  void assign(It first, It last) {
    m_items.assign(first, last);
    Changed();
  }
  void assign(std::initializer_list<std::string> items) {
    m_items.assign(items);
    Changed();
  }
  void resize(size_type count) {
    m_items.resize(count);
    Changed();
  }
  void reserve(size_type count) { m_items.reserve(count); }

  friend bool operator==(const StatementList& a, const StatementList& b) { return a.m_items == b.m_items; }
  friend bool operator==(const StatementList& a, const std::vector<std::string>& b) { return a.m_items == b; }

private:
  void Changed() { m_change = platform::NextChangeNumber(); }

  std::vector<std::string> m_items;
  std::uint64_t m_change = platform::NextChangeNumber();
};

}  // namespace qsl

// Stored and copied as the list of texts it holds.
template <>
struct platform::ListTraits<qsl::StatementList> {
  using Item = std::string;
  static constexpr bool kCreatable = true;
  static std::size_t Count(const qsl::StatementList& l) { return l.size(); }
  static const Item& At(const qsl::StatementList& l, std::size_t i) { return l[i]; }
  static void Clear(qsl::StatementList& l) { l.clear(); }
  static void Add(qsl::StatementList& l, Item&& item) { l.push_back(std::move(item)); }
  static void Reserve(qsl::StatementList& l, std::size_t extra) { l.reserve(l.size() + extra); }
};
