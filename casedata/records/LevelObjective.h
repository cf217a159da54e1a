#pragma once

// LevelObjective: the ways a scenario is won or lost (budget, points, time,
// an authored script).

#include <string>

#include "casedata/base/Identifier.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"

class Interpreter;

// One way a scenario is won or lost: a small script that the game's global
// interpreter evaluates while the scenario runs, and a kind that says what
// a true result means. An element of this type may name one of the four
// kinds with xsi:type. The script is built from GetCode at the first Check
// and kept for the life of the record (never stored).
class LevelObjective : public Identifier {
public:
  // What a true result means.
  enum class ConditionTypeEnum { UNDEFINED = 0, WIN = 1, LOSS = 2 };
  // The answer of Check.
  enum class Success { UNDEFINED = 0, WON = 1, LOST = 2 };

  // ConditionType UNDEFINED.
  LevelObjective() = default;
  ~LevelObjective() override = default;

  ConditionTypeEnum ConditionType() const { return m_conditionType; }
  void SetConditionType(ConditionTypeEnum value) { SetAndNotify(m_conditionType, value, "ConditionType"); }

  // UNDEFINED without running anything when ConditionType is UNDEFINED or
  // the script text is empty (the base kind's script); otherwise runs the
  // cached script in the interpreter without parameters: false gives
  // UNDEFINED, true WON for a WIN and LOST for a LOSS objective. A result
  // that is not a truth value fails with QSLException; the interpreter's
  // errors reach the caller unchanged.
  virtual Success Check(Interpreter& interpreter);
  // True exactly when ConditionType is WIN.
  virtual bool RequiredToWin() const;
  // The script text: empty for the base kind.
  virtual Str GetCode() const;

  static void Describe(platform::TypeModule& m);

protected:
  // Builds the cached script from GetCode once.
  void InitCode();

  // The objective's script, built at the first Check; not stored.
  Ptr<QSLCode> check;

private:
  ConditionTypeEnum m_conditionType = ConditionTypeEnum::UNDEFINED;
};

// Lost when the budget falls to 0 or below ("Budget<=0"). Budget itself is
// the starting budget the scenario run credits; the script does not use it.
class LevelObjective_Budget : public LevelObjective {
public:
  LevelObjective_Budget();
  ~LevelObjective_Budget() override = default;
  int Budget() const { return m_budget; }
  void SetBudget(int value) { SetAndNotify(m_budget, value, "Budget"); }
  Str GetCode() const override;
  static void Describe(platform::TypeModule& m);

private:
  int m_budget = 0;
};

// Won when the score reaches Points ("Points>=" + Points).
class LevelObjective_Points : public LevelObjective {
public:
  LevelObjective_Points();
  ~LevelObjective_Points() override = default;
  int Points() const { return m_points; }
  void SetPoints(int value) { SetAndNotify(m_points, value, "Points"); }
  Str GetCode() const override;
  static void Describe(platform::TypeModule& m);

private:
  int m_points = 0;
};

// Lost when the game time in seconds reaches Time ("TimeStamp>=" + Time).
class LevelObjective_Time : public LevelObjective {
public:
  LevelObjective_Time();
  ~LevelObjective_Time() override = default;
  int Time() const { return m_time; }
  void SetTime(int value) { SetAndNotify(m_time, value, "Time"); }
  Str GetCode() const override;
  static void Describe(platform::TypeModule& m);

private:
  int m_time = 0;
};

// Won when the authored script yields true (Code, unchanged).
class LevelObjective_QSL : public LevelObjective {
public:
  LevelObjective_QSL();
  ~LevelObjective_QSL() override = default;
  const Str& Code() const { return m_code; }
  void SetCode(Str value) { SetAndNotify(m_code, std::move(value), "Code"); }
  Str GetCode() const override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_code;
};
