#pragma once

// The game's own logger: the log channels, the HTML log file, case lines and
// the played session's evaluation.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/evaluation/EvaluationRecords.h"
#include "platform/core/Text.h"

class Case;
class CaseData;

// The channels of the game's log; a value's name is written into its line.
enum class ELogType {
  DevChannelA = 0,
  DevChannelB = 1,
  Log = 2,
  Warning = 3,
  Error = 4,
  GUI = 5,
  Doctor = 6,
  Patient = 7,
  Nurse = 8,
  Case = 9,
  Anamnesis = 10,
  GUIClick = 11,
  GSM = 12,
  CaseLoader = 13,
  KnownWarnings = 14,
  Pathfinding = 15,
  SaveGame = 16,
  LoadGame = 17,
  FirstPersonController = 18,
  FPS = 19,
};

// The name of a channel ("Patient"); a value outside the list gives its number.
std::string LogTypeName(ELogType type);

// The kinds of engine log messages that HandleTessalLog routes.
enum class EngineLogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// The game's own logger beside the engine log: an HTML log file of channel
// lines, case lines that name the case and its patient, and the evaluation
// of the played session (one record per running case, an event record per
// noteworthy step, the .xml/.txt/.csv files every fifth event and at quit).
// Files are written, and evaluation events recorded, only while
// LoggingAllowed(); case lines always reach the engine log. Static state,
// main thread only.
class BWKLogger {
public:
  // The configuration's EnableLogFiles on the desktop player.
  static bool LoggingAllowed();
  // The log folder followed by "/".
  static std::string path();
  // Sets the logger up when logging is allowed: the log file of this run is
  // "Log_" + the start "d_M_yyyy_HH_mm_ss" + ".html".
  static void Init();

  static void Log(std::string_view text, ELogType channel = ELogType::Log);
  static void Log(ELogType channel, std::string_view text) { Log(text, channel); }
  static void Warning(std::string_view text);
  static void Error(std::string_view text, std::string_view stack = {});
  // Routes an engine log message: errors and exceptions to Error, warnings
  // to Warning, information to Log; assertions are ignored.
  static void HandleTessalLog(std::string_view message, std::string_view stack, EngineLogType type);
  // Appends one entry to the log file (text and stack escaped for HTML). A
  // failed append is reported once on the engine log and goes no further.
  static void AppendText(std::string_view text, ELogType channel, std::string_view stack);
  // The case line: name + " (Patient: " + first + " " + last + ")  {Runtime: "
  // + game seconds since the case was made + "} " + text; to the engine log
  // as channel + ": " + line, and to the log file on the channel.
  static void LogCase(const CaseData* caseData, std::string_view text, ELogType channel = ELogType::Case);
  static std::string CaseLine(const CaseData* caseData, std::string_view text);

  // The open evaluation session (none until the scenario start opens one).
  static const Ptr<Evaluation::Session>& Session();
  static void SetSession(Ptr<Evaluation::Session> session);
  // While a session is open: maps the runtime case (held by shared
  // reference) to its record and appends the record to the session. A case
  // mapped already logs "Case already exists" and keeps its first record.
  static void AddCase(const std::shared_ptr<::Case>& runtimeCase, Ptr<Evaluation::Case> evaluationCase);
  static Ptr<Evaluation::Case> GetCase(const std::shared_ptr<::Case>& runtimeCase);
  // Records one evaluation event; every fifth writes the evaluation files.
  static void Evaluate(const std::shared_ptr<::Case>& runtimeCase, platform::Str eventID, platform::Str dataID,
                       platform::Str text);
  // Writes the session's .xml, .txt and .csv files together (each to a
  // temporary file first; a failure keeps the previous files and logs
  // "Error writing evaluation: " + why).
  static void WriteEvaluation();

  // Back to the start state (program start): nothing set up, no session.
  static void ResetStatics();

  static const std::string& FileName();
  static std::int32_t StackCounter();
  static std::int32_t EventCounter();
};
