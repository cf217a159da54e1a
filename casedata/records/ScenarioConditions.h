#pragma once

// The scenario conditions (SC_): countdowns, states of one patient or of
// many, authored scripts.

#include <optional>
#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/ScenarioConditionData.h"
#include "platform/core/TypeRegistry.h"

// The nine conditions of a scenario's condition/action tree. Plain
// properties, stored after Processed in the order declared here. Texts are
// inserted into the scripts unchanged, without escaping (a null text inserts
// nothing); numbers in decimal, flags as "true"/"false". The host functions
// and "@" object calls the scripts name are the game core's.

// Always true: "true".
class SC_None : public ScenarioConditionData {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// A countdown: false on the first Seconds evaluations of the same cached
// script, true on the next one (the script keeps "c" between runs).
class SC_WaitFor : public ScenarioConditionData {
public:
  int Seconds() const { return m_seconds; }
  void SetSeconds(int value) { m_seconds = value; }

  std::string Info() const override;
  std::string CodeText() override;
  // Seconds is 0 or more.
  bool Valid() const override;
  // A negative Seconds becomes 0.
  void Check() override;
  static void Describe(platform::TypeModule& m);

private:
  int m_seconds = 0;
};

// The shared part of the conditions on one patient: the patient's id, and
// Valid when it is neither null nor empty. Not a class of the files: each
// condition is stored under its own name, PatientID after Processed.
class PatientCondition : public ScenarioConditionData {
public:
  const Str& PatientID() const { return m_patientID; }
  void SetPatientID(Str value) { m_patientID = std::move(value); }
  bool Valid() const override;

private:
  Str m_patientID;
};

// The patient with the id waits to be admitted.
class SC_PatientToAdmit : public PatientCondition {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// The patient with the id needs resuscitation.
class SC_PatientNeedsReanimation : public PatientCondition {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// The patient with the id has finished (optionally: alive, treated right).
class SC_PatientCompleted : public PatientCondition {
public:
  bool CheckIfCorrectTreatment() const { return m_checkIfCorrectTreatment; }
  void SetCheckIfCorrectTreatment(bool value) { m_checkIfCorrectTreatment = value; }
  bool CheckIfAlive() const { return m_checkIfAlive; }
  void SetCheckIfAlive(bool value) { m_checkIfAlive = value; }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  bool m_checkIfCorrectTreatment = false;
  bool m_checkIfAlive = false;
};

// Every patient of the list has finished. The two flags are stored; the
// script does not use them.
class SC_PatientsCompleted : public ScenarioConditionData {
public:
  const std::vector<Str>& PatientIDs() const { return m_patientIDs; }
  std::vector<Str>& PatientIDs() { return m_patientIDs; }
  void SetPatientIDs(std::vector<Str> value) { m_patientIDs = std::move(value); }
  bool CheckIfCorrectTreatment() const { return m_checkIfCorrectTreatment; }
  void SetCheckIfCorrectTreatment(bool value) { m_checkIfCorrectTreatment = value; }
  bool CheckIfAlive() const { return m_checkIfAlive; }
  void SetCheckIfAlive(bool value) { m_checkIfAlive = value; }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  std::vector<Str> m_patientIDs;
  bool m_checkIfCorrectTreatment = false;
  bool m_checkIfAlive = false;
};

// Exactly Number patients have finished (not more); by default the stress
// manager's filler patients ("StressManager_" in their entry) do not count.
// Test is stored (xsi:nil while it has no value) and used by nothing.
class SC_PatientsCompletedCounter : public ScenarioConditionData {
public:
  int Number() const { return m_number; }
  void SetNumber(int value) { m_number = value; }
  const std::optional<bool>& Test() const { return m_test; }
  void SetTest(std::optional<bool> value) { m_test = value; }
  bool IgnoreStressManager() const { return m_ignoreStressManager; }
  void SetIgnoreStressManager(bool value) { m_ignoreStressManager = value; }

  std::string Info() const override;
  std::string CodeText() override;
  // Number is 0 or more.
  bool Valid() const override;
  static void Describe(platform::TypeModule& m);

private:
  int m_number = 0;
  std::optional<bool> m_test;
  bool m_ignoreStressManager = true;
};

// The patient with the id is ready.
class SC_PatientActive : public PatientCondition {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// An authored condition script, used unchanged.
class SC_QSL : public ScenarioConditionData {
public:
  const Str& Condition() const { return m_condition; }
  void SetCondition(Str value) { m_condition = std::move(value); }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_condition;
};
