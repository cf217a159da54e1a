#pragma once

// The engine log and the developer trace, with captures that collect their
// lines for tests.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Levels of the engine log.
enum class LogLevel { Information, Warning, Error };

// The text of a level: "Information", "Warning", "Error".
const char* LogLevelName(LogLevel level);

// One line of the engine log.
struct LogEntry {
  LogLevel level = LogLevel::Information;
  std::string text;
};

// The engine log. Game code reports faults here (identifiers in square
// brackets, as the callers format them). Every line goes to the installed
// sink; without one it goes to standard error as "[<Level>] <text>".
// Safe to call from any thread: sinks are called under one lock.
class Log {
public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Replaces the sink and returns the previous one; an empty sink restores
  // the standard-error output.
  static Sink SetSink(Sink sink);
};

// Collects every engine-log line while it lives, instead of printing them.
// Tests use it to assert the lines a behaviour defines. Captures nest: the
// innermost one receives the lines, the outer one is restored afterwards.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line so far, in order.
  std::vector<LogEntry> Entries() const;
  // The texts of the lines of one level, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  // True when a line of this level has exactly this text.
  bool Contains(LogLevel level, std::string_view text) const;
  // True when a line of this level contains this part.
  bool ContainsPart(LogLevel level, std::string_view part) const;
  // Forgets the lines collected so far.
  void Clear();

private:
  struct State;
  std::shared_ptr<State> m_state;
  Log::Sink m_previous;
};

// The developer trace: detail lines for whoever builds or debugs the game,
// kept apart from the engine log. Off unless a sink is installed or the
// environment variable NOTAUFNAHME_TRACE is set (then it goes to standard
// error as "[Trace] <text>").
class Trace {
public:
  using Sink = std::function<void(std::string_view)>;

  static void Write(std::string_view text);
  static bool Enabled();
  static Sink SetSink(Sink sink);
};

// Collects the trace lines while it lives.
class TraceCapture {
public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::vector<std::string> Lines() const;

private:
  struct State;
  std::shared_ptr<State> m_state;
  Trace::Sink m_previous;
};

}  // namespace platform
