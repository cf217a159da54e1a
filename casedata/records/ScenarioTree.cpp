/*
 * Advances a scenario's condition/action tree by one tick: it walks the pairs, runs their scripts
 * through the caller's runner and then prunes the top list. The only progress kept between ticks
 * is the Processed flag on each condition, which the walk sets and the pruning reads. Script
 * errors are caught pair by pair, so one failing pair does not keep the others from their turn.
 */
#include "casedata/records/ScenarioTree.h"

#include <algorithm>
#include <exception>

#include "casedata/records/ScenarioConditions.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Operators.h"

using platform::Concat;
using platform::Log;

namespace {

std::string ScriptTextOf(const Ptr<QSLCode>& code) { return code ? platform::TextOf(code->Code()) : std::string(); }

// The full text of whatever a script threw.
std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::Exception& e) {
    return e.ToString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// Pruning after the walk lets a pair without sub pairs fire and leave the list in the same tick.
void ScenarioTree::Tick(Pairs& topLevel, const ScriptRunner& run) {
  HandlePairs(topLevel, run);
  RemoveFinished(topLevel);
}

void ScenarioTree::HandlePairs(const Pairs& pairs, const ScriptRunner& run) {
  // A snapshot: a script that changes the list does not disturb the walk.
  const Pairs snapshot = pairs;
  for (const auto& pair : snapshot)
    if (pair) HandlePair(*pair, run);
}

void ScenarioTree::HandlePair(ScenarioConditionEventPair& pair, const ScriptRunner& run) {
  if (!pair.Condition()) {
    Log::Error(Concat("The condition/action pair [", pair.GetInfo(),
                      "] has no condition; its action is skipped and the pair counts as processed."));
    auto processed = std::make_shared<SC_None>();
    processed->Processed = true;
    pair.SetCondition(std::move(processed));
    return;
  }
  ScenarioConditionData& condition = *pair.Condition();
  if (condition.Processed) {
    // Sub pairs are reached only if the condition was already processed on entry, so each level
    // costs at least one tick: a parent firing on tick 1 has its child tested on tick 2 and its
    // grandchild on tick 3 at the earliest.
    if (!pair.SubConditionEventPairs().empty()) HandlePairs(pair.SubConditionEventPairs(), run);
    return;
  }
  try {
    const Ptr<QSLCode> code = condition.Code();
    const qsl::Value result = run(code);
    if (result.IsNull()) {
      Log::Error(Concat("Condition returned null! QSLCode: ", ScriptTextOf(code)));
      // Processed stays false here, so the script runs again, and the error is logged again, on
      // the next tick.
      return;
    }
    if (result.Kind() != qsl::ValueKind::Boolean) {
      Log::Error(Concat("Condtion must return a bool. Type ", qsl::TypeWord(result.Kind()), " Value: ",
                        qsl::ToText(result), " QSLCode: ", ScriptTextOf(code)));
      return;
    }
    if (!result.AsBool()) return;
    if (!pair.Action()) {
      condition.Processed = true;
      Log::Error(Concat("The condition/action pair [", pair.GetInfo(),
                        "] has no action; its condition holds and counts as processed."));
      return;
    }
    run(pair.Action()->Code());
    // Set only after the action has run; if the action throws, the handler below sets it instead,
    // so a half-run action is not repeated.
    condition.Processed = true;
  } catch (...) {
    condition.Processed = true;
    Log::Error(Concat("QSL interpreter error: ", ErrorText(std::current_exception())));
  }
}

bool ScenarioTree::IsFinished(const Ptr<ScenarioConditionEventPair>& pair) {
  if (!pair) return true;
  if (!pair->Condition() || !pair->Condition()->Processed) return false;
  // With no sub pairs all_of gives true, so the condition alone decides. One unprocessed pair at
  // any depth keeps its whole top-level branch in the list.
  return std::all_of(pair->SubConditionEventPairs().begin(), pair->SubConditionEventPairs().end(),
                     [](const Ptr<ScenarioConditionEventPair>& sub) { return IsFinished(sub); });
}

int ScenarioTree::RemoveFinished(Pairs& topLevel) {
  const auto before = topLevel.size();
  std::erase_if(topLevel, [](const Ptr<ScenarioConditionEventPair>& pair) { return IsFinished(pair); });
  return static_cast<int>(before - topLevel.size());
}
