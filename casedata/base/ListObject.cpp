#include "casedata/base/ListObject.h"

#include <cxxabi.h>

#include <cstdlib>

#include "casedata/base/CaseDataBaseTypes.h"

const platform::TypeRegistry& ListObject::Registry() {
  casedata_base::EnsureTypesRegistered();
  return platform::TypeRegistry::Global();
}

std::string ListObject::RecordName(const std::any& value) {
  const auto& record = std::any_cast<const std::shared_ptr<platform::Reflectable>&>(value);
  if (const platform::ClassInfo* c = Registry().DynamicClass(*record)) return c->FullName();
  const platform::Reflectable& object = *record;
  return CppName(typeid(object), false);
}

std::string ListObject::ShortOf(const std::string& fullName) {
  // The name after the namespace; a generic argument list ("List`1[System.Int32]")
  // is part of the name, so only the part before it is searched.
  const auto args = fullName.find('[');
  const auto dot = fullName.rfind('.', args == std::string::npos ? std::string::npos : args);
  return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

std::string ListObject::CppName(const std::type_info& type, bool shortName) {
  int status = 0;
  char* out = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && out != nullptr) ? out : type.name();
  std::free(out);
  if (!shortName) return name;
  const auto colon = name.rfind("::", name.find('<'));
  return colon == std::string::npos ? name : name.substr(colon + 2);
}
