#pragma once

// Tuple<T1,T2>: an immutable pair held like a record, such as a category and
// text of an action result.

#include <memory>
#include <utility>

#include "casedata/base/Record.h"

// An immutable pair, held like a record (Ptr<Tuple<T1,T2>>). The action
// results' categorised texts are lists of Tuple<Str,Str> (category, text).
// Pairs are never stored in XML.
template <class T1, class T2>
class Tuple {
public:
  Tuple(T1 first, T2 second) : m_first(std::move(first)), m_second(std::move(second)) {}

  const T1& First() const { return m_first; }
  const T2& Second() const { return m_second; }

  // A new pair.
  static Ptr<Tuple> New(T1 first, T2 second) { return std::make_shared<Tuple>(std::move(first), std::move(second)); }

private:
  T1 m_first;
  T2 m_second;
};
