#pragma once

// Builders of evaluation sessions, patients and events for the tests, with
// fixed local times.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/evaluation/EvaluationRecords.h"
#include "platform/testing/FileText.h"

namespace evaltest {

// A local time on 14 March 2026 in a zone one hour east of universal time.
inline platform::DateTime At(int hour, int minute, int second, int day = 14) {
  auto d = platform::DateTime::FromParts(2026, 3, day, hour, minute, second, 0, platform::DateTimeKind::Local);
  d->offsetMinutes = 60;
  return *d;
}

inline Ptr<Evaluation::CaseEvent> Event(const std::string& caseName, const std::string& id, int ts,
                                        platform::DateTime real, Str text = std::nullopt, Str dataID = std::nullopt) {
  auto e = std::make_shared<Evaluation::CaseEvent>();
  e->SetCaseName(caseName);
  e->SetEventID(id);
  e->SetTS(ts);
  e->SetRealTime(real);
  e->SetText(std::move(text));
  e->SetDataID(std::move(dataID));
  return e;
}

inline Ptr<Evaluation::Case> MakeCase(const std::string& name) {
  auto c = std::make_shared<Evaluation::Case>();
  c->SetName(name);
  c->SetFileName(name + ".kxc");
  c->SetMedDataVersion(std::string("0.2.3"));
  return c;
}

inline Ptr<Evaluation::Session> MakeSession() {
  auto s = std::make_shared<Evaluation::Session>();
  s->SetScenario(std::string("Frühdienst"));
  s->SetStartDate(At(13, 59, 0));
  s->SetEndDate(At(14, 20, 0));
  s->SetUserName(std::string("lena"));
  s->SetHost(std::string("station-3"));
  s->SetGameVersion(std::string("1.4.0"));
  return s;
}

// A shift of two patients: one admitted, treated and transferred, one with a
// name longer than its column, still waiting with a note.
inline Ptr<Evaluation::Session> ShiftSession() {
  auto s = MakeSession();
  auto first = MakeCase("Appendizitis");
  first->Events() = {Event("Appendizitis", "Spawn", 0, At(14, 0, 0), std::string("Appendizitis")),
                     Event("Appendizitis", "AssignToRoom", 30, At(14, 0, 30), std::string("Schockraum,Bett 1")),
                     Event("Appendizitis", "PerformAction", 120, At(14, 2, 0), std::string("Sonographie Abdomen"),
                           std::string("EX_Sono")),
                     Event("Appendizitis", "Transfer", 630, At(14, 10, 30), std::string("Chirurgie"))};
  auto second = MakeCase("Schädel-Hirn-Trauma nach Sturz vom Dach");
  second->Events() = {Event(second->Name().value(), "Spawn", 120, At(14, 2, 0), second->Name())};
  second->SetCustomText(std::string("Patientin wartet noch."));
  s->Cases() = {first, second};
  return s;
}

// The bytes of a file below the source tree (tests run from its root).
inline std::string ReadSourceFile(const std::string& path) { return platform::testing::FileText(path); }

}  // namespace evaltest
