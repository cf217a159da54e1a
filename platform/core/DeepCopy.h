#pragma once

// The full copy: a deep, member-by-member copy of a value's object graph
// through the type registry.

#include <memory>
#include <vector>

#include "platform/core/TypeRegistry.h"

namespace platform {

// The full copy: a member-by-member deep copy through the type registry.
//
// Every object reachable from the value is copied with every registered
// member, whatever its visibility and whether or not the XML form stores it,
// except members marked NotCopied and read-only properties (which derive
// from other state). A property with a backing field is copied through the
// field, others through their setter. Objects reachable along several paths
// stay shared in the copy and cycles are reproduced (a memo maps each
// source object to its copy). Back pointers to objects inside the copied
// graph point to their copies; back pointers to objects outside it become
// null (the copy must not reach into the source). Lists and dictionaries
// are rebuilt with copies of their items; a list that only its owner can
// create is filled in place in the new owner.
//
// An object of a class that is not registered, or registered as not
// serializable, fails the copy with NotSupportedException
// "Type '<name>' is not marked as serializable.".
class DeepCopier {
public:
  explicit DeepCopier(const TypeRegistry& registry) : m_registry(registry) {}
  DeepCopier(const DeepCopier&) = delete;
  DeepCopier& operator=(const DeepCopier&) = delete;

  // Copies *source (a value of t) into *target (a constructed value of t),
  // then sets the back pointers. One copier makes one copy.
  void Copy(const TypeInfo& t, const void* source, void* target);

  template <class V>
  V Copy(const V& source) {
    V target{};
    Copy(m_registry.TypeOf<V>(), &source, &target);
    return target;
  }

private:
  void Value(const TypeInfo& t, const void* source, void* target);
  std::shared_ptr<Reflectable> Object(const Reflectable* source, const ClassInfo* declared);
  void Member(const Reflectable& source, Reflectable& target, const MemberInfo& m);
  void FinishBackPointers();

  struct BackPointer {
    Reflectable* owner;
    const MemberInfo* member;
    const Reflectable* target;  // in the source graph
  };

  // The memo: source object -> index of its copy in m_copies, in an
  // open-addressed table (the copy of a whole case looks up every object).
  const std::shared_ptr<Reflectable>* FindCopy(const Reflectable* source) const;
  void AddCopy(const Reflectable* source, std::shared_ptr<Reflectable> copy);

  struct Slot {
    const Reflectable* key = nullptr;
    std::size_t index = 0;
  };

  const TypeRegistry& m_registry;
  std::vector<Slot> m_slots;
  std::vector<std::shared_ptr<Reflectable>> m_copies;
  std::vector<BackPointer> m_backPointers;
};

// A full copy of a value.
template <class V>
V DeepCopy(const TypeRegistry& registry, const V& source) {
  DeepCopier copier(registry);
  return copier.Copy(source);
}

}  // namespace platform
