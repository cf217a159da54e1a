#pragma once

// The expression records of transitions and states: conditions over the
// patient's values and entry scripts.

#include <functional>
#include <memory>
#include <string>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/Expression.h"

class CaseData;

// An expression condition of a transition.
class ICondition {
public:
  using LogCallback = std::function<void(const std::string&)>;
  virtual ~ICondition() = default;
  // Log hook handed to the expression on every Check; may be empty.
  virtual const LogCallback& Logging() const = 0;
  virtual void SetLogging(LogCallback logging) = 0;
  // Whether the condition holds for the case.
  virtual bool Check(const Ptr<CaseData>& source) = 0;
};

// A record whose script text and editor description the case editor sets
// together.
class IQSLGUI {
public:
  virtual ~IQSLGUI() = default;
  // Sets Code, then GUI_Info.
  virtual void Set_QSL_Code(Str code, Str guiInfo) = 0;
  virtual const Str& Get_GUI_Info() const = 0;
};

// An expression condition over the patient's values: a bare name is the
// patient value of that id (a single for a numeric value, a text for a
// text value), only the expression's own builtins can be called, and "@"
// means nothing. Change-notified; the evaluator and Logging are not stored.
class KalqCondition : public NotifyingRecord,
                      public virtual ICondition,
                      public virtual IQSLGUI,
                      public virtual IIdentifier {
public:
  KalqCondition() = default;
  ~KalqCondition() override = default;

  // The expression text.
  const Str& Code() const { return m_code; }
  void SetCode(Str value) { SetAndNotify(m_code, std::move(value), "Code"); }
  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const LogCallback& Logging() const override { return m_logging; }
  void SetLogging(LogCallback logging) override { m_logging = std::move(logging); }
  // Editor description.
  const Str& GUI_Info() const { return m_guiInfo; }
  void SetGUI_Info(Str value) { SetAndNotify(m_guiInfo, std::move(value), "GUI_Info"); }

  // Evaluates Code against the case's patient values (the text is set anew
  // on every call). A name the patient lacks is null, or with Logging set
  // fails with QSLException "Could not evalute parameter: " + name; a call
  // of another function than the builtins fails with the expression's
  // "Unknow QScript command: " error (both texts spelled so, byte for byte); a result that is not a truth value
  // fails with QSLException. Nothing is caught. A case without patient has
  // no values.
  bool Check(const Ptr<CaseData>& source) override;
  void Set_QSL_Code(Str code, Str guiInfo) override;
  const Str& Get_GUI_Info() const override { return m_guiInfo; }
  // Code.
  const Str& ToString() const { return m_code; }

  static void Describe(platform::TypeModule& m);

private:
  Expression m_expression;
  Str m_code;
  Str m_id;
  LogCallback m_logging;
  Str m_guiInfo;
};

// A script run through the patient's interpreter when the owning state is
// entered, before the state's own script. Change-notified; Logging is a
// public field that the game never sets.
class KalqModifier : public NotifyingRecord, public virtual IQSLGUI, public virtual IIdentifier {
public:
  std::function<void(const std::string&)> Logging;

  KalqModifier() = default;
  ~KalqModifier() override = default;

  const Str& Code() const { return m_code; }
  void SetCode(Str value) { SetAndNotify(m_code, std::move(value), "Code"); }
  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const Str& GUI_Info() const { return m_guiInfo; }
  void SetGUI_Info(Str value) { SetAndNotify(m_guiInfo, std::move(value), "GUI_Info"); }

  void Set_QSL_Code(Str code, Str guiInfo) override;
  const Str& Get_GUI_Info() const override { return m_guiInfo; }

  static void Describe(platform::TypeModule& m);

private:
  Str m_code;
  Str m_id;
  Str m_guiInfo;
};
