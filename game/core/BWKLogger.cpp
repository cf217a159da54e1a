/*
 * Keeps the log file, the mapping of running cases to evaluation records and the session's report
 * files on one shared state. The log calls end in AppendText, which formats one HTML entry and
 * appends it to the file that Init named. Evaluation needs an order of calls: SetSession first,
 * then AddCase for a case, then Evaluate, which drops events for a case that has no record. Each
 * fifth recorded event triggers WriteEvaluation.
 */
#include "game/core/BWKLogger.h"

#include <array>

#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "game/core/EnumNames.h"
#include "game/core/GameClock.h"
#include "game/core/GameSettings.h"
#include "game/core/GlobalVariables.h"
#include "game/evaluation/EvaluationText.h"
#include "platform/core/Log.h"
#include "platform/engine/Platform.h"
#include "platform/core/FileReplace.h"
#include "platform/sdk/FileWrite.h"

namespace {

struct LoggerState {
  bool init = false;
  std::string filename;
  std::int32_t stackcounter = 0;
  Ptr<Evaluation::Session> session;
  // Keyed by shared reference: a mapped case stays alive, so a later case
  // can never take its place by reusing its address.
  std::vector<std::pair<std::shared_ptr<::Case>, Ptr<Evaluation::Case>>> case_mapping;
  // Counts recorded events across sessions; setting another session does not restart it.
  std::int32_t EventCounter = 0;
  bool appendFailureReported = false;
};

LoggerState& State() {
  static LoggerState state;
  return state;
}

// The text with &, <, > and the double quote as HTML entities.
void AppendEscaped(std::string& out, std::string_view text) {
  // Working byte by byte is sound for UTF-8, since the bytes of a multi-byte character never equal
  // these ASCII marks. Each input byte is handled once, so the & of an added entity is not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string Text(const platform::Str& s) { return s.value_or(std::string()); }

// Null means the case is not mapped, while a pointer to an empty Ptr means it was mapped without a
// record. The result points into the vector, so it must not be kept across an AddCase, which may
// reallocate.
const Ptr<Evaluation::Case>* Find(const std::shared_ptr<::Case>& runtimeCase) {
  for (const auto& [key, record] : State().case_mapping) {
    if (key == runtimeCase) return &record;
  }
  return nullptr;
}

}  // namespace

std::string LogTypeName(ELogType type) {
  // Indexed by the enum's value, so the order must follow ELogType: Patient is 7 and stands at
  // index 7. A new channel needs its name here and a larger array size.
  static constexpr std::array<const char*, 20> kNames = {
      "DevChannelA", "DevChannelB", "Log",        "Warning",       "Error",         "GUI",      "Doctor",
      "Patient",     "Nurse",       "Case",       "Anamnesis",     "GUIClick",      "GSM",      "CaseLoader",
      "KnownWarnings", "Pathfinding", "SaveGame", "LoadGame",      "FirstPersonController", "FPS"};
  return EnumValueName(kNames, static_cast<int>(type));
}

bool BWKLogger::LoggingAllowed() {
  return GameSettings::Current().EnableLogFiles && platform::engine::Platform::IsDesktopPlayer();
}

std::string BWKLogger::path() { return GameSettings::Current().Path_LogFiles + "/"; }

void BWKLogger::Init() {
  // Returning before init is set leaves the setup open, so a later call can still do it once
  // logging becomes allowed.
  if (!LoggingAllowed()) return;
  LoggerState& s = State();
  if (s.init) return;
  s.init = true;
  s.filename = "Log_" + GlobalVariables::FileDateText(Evaluation::LocalNow()) + ".html";
}

void BWKLogger::Log(std::string_view text, ELogType channel) {
  if (!State().init) Init();
  AppendText(text, channel, {});
}

void BWKLogger::Warning(std::string_view text) { Log(text, ELogType::Warning); }

void BWKLogger::Error(std::string_view text, std::string_view stack) {
  if (!State().init) Init();
  AppendText(text, ELogType::Error, stack);
}

void BWKLogger::HandleTessalLog(std::string_view message, std::string_view stack, EngineLogType type) {
  switch (type) {
    case EngineLogType::Error:
    case EngineLogType::Exception: Error(message, stack); break;
    case EngineLogType::Warning: Warning(message); break;
    case EngineLogType::Log: Log(message, ELogType::Log); break;
    case EngineLogType::Assert: break;
  }
}

void BWKLogger::AppendText(std::string_view text, ELogType channel, std::string_view stack) {
  if (!LoggingAllowed()) return;
  LoggerState& s = State();
  if (!s.init) Init();
  // Counted up before use, so the first entry gets 1. The number ties the link to its stack block:
  // hide('trace1') refers to the element with id trace1.
  const std::string n = std::to_string(++s.stackcounter);
  const std::optional<std::int32_t> now = GameClockTimeStamp();
  std::string entry;
  entry.reserve(text.size() + stack.size() + 160);
  entry += "<p class=\"";
  entry += LogTypeName(channel);
  entry += "\"><span class=\"time\">";
  // Without a clock value the time span stays empty, whereas CaseLine and Evaluate use 0 in that
  // case.
  if (now) entry += std::to_string(*now);
  entry += "</span> <a onclick=\"hide('trace";
  entry += n;
  entry += "')\">STACK</a> ";
  AppendEscaped(entry, text);
  entry += "</p>\n<pre id=\"trace";
  entry += n;
  entry += "\">";
  AppendEscaped(entry, stack);
  entry += "</pre>\n\n";
  const std::string file = path() + s.filename;
  if (const std::optional<std::string> failure = platform::sdk::AppendToFile(file, entry)) {
    if (!s.appendFailureReported) {
      // Set before the report goes out, so that a report that came back through HandleTessalLog
      // and failed to append as well would not be reported again.
      s.appendFailureReported = true;
      platform::Log::Error("Could not write the log file " + file + ": " + *failure);
    }
  }
}

std::string BWKLogger::CaseLine(const CaseData* caseData, std::string_view text) {
  std::string name, first, last;
  int created = 0;
  if (caseData != nullptr) {
    name = Text(caseData->Name());
    if (const Ptr<PatientData>& patient = caseData->Patient()) {
      first = Text(patient->FirstName());
      last = Text(patient->LastName());
    }
    created = caseData->TimeOfCreation();
  }
  // Widened to 64 bits before subtracting, so the difference cannot overflow. A time stamp of 500
  // and a creation time of 380 give 120; with no case, created stays 0 and the time stamp itself
  // is shown.
  const std::int64_t runtime = static_cast<std::int64_t>(GameClockTimeStamp().value_or(0)) - created;
  std::string line = name + " (Patient: " + first + " " + last + ")  {Runtime: " + std::to_string(runtime) + "} ";
  line += text;
  return line;
}

void BWKLogger::LogCase(const CaseData* caseData, std::string_view text, ELogType channel) {
  if (!State().init) Init();
  const std::string line = CaseLine(caseData, text);
  // Comes before AppendText, whose LoggingAllowed check holds back only the file entry.
  platform::Log::Info(LogTypeName(channel) + ": " + line);
  AppendText(line, channel, {});
}

const Ptr<Evaluation::Session>& BWKLogger::Session() { return State().session; }

// Replaces only the session; the case mapping and the counters stay until ResetStatics.
void BWKLogger::SetSession(Ptr<Evaluation::Session> session) { State().session = std::move(session); }

void BWKLogger::AddCase(const std::shared_ptr<::Case>& runtimeCase, Ptr<Evaluation::Case> evaluationCase) {
  LoggerState& s = State();
  // Without a session the case is not mapped either, so GetCase answers null for it until AddCase
  // is called again with a session open.
  if (!s.session) return;
  if (Find(runtimeCase) != nullptr) {
    platform::Log::Error("Case already exists");
    return;
  }
  // The session and the mapping share one record, which is how events added through the mapping
  // reach the session's reports. The copy must come before the move in the next statement, or the
  // session would receive an empty pointer.
  s.session->Cases().push_back(evaluationCase);
  s.case_mapping.emplace_back(runtimeCase, std::move(evaluationCase));
}

Ptr<Evaluation::Case> BWKLogger::GetCase(const std::shared_ptr<::Case>& runtimeCase) {
  const Ptr<Evaluation::Case>* found = Find(runtimeCase);
  return found != nullptr ? *found : nullptr;
}

void BWKLogger::Evaluate(const std::shared_ptr<::Case>& runtimeCase, platform::Str eventID, platform::Str dataID,
                         platform::Str text) {
  LoggerState& s = State();
  if (!LoggingAllowed() || !s.session) return;
  if (!runtimeCase) {
    platform::Log::Error("Case is not allowed to be null!");
    return;
  }
  const Ptr<Evaluation::Case>* record = Find(runtimeCase);
  // Covers both an unmapped case and one mapped to an empty record; the event is dropped silently
  // and not counted.
  if (record == nullptr || !*record) return;
  auto event = std::make_shared<Evaluation::CaseEvent>();
  event->SetCaseName((*record)->Name());
  event->SetEventID(std::move(eventID));
  event->SetDataID(std::move(dataID));
  event->SetText(std::move(text));
  event->SetTS(GameClockTimeStamp().value_or(0));
  event->SetRealTime(Evaluation::LocalNow());
  (*record)->Events().push_back(std::move(event));
  // Writes at events 5, 10, 15 and so on. The event is already in its record at this point, so the
  // files include it.
  if (++s.EventCounter % 5 == 0) {
    platform::Log::Info("Writing evaluation");
    WriteEvaluation();
  }
}

void BWKLogger::WriteEvaluation() {
  LoggerState& s = State();
  if (!LoggingAllowed() || !s.session) return;
  try {
    Evaluation::Session& session = *s.session;
    // Renewed on every write and set before the report texts are built from the session.
    session.SetEndDate(Evaluation::LocalNow());
    const std::string base =
        GlobalVariables::Instance()->UniqueFileName(GlobalVariables::FileDateText(session.StartDate()));
    const std::string folder = GameSettings::Current().Path_Evaluation + "/";
    // Our platform's line end is the line feed, so the report texts are
    // written as they are built.
    const std::array<platform::FileReplacement, 3> files = {
        platform::FileReplacement{folder + base + ".xml", session.ToXml()},
        platform::FileReplacement{folder + base + ".txt", EvaluationText::ToText(session)},
        platform::FileReplacement{folder + base + ".csv", EvaluationText::ToCSV(session)}};
    if (const std::optional<platform::FileReplaceFailure> failure =
            platform::ReplaceFiles(files, platform::MissingFolders::Create))
      platform::Log::Error("Error writing evaluation: " + failure->reason);
  } catch (const std::exception& e) {
    // A standard exception from building the names or texts ends here as a log line, so it does
    // not reach the caller of Evaluate.
    platform::Log::Error(std::string("Error writing evaluation: ") + e.what());
  }
}

// Assigning a fresh state also releases the shared references to the mapped cases and the session;
// no evaluation is written first.
void BWKLogger::ResetStatics() { State() = LoggerState{}; }

const std::string& BWKLogger::FileName() { return State().filename; }
std::int32_t BWKLogger::StackCounter() { return State().stackcounter; }
std::int32_t BWKLogger::EventCounter() { return State().EventCounter; }
