/*
 * Save and Load first fetch a class's member lists from a process-wide cache, which
 * CheckMarkedMembers fills on first use and which refuses classes with clashing names. Save then
 * sends each member through SaveType, which turns a value into a typed node and calls itself for
 * optionals, list items and dictionary entries. Load goes the other way through Assign and
 * LoadType, which picks its branch by the stored "Type" text and then checks it against the
 * member's type. Shared objects pass through the UniqueIDManager table as references. Checks for
 * component pointers must be registered before a node that needs them is loaded.
 */
#include "baselib/AutoSaver.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "baselib/ISavable.h"
#include "baselib/SaveMarker.h"
#include "baselib/TessalComponentSerializer.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/detail/ScratchValue.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/Vector3.h"

using platform::Concat;
using platform::MemberInfo;
using platform::TypeInfo;
using platform::TypeKind;

namespace {

using Scratch = baselib::detail::ScratchValue;

// The members a class sees (its own of any visibility, its bases' public and
// protected ones) and the private marked members of its bases.
struct MarkedMembers {
  // Written by Save under the member's own name, with a "Value" child in between.
  std::vector<const MemberInfo*> visible;      // properties first, then fields
  std::vector<const MemberInfo*> privateBase;  // properties first, then fields
};

struct ComponentCheck {
  // Guards both maps. It is not recursive, so no function here calls another one that locks while
  // holding it.
  std::mutex lock;
  // Keyed by pointer type (T*), as that is what a member's CppType() gives in LoadType.
  std::map<std::type_index, std::function<bool(platform::Reflectable*)>> checks;
  // Checked classes with their marked members (the registry never changes them).
  std::map<const platform::ClassInfo*, MarkedMembers> checked;
};

ComponentCheck& Checks() {
  // Built on the first call, so registration code that runs during static initialization can
  // already use it.
  static ComponentCheck c;
  return c;
}

const platform::TypeRegistry& Registry() { return platform::TypeRegistry::Global(); }

UniqueIDManager& Table() { return UniqueIDManager::Required(); }

// Does not return, so callers may use the type as already checked on the lines after it. LoadType
// relies on this when it dereferences the results of AsScalar, AsList and the like.
[[noreturn]] void CannotHold(const TypeInfo& type, std::string_view stored) {
  throw platform::InvalidOperationException(
      Concat("A stored ", stored, " cannot be written to a member of type ", type.FullName(), "."));
}

// The typed node's frame: "AssemblyType", then the value, then "Type".
Ptr<XmlData> Typed(const std::string& assemblyType, Ptr<XmlData> value, const char* kind) {
  auto node = std::make_shared<XmlData>();
  node->Add("AssemblyType", Str(assemblyType));
  node->Add("Value", std::move(value));
  node->Add("Type", kind);
  return node;
}

Ptr<XmlData> Text(Str text) { return std::make_shared<XmlData>(std::move(text)); }

MarkedMembers MarkedOf(const platform::ClassInfo& cls) {
  MarkedMembers out;
  // One pass for each kind puts properties ahead of fields while keeping the order of
  // SaveMarkedMembers within each kind. Save and Load both walk the lists in this order.
  for (platform::MemberKind kind : {platform::MemberKind::Property, platform::MemberKind::Field}) {
    for (const MemberInfo* m : baselib::SaveMarkedMembers(cls)) {
      if (m->Kind() != kind) continue;
      // A private member of cls itself counts as visible. The same member moves to privateBase
      // when the lists are made for a class derived from cls, so its place in the saved node
      // depends on the object's dynamic class.
      const bool own = &m->DeclaringClass() == &cls;
      if (own || m->Access() != platform::Visibility::Private) out.visible.push_back(m);
      else out.privateBase.push_back(m);
    }
  }
  return out;
}

// The checked marked members of the object's class.
const MarkedMembers& MarkedOfObject(const platform::Reflectable& object) {
  // The dynamic class decides, so an object passed as a base reference is still saved with its
  // derived members.
  const platform::ClassInfo* cls = Registry().DynamicClass(object);
  if (cls == nullptr)
    throw platform::InvalidOperationException(
        Concat("Unknown type: ", baselib::FullClassName(typeid(object)), " (not registered)"));
  {
    // The returned reference outlives the guard. That holds because entries are never erased or
    // changed after insertion, and std::map does not move its elements when others are added.
    std::lock_guard<std::mutex> guard(Checks().lock);
    auto it = Checks().checked.find(cls);
    if (it != Checks().checked.end()) return it->second;
  }
  // Called with the lock released, as it takes the same mutex. If it throws, nothing is cached and
  // the next attempt checks the class again.
  AutoSaver::CheckMarkedMembers(*cls);
  std::lock_guard<std::mutex> guard(Checks().lock);
  return Checks().checked.at(cls);
}

// Calls use with the member's current value.
template <class F>
void WithValue(const MemberInfo& m, const platform::Reflectable& o, F&& use) {
  // Uses the member's storage directly if Peek offers it; otherwise Get fills a temporary. The
  // pointer given to use may refer to that temporary, so it must not be kept after the call.
  if (const void* v = m.Peek(o)) {
    use(v);
    return;
  }
  Scratch value(m.Type());
  m.Get(o, value.Get());
  use(static_cast<const void*>(value.Get()));
}

void Assign(const MemberInfo& m, platform::Reflectable& o, const Ptr<XmlData>& typed) {
  // The value is read in full before Set is called, so a load that throws leaves this member as it
  // was. Members assigned earlier in the same Load keep their new values.
  Scratch value(m.Type());
  AutoSaver::LoadType(typed, m.Type(), value.Get());
  m.Set(o, value.Get());
}

// True for a std::deque: the list-like type that the saver stores as a queue.
bool IsQueue(const TypeInfo& type) {
  // A vector and a deque both have kind List, so only the C++ type name tells them apart.
  return type.Kind() == TypeKind::List && baselib::DemangledName(type.CppType().name()).starts_with("std::deque<");
}

void SetEmpty(const TypeInfo& type, void* out) {
  // A freshly constructed value serves as the empty one, and moving it in discards what out held
  // before.
  Scratch empty(type);
  type.MoveAssign(out, empty.Get());
}

}  // namespace

void AutoSaver::AllowComponentReference(std::type_index pointerType, std::function<bool(platform::Reflectable*)> isA) {
  std::lock_guard<std::mutex> guard(Checks().lock);
  // A second registration for the same pointer type replaces the first.
  Checks().checks[pointerType] = std::move(isA);
}

void AutoSaver::CheckMarkedMembers(const platform::ClassInfo& cls) {
  {
    std::lock_guard<std::mutex> guard(Checks().lock);
    if (Checks().checked.count(&cls) != 0) return;
  }
  // A private member is not overridden by a member of the same name in a
  // derived class: both would be saved, under one key. Refuse such classes.
  std::set<std::string> below;  // names declared by the levels under the current one
  // Walks from cls up to its root base. For example, if C derives from B and B from A, a private
  // marked member x of A is refused when B or C declares any member x, marked or not.
  for (const platform::ClassInfo* level = &cls; level != nullptr; level = level->Base()) {
    if (level != &cls) {
      for (const auto& m : level->DeclaredMembers()) {
        if (m->Access() == platform::Visibility::Private && baselib::HasSaveMarker(*m) && below.count(m->Name()) != 0)
          throw platform::InvalidOperationException(Concat("The class ", cls.FullName(), " declares ", m->Name(),
                                                           " again below the private marked member of ",
                                                           level->FullName(), "."));
      }
    }
    // Added only after the level's own check, otherwise each private marked member would clash
    // with itself.
    for (const auto& m : level->DeclaredMembers()) below.insert(m->Name());
  }
  MarkedMembers marked = MarkedOf(cls);
  std::lock_guard<std::mutex> guard(Checks().lock);
  // Two threads may both get here for one class. emplace keeps the first entry, so references
  // already handed out stay valid.
  Checks().checked.emplace(&cls, std::move(marked));
}

// ---- Saving ----------------------------------------------------------------------

Ptr<XmlData> AutoSaver::Save(const platform::Reflectable& object) {
  const MarkedMembers& members = MarkedOfObject(object);
  Ptr<XmlData> result;
  for (const MemberInfo* m : members.visible) {
    // Created only when there is a member to store, so a class without marked members yields a
    // null node.
    if (!result) result = std::make_shared<XmlData>();
    Ptr<XmlData> child = result->Add(m->Name());
    // The child is added even when SaveType gives null. Its key then tells Load to empty the
    // member, whereas a missing key would leave the member alone.
    WithValue(*m, object, [&](const void* v) { child->Add("Value", SaveType(m->Type(), v)); });
  }
  if (!members.privateBase.empty()) {
    auto privateNode = std::make_shared<XmlData>();
    for (const MemberInfo* m : members.privateBase)
      WithValue(*m, object, [&](const void* v) { privateNode->Add(m->Name(), SaveType(m->Type(), v)); });
    // Still null here when every marked member is a private one of a base.
    if (!result) result = std::make_shared<XmlData>();
    result->Add("PrivateBaseMember", privateNode);
  }
  return result;
}

Ptr<XmlData> AutoSaver::SaveType(const TypeInfo& type, const void* value) {
  switch (type.Kind()) {
    case TypeKind::Optional: {
      const platform::OptionalType& ot = *type.AsOptional();
      // No trace of the optional is stored: a present value gets the inner type's node, an absent
      // one gets null.
      return ot.HasValue(value) ? SaveType(ot.Inner(), ot.Value(value)) : nullptr;
    }
    case TypeKind::Scalar: {
      switch (type.AsScalar()->Scalar()) {
        case platform::ScalarKind::NullableString: {
          const Str& s = *static_cast<const Str*>(value);
          // A null string gives no node, while an empty one gives a node with empty text, so the
          // two stay distinct.
          return s ? Typed(type.FullName(), Text(s), "String") : nullptr;
        }
        case platform::ScalarKind::String:
          return Typed(type.FullName(), Text(*static_cast<const std::string*>(value)), "String");
        case platform::ScalarKind::Bool:
          return Typed(type.FullName(), Text(*static_cast<const bool*>(value) ? "True" : "False"), "Boolean");
        case platform::ScalarKind::Int32:
          return Typed(type.FullName(), Text(XmlData::NumberText(*static_cast<const std::int32_t*>(value))), "Int32");
        case platform::ScalarKind::Float:
          return Typed(type.FullName(), Text(XmlData::NumberText(*static_cast<const float*>(value))), "Single");
        // Leaves the inner switch; the break after it leaves the outer one and reaches the log
        // call at the end.
        default: break;
      }
      break;
    }
    case TypeKind::Enum: {
      const platform::EnumType& et = *type.AsEnum();
      // Stores the number, so an enumerator with value 2 is written as "2". Renaming enumerators
      // keeps old data readable, but renumbering them changes its meaning.
      return Typed(et.Enum().CompleteName(), Text(platform::num::FormatInt(et.GetValue(value))), "Enum");
    }
    case TypeKind::BackRef: {
      platform::Reflectable* target = type.AsBackRef()->Get(value);
      if (target == nullptr) return nullptr;
      // Only a target that is a UniqueID has an ID to store; other targets are logged and saved as
      // null.
      if (const auto* u = dynamic_cast<const UniqueID*>(target))
        return Typed(baselib::FullClassName(typeid(*u)), Text(u->ID), "UniqueID");
      platform::Log::Error(Concat("Unknown type: ", baselib::FullClassName(typeid(*target))));
      return nullptr;
    }
    case TypeKind::Record: {
      const platform::RecordType& rt = *type.AsRecord();
      std::shared_ptr<platform::Reflectable> object = rt.Get(value);
      if (!object) return nullptr;
      const platform::ClassInfo* cls = Registry().DynamicClass(*object);
      const std::string name = cls != nullptr ? cls->CompleteName() : baselib::FullClassName(typeid(*object));
      // The order matters, as the first match wins: an object that is both ISavable and
      // serializable is stored as "ISavable". Nodes are stored in place, the other two as table
      // references.
      if (dynamic_cast<XmlData*>(object.get()) != nullptr)
        return Typed(name, std::static_pointer_cast<XmlData>(object), "XmlData");
      if (dynamic_cast<const ISavable*>(object.get()) != nullptr)
        return Typed(name, Text(Table().SaveReference(object)), "ISavable");
      if (cls != nullptr && cls->IsSerializable())
        return Typed(name, Text(Table().SaveSerializedReference(object)), "SerializedObject");
      platform::Log::Error(Concat("Unknown type: ", name));
      return nullptr;
    }
    case TypeKind::List: {
      const platform::ListType& lt = *type.AsList();
      // Made even for an empty list, so that it is stored as a list with no items and not as an
      // absent value.
      auto items = std::make_shared<XmlData>();
      for (std::size_t i = 0; i < lt.Count(value); ++i) items->AddToArray("Items", SaveType(lt.ItemType(), lt.ItemAt(value, i)));
      return Typed(type.FullName(), items, IsQueue(type) ? "Queue" : "IList");
    }
    case TypeKind::Dictionary: {
      const platform::DictionaryType& dt = *type.AsDictionary();
      auto items = std::make_shared<XmlData>();
      dt.ForEachEntry(value, [&](const void* k, const void* v) {
        auto item = std::make_shared<XmlData>();
        item->Add("Key", SaveType(dt.KeyType(), k));
        item->Add("Value", SaveType(dt.ValueType(), v));
        items->AddToArray("Items", item);
      });
      return Typed(type.FullName(), items, "IDictionary");
    }
    case TypeKind::Opaque:
      if (type.CppType() == std::type_index(typeid(platform::engine::Vector3)))
        return Typed("Vector3", TessalComponentSerializer::Serialize(*static_cast<const platform::engine::Vector3*>(value)),
                     "Vector3");
      break;
  }
  // Reached by scalar kinds and opaque types without a case above. Only this value is lost; the
  // rest of the save goes on.
  platform::Log::Error(Concat("Unknown type: ", type.FullName()));
  return nullptr;
}

// ---- Loading ---------------------------------------------------------------------

void AutoSaver::Load(platform::Reflectable& object, const Ptr<XmlData>& node) {
  if (!node) return;
  const MarkedMembers& members = MarkedOfObject(object);
  for (const MemberInfo* m : members.visible) {
    const Ptr<XmlData>* child = node->Sub.Find(m->Name());
    if (child == nullptr) continue;
    // A null child and a child without a value both pass null to LoadType, which empties the
    // member.
    Assign(*m, object, *child ? (*child)->GetXmlData("Value") : nullptr);
  }
  // Without this node the private base members keep their values, since the loop is skipped as a
  // whole.
  if (const Ptr<XmlData> privateNode = node->GetXmlData("PrivateBaseMember")) {
    // A member without its key goes back to its empty value.
    for (const MemberInfo* m : members.privateBase) Assign(*m, object, privateNode->GetXmlData(m->Name()));
  }
}

void AutoSaver::LoadType(const Ptr<XmlData>& node, const TypeInfo& type, void* out) {
  if (!node) {
    SetEmpty(type, out);
    return;
  }
  const Ptr<XmlData>* typeChild = node->Sub.Find("Type");
  // A missing "Type" key is logged and empties the value. A key that is present but holds no text
  // goes on to the choice of kind below.
  if (typeChild == nullptr) {
    platform::Log::Error(Concat("Could not find the type field. Data: ", node->ToString()));
    SetEmpty(type, out);
    return;
  }
  // Must come before the choice by kind, because the stored kind describes the inner value. An
  // optional int holding 5 is stored as a plain "Int32" node; Emplace makes the optional present
  // and gives the storage that the inner call writes 5 into.
  if (type.Kind() == TypeKind::Optional) {
    const platform::OptionalType& ot = *type.AsOptional();
    LoadType(node, ot.Inner(), ot.Emplace(out));
    return;
  }
  // Static so that kind can be a reference in both cases, without copying the text.
  static const std::string kNoKind;
  const std::string& kind = *typeChild && (*typeChild)->Data ? *(*typeChild)->Data : kNoKind;
  const Ptr<XmlData> value = node->GetXmlData("Value");
  if (kind == "UniqueID") {
    UniqueID* found = node->GetUniqueID("Value");
    if (type.Kind() != TypeKind::BackRef) CannotHold(type, "component reference");
    // A UniqueID* member takes any component found. An ID that finds nothing skips the check and
    // sets the reference to null.
    if (found != nullptr && std::type_index(typeid(UniqueID*)) != type.CppType()) {
      std::function<bool(platform::Reflectable*)> isA;
      {
        // The check is copied out and run after the lock is released, so it may itself use
        // functions that take the lock.
        std::lock_guard<std::mutex> guard(Checks().lock);
        auto it = Checks().checks.find(type.CppType());
        if (it != Checks().checks.end()) isA = it->second;
      }
      // A pointer type with no registered check is refused too, as nothing shows that the
      // component fits it.
      if (!isA || !isA(found)) CannotHold(type, Concat("reference to ", found->ID));
    }
    type.AsBackRef()->Set(out, found);
    return;
  }
  if (kind == "ISavable" || kind == "SerializedObject") {
    std::shared_ptr<platform::Reflectable> object = Table().LoadReference(value ? value->Data : std::nullopt);
    if (type.Kind() != TypeKind::Record) CannotHold(type, kind);
    const platform::RecordType& rt = *type.AsRecord();
    const platform::ClassInfo* cls = object ? Registry().DynamicClass(*object) : nullptr;
    // The object may be of the member's class or of one derived from it. An unregistered class is
    // refused, and a null object is passed on as null.
    if (object && (cls == nullptr || !cls->IsA(rt.Class()))) CannotHold(type, baselib::FullClassName(typeid(*object)));
    rt.Set(out, object);
    return;
  }
  if (kind == "XmlData") {
    // The member's class must be exactly XmlData here; a base class is not enough.
    if (type.Kind() != TypeKind::Record || type.AsRecord()->Class().CppType() != std::type_index(typeid(XmlData)))
      CannotHold(type, kind);
    type.AsRecord()->Set(out, value);
    return;
  }
  if (kind == "Boolean" || kind == "String" || kind == "Single" || kind == "Int32") {
    const platform::ScalarType* st = type.AsScalar();
    if (st == nullptr) CannotHold(type, kind);
    const platform::ScalarKind sk = st->Scalar();
    // Kinds must pair up exactly, with no conversion. If a member changes from int to float, its
    // old "Int32" node makes the load throw.
    if (kind == "Boolean" && sk == platform::ScalarKind::Bool) *static_cast<bool*>(out) = node->GetBool("Value");
    else if (kind == "String" && sk == platform::ScalarKind::NullableString) *static_cast<Str*>(out) = node->GetStr("Value");
    else if (kind == "String" && sk == platform::ScalarKind::String)
      *static_cast<std::string*>(out) = node->GetStr("Value").value_or("");
    else if (kind == "Single" && sk == platform::ScalarKind::Float) *static_cast<float*>(out) = node->GetFloat("Value");
    else if (kind == "Int32" && sk == platform::ScalarKind::Int32) *static_cast<std::int32_t*>(out) = node->GetInt("Value");
    else CannotHold(type, kind);
    return;
  }
  if (kind == "Vector3") {
    if (type.CppType() != std::type_index(typeid(platform::engine::Vector3))) CannotHold(type, kind);
    platform::engine::Vector3 v;
    TessalComponentSerializer::Deserialize(value, v);
    *static_cast<platform::engine::Vector3*>(out) = v;
    return;
  }
  if (kind == "IList" || kind == "Queue") {
    const platform::ListType* lt = type.AsList();
    // The two kinds are not interchangeable: data saved from a vector does not load into a deque,
    // or the reverse.
    if (lt == nullptr || IsQueue(type) != (kind == "Queue")) CannotHold(type, kind);
    // Built apart and moved in at the end, so the loaded items replace the old ones, and an item
    // that throws leaves out untouched.
    Scratch list(type);
    if (value) {
      value->ForEachInArray("Items", [&](const Ptr<XmlData>& item) {
        // Fresh for each item, so nothing carries over from the one before.
        Scratch element(lt->ItemType());
        LoadType(item, lt->ItemType(), element.Get());
        lt->Add(list.Get(), element.Get());
      });
    }
    type.MoveAssign(out, list.Get());
    return;
  }
  if (kind == "IDictionary") {
    const platform::DictionaryType* dt = type.AsDictionary();
    if (dt == nullptr) CannotHold(type, kind);
    Scratch dict(type);
    if (value) {
      value->ForEachInArray("Items", [&](const Ptr<XmlData>& item) {
        Scratch k(dt->KeyType());
        Scratch v(dt->ValueType());
        LoadType(item ? item->GetXmlData("Key") : nullptr, dt->KeyType(), k.Get());
        LoadType(item ? item->GetXmlData("Value") : nullptr, dt->ValueType(), v.Get());
        // A repeated key fails the load instead of dropping or overwriting an entry. As dict is
        // still a temporary, out keeps its old contents.
        if (!dt->TryAdd(dict.Get(), k.Get(), v.Get()))
          throw platform::ArgumentException("An item with the same key has already been added.", std::nullopt);
      });
    }
    type.MoveAssign(out, dict.Get());
    return;
  }
  if (kind == "Enum") {
    const platform::EnumType* et = type.AsEnum();
    if (et == nullptr) CannotHold(type, kind);
    et->SetValue(out, node->GetInt("Value"));
    return;
  }
  // An unknown kind is only logged and the value emptied, while a known kind that does not fit the
  // member throws.
  platform::Log::Error(Concat("Unknown type: ", kind));
  SetEmpty(type, out);
}
