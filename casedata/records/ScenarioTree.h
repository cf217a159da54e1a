#pragma once

// ScenarioTree: how the scenario run consumes the condition/action tree on
// every tick.

#include <functional>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/ScenarioConditionData.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/Value.h"

// How the scenario run consumes the condition/action tree on every tick
// (after the scenario's update script).
//
// Each pair of a list, in order:
//  - condition not processed: run its cached script. True runs the action's
//    cached script and marks the condition processed; false leaves the pair
//    for the next tick; null or a non-boolean logs an error and leaves it
//    too. Any error while building or running either script marks the
//    condition processed and logs "QSL interpreter error: " + its text, so a
//    failing condition is never retried.
//  - condition processed and sub pairs present: the same for the sub pairs,
//    so a sub pair is first evaluated on the tick after its parent fired.
// Afterwards every finished pair is removed from the top list: a pair is
// finished when its condition is processed and all its sub pairs are
// finished. Sub lists are not pruned.
//
// Broken trees do not stop the run: a pair without condition is logged
// once and given a processed SC_None (its action is not run); a pair
// without action whose condition holds is logged and marked processed; a
// null pair counts as finished and is skipped.
class ScenarioTree {
public:
  // Runs one script in the scenario's interpreter and gives its value; may
  // throw (the interpreter's errors).
  using ScriptRunner = std::function<qsl::Value(const Ptr<QSLCode>&)>;
  using Pairs = std::vector<Ptr<ScenarioConditionEventPair>>;

  // One tick: HandlePairs on the top list, then RemoveFinished.
  static void Tick(Pairs& topLevel, const ScriptRunner& run);
  // The walk of one list (recursing into the sub lists of processed pairs).
  static void HandlePairs(const Pairs& pairs, const ScriptRunner& run);
  // The pair's condition is processed and every sub pair is finished; a
  // null pair is finished.
  static bool IsFinished(const Ptr<ScenarioConditionEventPair>& pair);
  // Removes the finished pairs from the list; the number removed.
  static int RemoveFinished(Pairs& topLevel);

private:
  static void HandlePair(ScenarioConditionEventPair& pair, const ScriptRunner& run);
};
