#pragma once

// Debug texts of lists, queues and dictionaries, for log lines.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/SerializableDictionary.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

// Debug texts of lists, queues and dictionaries.
class PrintDataType {
public:
  // A list or queue: the element texts joined with ","; a dictionary: each
  // key's text, "->" and the value's text, the pairs joined with ","; a
  // string: the string in double quotes; anything else logs the error
  // "Unknown Type: " + its class name and gives "Unknown Type".
  template <class V>
  static std::string WriteObjectAsString(const V& object) {
    if constexpr (IsSequence<V>::value) {
      std::string out;
      bool first = true;
      for (const auto& e : object) {
        if (!first) out += ",";
        first = false;
        out += ElementText(e);
      }
      return out;
    } else if constexpr (IsDictionary<V>::value) {
      std::string out;
      bool first = true;
      for (const auto& [k, v] : object) {
        if (!first) out += ",";
        first = false;
        out += ElementText(k) + "->" + ElementText(v);
      }
      return out;
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      return "\"" + std::string(std::string_view(object)) + "\"";
    } else {
      platform::Log::Error("Unknown Type: " + baselib::ShortClassName(typeid(V)));
      return "Unknown Type";
    }
  }

  // The text of one element: numbers in their invariant form, texts as they
  // are, "True"/"False" for flags; an absent element (null pointer, empty
  // optional, null text) gives an empty text.
  template <class E>
  static std::string ElementText(const E& e) {
    if constexpr (std::is_same_v<E, bool>) return e ? "True" : "False";
    else if constexpr (std::is_integral_v<E>) return platform::num::FormatInt(static_cast<std::int64_t>(e));
    else if constexpr (std::is_floating_point_v<E>) return platform::num::FormatXml(static_cast<double>(e));
    else if constexpr (std::is_convertible_v<const E&, std::string_view>) return std::string(std::string_view(e));
    else if constexpr (IsOptional<E>::value) return e ? ElementText(*e) : std::string();
    else if constexpr (requires { e == nullptr; e->ToString(); }) return e == nullptr ? std::string() : e->ToString();
    else if constexpr (requires { e.ToString(); }) return e.ToString();
    else return baselib::ShortClassName(typeid(E));
  }

private:
  template <class V>
  struct IsSequence : std::false_type {};
  template <class E, class A>
  struct IsSequence<std::vector<E, A>> : std::true_type {};
  template <class E, class A>
  struct IsSequence<std::deque<E, A>> : std::true_type {};
  template <class V>
  struct IsDictionary : std::false_type {};
  template <class K, class E, class C, class A>
  struct IsDictionary<std::map<K, E, C, A>> : std::true_type {};
  template <class K, class E>
  struct IsDictionary<Serialization::SerializableDictionary<K, E>> : std::true_type {};
  template <class V>
  struct IsOptional : std::false_type {};
  template <class E>
  struct IsOptional<std::optional<E>> : std::true_type {};
};
