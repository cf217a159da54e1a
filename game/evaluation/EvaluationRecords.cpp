/*
 * Turns evaluation records into one-line summaries, padded text, semicolon-separated CSV and XML.
 * A session holds cases and a case holds events, but the session's text and CSV list only the case
 * names; event rows come from the case's own ToText and ToCSV. Text and CSV skip null entries in
 * these lists. XML takes another path, through the type registry, which the Describe methods fill
 * once, on first use. New events and sessions are stamped with the local clock time.
 */
#include "game/evaluation/EvaluationRecords.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/WallClock.h"
#include "platform/core/XmlObjectSerializer.h"

namespace Evaluation {

namespace {

// Ticks between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Appends text and fills with blanks up to width characters (code points).
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  std::size_t length = 0;
  // Counts UTF-8 lead bytes by skipping continuation bytes, which have the bit form 10xxxxxx.
  // "Fälle" takes 6 bytes but counts as 5, so a width of 7 adds 2 blanks.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++length;
  // Longer text is kept whole and pushes the later columns to the right. The test also keeps the
  // unsigned subtraction from wrapping round to a huge count.
  if (length < width) out.append(width - length, ' ');
}

// Goes through the registration first, so the XML methods cannot look up a type before the module
// has been added.
const platform::TypeRegistry& Types() {
  EnsureTypesRegistered();
  return platform::TypeRegistry::Global();
}

}  // namespace

// Stores the local clock reading in the ticks and the UTC offset beside it, so the formatters can
// print the ticks without any conversion.
platform::DateTime LocalNow() {
  const auto now = platform::WallClock::Now();
  // Counts 100-nanosecond steps since 1970; finer precision is cut off.
  const std::int64_t ticks =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
          now.time_since_epoch())
          .count();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC and includes daylight saving time: 7200 becomes 120
  // minutes, and -12600 becomes -210.
  const auto offsetMinutes = static_cast<std::int16_t>(local.tm_gmtoff / 60);
  platform::DateTime result;
  // The offset is widened to 64 bits before multiplying, because two hours already come to
  // 72,000,000,000 ticks, too many for 32 bits.
  result.ticks = kUnixEpochTicks + ticks + std::int64_t{offsetMinutes} * 60 * platform::DateTime::kTicksPerSecond;
  result.kind = platform::DateTimeKind::Local;
  result.offsetMinutes = offsetMinutes;
  return result;
}

// Puts the month before the day, with a 24-hour clock, and drops the fraction of a second: 5 March
// 2024, 14:07:09 gives "03/05/2024 14:07:09".
std::string FormatDate(const platform::DateTime& value) {
  int year, month, day, hour, minute, second;
  std::int64_t fraction;
  value.ToParts(year, month, day, hour, minute, second, fraction);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
  return buffer;
}

std::string FormatShortTime(const platform::DateTime& value) {
  // Hours and minutes of the clock time, straight from the ticks of the day.
  const std::int64_t minutes = value.ticks % platform::DateTime::kTicksPerDay / (60 * platform::DateTime::kTicksPerSecond);
  // For 14:07 minutes is 847: 847 / 600 = 1, 847 / 60 % 10 = 4, then 847 % 60 = 7 splits into 0
  // and 7. Seconds are cut off, not rounded. The remainder of the day keeps minutes below 1440, so
  // five characters suffice.
  const char text[5] = {static_cast<char>('0' + minutes / 600), static_cast<char>('0' + minutes / 60 % 10), ':',
                        static_cast<char>('0' + minutes % 60 / 10), static_cast<char>('0' + minutes % 10)};
  // The array has no terminating zero, so the length must be passed.
  return std::string(text, 5);
}

// Quotes a value only if it contains the separator, a quote or a line break, and doubles inner
// quotes: a;b"c becomes "a;b""c". Null has to be turned into text by the caller, which is why the
// callers go through TextOf.
std::string CsvValue(std::string_view value) {
  if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// ---- CaseEvent -------------------------------------------------------------

CaseEvent::CaseEvent() : m_realTime(LocalNow()) {}

std::string CaseEvent::ToString() const {
  std::string line;
  AppendLine(line);
  return line;
}

// Appends to the caller's string, so Case::ToText can build all its rows in one buffer. If every
// value fits its column, the row is 276 characters long: 272 for the five columns and 4 for the
// blanks between them. The last column is padded as well, so rows usually end in blanks.
void CaseEvent::AppendLine(std::string& line) const {
  AppendPadded(line, platform::num::FormatInt(m_ts), 7);
  line += ' ';
  AppendPadded(line, FormatShortTime(m_realTime), 15);
  line += ' ';
  AppendPadded(line, platform::TextOf(m_caseName), 30);
  line += ' ';
  AppendPadded(line, platform::TextOf(m_eventID), 20);
  line += ' ';
  AppendPadded(line, platform::TextOf(m_text), 200);
}

std::string CaseEvent::ToCSV() const {
  std::string line;
  AppendCsv(line);
  return line;
}

// Writes a semicolon after each value, the last one included, so a row has five values and ends in
// a separator. The number and the HH:MM time bypass CsvValue because they cannot contain a
// character that needs quoting.
void CaseEvent::AppendCsv(std::string& line) const {
  line += platform::num::FormatInt(m_ts);
  line += ';';
  line += FormatShortTime(m_realTime);
  line += ';';
  for (const Str* value : {&m_caseName, &m_eventID, &m_text}) {
    line += CsvValue(platform::TextOf(*value));
    line += ';';
  }
}

void CaseEvent::Describe(platform::TypeModule& m) {
  using Labels = const std::vector<Str>& (CaseEvent::*)() const;
  // The cast on Label names the exact const getter signature, so the right function is chosen even
  // where the name has overloads. Case and Session do the same for their lists.
  m.Class<CaseEvent>("CaseEvent")
      .Namespace(kEvaluationNamespace)
      .Property("ID", &CaseEvent::ID, &CaseEvent::SetID)
      .Property("EventID", &CaseEvent::EventID, &CaseEvent::SetEventID)
      .Property("TS", &CaseEvent::TS, &CaseEvent::SetTS)
      .Property("RealTime", &CaseEvent::RealTime, &CaseEvent::SetRealTime)
      .Property("DataID", &CaseEvent::DataID, &CaseEvent::SetDataID)
      .Property("CaseName", &CaseEvent::CaseName, &CaseEvent::SetCaseName)
      .Property("Text", &CaseEvent::Text, &CaseEvent::SetText)
      .Property("Label", static_cast<Labels>(&CaseEvent::Label), &CaseEvent::SetLabel);
}

// ---- Case ------------------------------------------------------------------

std::string Case::ToString() const {
  // Counts all entries of the list, including null ones, so the number can be higher than the rows
  // that ToText and ToCSV print.
  return platform::Concat("Case ", m_name, " (", m_fileName, ", ", platform::num::FormatUInt(m_events.size()),
                          " events)");
}

std::string Case::ToText() const {
  std::string out = platform::Concat("Name: ", m_name, "\nMedicalData: ", m_medDataVersion, "\nEvents: \n");
  for (const auto& event : m_events) {
    if (!event) continue;
    out += "  ";
    event->AppendLine(out);
    out += '\n';
  }
  // Tested for null and empty first, which makes the dereference valid and avoids a blank line at
  // the end.
  if (!platform::IsNullOrEmpty(m_customText)) out += *m_customText + "\n";
  return out;
}

std::string Case::ToCSV() const {
  std::string out = platform::Concat("Name;", CsvValue(platform::TextOf(m_name)), "\nMedicalData;",
                                     CsvValue(platform::TextOf(m_medDataVersion)), "\nEvents: \n");
  for (const auto& event : m_events) {
    if (!event) continue;
    event->AppendCsv(out);
    out += '\n';
  }
  // The custom text forms a single quoted cell without a label in front, unlike the Name and
  // MedicalData rows.
  if (!platform::IsNullOrEmpty(m_customText)) out += CsvValue(*m_customText) + "\n";
  return out;
}

void Case::Describe(platform::TypeModule& m) {
  using Events = const std::vector<Ptr<CaseEvent>>& (Case::*)() const;
  m.Class<Case>("Case")
      .Namespace(kEvaluationNamespace)
      .Property("ID", &Case::ID, &Case::SetID)
      .Property("Name", &Case::Name, &Case::SetName)
      .Property("FileName", &Case::FileName, &Case::SetFileName)
      .Property("CustomText", &Case::CustomText, &Case::SetCustomText)
      .Property("Events", static_cast<Events>(&Case::Events), &Case::SetEvents)
      .Property("MedDataVersion", &Case::MedDataVersion, &Case::SetMedDataVersion);
}

// ---- Session ---------------------------------------------------------------

Session::Session() : m_startDate(LocalNow()), m_endDate(m_startDate) {}

// A new session takes its end date from its start date, so until the end is set the same time is
// printed twice.
std::string Session::ToString() const {
  return platform::Concat("Session ", m_scenario, " (", FormatDate(m_startDate), " - ", FormatDate(m_endDate),
                          ", ", platform::num::FormatUInt(m_cases.size()), " cases)");
}

std::string Session::ToText() const {
  std::string out = platform::Concat("Szenario: ", m_scenario, "\nStart: ", FormatDate(m_startDate),
                                     "\nEnde: ", FormatDate(m_endDate), "\nSpieler: ", m_userName, "\nHost: ", m_host,
                                     "\nKOVANT Version: ", m_gameVersion, "\nFälle: \n");
  for (const auto& c : m_cases)
    if (c) out += platform::Concat(" - ", c->Name(), "\n");
  // A blank line separates the cases from the custom text. It is written even when that text is
  // missing, and no line break follows the text.
  out += '\n';
  out += platform::TextOf(m_customText);
  return out;
}

// Keeps the order of rows of ToText, with a semicolon between label and value. The dates are
// written unquoted since they consist of digits, slashes, colons and a blank.
std::string Session::ToCSV() const {
  std::string out = platform::Concat(
      "Szenario;", CsvValue(platform::TextOf(m_scenario)), "\nStart;", FormatDate(m_startDate), "\nEnde;",
      FormatDate(m_endDate), "\nSpieler;", CsvValue(platform::TextOf(m_userName)), "\nHost;",
      CsvValue(platform::TextOf(m_host)), "\nKOVANT Version;", CsvValue(platform::TextOf(m_gameVersion)),
      "\nFälle: \n");
  for (const auto& c : m_cases)
    if (c) out += CsvValue(platform::TextOf(c->Name())) + "\n";
  out += '\n';
  out += CsvValue(platform::TextOf(m_customText));
  return out;
}

// Passes the type of Ptr<Session> and the address of a handle, just as FromXml does, so writing
// and reading start from the same root type.
std::string Session::ToXml() const {
  // A handle that owns nothing: the writer only reads through it.
  const Ptr<Session> self(Ptr<Session>(), const_cast<Session*>(this));
  return platform::XmlObjectSerializer::Write(Types(), Types().TypeOf<Ptr<Session>>(), &self);
}

Ptr<Session> Session::FromXml(std::string_view text) {
  // Starts out null and is filled by the reader through its address; if the reader stores nothing,
  // the caller receives null.
  Ptr<Session> out;
  platform::XmlObjectSerializer::ReadText(Types(), Types().TypeOf<Ptr<Session>>(), text, &out);
  return out;
}

void Session::Describe(platform::TypeModule& m) {
  using Cases = const std::vector<Ptr<Case>>& (Session::*)() const;
  m.Class<Session>("Session")
      .Namespace(kEvaluationNamespace)
      .Property("ID", &Session::ID, &Session::SetID)
      .Property("StartDate", &Session::StartDate, &Session::SetStartDate)
      .Property("EndDate", &Session::EndDate, &Session::SetEndDate)
      .Property("UserName", &Session::UserName, &Session::SetUserName)
      .Property("Host", &Session::Host, &Session::SetHost)
      .Property("Scenario", &Session::Scenario, &Session::SetScenario)
      .Property("CustomText", &Session::CustomText, &Session::SetCustomText)
      .Property("GameVersion", &Session::GameVersion, &Session::SetGameVersion)
      .Property("Cases", static_cast<Cases>(&Session::Cases), &Session::SetCases);
}

void RegisterTypes(platform::TypeModule& m) {
  CaseEvent::Describe(m);
  Case::Describe(m);
  Session::Describe(m);
}

// May be called any number of times and from several threads: one caller adds the module while the
// others wait for it to finish. Should AddModule throw, the flag stays unset and the next call
// tries again.
void EnsureTypesRegistered() {
  static std::once_flag once;
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("game_evaluation", &RegisterTypes); });
}

}  // namespace Evaluation
