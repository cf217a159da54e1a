/*
 * Copies a reflected value with all objects it holds, keeping shared objects shared and cycles
 * closed. Value dispatches on the kind of type and passes records to Object, which creates the
 * copy, enters it in a hash table and sends its members through Member back to Value. Back
 * pointers held directly by members are put aside on the way and set by FinishBackPointers at the
 * end, when the copies they may lead to exist. The table is keyed by source address, so the
 * sources must stay alive and in place while the copier is in use.
 */
#include "platform/core/DeepCopy.h"

#include <cstdint>
#include <optional>

namespace platform {
namespace {

// The value of a member: the stored value itself where the getter gives a
// reference, else a copy in `scratch`.
const void* ValueOf(const Reflectable& o, const MemberInfo& m, std::optional<ScratchValue>& scratch) {
  if (const void* p = m.Peek(o)) return p;
  scratch.emplace(m.Type());
  m.Get(o, scratch->Get());
  return scratch->Get();
}

}  // namespace

namespace {

// Drops low address bits that alignment tends to leave equal, then mixes the rest by
// multiplication. The mask works as a remainder because the table size is a power of two.
std::size_t SlotOf(const Reflectable* p, std::size_t mask) {
  auto v = reinterpret_cast<std::uintptr_t>(p) >> 4;
  return static_cast<std::size_t>(v * 0x9E3779B97F4A7C15ull >> 17) & mask;
}

}  // namespace

// Probes from the home slot until the key or an empty slot appears; the table is at most half
// full, so the search ends. The result points into m_copies and is to be used before AddCopy adds
// to it.
const std::shared_ptr<Reflectable>* DeepCopier::FindCopy(const Reflectable* source) const {
  if (!source || m_slots.empty()) return nullptr;
  std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = SlotOf(source, mask);; i = (i + 1) & mask) {
    const Slot& s = m_slots[i];
    if (s.key == source) return &m_copies[s.index];
    if (!s.key) return nullptr;
  }
}

// The source must not be in the table yet, which Object ensures by calling FindCopy first.
void DeepCopier::AddCopy(const Reflectable* source, std::shared_ptr<Reflectable> copy) {
  // Kept at most half full; doubling re-inserts every key.
  if ((m_copies.size() + 1) * 2 > m_slots.size()) {
    std::vector<Slot> old = std::move(m_slots);
    // The first copy makes 64 slots; the 33rd would pass half of them (66 > 64) and doubles the
    // table to 128.
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    std::size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
      if (!s.key) continue;
      std::size_t i = SlotOf(s.key, mask);
      while (m_slots[i].key) i = (i + 1) & mask;
      m_slots[i] = s;
    }
  }
  std::size_t mask = m_slots.size() - 1;
  std::size_t i = SlotOf(source, mask);
  while (m_slots[i].key) i = (i + 1) & mask;
  // The index is read before the push, so it names the element about to be added.
  m_slots[i] = Slot{source, m_copies.size()};
  m_copies.push_back(std::move(copy));
}

void DeepCopier::Copy(const TypeInfo& t, const void* source, void* target) {
  Value(t, source, target);
  FinishBackPointers();
}

// Source and target must be distinct, as containers in the target are cleared before the source is
// read.
void DeepCopier::Value(const TypeInfo& t, const void* source, void* target) {
  switch (t.Kind()) {
    case TypeKind::Scalar:
    case TypeKind::Enum:
    case TypeKind::Opaque: t.CopyAssign(target, source); return;
    case TypeKind::Optional: {
      const OptionalType& ot = *t.AsOptional();
      if (!ot.HasValue(source)) ot.Reset(target);
      else Value(ot.Inner(), ot.Value(source), ot.Emplace(target));
      return;
    }
    case TypeKind::Record: {
      const RecordType& rt = *t.AsRecord();
      rt.Set(target, Object(rt.Peek(source), &rt.Class()));
      return;
    }
    case TypeKind::BackRef: {
      // Inside a container: only a target copied already can be pointed to.
      const BackRefType& bt = *t.AsBackRef();
      const std::shared_ptr<Reflectable>* copy = FindCopy(bt.Get(source));
      bt.Set(target, copy ? copy->get() : nullptr);
      return;
    }
    case TypeKind::List: {
      const ListType& lt = *t.AsList();
      const TypeInfo& item = lt.ItemType();
      lt.Clear(target);
      std::size_t n = lt.Count(source);
      for (std::size_t i = 0; i < n; ++i) {
        // Each item is completed in its own scratch value before it is added, so nested containers
        // and records arrive whole.
        ScratchValue v(item);
        Value(item, lt.ItemAt(source, i), v.Get());
        lt.Add(target, v.Get());
      }
      return;
    }
    case TypeKind::Dictionary: {
      const DictionaryType& dt = *t.AsDictionary();
      dt.Clear(target);
      dt.ForEachEntry(source, [&](const void* key, const void* value) {
        ScratchValue k(dt.KeyType());
        ScratchValue v(dt.ValueType());
        Value(dt.KeyType(), key, k.Get());
        Value(dt.ValueType(), value, v.Get());
        dt.TryAdd(target, k.Get(), v.Get());
      });
      return;
    }
  }
}

// A source met again returns its first copy, so two references to one object lead to one copy.
// Null stays null.
std::shared_ptr<Reflectable> DeepCopier::Object(const Reflectable* source, const ClassInfo* declared) {
  if (!source) return nullptr;
  if (const std::shared_ptr<Reflectable>* found = FindCopy(source)) return *found;
  // The declared class serves only when it is the exact type of the object. A derived object
  // behind a base reference is looked up in the registry, so its own members are copied too.
  const ClassInfo* cls = declared && declared->CppType() == std::type_index(typeid(*source))
                             ? declared
                             : m_registry.DynamicClass(*source);
  if (!cls || !cls->IsSerializable() || !cls->CanCreate())
    throw NotSupportedException(Concat("Type '", cls ? cls->FullName() : std::string(typeid(*source).name()),
                                       "' is not marked as serializable."));
  std::shared_ptr<Reflectable> copy = cls->Create();
  // Known before its members are copied, so that references back to the
  // source object (cycles) reach the copy.
  AddCopy(source, copy);
  // Members marked NotCopied keep the value that Create gave them.
  for (const MemberInfo* m : cls->AllMembers())
    if (!m->Has(MemberFlag::NotCopied)) Member(*source, *copy, *m);
  return copy;
}

void DeepCopier::Member(const Reflectable& source, Reflectable& target, const MemberInfo& m) {
  const TypeInfo& t = m.Type();
  if (t.Kind() == TypeKind::BackRef) {
    if (!m.CopyStorage(target) && !m.HasSetter()) return;
    std::optional<ScratchValue> scratch;
    const void* p = ValueOf(source, m, scratch);
    // The target may not be copied yet, for example a sibling later in the same list, so the
    // source pointer is noted for the end. The owner stays alive because m_copies holds it.
    m_backPointers.push_back({&target, &m, t.AsBackRef()->Get(p)});
    return;
  }
  // The target already owns such a member, so its content is replaced where it is; without an
  // object to fill, the member is skipped.
  if (m.FillsInPlace()) {
    void* into = m.InPlace(target);
    if (!into) return;
    std::optional<ScratchValue> scratch;
    Value(t, ValueOf(source, m, scratch), into);
    return;
  }
  // Direct storage is preferred and bypasses the setter; otherwise a finished value goes through
  // the setter once.
  void* storage = m.CopyStorage(target);
  if (!storage && !m.HasSetter()) return;  // computed from other state
  std::optional<ScratchValue> scratch;
  const void* p = ValueOf(source, m, scratch);
  if (storage) {
    Value(t, p, storage);
  } else {
    ScratchValue v(t);
    Value(t, p, v.Get());
    m.Set(target, v.Get());
  }
}

void DeepCopier::FinishBackPointers() {
  for (const BackPointer& b : m_backPointers) {
    const TypeInfo& t = b.member->Type();
    const std::shared_ptr<Reflectable>* found = FindCopy(b.target);
    // A target that was not copied becomes null, so a copy does not point back into the source
    // objects.
    Reflectable* copy = found ? found->get() : nullptr;
    if (void* storage = b.member->CopyStorage(*b.owner)) {
      t.AsBackRef()->Set(storage, copy);
    } else {
      ScratchValue v(t);
      t.AsBackRef()->Set(v.Get(), copy);
      b.member->Set(*b.owner, v.Get());
    }
  }
  m_backPointers.clear();
}

}  // namespace platform
