#pragma once

// EvaluationText: the text and semicolon-separated reports of an evaluation
// session.

#include <string>
#include <string_view>

#include "game/evaluation/EvaluationRecords.h"
#include "platform/core/DateTime.h"

// The two human-readable reports of an evaluation session: a text report and
// a semicolon-separated one. Each has the session head, a time line of every
// event of every patient ordered by game time, and one summary block per
// patient (diagnosis, length of the stay, wait for a bed). Rebuilt from the
// session on every call; nothing is cached.
class EvaluationText {
public:
  static std::string ToText(const Evaluation::Session& session);
  static std::string ToCSV(const Evaluation::Session& session);

  // A section head of the text report: three line feeds, the name, a line
  // feed, a rule of 76 "-", two line feeds.
  static std::string NewSection(std::string_view name);

  // The span from start to end as hours, minutes and seconds, two digits at
  // least each ("00:10:30"); fractions of a second are dropped. A span of a
  // day or more gives the total hours ("27:00:05"), a negative span a
  // leading "-". Both ends are compared in universal time.
  static std::string Duration(const platform::DateTime& start, const platform::DateTime& end);
};
