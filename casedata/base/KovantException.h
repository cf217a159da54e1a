#pragma once

// The error family of the case data model and the scripting language, and the
// text of an error chain.

#include <functional>
#include <memory>
#include <string>

#include "casedata/base/Record.h"
#include "platform/core/Exception.h"

class VersionData;

// Base of the errors of the case data model and the scripting language.
//
// When the LogError hook is set, every construction of an error of this family
// passes the new error's ToString() to it. The hook runs after the message and
// inner error are in place and before a kind stores its extra values, so the
// text it sees lacks them (a kind's ToString shows them as empty).
class KovantException : public platform::Exception {
public:
  using LogHook = std::function<void(const std::string&)>;

  explicit KovantException(Where where = Where::current());
  explicit KovantException(Str message, Where where = Where::current());
  KovantException(Str message, std::shared_ptr<const platform::Exception> inner, Where where = Where::current());

  // "Message: " + message + "\n" + the standard text + "\nInnerException: " +
  // the inner error's text; missing parts contribute nothing.
  std::string ToString() const override;
  // The message.
  virtual std::string Show() const { return MessageText(); }

  const char* TypeName() const override { return "KovantException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<KovantException>(*this);
  }

  // The global hook; nothing in the game sets it.
  static void SetLogError(LogHook hook);
  static const LogHook& LogError();

protected:
  struct DeferHook {};
  // For kinds: builds the base without calling the hook; the kind calls
  // CallLogError() itself once it is the object's dynamic type.
  KovantException(DeferHook, Str message, std::shared_ptr<const platform::Exception> inner, Where where);
  void CallLogError() const;
  // The inner error's ToString(), empty when there is none.
  std::string InnerText() const;
};

// A script failed; carries the script text.
class QSLException : public KovantException {
public:
  explicit QSLException(Where where = Where::current());
  QSLException(Str message, Str code, Where where = Where::current());
  QSLException(Str message, Str code, std::shared_ptr<const platform::Exception> inner,
               Where where = Where::current());

  const Str& QSLCode() const { return m_code; }
  void SetQSLCode(Str code) { m_code = std::move(code); }

  // message + "\nCode: " + code + "\nInnerException: " + inner text.
  std::string ToString() const override;
  const char* TypeName() const override { return "QSLException"; }
  std::shared_ptr<const platform::Exception> Clone() const override { return std::make_shared<QSLException>(*this); }

private:
  Str m_code;
};

// A data file could not be used; carries the file name.
class KovantFileException : public KovantException {
public:
  explicit KovantFileException(Where where = Where::current());
  KovantFileException(Str message, Str fileName, Where where = Where::current());
  KovantFileException(Str message, Str fileName, std::shared_ptr<const platform::Exception> inner,
                      Where where = Where::current());

  const Str& FileName() const { return m_fileName; }
  void SetFileName(Str name) { m_fileName = std::move(name); }

  // message + "\nFile: " + file name + "\nInnerException: " + inner text.
  std::string ToString() const override;
  const char* TypeName() const override { return "KovantFileException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<KovantFileException>(*this);
  }

private:
  Str m_fileName;
};

// A user-interface element failed; carries the element's name.
class KovantGUIException : public KovantException {
public:
  explicit KovantGUIException(Where where = Where::current());
  KovantGUIException(Str message, Str element, Where where = Where::current());
  KovantGUIException(Str message, Str element, std::shared_ptr<const platform::Exception> inner,
                     Where where = Where::current());

  const Str& GUI_Element() const { return m_element; }
  void SetGUI_Element(Str element) { m_element = std::move(element); }

  // message + "\nGui element: " + element name.
  std::string ToString() const override;
  const char* TypeName() const override { return "KovantGUIException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<KovantGUIException>(*this);
  }

private:
  Str m_element;
};

// The case engine could not determine a machine's state; carries the names of
// the machine and the state.
class KovantStateMachineException : public KovantException {
public:
  explicit KovantStateMachineException(Where where = Where::current());
  KovantStateMachineException(Str message, Str stateMachine, Str state, Where where = Where::current());
  KovantStateMachineException(Str message, Str stateMachine, Str state,
                              std::shared_ptr<const platform::Exception> inner, Where where = Where::current());

  const Str& StateMachine() const { return m_stateMachine; }
  void SetStateMachine(Str name) { m_stateMachine = std::move(name); }
  const Str& State() const { return m_state; }
  void SetState(Str name) { m_state = std::move(name); }

  // message + "\nStateMachine: " + machine + "\nState: " + state +
  // "\nInnerException: " + inner text.
  std::string ToString() const override;
  const char* TypeName() const override { return "KovantStateMachineException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<KovantStateMachineException>(*this);
  }

private:
  Str m_stateMachine;
  Str m_state;
};

// A data file of another data version than the one required.
class WrongVersionException : public KovantException {
public:
  explicit WrongVersionException(Where where = Where::current());
  WrongVersionException(Str message, Ptr<VersionData> provided, Ptr<VersionData> required,
                        Where where = Where::current());
  WrongVersionException(Str message, Ptr<VersionData> provided, Ptr<VersionData> required,
                        std::shared_ptr<const platform::Exception> inner, Where where = Where::current());

  const Ptr<VersionData>& providedVersion() const { return m_provided; }
  void SetprovidedVersion(Ptr<VersionData> v) { m_provided = std::move(v); }
  const Ptr<VersionData>& requiredVersion() const { return m_required; }
  void SetrequiredVersion(Ptr<VersionData> v) { m_required = std::move(v); }

  // message + "\n\nRequiredVersion: [" + required + "] CurrentVersion: [" +
  // provided + "]".
  std::string ToString() const override;
  const char* TypeName() const override { return "WrongVersionException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<WrongVersionException>(*this);
  }

private:
  Ptr<VersionData> m_provided;
  Ptr<VersionData> m_required;
};

// Renders an error and its chain of inner errors as one text.
class PrintException {
public:
  // e's ToString() (use_ToString) or message, then for each inner error down
  // the chain "\n -> " and its ToString() or message, chosen the same way.
  static std::string Print(const platform::Exception& e, bool use_ToString);
};
