// The "Action" object data of the patient's action lists.

#include <string>
#include <string_view>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionData.h"
#include "hospital/PatientScriptFunctions.h"
#include "platform/core/XmlObjectSerializer.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/Value.h"

namespace {

void AppendContent(std::string& out, char c) {
  switch (c) {
    case '\'': out += "&apos;"; break;
    case '\n': out += "&#10;"; break;
    case '\r': out += "&#13;"; break;
    default: out.push_back(c);
  }
}

}  // namespace

std::string ActionObjectData(const ActionData& action) {
  // The writer takes the document's value as the shared pointer it stores;
  // an alias that owns nothing lets it read this action in place.
  const Ptr<ActionData> value(Ptr<ActionData>(), const_cast<ActionData*>(&action));
  const platform::TypeRegistry& types = SerializationHelper::Types();
  const platform::TypeInfo& type = types.TypeOf<Ptr<ActionData>>();
  // The layout adds only line breaks and blanks before a "<"; the compact
  // form is the same document without them. Walking both tells the layout
  // (written as blanks) from the texts' own characters (escaped, so the
  // reference can hold them and the XML reads back the same).
  const std::string indented = platform::XmlObjectSerializer::Write(types, type, &value, {true, "utf-16"});
  const std::string compact = platform::XmlObjectSerializer::Write(types, type, &value, {false, "utf-16"});
  std::string out;
  out.reserve(indented.size() + indented.size() / 8);
  std::size_t j = 0;
  for (const char c : indented) {
    if (j < compact.size() && compact[j] == c) {
      AppendContent(out, c);
      ++j;
    } else {
      out.push_back(' ');
    }
  }
  return out;
}

std::string ActionArrayReference(const std::string& interpreterID, const std::vector<Ptr<ActionData>>& actions) {
  QSL_Objects::Dictionary entries;
  int key = 0;
  for (const auto& action : actions) {
    if (!action) continue;
    const std::string reference = QSL_Objects::CreateObject(interpreterID, "Action", ActionObjectData(*action));
    entries.Add(std::to_string(key++), QSL_Objects::SerializeQSLType(qsl::Value(reference)));
  }
  return QSL_Objects::CreateObject(interpreterID, "Array", QSL_Objects::DicToString(entries));
}
