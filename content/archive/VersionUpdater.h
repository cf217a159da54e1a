#pragma once

// The migration of case records and state machines written in older data
// versions, one registered step per version.

#include <functional>
#include <string>
#include <unordered_map>

#include "casedata/base/Record.h"
#include "casedata/base/VersionData.h"
#include "content/archive/UpdateResult.h"

class CaseData;
class MedicalData;
class StateMachineData;

// Brings case records and state machines written in an older data version
// up to a newer one, one registered step per version. Each step changes the
// record in place and names the version it reached, or fails. Used by the
// case editor from one thread; the game never migrates.
class VersionUpdater {
public:
  // A registered step: the result being filled, the record and the
  // catalogue of the current call (may be null); the version reached, or
  // null when the step failed.
  using CaseStep = std::function<Ptr<VersionData>(UpdateResult&, CaseData&, const MedicalData*)>;
  using SMStep = std::function<Ptr<VersionData>(UpdateResult&, StateMachineData&, const MedicalData*)>;
  // The form of the steps registered with AddUpdate: the record, a function
  // that adds a log line, the catalogue; true on success.
  using Logger = std::function<void(const std::string&)>;
  using CaseUpdate = std::function<bool(CaseData&, const Logger&, const MedicalData*)>;
  using SMUpdate = std::function<bool(StateMachineData&, const Logger&, const MedicalData*)>;
  using CaseTable = std::unordered_map<Ptr<VersionData>, CaseStep, VersionDataHash, VersionDataEqual>;
  using SMTable = std::unordered_map<Ptr<VersionData>, SMStep, VersionDataHash, VersionDataEqual>;

  // Migrates the case record until its Version equals `version`. A missing
  // step, a failing step, a record without a version and a step that does
  // not move the version on each end the migration with Success false and
  // a line saying so; the record keeps the last version reached and what
  // the failing step changed. Success is true when at least one step ran
  // and the target was reached.
  static UpdateResult UpdateCase(const MedicalData* medData, CaseData& caseData, const Ptr<VersionData>& version);
  // The same for one state machine.
  static UpdateResult UpdateStateMachine(const MedicalData* medData, StateMachineData& StateMachine,
                                         const Ptr<VersionData>& version);
  // The version with its third part raised by one (0.1.9 gives 0.1.10).
  static Ptr<VersionData> IncVersion(const VersionData& version);
  // Texts equal once trimmed, lower-cased and stripped of blanks, line
  // feeds, ".", "," and ";".
  static bool StringCompare(const Str& s1, const Str& s2);

  // The step tables, filled on the first migration.
  static const CaseTable& updater();
  static const SMTable& sm_updater();
  // The plain steps: the record's version with its third part raised.
  static Ptr<VersionData> AutoCaseUpdate(UpdateResult& result, CaseData& caseData, const MedicalData* medData);
  static Ptr<VersionData> AutoSMUpdate(UpdateResult& result, StateMachineData& machine, const MedicalData* medData);

  // Registers one step for both record kinds, replacing what `from` had; a
  // missing function makes a step that only names `to`.
  static void AddUpdate(const VersionData& from, const VersionData& to, SMUpdate sm, CaseUpdate c);

private:
  static void Init();
  static CaseTable& Cases();
  static SMTable& Machines();
  static bool init;
};
