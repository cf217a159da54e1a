#pragma once

// The two bases of a scenario's condition/action tree and the tree's node,
// each making its own script.

#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"

// The two bases of the condition/action tree of a scenario. Each concrete
// record (the SC_ conditions and SA_ actions) holds a few authored members
// and makes two texts from them: Info, a German display text for the case
// editor, and the script text (CodeText) that the scenario run executes in
// the scenario's interpreter; a condition's script must yield a truth value.
//
// Code() turns the script text into a QSLCode on its first call and keeps
// it: every later call gives the same unit, so the script text is made at
// most once per record and whatever the interpreter keeps in the unit
// (variables of "VarIfNotExisting", say) survives from one evaluation to the
// next. The cached unit is not stored; the full copy takes it along.
//
// The bases cannot be created by name: a file names the concrete class with
// xsi:type.

// Base of the nine scenario conditions.
class ScenarioConditionData : public platform::Reflectable {
public:
  // Set by the scenario run once the pair has fired or its evaluation has
  // failed; stored first in every condition.
  bool Processed = false;

  ScenarioConditionData() = default;
  ~ScenarioConditionData() override = default;

  // The display text in the case editor; the base's is "Base".
  virtual std::string Info() const;
  // The script text; the base's is empty.
  virtual std::string CodeText();
  // Whether the record is complete enough to be used; the base's is true.
  virtual bool Valid() const;
  // Brings out-of-range members into range; the base's does nothing.
  virtual void Check();

  // The cached script: made from CodeText on the first call (text stored,
  // not compiled), the same unit afterwards. Fails as CodeText fails; then
  // nothing is cached and the next call tries again.
  Ptr<QSLCode> Code();

  static void Describe(platform::TypeModule& m);

private:
  Ptr<QSLCode> m_code;
};

// Base of the fifteen scenario actions.
class ScenarioActionData : public platform::Reflectable {
public:
  ScenarioActionData() = default;
  ~ScenarioActionData() override = default;

  // As for ScenarioConditionData.
  virtual std::string Info() const;
  virtual std::string CodeText();
  virtual bool Valid() const;
  virtual void Check();
  Ptr<QSLCode> Code();

  static void Describe(platform::TypeModule& m);

private:
  Ptr<QSLCode> m_code;
};

// One node of the condition/action tree: when the condition holds, the
// action runs; the sub pairs are considered only once the condition has
// been processed. Plain properties; stored in the order Condition, Action,
// SubConditionEventPairs, each record under its class name as xsi:type.
class ScenarioConditionEventPair : public platform::Reflectable {
public:
  // A new SC_None, a new SA_None, no sub pairs.
  ScenarioConditionEventPair();
  ~ScenarioConditionEventPair() override = default;

  const Ptr<ScenarioConditionData>& Condition() const { return m_condition; }
  void SetCondition(Ptr<ScenarioConditionData> value) { m_condition = std::move(value); }
  const Ptr<ScenarioActionData>& Action() const { return m_action; }
  void SetAction(Ptr<ScenarioActionData> value) { m_action = std::move(value); }
  const std::vector<Ptr<ScenarioConditionEventPair>>& SubConditionEventPairs() const { return m_subPairs; }
  std::vector<Ptr<ScenarioConditionEventPair>>& SubConditionEventPairs() { return m_subPairs; }
  void SetSubConditionEventPairs(std::vector<Ptr<ScenarioConditionEventPair>> value) { m_subPairs = std::move(value); }

  // The condition's Info (or "/" without condition), " -> ", the action's
  // Info (or "/" without action).
  std::string GetInfo() const;

  static void Describe(platform::TypeModule& m);

private:
  Ptr<ScenarioConditionData> m_condition;
  Ptr<ScenarioActionData> m_action;
  std::vector<Ptr<ScenarioConditionEventPair>> m_subPairs;
};
