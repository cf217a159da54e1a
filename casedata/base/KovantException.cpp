/*
 * Builds the errors of the case data model, reports each new one to an optional process-wide hook,
 * and renders errors as text. A kind's constructor first builds the base with the message and
 * inner error, then calls the hook from its own body, and only then stores its extra values.
 * Rendering goes through the virtual ToString, and several kinds embed the inner error's text, so
 * one call can walk down a chain. The hook is shared by all threads: it is replaced and copied
 * under one mutex but runs outside it.
 */
#include "casedata/base/KovantException.h"

#include <mutex>

#include "casedata/base/VersionData.h"

namespace {

// The hook is a process-wide global; guarded because errors are also raised
// on the worker threads that decode cases.
std::mutex& HookMutex() {
  // A function-local static is built on first use, and C++ makes that thread-safe, so an error
  // raised during the start-up of another source file still finds a working mutex. The hook below
  // relies on the same rule.
  static std::mutex m;
  return m;
}

KovantException::LogHook& Hook() {
  static KovantException::LogHook hook;
  return hook;
}

}  // namespace

// The public constructors report at once, which suits only a plain KovantException. A kind that
// delegated to them would have the hook called while the object is still a KovantException, so the
// base's ToString would be used, and its own CallLogError would then report a second time.
KovantException::KovantException(Where where) : platform::Exception(where) { CallLogError(); }

KovantException::KovantException(Str message, Where where) : platform::Exception(std::move(message), where) {
  CallLogError();
}

KovantException::KovantException(Str message, std::shared_ptr<const platform::Exception> inner, Where where)
    : platform::Exception(std::move(message), std::move(inner), where) {
  CallLogError();
}

KovantException::KovantException(DeferHook, Str message, std::shared_ptr<const platform::Exception> inner,
                                 Where where)
    : platform::Exception(std::move(message), std::move(inner), where) {}

// An empty function switches reporting off, since CallLogError tests the hook before calling it. A
// thread that has already copied the old hook may still run it after this returns.
void KovantException::SetLogError(LogHook hook) {
  std::lock_guard lock(HookMutex());
  Hook() = std::move(hook);
}

const KovantException::LogHook& KovantException::LogError() { return Hook(); }

void KovantException::CallLogError() const {
  // The hook is copied under the lock and called after its release. The mutex is not recursive, so
  // a hook that itself calls SetLogError would otherwise block on the lock its own thread holds.
  LogHook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = Hook();
  }
  // Called from the most derived constructor's body, so ToString() is the
  // kind's own text, without the extra values that are not yet stored.
  if (hook) hook(ToString());
}

// This calls the inner error's virtual ToString, so the text nests as deep as the chain goes,
// until it reaches an error whose own text leaves its inner error out.
std::string KovantException::InnerText() const {
  return InnerException() ? InnerException()->ToString() : std::string();
}

std::string KovantException::ToString() const {
  return platform::Concat("Message: ", Message(), "\n", StandardText(), "\nInnerException: ", InnerText());
}

// ---- QSLException ----------------------------------------------------------

QSLException::QSLException(Where where) : KovantException(DeferHook{}, std::nullopt, nullptr, where) {
  CallLogError();
}

QSLException::QSLException(Str message, Str code, Where where)
    : KovantException(DeferHook{}, std::move(message), nullptr, where) {
  CallLogError();
  // Stored after the hook has run: for message "bad" and code "x=1" the hook receives "bad\nCode:
  // \nInnerException: ", while a later ToString gives "bad\nCode: x=1\nInnerException: ". Code
  // that catches the error therefore sees more than the hook did.
  m_code = std::move(code);
}

QSLException::QSLException(Str message, Str code, std::shared_ptr<const platform::Exception> inner, Where where)
    : KovantException(DeferHook{}, std::move(message), std::move(inner), where) {
  CallLogError();
  m_code = std::move(code);
}

std::string QSLException::ToString() const {
  return platform::Concat(Message(), "\nCode: ", m_code, "\nInnerException: ", InnerText());
}

// ---- KovantFileException ---------------------------------------------------

KovantFileException::KovantFileException(Where where)
    : KovantException(DeferHook{}, std::nullopt, nullptr, where) {
  // With no message, file name or inner error, the hook receives just the labels "\nFile: " and
  // "\nInnerException: ".
  CallLogError();
}

KovantFileException::KovantFileException(Str message, Str fileName, Where where)
    : KovantException(DeferHook{}, std::move(message), nullptr, where) {
  CallLogError();
  m_fileName = std::move(fileName);
}

KovantFileException::KovantFileException(Str message, Str fileName,
                                         std::shared_ptr<const platform::Exception> inner, Where where)
    : KovantException(DeferHook{}, std::move(message), std::move(inner), where) {
  CallLogError();
  m_fileName = std::move(fileName);
}

std::string KovantFileException::ToString() const {
  return platform::Concat(Message(), "\nFile: ", m_fileName, "\nInnerException: ", InnerText());
}

// ---- KovantGUIException ----------------------------------------------------

KovantGUIException::KovantGUIException(Where where) : KovantException(DeferHook{}, std::nullopt, nullptr, where) {
  CallLogError();
}

KovantGUIException::KovantGUIException(Str message, Str element, Where where)
    : KovantException(DeferHook{}, std::move(message), nullptr, where) {
  CallLogError();
  m_element = std::move(element);
}

KovantGUIException::KovantGUIException(Str message, Str element, std::shared_ptr<const platform::Exception> inner,
                                       Where where)
    : KovantException(DeferHook{}, std::move(message), std::move(inner), where) {
  CallLogError();
  m_element = std::move(element);
}

std::string KovantGUIException::ToString() const {
  // The inner error is left out here, unlike in the script, file and state machine kinds. It stays
  // reachable through InnerException(), and PrintException::Print still lists it.
  return platform::Concat(Message(), "\nGui element: ", m_element);
}

// ---- KovantStateMachineException -------------------------------------------

KovantStateMachineException::KovantStateMachineException(Where where)
    : KovantException(DeferHook{}, std::nullopt, nullptr, where) {
  CallLogError();
}

KovantStateMachineException::KovantStateMachineException(Str message, Str stateMachine, Str state, Where where)
    : KovantException(DeferHook{}, std::move(message), nullptr, where) {
  CallLogError();
  m_stateMachine = std::move(stateMachine);
  m_state = std::move(state);
}

KovantStateMachineException::KovantStateMachineException(Str message, Str stateMachine, Str state,
                                                         std::shared_ptr<const platform::Exception> inner,
                                                         Where where)
    : KovantException(DeferHook{}, std::move(message), std::move(inner), where) {
  CallLogError();
  m_stateMachine = std::move(stateMachine);
  m_state = std::move(state);
}

std::string KovantStateMachineException::ToString() const {
  return platform::Concat(Message(), "\nStateMachine: ", m_stateMachine, "\nState: ", m_state,
                          "\nInnerException: ", InnerText());
}

// ---- WrongVersionException -------------------------------------------------

WrongVersionException::WrongVersionException(Where where)
    : KovantException(DeferHook{}, std::nullopt, nullptr, where) {
  CallLogError();
}

WrongVersionException::WrongVersionException(Str message, Ptr<VersionData> provided, Ptr<VersionData> required,
                                             Where where)
    : KovantException(DeferHook{}, std::move(message), nullptr, where) {
  CallLogError();
  m_provided = std::move(provided);
  m_required = std::move(required);
}

WrongVersionException::WrongVersionException(Str message, Ptr<VersionData> provided, Ptr<VersionData> required,
                                             std::shared_ptr<const platform::Exception> inner, Where where)
    : KovantException(DeferHook{}, std::move(message), std::move(inner), where) {
  CallLogError();
  m_provided = std::move(provided);
  m_required = std::move(required);
}

std::string WrongVersionException::ToString() const {
  // Null versions are normal here: during the hook call neither is stored yet, so the text then
  // ends in "RequiredVersion: [] CurrentVersion: []". The required version is printed first,
  // although the constructors take the provided one first.
  const auto text = [](const Ptr<VersionData>& v) { return v ? v->ToString() : std::string(); };
  return platform::Concat(Message(), "\n\nRequiredVersion: [", text(m_required), "] CurrentVersion: [",
                          text(m_provided), "]");
}

// ---- PrintException --------------------------------------------------------

std::string PrintException::Print(const platform::Exception& e, bool use_ToString) {
  const auto part = [use_ToString](const platform::Exception& x) {
    return use_ToString ? x.ToString() : x.MessageText();
  };
  std::string text = part(e);
  for (auto inner = e.InnerException(); inner; inner = inner->InnerException()) {
    text += "\n -> ";
    text += part(*inner);
  }
  return text;
}
