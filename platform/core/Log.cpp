/*
 * Keeps two process-wide line channels, the engine log and the trace, each with one replaceable
 * sink held in a function-local static. Writers and sink changes take the same recursive mutex, so
 * a sink runs with that lock held and no other thread can swap it midway. A capture installs a
 * sink that appends to its own state and puts the earlier sink back on destruction, so nested
 * captures must end in reverse order of creation.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// One mutex covers both sinks, so a log sink may write to the trace, and the reverse, without any
// lock order to keep.
std::recursive_mutex& LogMutex() {
  static std::recursive_mutex m;
  return m;
}

Log::Sink& LogSink() {
  static Log::Sink sink;
  return sink;
}

Trace::Sink& TraceSink() {
  static Trace::Sink sink;
  return sink;
}

// Read once and cached for the process, so changing the variable after the first call has no
// effect. Unset, empty and "0" mean off; other text turns the trace on, even "false".
bool TraceFromEnvironment() {
  static const bool on = [] {
    const char* v = std::getenv("NOTAUFNAHME_TRACE");
    return v != nullptr && *v != '\0' && std::string_view(v) != "0";
  }();
  return on;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Information: return "Information";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
  }
  return "Information";
}

void Log::Info(std::string_view text) { Write(LogLevel::Information, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // Recursive, so that a sink may itself log (the line then goes to the same
  // sink) without deadlocking.
  std::lock_guard lock(LogMutex());
  if (auto& sink = LogSink()) {
    sink(LogEntry{level, std::string(text)});
    return;
  }
  // The view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  auto previous = std::move(LogSink());
  LogSink() = std::move(sink);
  return previous;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : m_state(std::make_shared<State>()) {
  // The sink holds its own shared pointer to the state instead of `this`, so a copy of the sink
  // that outlives the capture still has valid storage.
  auto state = m_state;
  m_previous = Log::SetSink([state](const LogEntry& e) {
    std::lock_guard lock(state->mutex);
    state->entries.push_back(e);
  });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(m_previous)); }

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->entries;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  // Entries() returns a copy made under the lock, so the loop runs unlocked and does not see lines
  // logged meanwhile.
  for (const auto& e : Entries())
    if (e.level == level) out.push_back(e.text);
  return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (const auto& e : Entries())
    if (e.level == level && e.text == text) return true;
  return false;
}

bool LogCapture::ContainsPart(LogLevel level, std::string_view part) const {
  for (const auto& e : Entries())
    if (e.level == level && e.text.find(part) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(m_state->mutex);
  m_state->entries.clear();
}

void Trace::Write(std::string_view text) {
  std::lock_guard lock(LogMutex());
  if (auto& sink = TraceSink()) {
    sink(text);
    return;
  }
  if (TraceFromEnvironment())
    std::fprintf(stderr, "[Trace] %.*s\n", static_cast<int>(text.size()), text.data());
}

bool Trace::Enabled() {
  std::lock_guard lock(LogMutex());
  return static_cast<bool>(TraceSink()) || TraceFromEnvironment();
}

Trace::Sink Trace::SetSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  auto previous = std::move(TraceSink());
  TraceSink() = std::move(sink);
  return previous;
}

struct TraceCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

TraceCapture::TraceCapture() : m_state(std::make_shared<State>()) {
  auto state = m_state;
  m_previous = Trace::SetSink([state](std::string_view line) {
    std::lock_guard lock(state->mutex);
    state->lines.emplace_back(line);
  });
}

TraceCapture::~TraceCapture() { Trace::SetSink(std::move(m_previous)); }

std::vector<std::string> TraceCapture::Lines() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->lines;
}

}  // namespace platform
