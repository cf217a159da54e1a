#pragma once

// Entries of the game data: patient genders and names, trivia questions, case
// help entries and two text records.

#include <string>
#include <vector>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// Gender of a patient (stored by name).
enum class Genders { Random = 0, Male = 1, Female = 2 };

// An entry of the patient name pool ("Names.xml", a list of these) and of
// the game data's name list. Plain properties.
class PatientNameData : public platform::Reflectable {
public:
  PatientNameData() = default;
  ~PatientNameData() override = default;

  const Str& GUID() const { return m_guid; }
  void SetGUID(Str value) { m_guid = std::move(value); }
  Genders Gender() const { return m_gender; }
  void SetGender(Genders value) { m_gender = value; }
  const Str& FirstName() const { return m_firstName; }
  void SetFirstName(Str value) { m_firstName = std::move(value); }
  const Str& LastName() const { return m_lastName; }
  void SetLastName(Str value) { m_lastName = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_guid;
  Genders m_gender = Genders::Random;
  Str m_firstName;
  Str m_lastName;
};

// A trivia question. Plain properties. The trivia quest offers only
// questions with at least one answer and a non-empty CorrectAnswer.
class Trivia : public platform::Reflectable, public virtual IIdentifier {
public:
  Trivia() = default;
  ~Trivia() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  const Str& Question() const { return m_question; }
  void SetQuestion(Str value) { m_question = std::move(value); }
  // The answers offered.
  const std::vector<Str>& Answers() const { return m_answers; }
  std::vector<Str>& Answers() { return m_answers; }
  void SetAnswers(std::vector<Str> value) { m_answers = std::move(value); }
  const Str& CorrectAnswer() const { return m_correctAnswer; }
  void SetCorrectAnswer(Str value) { m_correctAnswer = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_question;
  std::vector<Str> m_answers;
  Str m_correctAnswer;
};

// The help entry of one case. Plain properties.
class CaseHelpEntry : public platform::Reflectable, public virtual IIdentifier, public virtual IKeywords {
public:
  CaseHelpEntry() = default;
  ~CaseHelpEntry() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  // Title of the entry.
  const Str& Name() const { return m_name; }
  void SetName(Str value) { m_name = std::move(value); }
  const KeywordList& Keywords() const override { return m_keywords; }
  void SetKeywords(KeywordList value) override { m_keywords = std::move(value); }
  const Str& SymptomsText() const { return m_symptomsText; }
  void SetSymptomsText(Str value) { m_symptomsText = std::move(value); }
  const Str& DiagnosisText() const { return m_diagnosisText; }
  void SetDiagnosisText(Str value) { m_diagnosisText = std::move(value); }
  const Str& TreatmentText() const { return m_treatmentText; }
  void SetTreatmentText(Str value) { m_treatmentText = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_name;
  KeywordList m_keywords{std::vector<Str>{}};
  Str m_symptomsText;
  Str m_diagnosisText;
  Str m_treatmentText;
};

// One change-notified text; nothing refers to it.
class StringWrapper : public NotifyingRecord {
public:
  StringWrapper() = default;
  ~StringWrapper() override = default;
  const Str& Value() const { return m_value; }
  void SetValue(Str value) { SetAndNotify(m_value, std::move(value), "Value"); }
  // Value.
  const Str& ToString() const { return m_value; }
  static void Describe(platform::TypeModule& m);

private:
  Str m_value;
};

// One change-notified name; nothing refers to it.
class Testttt : public NotifyingRecord {
public:
  Testttt() = default;
  ~Testttt() override = default;
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  static void Describe(platform::TypeModule& m);

private:
  Str m_name;
};
