#include "casedata/base/ObjectCopier.h"


namespace {

constexpr const char* kDataLibrary = "KovantCaseEditor";

bool Serializable(const platform::TypeInfo& t, int depth) {
  if (depth > 32) return false;
  switch (t.Kind()) {
    case platform::TypeKind::Scalar:
    case platform::TypeKind::Enum: return true;
    case platform::TypeKind::Record: return t.AsRecord()->Class().IsSerializable();
    case platform::TypeKind::Optional: return Serializable(t.AsOptional()->Inner(), depth + 1);
    case platform::TypeKind::List: return Serializable(t.AsList()->ItemType(), depth + 1);
    case platform::TypeKind::Dictionary:
      return Serializable(t.AsDictionary()->KeyType(), depth + 1) &&
             Serializable(t.AsDictionary()->ValueType(), depth + 1);
    case platform::TypeKind::BackRef:
    case platform::TypeKind::Opaque: return false;
  }
  return false;
}

}  // namespace

const platform::TypeInfo& ObjectCopier::SerializableType(const platform::TypeInfo* (*lookup)()) {
  const platform::TypeInfo* t = nullptr;
  try {
    t = lookup();
  } catch (const platform::InvalidOperationException&) {
    t = nullptr;  // a class that is not registered
  }
  if (!t || !Serializable(*t, 0)) throw platform::ArgumentException("The type must be serializable.", "source");
  return *t;
}

const platform::ClassInfo* ObjectCopier::VersionDeserializationBinder::BindToType(std::string_view libraryName,
                                                                                  std::string_view typeName) {
  if (libraryName.empty() || typeName.empty()) return nullptr;
  return SerializationHelper::Types().FindClassByFullName(typeName);
}

std::string ObjectCopier::ResolveAssembly(std::string_view) { return kDataLibrary; }
