/*
 * Computes what drugs and drug treatments derive instead of storing, and registers the drug
 * records with the type module. The setters of a drug's four name parts share one helper, which
 * also reports the change of the derived name. A treatment asks the drug it points to for its
 * substance, text and endless effect, so these answers follow when the drug is replaced.
 */
#include "casedata/records/Drug.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

// ---- Drug ----------------------------------------------------------------------

std::string Drug::Name() const {
  return platform::Concat(m_substance, " ", m_quantity, " ", m_unit, " ", m_administration);
}

// A null value differs from the derived name, which is always real text, so passing null reports a
// change even on an empty drug.
void Drug::SetName(Str value) {
  if (value != Str(Name())) OnPropertyChanged("Name");
}

// The field is stored before either report, so a listener that reads Name() while handling one
// gets the new text. With "A", "5", "mg" and "iv", setting Quantity to "10" turns "A 5 mg iv" into
// "A 10 mg iv" and then reports "Name" and "Quantity". An equal value reports nothing.
void Drug::SetNamePart(Str& field, Str value, std::string_view propertyName) {
  if (field == value) return;
  field = std::move(value);
  OnPropertyChanged("Name");
  OnPropertyChanged(propertyName);
}

void Drug::Describe(platform::TypeModule& m) {
  using KeywordsGetter = const NotifierList<Str>& (Drug::*)() const;
  // Keywords has a const and a non-const getter, so the cast is needed to pick one. Name goes in
  // without its setter, as its four parts are registered themselves.
  m.Class<Drug>("Drug")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &Drug::ID, &Drug::SetID)
      .Property("Name", &Drug::Name)
      .XmlIgnore()
      .NotCopied()
      .Property("Onset", &Drug::Onset, &Drug::SetOnset)
      .Property("Duration", &Drug::Duration, &Drug::SetDuration)
      .Property("TimeLeft", &Drug::TimeLeft, &Drug::SetTimeLeft)
      .Property("Quantity", &Drug::Quantity, &Drug::SetQuantity)
      .Property("QSLCode", &Drug::QSLCode, &Drug::SetQSLCode)
      .Property("ProductName", &Drug::ProductName, &Drug::SetProductName)
      .Property("Substance", &Drug::Substance, &Drug::SetSubstance)
      .Property("SubstanceGroup", &Drug::SubstanceGroup, &Drug::SetSubstanceGroup)
      .Property("Unit", &Drug::Unit, &Drug::SetUnit)
      .Property("Administration", &Drug::Administration, &Drug::SetAdministration)
      .Property("Points", &Drug::Points, &Drug::SetPoints)
      .Property("Costs", &Drug::Costs, &Drug::SetCosts)
      .Property("Keywords", static_cast<KeywordsGetter>(&Drug::Keywords), &Drug::SetKeywords);
}

// ---- MedicinalTreatment ----------------------------------------------------------

MedicinalTreatment::MedicinalTreatment() : Drug(std::make_shared<::Drug>()) { SetPractitioner(Practitioners::Nurse); }

// Drug is a public field that can be set to null, hence the test here and in the next two methods.
Str MedicinalTreatment::Substance() const { return Drug ? Drug->Substance() : Str(); }

// A Duration of -1 gives true; 0 gives false.
bool MedicinalTreatment::RunsIndefinitely() const { return Drug && Drug->Duration() < 0; }

std::string MedicinalTreatment::ToString() const { return Drug ? Drug->Name() : std::string(); }

void MedicinalTreatment::Describe(platform::TypeModule& m) {
  // SubstanceGroup, Administration and Unit are the treatment's own values, and setting them
  // leaves the drug's properties of the same names unchanged. Substance alone is read from the
  // drug.
  m.Class<MedicinalTreatment>("MedicinalTreatment")
      .Namespace(casedata_base::kDataNamespace)
      .Base<TreatmentData>()
      .Field("Drug", &MedicinalTreatment::Drug)
      .Property("Dosis", &MedicinalTreatment::Dosis, &MedicinalTreatment::SetDosis)
      .Property("Substance", &MedicinalTreatment::Substance)
      .Property("SubstanceGroup", &MedicinalTreatment::SubstanceGroup, &MedicinalTreatment::SetSubstanceGroup)
      .Property("Administration", &MedicinalTreatment::Administration, &MedicinalTreatment::SetAdministration)
      .Property("Unit", &MedicinalTreatment::Unit, &MedicinalTreatment::SetUnit)
      .Property("Iv", &MedicinalTreatment::Iv, &MedicinalTreatment::SetIv)
      .Property("Im", &MedicinalTreatment::Im, &MedicinalTreatment::SetIm)
      .Property("Sc", &MedicinalTreatment::Sc, &MedicinalTreatment::SetSc)
      .Property("Po", &MedicinalTreatment::Po, &MedicinalTreatment::SetPo)
      .Property("Inhal", &MedicinalTreatment::Inhal, &MedicinalTreatment::SetInhal)
      .Property("Amount", &MedicinalTreatment::Amount, &MedicinalTreatment::SetAmount)
      // The override counts at this level: written after this level's own
      // members. The value read is stored in the base and has no effect.
      .Property("RunsIndefinitely", &MedicinalTreatment::RunsIndefinitely, &ActionData::SetRunsIndefinitely);
}

// ---- DrugCondition, DrugResult ---------------------------------------------------

template <class T>
void DrugAmountRecord::DescribeAs(platform::TypeModule& m, const char* name) {
  m.Class<T>(name)
      .Namespace(casedata_base::kDataNamespace)
      .Property("Name", &T::Name, &T::SetName)
      .Property("DrugID", &T::DrugID, &T::SetDrugID)
      .Property("MinAmount", &T::MinAmount, &T::SetMinAmount)
      .Property("Points", &T::Points, &T::SetPoints);
}

// The template body is defined in this source file, so a call for another record type has to be
// made here too, or it will not link.
void DrugCondition::Describe(platform::TypeModule& m) { DescribeAs<DrugCondition>(m, "DrugCondition"); }

void DrugResult::Describe(platform::TypeModule& m) { DescribeAs<DrugResult>(m, "DrugResult"); }
