// The script functions the case engine adds to the patient's interpreter:
// "Notify", "SM_Info", "SM_Debug" and "SM_Transitions".

#include <memory>
#include <span>
#include <string>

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

// The slot of an interpreter that holds its engine's binding. The binding
// lives as long as the interpreter, so the functions, which are made once
// for every interpreter, find their engine through the interpreter that
// calls them.
const char kBindingKey = 0;

StateLogic::Binding& BindingOf(void* caller) {
  auto* in = static_cast<Interpreter*>(caller);
  const std::shared_ptr<void>* slot = in ? &in->HostData(&kBindingKey) : nullptr;
  if (!slot || !*slot) throw KovantException("The case engine of this interpreter no longer exists");
  return *static_cast<StateLogic::Binding*>(slot->get());
}

}  // namespace

StateLogic::~StateLogic() {
  if (m_binding && m_binding->engine == this) m_binding->engine = nullptr;
  // Out of the tick order's chain, so that no tick reads this engine's note.
  if (m_prevTicked) m_prevTicked->m_nextTicked = nullptr;
  if (m_nextTicked) m_nextTicked->m_prevTicked = nullptr;
  if (s_lastTicked == this) s_lastTicked = nullptr;
}

void StateLogic::AddHostFunctions() {
  // An interpreter that already carries the functions of an earlier engine
  // (the patient built its engine again) hands them over to this one.
  std::shared_ptr<void>& slot = interpreter->HostData(&kBindingKey);
  if (slot) {
    auto earlier = std::static_pointer_cast<Binding>(slot);
    earlier->engine = this;
    m_binding = std::move(earlier);
    return;
  }
  m_binding = std::make_shared<Binding>();
  m_binding->engine = this;
  slot = m_binding;

  using Args = std::span<const qsl::Value>;
  // Made once: every interpreter that registers them in this order shares
  // one function list with the others.
  static const QSLFunction functions[] = {
      // Joins the text forms of all arguments (null adds nothing) into one
      // new notification.
      QSLFunction::FromCaller("Notify", -1,
                              [](void* caller, Args args) -> qsl::Value {
                                StateLogic& engine = BindingOf(caller).Engine();
                                std::string text;
                                for (const qsl::Value& arg : args) qsl::AppendText(text, arg);
                                auto note = std::make_shared<NotificationData>();
                                note->SetText(std::move(text));
                                engine.m_notifications->push_back(std::move(note));
                                return nullptr;
                              }),
      QSLFunction::FromCaller("SM_Info", 0,
                              [](void* caller, Args) -> qsl::Value {
                                return qsl::Value(BindingOf(caller).Engine().PrintState());
                              }),
      QSLFunction::FromCaller(
          "SM_Debug", 1,
          [](void* caller, Args args) -> qsl::Value {
            StateLogic& engine = BindingOf(caller).Engine();
            if (args.empty() || args[0].Kind() != qsl::ValueKind::Boolean) {
              throw KovantException("SM_Debug requires a boolean, not " +
                                    std::string(args.empty() ? "nothing" : qsl::TypeWord(args[0].Kind())));
            }
            const bool on = args[0].AsBool();
            engine.enableDebug(on);
            return qsl::Value(on ? "Debug modus enabled" : "Debug modus disabled");
          }),
      QSLFunction::FromCaller("SM_Transitions", 0,
                              [](void* caller, Args) -> qsl::Value {
                                return qsl::Value(BindingOf(caller).Engine().TransitionsText());
                              }),
  };
  for (const QSLFunction& function : functions) interpreter->AddFunction(function);
}
