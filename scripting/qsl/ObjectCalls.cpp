// Script objects of the interpreter: object types and their members, the
// export of an interpreter into another, "@" calls and the builtins that
// name interpreters.

#include "casedata/base/KovantException.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/RaisePoint.h"
#include "scripting/qsl/ScriptArgs.h"

using qsl::Value;

namespace {

using qsl::detail::Fail;

// The values as literals joined by ",".
std::string JoinLiterals(std::span<const Value> values) {
  // No values give an empty text, so the callers' name + "(" + ")" is then a call without
  // arguments.
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += Interpreter::ObjectToQSL(values[i]);
  }
  return out;
}

// Makes room for the object reference that comes before a member's own arguments: 2 becomes 3. A
// negative count stays -1; adding one would turn it into a fixed count of 0.
int PlusOne(int parameter) { return parameter < 0 ? -1 : parameter + 1; }

}  // namespace

// The member is registered as type name, "_" and id, the same name that ObjectReferenceCall builds
// for an "@" call. The callback gets the object's data and the full argument list, with the
// reference still at args[0].
QSLFunction QSLMemberFunction::Create(Interpreter& /*interpreter*/, std::string_view objectName) const {
  return QSLFunction(platform::Concat(objectName, "_", id), PlusOne(parameter),
                     [callback = function](std::span<const Value> args) {
                       const Value reference = args.empty() ? Value() : args[0];
                       QSL_Objects::CheckReference(reference);
                       return callback(QSL_Objects::GetObjectData(reference.AsText()), args);
                     });
}

void Interpreter::AddQSLObject(const std::string& typeName, int argumentCount, ObjectConstructor constructor,
                               const std::vector<QSLMemberFunction>& members) {
  // A type without a constructor gets no function under its own name, but its members are added
  // all the same.
  if (constructor) {
    AddFunction(QSLFunction(typeName, argumentCount,
                            [this, typeName, make = std::move(constructor)](std::span<const Value> args) {
                              // The reference carries this interpreter's id, the type and the data
                              // made by the constructor; ObjectReferenceCall reads the first two
                              // to find where and what to call. The lambda holds a plain this, so
                              // it must not be called once the interpreter is gone.
                              return Value(QSL_Objects::CreateObject(m_id, typeName, make(args)));
                            }));
  }
  for (const QSLMemberFunction& member : members) AddFunction(member.Create(*this, typeName));
}

// Gives the destination a function that makes a reference to this interpreter, and one forwarder
// for each host function. If the object name is already taken there, nothing is added, so a
// repeated export has no effect.
void Interpreter::ExportInterpreterAsObject(const std::string& objectName, Interpreter& destination) {
  if (destination.ExtFunctionExisting(objectName)) return;
  Interpreter* target = &destination;
  // The reference names the destination as its owner and holds this interpreter's id as data. An
  // "@" call there thus stays local and reaches the forwarders below, which look up the exporter
  // by that id.
  destination.AddFunction(QSLFunction(objectName, 0, [target, objectName, id = m_id](std::span<const Value>) {
    return Value(QSL_Objects::CreateObject(target->Interpreter_ID(), objectName, id));
  }));
  // A copy of the list: adding to the destination may be adding to this
  // interpreter's own list when both are the same.
  const std::vector<std::string> names = [this] {
    std::vector<std::string> out;
    for (const QSLFunction& f : HostFunctions()) out.push_back(f.ID);
    return out;
  }();
  // Also taken before the loop adds anything, so that counts[i] belongs to names[i].
  std::vector<int> counts;
  for (const QSLFunction& f : HostFunctions()) counts.push_back(f.Parameter);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i];
    destination.AddFunction(
        QSLFunction(objectName + "_" + name, PlusOne(counts[i]), [target, name](std::span<const Value> args) {
          // The reference is dropped and the rest becomes script text: (reference, 1, 2) runs
          // name(1,2) in the exporter.
          const std::string joined = args.size() > 1 ? JoinLiterals(args.subspan(1)) : std::string();
          const Value reference = args.empty() ? Value() : args[0];
          QSL_Objects::CheckReference(reference);
          const std::shared_ptr<Interpreter> owner =
              target->GetInterpreterByID(QSL_Objects::GetObjectData(reference.AsText()));
          return owner->Run(name + "(" + joined + ")");
        }));
  }
}

Value Interpreter::ObjectReferenceCall(std::string_view name, std::span<const Value> args) {
  if (args.empty()) Fail(platform::Concat("The object call [", name, "] needs an object reference as its first argument"));
  QSL_Objects::CheckReference(args[0]);
  const std::string_view reference = args[0].AsText();
  const std::string type = QSL_Objects::GetObjectType(reference);
  const std::string owner = QSL_Objects::GetObjectInterpreter(reference);
  const std::string joined = JoinLiterals(args);
  const std::string_view member = name.substr(1);
  // An empty owner or this interpreter's own id means that the call is run here.
  if (!owner.empty() && owner != m_id) {
    // The same call in the owner, in a unit that starts with every
    // definition visible here, so block names passed along resolve there.
    auto unit = std::make_shared<QSLCode>(*this);
    // The name keeps its first character, so the owner makes the same decision again; there the
    // ids match and the call is not passed on further.
    unit->SetCode(platform::Concat(name, "(", joined, ")"));
    return GetInterpreterByID(owner)->Run(unit);
  }
  // For type T and name "@Get" this runs T_Get, with the reference still as first argument.
  if (!type.empty()) return Run(platform::Concat(type, "_", member, "(", joined, ");"));
  return Run(platform::Concat(member, "(", joined, ")"));
}

void Interpreter::RegisterObjectBuiltins() {
  using Args = std::span<const Value>;
  AddCallerBuiltin("Interpreter", -1, [](void* caller, Args a) {
    Interpreter& self = *static_cast<Interpreter*>(caller);
    // The id is both owner and data, so Interpreter_ID can read it back from the reference.
    if (a.empty()) return Value(QSL_Objects::CreateObject(self.m_id, "Interpreter", self.m_id));
    if (a.size() > 1) return Value();
    const std::shared_ptr<Interpreter> other =
        self.GetInterpreterByID(qsl::detail::ExpectText(a[0], "Interpreter", "interpreter id"));
    return Value(QSL_Objects::CreateObject(other->Interpreter_ID(), "Interpreter", other->Interpreter_ID()));
  });
  // Both sides are compared as texts, so numbers work too; an empty part is found in any text.
  AddBuiltin("StringContains", 2, [](Args a) {
    const std::string text = qsl::ToText(a[0]);
    const std::string part = qsl::ToText(a[1]);
    return Value(text.find(part) != std::string::npos);
  });
  // The names here and below follow the type_member pattern, so "@ID" and "@Do" on an Interpreter
  // reference arrive at them.
  AddBuiltin("Interpreter_ID", 1, [](Args a) { return Value(QSL_Objects::CheckedObjectData(a[0])); });
  AddCallerBuiltin("Interpreter_Do", 2, [](void* caller, Args a) {
    Interpreter& self = *static_cast<Interpreter*>(caller);
    const std::string id(QSL_Objects::CheckedObjectData(a[0]));
    const std::string_view script = qsl::detail::ExpectText(a[1], "Interpreter_Do", "script");
    // The unit starts with the definitions visible to the caller, so the script can use them in
    // the other interpreter as well.
    auto unit = std::make_shared<QSLCode>(self);
    unit->SetCode(std::string(script));
    if (id == self.m_id) return self.Run(unit);
    return self.GetInterpreterByID(id)->Run(unit);
  });
}
