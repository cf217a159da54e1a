#pragma once

// Connector<T,U>: one end of a saved one-to-one, two-way link whose ends
// always name each other.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "baselib/BaseTypes.h"
#include "baselib/ISavable.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

// One end of a one-to-one, two-way link: a Connector<T,U> stands for a T
// and links to a Connector<U,T> standing for a U. Linking or unlinking from
// one end tells the other end (and any end it displaces) through its
// callbacks, never the end that acted. Both ends always name each other or
// nothing, so destroying an end (which breaks its link) leaves no end
// pointing at it.
//
// Ends are shared objects (held as Ptr) when they are saved: the two marked
// members (the other end and the content) go through the reference table.
template <class T, class U>
class Connector : public platform::Reflectable,
                  public ISavable,
                  public std::enable_shared_from_this<Connector<T, U>> {
public:
  using Counterpart = Connector<U, T>;
  using Callback = std::function<void(Counterpart*)>;

  // Called on this end when the other side breaks the link; receives the old end.
  Callback ConnectionBroke;
  // Called on this end when the other side links to it; receives the new end.
  Callback ConnectionEstablished;

  Connector() = default;
  explicit Connector(T content) : my_content(std::move(content)) {}
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;
  ~Connector() override { Disconnect(); }

  // Links this end with other (an absent other end only disconnects).
  void Set(Counterpart* other) {
    Disconnect();
    if (other == nullptr) return;
    cp = other;
    other->ConnectCounterpartDONOTUSE(this);
  }
  void Set(const Ptr<Counterpart>& other) { Set(other.get()); }
  // Breaks this end's link; the other end is told.
  void Disconnect() {
    if (cp == nullptr) return;
    Counterpart* old = cp;
    old->DisconnectCounterpartDONOTUSE();
    cp = nullptr;
  }
  // The other end's content; the empty value of U when unlinked.
  U Get() const { return cp != nullptr ? cp->GetMyContent() : U{}; }
  const T& GetMyContent() const { return my_content; }
  Counterpart* GetCounterpartDONOTUSE() const { return cp; }

  // The other end's half of Set: drops this end's old link (telling that
  // end), links to other and reports the new link here.
  void ConnectCounterpartDONOTUSE(Counterpart* other) {
    Disconnect();
    cp = other;
    if (ConnectionEstablished) ConnectionEstablished(other);
  }
  // The other end's half of Disconnect.
  void DisconnectCounterpartDONOTUSE() {
    Counterpart* old = cp;
    cp = nullptr;
    if (ConnectionBroke) ConnectionBroke(old);
  }

  void Load(const Ptr<XmlData>&) override {}
  Ptr<XmlData> Save() override { return nullptr; }

  // Registers this instantiation under "Connector" with its type arguments;
  // the other end ("cp") and the content ("my_content") are marked Save.
  static void Describe(platform::TypeModule& m, const std::string& nameSpace) {
    m.Class<Connector>("Connector")
        .Namespace(nameSpace)
        .template GenericArguments<T, U>()
        .Property("cp", &Connector::SavedCounterpart, &Connector::LoadCounterpart)
        .Private()
        .Save()
        .Field("my_content", &Connector::my_content)
        .Private()
        .Save();
  }

private:
  template <class, class>
  friend class Connector;

  // The saved form of the link: the other end as a shared object.
  Ptr<Counterpart> SavedCounterpart() const {
    return cp != nullptr ? std::static_pointer_cast<Counterpart>(cp->weak_from_this().lock()) : nullptr;
  }
  // Restores a saved link without callbacks (the saved state already knew
  // it); any other links of the two ends are dropped so they stay mutual.
  void LoadCounterpart(Ptr<Counterpart> other) {
    Counterpart* b = other.get();
    if (cp != nullptr && cp != b) cp->cp = nullptr;
    cp = b;
    if (b == nullptr) return;
    if (b->cp != nullptr && b->cp != this) b->cp->cp = nullptr;
    b->cp = this;
  }

  Counterpart* cp = nullptr;
  T my_content{};
};
