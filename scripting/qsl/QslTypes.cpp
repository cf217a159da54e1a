#include "scripting/qsl/QslTypes.h"

#include <mutex>

#include "casedata/base/CaseDataBaseTypes.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/Task.h"

namespace qsl {

void RegisterTypes(platform::TypeModule& m) {
  m.Class<RuntimeFunction>("RuntimeFunction")
      .Namespace(kScriptNamespace)
      .Field("Parameter", &RuntimeFunction::Parameter)
      .Field("Code", &RuntimeFunction::Code);
  m.Class<QSLCode>("QSLCode")
      .Namespace(kScriptNamespace)
      .Field("qsl_functions", &QSLCode::qsl_functions)
      .Field("FuncNames", &QSLCode::FuncNames)
      .Field("Compiled", &QSLCode::Compiled)
      .Field("CompiledCode", &QSLCode::CompiledCode)
      .Property("Code", &QSLCode::Code, &QSLCode::SetCode);
  // The interpreter and the first-call flag are run-time state: neither
  // stored nor copied, so a task read back or copied starts its next step
  // with OnStart and needs its owner to set the interpreter.
  m.Class<Task>("Task")
      .Namespace(kScriptNamespace)
      .Field("Deferment", &Task::Deferment)
      .Field("TimeLeft", &Task::TimeLeft)
      .Field("OnStart", &Task::OnStart)
      .Field("OnUpdate", &Task::OnUpdate)
      .Field("OnEnd", &Task::OnEnd);
}

void EnsureTypesRegistered() {
  static std::once_flag once;
  std::call_once(once, [] {
    casedata_base::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("qsl", &RegisterTypes);
  });
}

}  // namespace qsl
