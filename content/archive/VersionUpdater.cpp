/*
 * Walks a record up through its data versions: the step stored under the record's current version
 * runs, the version it returns is written back, and the look-up repeats until the target is met.
 * Case records and state machines have a table each but share this loop and its rules for failing.
 * The first migration fills both tables. A step reports failure by returning a null version.
 */
#include "content/archive/VersionUpdater.h"

#include <set>

#include "casedata/records/CaseData.h"
#include "casedata/records/StateMachineData.h"
#include "content/archive/VersionSteps.h"
#include "platform/core/Text.h"

bool VersionUpdater::init = false;

namespace {

Ptr<VersionData> V(int a, int b, int c) { return std::make_shared<VersionData>(a, b, c); }

std::string Text(const VersionData& v) { return v.ToString(); }

// Lower case for ASCII and the Latin-1 letters (the umlauts among them).
std::string LowerCase(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = platform::DecodeUtf8(s, i);
    // Adding 0x20 gives the small letter in both ranges, as from U+00C4 to U+00E4. U+00D7 is the
    // multiplication sign, which the shift would turn into the division sign U+00F7.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
    platform::AppendUtf8(out, c);
  }
  return out;
}

// Dropping single bytes is sound because no byte of a longer UTF-8 character equals one of these.
// "Husten, stark." becomes "hustenstark".
std::string Squeezed(const Str& s) {
  std::string out;
  for (char c : LowerCase(platform::Trim(platform::TextOf(s))))
    if (c != ' ' && c != '\n' && c != '.' && c != ',' && c != ';') out += c;
  return out;
}

// The loop shared by both kinds: run the step of the record's version until
// the target is reached or no step takes it further.
template <class Record, class Table>
UpdateResult Migrate(const Table& table, Record& record, const Ptr<VersionData>& target, const MedicalData* med,
                     const char* missingLine) {
  UpdateResult result(false);
  std::set<std::string> reached;
  // Versions are compared for equality only, not for order: a record at 0.2.0 with the target
  // 0.1.5 climbs the steps registered below to 0.2.3 and fails there for want of a step.
  while (!VersionData::Equal(record.Version(), target)) {
    const Ptr<VersionData> current = record.Version();
    if (!current) {
      // A record without a version has no step to start from.
      result.Log.push_back(platform::Concat(missingLine, "]"));
      result.Success = false;
      break;
    }
    auto step = table.find(current);
    if (step == table.end()) {
      result.Log.push_back(platform::Concat(missingLine, Text(*current), "]"));
      result.Success = false;
      break;
    }
    result.Log.push_back(platform::Concat("Updating from version [", Text(*current), "]"));
    // Noted before the step runs, so that a step returning its own version is caught as well as
    // one going back.
    reached.insert(Text(*current));
    Ptr<VersionData> next = step->second(result, record, med);
    // A step that fails, stays at its version or returns to one already
    // passed would never end the migration.
    if (!next || reached.count(Text(*next))) {
      result.Log.push_back(platform::Concat("\nUpdating from version [", Text(*current), "] was not successful"));
      result.Success = false;
      break;
    }
    // Stored only after the check, so a failed step leaves the last version reached in place.
    // Success set here by an early step is cleared again by a later failure.
    record.SetVersion(next);
    result.Success = true;
  }
  return result;
}

}  // namespace

// Hands out the table without filling it. Init and AddUpdate must use this and not updater(),
// which would call Init again while init is still false.
VersionUpdater::CaseTable& VersionUpdater::Cases() {
  static CaseTable table;
  return table;
}

VersionUpdater::SMTable& VersionUpdater::Machines() {
  static SMTable table;
  return table;
}

const VersionUpdater::CaseTable& VersionUpdater::updater() {
  if (!init) Init();
  return Cases();
}

const VersionUpdater::SMTable& VersionUpdater::sm_updater() {
  if (!init) Init();
  return Machines();
}

UpdateResult VersionUpdater::UpdateCase(const MedicalData* medData, CaseData& caseData, const Ptr<VersionData>& version) {
  return Migrate(updater(), caseData, version, medData, "Could not find a updater for version [");
}

UpdateResult VersionUpdater::UpdateStateMachine(const MedicalData* medData, StateMachineData& StateMachine,
                                                const Ptr<VersionData>& version) {
  return Migrate(sm_updater(), StateMachine, version, medData, "Could not find an updater for version [");
}

Ptr<VersionData> VersionUpdater::IncVersion(const VersionData& version) {
  // No part carries over: 0.1.10 gives 0.1.11, so the move from 0.1.10 to 0.2.0 needs a step that
  // names its target.
  return V(version.v1(), version.v2(), version.v3() + 1);
}

bool VersionUpdater::StringCompare(const Str& s1, const Str& s2) { return Squeezed(s1) == Squeezed(s2); }

Ptr<VersionData> VersionUpdater::AutoCaseUpdate(UpdateResult&, CaseData& caseData, const MedicalData*) {
  return caseData.Version() ? IncVersion(*caseData.Version()) : nullptr;
}

Ptr<VersionData> VersionUpdater::AutoSMUpdate(UpdateResult&, StateMachineData& machine, const MedicalData*) {
  return machine.Version() ? IncVersion(*machine.Version()) : nullptr;
}

void VersionUpdater::AddUpdate(const VersionData& from, const VersionData& to, SMUpdate sm, CaseUpdate c) {
  const Ptr<VersionData> key = V(from.v1(), from.v2(), from.v3());
  const Ptr<VersionData> target = V(to.v1(), to.v2(), to.v3());
  Machines()[key] = [sm, target](UpdateResult& result, StateMachineData& m, const MedicalData* med) -> Ptr<VersionData> {
    // Each run builds a new version object, so no record shares the one held by the table.
    if (!sm) return V(target->v1(), target->v2(), target->v3());
    // Refers to the result of the running call, so a step must not keep the logger after it
    // returns.
    const Logger log = [&result](const std::string& line) { result.Log.push_back(line); };
    return sm(m, log, med) ? V(target->v1(), target->v2(), target->v3()) : nullptr;
  };
  Cases()[key] = [c, target](UpdateResult& result, CaseData& record, const MedicalData* med) -> Ptr<VersionData> {
    if (!c) return V(target->v1(), target->v2(), target->v3());
    const Logger log = [&result](const std::string& line) { result.Log.push_back(line); };
    return c(record, log, med) ? V(target->v1(), target->v2(), target->v3()) : nullptr;
  };
}

void VersionUpdater::Init() {
  using namespace content::steps;
  CaseTable& cases = Cases();
  SMTable& machines = Machines();
  auto to = [](int a, int b, int c) {
    return [a, b, c](UpdateResult&, auto&, const MedicalData*) { return V(a, b, c); };
  };
  machines[V(0, 0, 0)] = to(0, 1, 0);
  cases[V(0, 0, 1)] = to(0, 0, 2);
  cases[V(0, 1, 0)] = to(0, 1, 1);
  machines[V(0, 1, 0)] = RemoveTransitionDrugs;
  // Returns a null version, so a case record that comes to 0.1.1 stops there with Success false.
  cases[V(0, 1, 1)] = [](UpdateResult&, CaseData&, const MedicalData*) { return Ptr<VersionData>(); };
  machines[V(0, 1, 1)] = CleanModifiersAndIds;
  cases[V(0, 1, 2)] = AddCriticalValuesMachine;
  machines[V(0, 1, 2)] = to(0, 1, 3);
  cases[V(0, 1, 3)] = AutoCaseUpdate;
  machines[V(0, 1, 3)] = to(0, 1, 4);
  cases[V(0, 1, 4)] = to(0, 1, 5);
  machines[V(0, 1, 4)] = CheckQuestionsAndDiagnoses;
  cases[V(0, 1, 5)] = AutoCaseUpdate;
  machines[V(0, 1, 5)] = CheckUrineValues;
  cases[V(0, 1, 6)] = AutoCaseUpdate;
  machines[V(0, 1, 6)] = RemoveOverriddenResults;
  cases[V(0, 1, 7)] = ActivateStateMachines;
  machines[V(0, 1, 7)] = AutoSMUpdate;
  // From here both kinds move in step: the null case function takes a case record to the same
  // version as the machines without changing anything else in it.
  AddUpdate(VersionData(0, 1, 8), VersionData(0, 1, 9), SplitPhysicalExamination, nullptr);
  AddUpdate(VersionData(0, 1, 9), VersionData(0, 1, 10), ScaleAutoTriggerTimes, nullptr);
  AddUpdate(VersionData(0, 1, 10), VersionData(0, 2, 0), nullptr, nullptr);
  AddUpdate(VersionData(0, 2, 0), VersionData(0, 2, 1), SetResultPoints, nullptr);
  AddUpdate(VersionData(0, 2, 1), VersionData(0, 2, 2), FillDiagnosisAndTransferResults, nullptr);
  AddUpdate(VersionData(0, 2, 2), VersionData(0, 2, 3), MergeAnamnesisQuestions, nullptr);
  init = true;
}
