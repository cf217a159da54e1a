/*
 * Sets a new patient state's defaults, looks up its help texts and registers its members by name
 * with the type module. The constructor goes through the class's own setters, while the help text
 * getters read straight from the general text dictionary. The registration pairs getters with
 * those same setters, so a value written through a registered property takes the same path as one
 * set from code.
 */
#include "casedata/records/StateData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/TypeModule.h"

// The members, including the transition collection bound to this state, are already built when the
// body runs. What the body leaves out keeps its initial value: ID, EKG_Image and QSLCode are null
// texts, and Resuscitation is a null pointer.
StateData::StateData() {
  SetName(std::string("Neuer Zustand"));
  SetMessage(std::make_shared<NotificationData>());
  // The leading :: is needed because the getter ExtraPoints hides the type of that name inside the
  // class.
  SetExtraPoints(std::make_shared<::ExtraPoints>());
}

// Returns a copy of the entry, so later dictionary changes don't reach the caller. A missing entry
// and an entry holding a null text both give null.
Str StateData::GetHelpTextBeginner() const {
  const Str* text = m_generalTextDictionary.Find(TextEntries::HelpTextBeginner);
  return text ? *text : Str();
}

// There is no fallback between the two kinds: a state with only a HelpTextBeginner entry gives
// null here.
Str StateData::GetHelpTextProfessional() const {
  const Str* text = m_generalTextDictionary.Find(TextEntries::HelpTextProfessional);
  return text ? *text : Str();
}

// The aliases pick one overload where a getter has a const and a non-const form; without the cast,
// the member's address would be ambiguous.
void StateData::Describe(platform::TypeModule& m) {
  using S = StateData;
  using Flags = const SerializableDictionary<std::string, bool>& (S::*)() const;
  using Texts = const NotifierList<Str>& (S::*)() const;
  using Questions_t = const NotifierList<Ptr<QuestionData>>& (S::*)() const;
  using Results_t = const Results& (S::*)() const;
  using Triggers = const NotifierList<Ptr<::Trigger>>& (S::*)() const;
  using Drugs = const NotifierList<Ptr<DrugGroup>>& (S::*)() const;
  using ImageTable = const SerializableDictionary<std::string, Str>& (S::*)() const;
  using Modifiers = const NotifierList<Ptr<::KalqModifier>>& (S::*)() const;
  using HelpTexts = const SerializableDictionary<TextEntries, Str>& (S::*)() const;
  using Children = Transitions_t& (S::*)();
  // IsEndState is registered as a plain field because it has no setter, so writing it raises no
  // change notice.
  m.Class<S>("StateData")
      .Namespace(casedata_base::kDataNamespace)
      .Field("IsEndState", &S::IsEndState)
      .Property("Name", &S::Name, &S::SetName)
      .Property("RewindToStartState", &S::RewindToStartState, &S::SetRewindToStartState)
      .Property("SubStateMachines", static_cast<Flags>(&S::SubStateMachines), &S::SetSubStateMachines)
      .Property("PossibleDiagnosis", static_cast<Texts>(&S::PossibleDiagnosis), &S::SetPossibleDiagnosis)
      .Property("ID", &S::ID, &S::SetID)
      .Property("Questions", static_cast<Questions_t>(&S::Questions), &S::SetQuestions)
      .Property("Examinations", static_cast<Results_t>(&S::Examinations), &S::SetExaminations)
      .Property("LabProfileResults", static_cast<Results_t>(&S::LabProfileResults), &S::SetLabProfileResults)
      .Property("LabResults", static_cast<Results_t>(&S::LabResults), &S::SetLabResults)
      .Property("Treatments", static_cast<Results_t>(&S::Treatments), &S::SetTreatments)
      .Property("MainDiagnoses", static_cast<Results_t>(&S::MainDiagnoses), &S::SetMainDiagnoses)
      .Property("DifferentialDiagnoses", static_cast<Results_t>(&S::DifferentialDiagnoses),
                &S::SetDifferentialDiagnoses)
      .Property("TransferResults", static_cast<Results_t>(&S::TransferResults), &S::SetTransferResults)
      .Property("QuestionResults", static_cast<Results_t>(&S::QuestionResults), &S::SetQuestionResults)
      .Property("Trigger", static_cast<Triggers>(&S::Trigger), &S::SetTrigger)
      .Property("RequiredMedication", static_cast<Drugs>(&S::RequiredMedication), &S::SetRequiredMedication)
      .Property("Transfers", static_cast<Texts>(&S::Transfers), &S::SetTransfers)
      .Property("Message", &S::Message, &S::SetMessage)
      .Property("EKG_Image", &S::EKG_Image, &S::SetEKG_Image)
      .Property("Images", static_cast<ImageTable>(&S::Images), &S::SetImages)
      .Property("KalqModifier", static_cast<Modifiers>(&S::KalqModifier), &S::SetKalqModifier)
      .Property("QSLCode", &S::QSLCode, &S::SetQSLCode)
      .Property("ExtraPoints", &S::ExtraPoints, &S::SetExtraPoints)
      .Property("GeneralTextDictionary", static_cast<HelpTexts>(&S::GeneralTextDictionary),
                &S::SetGeneralTextDictionary)
      .Property("Dead", &S::Dead, &S::SetDead)
      .Property("Resuscitation", &S::Resuscitation, &S::SetResuscitation)
      .Property("Consciousness", &S::Consciousness, &S::SetConsciousness)
      .Property("SkinColor", &S::SkinColor, &S::SetSkinColor)
      // Filled in place: each transition read or copied into it gets this
      // state as its StartState.
      .Property("Transitions", static_cast<Children>(&S::Transitions));
}
