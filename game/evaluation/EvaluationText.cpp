#include "game/evaluation/EvaluationText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/core/Numbers.h"
#include "platform/core/Text.h"

using Evaluation::Case;
using Evaluation::CaseEvent;
using Evaluation::CsvValue;
using Evaluation::Session;

namespace {

// Every event of every case, cases in session order and events in list
// order, then stably sorted by game time.
std::vector<const CaseEvent*> TimeLine(const Session& session) {
  std::vector<const CaseEvent*> events;
  std::size_t count = 0;
  for (const auto& c : session.Cases())
    if (c) count += c->Events().size();
  events.reserve(count);
  for (const auto& c : session.Cases()) {
    if (!c) continue;
    for (const auto& e : c->Events())
      if (e) events.push_back(e.get());
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const CaseEvent* a, const CaseEvent* b) { return a->TS() < b->TS(); });
  return events;
}

// The events of one case that a summary reads: first and last of each kind.
struct Milestones {
  const CaseEvent* firstSpawn = nullptr;
  const CaseEvent* firstAssign = nullptr;
  const CaseEvent* lastTransfer = nullptr;
  const CaseEvent* lastDiagnosis = nullptr;
};

Milestones Find(const Case& c) {
  Milestones m;
  for (const auto& e : c.Events()) {
    if (!e || !e->EventID()) continue;
    const std::string& id = *e->EventID();
    if (id == "Spawn") {
      if (!m.firstSpawn) m.firstSpawn = e.get();
    } else if (id == "AssignToRoom") {
      if (!m.firstAssign) m.firstAssign = e.get();
    } else if (id == "Transfer") {
      m.lastTransfer = e.get();
    } else if (id == "Diagnosis") {
      m.lastDiagnosis = e.get();
    }
  }
  return m;
}

// Game seconds from one event to another, and the wall-clock span between
// them, joined by the report's separator.
std::string Span(const CaseEvent& from, const CaseEvent& to, std::string_view separator) {
  const std::int64_t seconds = std::int64_t{to.TS()} - from.TS();
  return platform::Concat(platform::num::FormatInt(seconds), separator,
                          EvaluationText::Duration(from.RealTime(), to.RealTime()));
}

// The summary lines of one case (after its case block), in text or CSV form.
std::string Summary(const Case& c, bool csv) {
  const Milestones m = Find(c);
  std::string out;
  if (m.lastTransfer) {
    if (m.lastDiagnosis) {
      const std::string& text = platform::TextOf(m.lastDiagnosis->Text());
      out += csv ? "Diagnose;" + CsvValue(text) : "Diagnose: " + text;
      out += '\n';
    } else {
      out += csv ? "Diagnose;Keine Diagnose.\n" : "Keine Diagnose.\n";
    }
    if (m.firstAssign) {
      out += csv ? "ZNA Aufenthalt;" + Span(*m.firstAssign, *m.lastTransfer, ";")
                 : "ZNA Aufenthalt: " + Span(*m.firstAssign, *m.lastTransfer, " => ");
      out += '\n';
    }
  } else {
    out += csv ? "Diagnose;- \nZNA Aufenthalt;-\n" : "Diagnose: - \nZNA Aufenthalt: -\n";
  }
  // Without a "Spawn" event the wait has no start: it reads as unknown.
  if (m.firstAssign && m.firstSpawn) {
    out += csv ? "Wartezeit Aufnahme;" + Span(*m.firstSpawn, *m.firstAssign, ";")
               : "Wartezeit Aufnahme: " + Span(*m.firstSpawn, *m.firstAssign, " => ");
    out += '\n';
  } else {
    out += csv ? "Wartezeit Aufnahme;-\n" : "Wartezeit Aufnahme: -\n";
  }
  out += "\n\n";
  return out;
}

}  // namespace

std::string EvaluationText::NewSection(std::string_view name) {
  return platform::Concat("\n\n\n", name, "\n", std::string(76, '-'), "\n\n");
}

std::string EvaluationText::Duration(const platform::DateTime& start, const platform::DateTime& end) {
  constexpr std::int64_t kPerMinute = 60 * platform::DateTime::kTicksPerSecond;
  // Local values count from their own midnight; take both back to universal
  // time so that a change of offset between them does not count.
  const auto universal = [](const platform::DateTime& d) {
    return d.kind == platform::DateTimeKind::Local ? d.ticks - d.offsetMinutes * kPerMinute : d.ticks;
  };
  std::int64_t ticks = universal(end) - universal(start);
  const bool negative = ticks < 0;
  if (negative) ticks = -ticks;
  const std::int64_t total = ticks / platform::DateTime::kTicksPerSecond;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld", negative && total > 0 ? "-" : "",
                static_cast<long long>(total / 3600), static_cast<long long>(total / 60 % 60),
                static_cast<long long>(total % 60));
  return buffer;
}

std::string EvaluationText::ToText(const Session& session) {
  const auto events = TimeLine(session);
  std::string out;
  // Each event writes two padded lines of some 280 characters.
  out.reserve(1024 + events.size() * 600);
  out += NewSection("Szenario:");
  out += session.ToText();
  out += NewSection("Time line:");
  for (const CaseEvent* e : events) {
    e->AppendLine(out);
    out += '\n';
  }
  out += NewSection("Fälle: ");
  for (const auto& c : session.Cases()) {
    if (!c) continue;
    out += c->ToText();
    out += Summary(*c, false);
  }
  return out;
}

std::string EvaluationText::ToCSV(const Session& session) {
  std::string out = "Szenario\n";
  out += session.ToCSV();
  out += "\n\nTime line\n";
  for (const CaseEvent* e : TimeLine(session)) {
    e->AppendCsv(out);
    out += '\n';
  }
  out += "\nFälle\n";
  for (const auto& c : session.Cases()) {
    if (!c) continue;
    out += c->ToCSV();
    out += Summary(*c, true);
  }
  return out;
}
