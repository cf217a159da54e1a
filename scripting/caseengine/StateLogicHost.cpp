// The script functions the case engine adds to the patient's interpreter:
// "Notify", "SM_Info", "SM_Debug" and "SM_Transitions".

#include <unordered_map>

#include "casedata/base/KovantException.h"
#include "casedata/records/ScoreRecords.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"

// The functions reach the engine through this record, so that an
// interpreter that outlives its engine fails cleanly instead of calling
// into a destroyed one.
struct StateLogic::Binding {
  StateLogic* engine = nullptr;

  StateLogic& Engine() const {
    if (!engine) throw KovantException("The case engine of this interpreter no longer exists");
    return *engine;
  }
};

namespace {

// The binding of every interpreter that holds the engine's functions. A
// binding lives as long as its interpreter's functions (or its engine, which
// keeps the interpreter alive), so a live entry always belongs to the
// interpreter at that address. Main thread only.
std::unordered_map<const Interpreter*, std::weak_ptr<StateLogic::Binding>>& Bindings() {
  static std::unordered_map<const Interpreter*, std::weak_ptr<StateLogic::Binding>> bindings;
  return bindings;
}

}  // namespace

StateLogic::~StateLogic() {
  if (m_binding && m_binding->engine == this) m_binding->engine = nullptr;
}

void StateLogic::AddHostFunctions() {
  // An interpreter that already carries the functions of an earlier engine
  // (the patient built its engine again) hands them over to this one.
  auto& bindings = Bindings();
  if (auto it = bindings.find(interpreter.get()); it != bindings.end()) {
    if (std::shared_ptr<Binding> earlier = it->second.lock()) {
      earlier->engine = this;
      m_binding = std::move(earlier);
      return;
    }
    bindings.erase(it);
  }
  m_binding = std::make_shared<Binding>();
  m_binding->engine = this;
  bindings[interpreter.get()] = m_binding;
  const std::shared_ptr<Binding> binding = m_binding;

  // Joins the text forms of all arguments (null adds nothing) into one new
  // notification.
  interpreter->AddFunction(QSLFunction("Notify", -1, [binding](std::span<const qsl::Value> args) -> qsl::Value {
    StateLogic& engine = binding->Engine();
    std::string text;
    for (const qsl::Value& arg : args) qsl::AppendText(text, arg);
    auto note = std::make_shared<NotificationData>();
    note->SetText(std::move(text));
    engine.m_notifications->push_back(std::move(note));
    return nullptr;
  }));
  interpreter->AddFunction(QSLFunction("SM_Info", 0, [binding](std::span<const qsl::Value>) -> qsl::Value {
    return qsl::Value(binding->Engine().PrintState());
  }));
  interpreter->AddFunction(QSLFunction("SM_Debug", 1, [binding](std::span<const qsl::Value> args) -> qsl::Value {
    StateLogic& engine = binding->Engine();
    if (args.empty() || args[0].Kind() != qsl::ValueKind::Boolean) {
      throw KovantException("SM_Debug requires a boolean, not " +
                            std::string(args.empty() ? "nothing" : qsl::TypeWord(args[0].Kind())));
    }
    const bool on = args[0].AsBool();
    engine.enableDebug(on);
    return qsl::Value(on ? "Debug modus enabled" : "Debug modus disabled");
  }));
  interpreter->AddFunction(QSLFunction("SM_Transitions", 0, [binding](std::span<const qsl::Value>) -> qsl::Value {
    return qsl::Value(binding->Engine().TransitionsText());
  }));
}
