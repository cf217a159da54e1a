#pragma once

// A one-to-one, two-way link between a place and the mover that locks or
// occupies it. Each end holds its content (the object it stands for) and
// the other end; linking drops both ends' old links, so the two ends always
// name each other or nothing, and destroying an end breaks its link.
//
// This is the least link the move targets need; once the base library's
// Connector reaches this branch the two classes can be swapped for it.

namespace characters {

template <class T, class U>
class TargetLink {
public:
  using Counterpart = TargetLink<U, T>;

  explicit TargetLink(T content) : m_content(content) {}
  TargetLink(const TargetLink&) = delete;
  TargetLink& operator=(const TargetLink&) = delete;
  ~TargetLink() { Disconnect(); }

  // Links this end with other (null only disconnects).
  void Set(Counterpart* other) {
    Disconnect();
    if (other == nullptr) return;
    other->Disconnect();
    m_other = other;
    other->m_other = this;
  }
  // Breaks the link on both ends; nothing when unlinked.
  void Disconnect() {
    if (m_other == nullptr) return;
    m_other->m_other = nullptr;
    m_other = nullptr;
  }
  // The other end's content; the empty value when unlinked.
  U Get() const { return m_other != nullptr ? m_other->m_content : U{}; }
  Counterpart* Other() const { return m_other; }

private:
  template <class, class>
  friend class TargetLink;
  T m_content;
  Counterpart* m_other = nullptr;
};

}  // namespace characters
