#pragma once

// Drugs of the catalogue, drug treatments, and the drug requirements of
// states and transitions.

#include <string>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionData.h"
#include "platform/core/TypeRegistry.h"

// A drug of the catalogue. Change-notified properties; Name is derived from
// Substance, Quantity, Unit and Administration and is not stored.
class Drug : public NotifyingRecord, public virtual IIdentifier {
public:
  Drug() = default;
  ~Drug() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  // Substance, " ", Quantity, " ", Unit, " ", Administration (a missing part
  // reads as empty text, so an empty drug reads as three blanks).
  std::string Name() const;
  // Stores nothing; reports "Name" when the text differs from the derived name.
  void SetName(Str value);
  // Onset time, game seconds.
  int Onset() const { return m_onset; }
  void SetOnset(int value) { SetAndNotify(m_onset, value, "Onset"); }
  // Duration of effect, game seconds; below 0 the drug acts without end.
  int Duration() const { return m_duration; }
  void SetDuration(int value) { SetAndNotify(m_duration, value, "Duration"); }
  int TimeLeft() const { return m_timeLeft; }
  void SetTimeLeft(int value) { SetAndNotify(m_timeLeft, value, "TimeLeft"); }
  // The four parts of the name report "Name" first, then themselves.
  const Str& Quantity() const { return m_quantity; }
  void SetQuantity(Str value) { SetNamePart(m_quantity, std::move(value), "Quantity"); }
  // Script text run once per dose when a medicinal treatment completes.
  const Str& QSLCode() const { return m_qslCode; }
  void SetQSLCode(Str value) { SetAndNotify(m_qslCode, std::move(value), "QSLCode"); }
  const Str& ProductName() const { return m_productName; }
  void SetProductName(Str value) { SetAndNotify(m_productName, std::move(value), "ProductName"); }
  const Str& Substance() const { return m_substance; }
  void SetSubstance(Str value) { SetNamePart(m_substance, std::move(value), "Substance"); }
  const Str& SubstanceGroup() const { return m_substanceGroup; }
  void SetSubstanceGroup(Str value) { SetAndNotify(m_substanceGroup, std::move(value), "SubstanceGroup"); }
  const Str& Unit() const { return m_unit; }
  void SetUnit(Str value) { SetNamePart(m_unit, std::move(value), "Unit"); }
  const Str& Administration() const { return m_administration; }
  void SetAdministration(Str value) { SetNamePart(m_administration, std::move(value), "Administration"); }
  int Points() const { return m_points; }
  void SetPoints(int value) { SetAndNotify(m_points, value, "Points"); }
  int Costs() const { return m_costs; }
  void SetCosts(int value) { SetAndNotify(m_costs, value, "Costs"); }
  const NotifierList<Str>& Keywords() const { return m_keywords; }
  NotifierList<Str>& Keywords() { return m_keywords; }
  void SetKeywords(NotifierList<Str> value) { SetAndNotify(m_keywords, std::move(value), "Keywords"); }

  // Name.
  std::string ToString() const { return Name(); }

  static void Describe(platform::TypeModule& m);

private:
  void SetNamePart(Str& field, Str value, std::string_view propertyName);

  Str m_id;
  int m_onset = 0;
  int m_duration = 0;
  int m_timeLeft = 0;
  Str m_quantity;
  Str m_qslCode;
  Str m_productName;
  Str m_substance;
  Str m_substanceGroup;
  Str m_unit;
  Str m_administration;
  int m_points = 0;
  int m_costs = 0;
  NotifierList<Str> m_keywords;
};

// A drug treatment: an action that gives one drug (ActionType Treatment,
// Practitioner Nurse, Amount 1). Drug is a public field.
class MedicinalTreatment : public TreatmentData {
public:
  // The drug given; a new empty drug after construction.
  Ptr<::Drug> Drug;

  MedicinalTreatment();
  ~MedicinalTreatment() override = default;

  const Str& Dosis() const { return m_dosis; }
  void SetDosis(Str value) { SetAndNotify(m_dosis, std::move(value), "Dosis"); }
  // The drug's Substance (null without a drug); not stored.
  Str Substance() const;
  const Str& SubstanceGroup() const { return m_substanceGroup; }
  void SetSubstanceGroup(Str value) { SetAndNotify(m_substanceGroup, std::move(value), "SubstanceGroup"); }
  const Str& Administration() const { return m_administration; }
  void SetAdministration(Str value) { SetAndNotify(m_administration, std::move(value), "Administration"); }
  const Str& Unit() const { return m_unit; }
  void SetUnit(Str value) { SetAndNotify(m_unit, std::move(value), "Unit"); }
  // Permitted routes: intravenous, intramuscular, subcutaneous, by mouth,
  // inhaled.
  bool Iv() const { return m_iv; }
  void SetIv(bool value) { SetAndNotify(m_iv, value, "Iv"); }
  bool Im() const { return m_im; }
  void SetIm(bool value) { SetAndNotify(m_im, value, "Im"); }
  bool Sc() const { return m_sc; }
  void SetSc(bool value) { SetAndNotify(m_sc, value, "Sc"); }
  bool Po() const { return m_po; }
  void SetPo(bool value) { SetAndNotify(m_po, value, "Po"); }
  bool Inhal() const { return m_inhal; }
  void SetInhal(bool value) { SetAndNotify(m_inhal, value, "Inhal"); }
  // Number of doses.
  int Amount() const { return m_amount; }
  void SetAmount(int value) { SetAndNotify(m_amount, value, "Amount"); }

  // True exactly when the drug's Duration is below 0 (false without a
  // drug); a stored or assigned value has no effect.
  bool RunsIndefinitely() const override;
  // The drug's Name (empty without a drug).
  std::string ToString() const override;

  static void Describe(platform::TypeModule& m);

private:
  Str m_dosis;
  Str m_substanceGroup;
  Str m_administration;
  Str m_unit;
  bool m_iv = false;
  bool m_im = false;
  bool m_sc = false;
  bool m_po = false;
  bool m_inhal = false;
  int m_amount = 1;
};

// The members of DrugCondition and DrugResult: Name, DrugID, MinAmount
// (doses required, 1), Points (100); change-notified. Not registered itself:
// each of the two registers the members as its own.
class DrugAmountRecord : public NotifyingRecord {
public:
  ~DrugAmountRecord() override = default;

  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // The drug's ID.
  const Str& DrugID() const { return m_drugID; }
  void SetDrugID(Str value) { SetAndNotify(m_drugID, std::move(value), "DrugID"); }
  // The number of doses required.
  int MinAmount() const { return m_minAmount; }
  void SetMinAmount(int value) { SetAndNotify(m_minAmount, value, "MinAmount"); }
  int Points() const { return m_points; }
  void SetPoints(int value) { SetAndNotify(m_points, value, "Points"); }

protected:
  DrugAmountRecord() = default;
  template <class T>
  static void DescribeAs(platform::TypeModule& m, const char* name);

private:
  Str m_name;
  Str m_drugID;
  int m_minAmount = 1;
  int m_points = 100;
};

// A drug requirement of a state or transition, listed in groups (a group is
// met when any of its conditions is).
class DrugCondition : public DrugAmountRecord {
public:
  DrugCondition() = default;
  ~DrugCondition() override = default;
  static void Describe(platform::TypeModule& m);
};

// A record with the members and defaults of DrugCondition; no other record
// holds one.
class DrugResult : public DrugAmountRecord {
public:
  DrugResult() = default;
  ~DrugResult() override = default;
  static void Describe(platform::TypeModule& m);
};
