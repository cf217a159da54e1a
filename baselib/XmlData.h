#pragma once

// XmlData: one node of the saved-state tree (an optional text and ordered
// children by key) and its XML form.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "baselib/BaseTypes.h"
#include "baselib/SerializableDictionary.h"
#include "platform/core/Reflectable.h"

class UniqueID;

// One node of the saved-state tree: a text value (Data, may be absent) and
// child nodes by key (Sub). Numbers, flags, ids and references are stored as
// text in the invariant form ("." as the decimal mark).
//
// Children keep the order in which their keys were first added; adding under
// an existing key replaces the child in its place. A child may be absent (a
// key without node).
//
// XML form: an "XmlData" element holding "Data" (left out when absent) and
// "Sub" with one "item" per child ("key" holds a "string", "value" an
// "XmlData", nil for an absent child).
class XmlData : public platform::Reflectable {
public:
  using Children = Serialization::SerializableDictionary<std::string, Ptr<XmlData>>;

  // The node's own value.
  Str Data;
  // The child nodes by key.
  Children Sub;

  XmlData() = default;
  explicit XmlData(Str data) : Data(std::move(data)) {}
  // Calls init (when given) with the new node, to fill it in place.
  explicit XmlData(const std::function<void(XmlData&)>& init);

  // ---- Adding children: each sets or replaces the child under key and
  // returns the child now stored there.

  // A new empty node.
  Ptr<XmlData> Add(const std::string& key);
  // A new node with the text (absent allowed).
  Ptr<XmlData> Add(const std::string& key, Str text);
  Ptr<XmlData> Add(const std::string& key, const char* text) { return Add(key, Str(text)); }
  // A new node with the number as text.
  Ptr<XmlData> Add(const std::string& key, std::int32_t value);
  // A new node with the number as its shortest round-trip text.
  Ptr<XmlData> Add(const std::string& key, float value);
  // The given node itself (absent allowed: the key is stored without node).
  Ptr<XmlData> Add(const std::string& key, Ptr<XmlData> node);
  // A new node holding the component's ID; an absent component adds nothing
  // and answers null.
  Ptr<XmlData> Add(const std::string& key, const UniqueID* component);

  // ---- Reading children. An absent key answers none (0, false) and does
  // not call the callback.

  // The child; the callback is called with it.
  Ptr<XmlData> GetXmlData(const std::string& key, const std::function<void(const Ptr<XmlData>&)>& callback = {}) const;
  // The child's Data (may be absent); the callback is called with it.
  Str GetStr(const std::string& key, const std::function<void(const Str&)>& callback = {}) const;
  // The child's Data as a number: 0 without callback when the child or its
  // Data is absent; otherwise the parsed number (FormatException or
  // OverflowException when the text is none), callback called with it.
  std::int32_t GetInt(const std::string& key, const std::function<void(std::int32_t)>& callback = {}) const;
  float GetFloat(const std::string& key, const std::function<void(float)>& callback = {}) const;
  // The child's Data as a flag ("True"/"False" in any letter case, blanks
  // around allowed; other text raises FormatException).
  bool GetBool(const std::string& key, const std::function<void(bool)>& callback = {}) const;
  // This node's Data as a flag: false without callback when it is absent.
  bool GetBool(const std::function<void(bool)>& callback = {}) const;
  // The registered component whose id the child holds (null when the key is
  // absent, the id is empty or not registered); the callback is called only
  // when a component was found.
  UniqueID* GetUniqueID(const std::string& key, const std::function<void(UniqueID*)>& callback = {}) const;
  // The same for the id this node holds.
  UniqueID* GetUniqueID(const std::function<void(UniqueID*)>& callback = {}) const;

  // True when a child (possibly absent) is stored under key.
  bool Contains(const std::string& key) const { return Sub.ContainsKey(key); }

  // ---- Arrays of children under prefix + 0, 1, 2 ...

  // Stores node under the first key prefix + n (n = 0, 1, 2 ...) not yet present.
  void AddToArray(std::string_view prefix, Ptr<XmlData> node);
  // Calls the callback with the children under prefix + 0, 1, 2 ... in this
  // order, stopping at the first number whose key is absent.
  void ForEachInArray(std::string_view prefix, const std::function<void(const Ptr<XmlData>&)>& callback) const;

  // A debug text of the tree (see the .cpp for its layout).
  std::string ToString() const { return ToString(0); }
  std::string ToString(int depth) const;

  // The text of a number as Add stores it.
  static std::string NumberText(std::int32_t value);
  static std::string NumberText(float value);
  // Parses stored texts as the typed getters do; bad text raises
  // FormatException (OverflowException for an integer out of range).
  static std::int32_t ParseInt(std::string_view text);
  static float ParseFloat(std::string_view text);
  static double ParseDouble(std::string_view text);
  static bool ParseBool(std::string_view text);
};
