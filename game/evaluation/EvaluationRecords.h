#pragma once

// The evaluation records of a scenario run (session, patients, events) and
// their date and CSV forms.

#include <cstdint>
#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "platform/core/DateTime.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

// The evaluation records of one scenario run: what the player did with each
// patient, kept for a teacher's review. Plain data without engine services;
// the logger fills them and writes their XML form beside the two reports
// (EvaluationText).
namespace Evaluation {

// A record that carries an id of its own.
class ILogging {
public:
  virtual ~ILogging() = default;
  virtual const Str& ID() const = 0;
  virtual void SetID(Str value) = 0;
};

// A record with a semicolon-separated form.
class ICSV {
public:
  virtual ~ICSV() = default;
  virtual std::string ToCSV() const = 0;
};

// One noteworthy step of one patient ("Spawn", "AssignToRoom", "Anamnesis",
// "PerformAction", "Transfer", "Dead", "Diagnosis").
class CaseEvent : public platform::Reflectable, public ILogging, public ICSV {
public:
  // RealTime is the wall clock's local time now; Label is empty.
  CaseEvent();
  ~CaseEvent() override = default;

  // The time-line line: TS, the short time of RealTime, CaseName, EventID
  // and Text, left-aligned in columns of 7, 15, 30, 20 and 200 characters
  // separated by one blank; a longer value is not cut and pushes the rest.
  virtual std::string ToString() const;
  const Str& ID() const override { return m_id; }
  void SetID(Str value) override { m_id = std::move(value); }
  // The same five values, each followed by ";" (quoted where a value holds
  // ";", a double quote or a line break).
  std::string ToCSV() const override;
  const std::vector<Str>& Label() const { return m_label; }
  std::vector<Str>& Label() { return m_label; }
  void SetLabel(std::vector<Str> value) { m_label = std::move(value); }
  // The same as ToString.
  std::string ToText() const { return ToString(); }
  // Append the time-line line or the CSV line to out (what the reports use).
  void AppendLine(std::string& out) const;
  void AppendCsv(std::string& out) const;

  const Str& EventID() const { return m_eventID; }
  void SetEventID(Str value) { m_eventID = std::move(value); }
  // Game time of the event in whole game seconds.
  std::int32_t TS() const { return m_ts; }
  void SetTS(std::int32_t value) { m_ts = value; }
  const platform::DateTime& RealTime() const { return m_realTime; }
  void SetRealTime(platform::DateTime value) { m_realTime = value; }
  const Str& DataID() const { return m_dataID; }
  void SetDataID(Str value) { m_dataID = std::move(value); }
  const Str& CaseName() const { return m_caseName; }
  void SetCaseName(Str value) { m_caseName = std::move(value); }
  const Str& Text() const { return m_text; }
  void SetText(Str value) { m_text = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_eventID;
  std::int32_t m_ts = 0;
  platform::DateTime m_realTime;
  Str m_dataID;
  Str m_caseName;
  Str m_text;
  std::vector<Str> m_label;
};

// One patient of the run and its events, in the order recorded.
class Case : public platform::Reflectable, public ILogging, public ICSV {
public:
  Case() = default;
  ~Case() override = default;

  // A one-line form for debugging output; no report uses it.
  virtual std::string ToString() const;
  const Str& ID() const override { return m_id; }
  void SetID(Str value) override { m_id = std::move(value); }
  // "Name;", "MedicalData;", "Events: " lines, one CSV line per event, then
  // CustomText when not empty.
  std::string ToCSV() const override;
  const std::vector<Ptr<CaseEvent>>& Events() const { return m_events; }
  std::vector<Ptr<CaseEvent>>& Events() { return m_events; }
  void SetEvents(std::vector<Ptr<CaseEvent>> value) { m_events = std::move(value); }
  // The case block of the text report: "Name: ", "MedicalData: ",
  // "Events: " lines, each event's line indented by two blanks, then
  // CustomText when not empty.
  std::string ToText() const;

  const Str& Name() const { return m_name; }
  void SetName(Str value) { m_name = std::move(value); }
  const Str& FileName() const { return m_fileName; }
  void SetFileName(Str value) { m_fileName = std::move(value); }
  const Str& CustomText() const { return m_customText; }
  void SetCustomText(Str value) { m_customText = std::move(value); }
  const Str& MedDataVersion() const { return m_medDataVersion; }
  void SetMedDataVersion(Str value) { m_medDataVersion = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_name;
  Str m_fileName;
  Str m_customText;
  std::vector<Ptr<CaseEvent>> m_events;
  Str m_medDataVersion;
};

// One scenario run: its head data and its patients in spawn order.
class Session : public platform::Reflectable, public ILogging, public ICSV {
public:
  // StartDate and EndDate are the wall clock's local time now.
  Session();
  ~Session() override = default;

  // A one-line form for debugging output; no report uses it.
  virtual std::string ToString() const;
  const Str& ID() const override { return m_id; }
  void SetID(Str value) override { m_id = std::move(value); }
  // The head block of the CSV report.
  std::string ToCSV() const override;
  const std::vector<Ptr<Case>>& Cases() const { return m_cases; }
  std::vector<Ptr<Case>>& Cases() { return m_cases; }
  void SetCases(std::vector<Ptr<Case>> value) { m_cases = std::move(value); }
  // The head block of the text report.
  std::string ToText() const;

  const platform::DateTime& StartDate() const { return m_startDate; }
  void SetStartDate(platform::DateTime value) { m_startDate = value; }
  const platform::DateTime& EndDate() const { return m_endDate; }
  void SetEndDate(platform::DateTime value) { m_endDate = value; }
  const Str& UserName() const { return m_userName; }
  void SetUserName(Str value) { m_userName = std::move(value); }
  const Str& Host() const { return m_host; }
  void SetHost(Str value) { m_host = std::move(value); }
  const Str& Scenario() const { return m_scenario; }
  void SetScenario(Str value) { m_scenario = std::move(value); }
  const Str& CustomText() const { return m_customText; }
  void SetCustomText(Str value) { m_customText = std::move(value); }
  const Str& GameVersion() const { return m_gameVersion; }
  void SetGameVersion(Str value) { m_gameVersion = std::move(value); }

  // The session's XML form (root element "Session", dates with their offset,
  // absent texts left out) and back. A text that is not such a document
  // fails with the XML reader's error (platform::XmlDocumentException).
  std::string ToXml() const;
  static Ptr<Session> FromXml(std::string_view text);

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  platform::DateTime m_startDate;
  platform::DateTime m_endDate;
  Str m_userName;
  Str m_host;
  Str m_scenario;
  Str m_customText;
  Str m_gameVersion;
  std::vector<Ptr<Case>> m_cases;
};

// The namespace of the evaluation classes in their stored names.
inline constexpr const char* kEvaluationNamespace = "BWK.Evaluation";

// Registers Session, Case and CaseEvent in m.
void RegisterTypes(platform::TypeModule& m);
// Adds this library's module to the program's registry, once.
void EnsureTypesRegistered();

// The wall clock's time now as a local date and time with the machine's
// offset from universal time.
platform::DateTime LocalNow();

// "MM/dd/yyyy HH:mm:ss", the form dates take inside the report blocks.
std::string FormatDate(const platform::DateTime& value);
// "HH:mm", the short time of an event.
std::string FormatShortTime(const platform::DateTime& value);
// A value of a CSV line: unchanged, or, when it holds ";", a double quote or
// a line break, inside double quotes with inner quotes doubled.
std::string CsvValue(std::string_view value);

}  // namespace Evaluation
