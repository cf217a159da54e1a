/*
 * Evaluates a transition's condition against the patient's values and registers the two expression
 * records. Check hands its text and log hook to the expression, which asks a small adapter for
 * values by id while it runs; the adapter forwards each request to the patient.
 */
#include "casedata/records/KalqRecords.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "scripting/qsl/Value.h"

namespace {

// The patient's values as the expression's case mode asks for them.
class PatientValues final : public qsl::ICaseValues {
public:
  explicit PatientValues(const PatientData* patient) : m_patient(patient) {}
  bool TryGetValue(std::string_view id, qsl::Value& out) const override {
    // Without a patient this reports every id as not found and never touches the pointer.
    return m_patient && m_patient->TryGetMedData(id, out);
  }

private:
  // Borrowed, not owned: the adapter is a local of one Check call and must not outlive the
  // patient.
  const PatientData* m_patient;
};

}  // namespace

bool KalqCondition::Check(const Ptr<CaseData>& source) {
  m_expression.SetExpr(platform::TextOf(m_code));
  // The hook is copied over on each call, like the text, so SetCode and SetLogging need not touch
  // the expression.
  m_expression.Logging = m_logging;
  const PatientValues values(source ? source->Patient().get() : nullptr);
  const qsl::Value result = m_expression.Evaluate(values);
  // There is no conversion to a truth value: a numeric 1 throws just as null does. AsBool is
  // reached only for a Boolean.
  if (result.Kind() != qsl::ValueKind::Boolean)
    throw QSLException(platform::Concat("The condition did not yield a truth value but ",
                                        result.IsNull() ? "null" : qsl::TypeWord(result.Kind())),
                       m_code);
  return result.AsBool();
}

void KalqCondition::Set_QSL_Code(Str code, Str guiInfo) {
  // Each setter reports its own change, and GUI_Info still holds the old description while Code is
  // being written.
  SetCode(std::move(code));
  SetGUI_Info(std::move(guiInfo));
}

void KalqCondition::Describe(platform::TypeModule& m) {
  // Sits in the ".Conditions" sub-namespace, unlike KalqModifier. Logging is a callback and is not
  // registered.
  m.Class<KalqCondition>("KalqCondition")
      .Namespace(std::string(casedata_base::kDataNamespace) + ".Conditions")
      .Property("Code", &KalqCondition::Code, &KalqCondition::SetCode)
      .Property("ID", &KalqCondition::ID, &KalqCondition::SetID)
      .Property("GUI_Info", &KalqCondition::GUI_Info, &KalqCondition::SetGUI_Info);
}

void KalqModifier::Set_QSL_Code(Str code, Str guiInfo) {
  SetCode(std::move(code));
  SetGUI_Info(std::move(guiInfo));
}

void KalqModifier::Describe(platform::TypeModule& m) {
  m.Class<KalqModifier>("KalqModifier")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Code", &KalqModifier::Code, &KalqModifier::SetCode)
      .Property("ID", &KalqModifier::ID, &KalqModifier::SetID)
      .Property("GUI_Info", &KalqModifier::GUI_Info, &KalqModifier::SetGUI_Info);
}
