#pragma once

// GlobalVariables: the context of one game run, with the global script
// interpreter and shared services.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/HospitalDirectory.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"

class Interpreter;

// The context of one game run: the game's global script interpreter, the
// debug and evaluation switches, the counter of game-made ids and a few
// shared services (evaluation file names, punctuation, the free-bed search).
// It is made on first use and dropped when a scenario is left (Reset), so
// every scenario starts with a fresh interpreter and "GB_ID_0". Main thread
// only; nothing of it is saved.
class GlobalVariables {
public:
  // Registers host functions and script objects on a new context's
  // interpreter; the registrars run in the order they were added.
  using HostRegistrar = std::function<void(GlobalVariables&)>;

  // Trigger ids shared with the case solver.
  struct StaticStrings {
    static constexpr const char* Trigger_CorrectDifferential = "Trigger_CorrectDifferential";
    static constexpr const char* Trigger_CorrectDiagnosis = "Trigger_CorrectDiagnosis";
  };

  // Debug mode (the script function "Debug" sets it).
  bool Debug = false;
  bool ShowIDErrors = true;
  // Evaluation recording wanted; read through Evaluation().
  bool evaluation = true;
  // The player's registration number, the first part of evaluation file names.
  platform::Str Matrikelnummer;
  // The platform's alternative directory separator.
  char Separator = '/';

  GlobalVariables();
  ~GlobalVariables();
  GlobalVariables(const GlobalVariables&) = delete;
  GlobalVariables& operator=(const GlobalVariables&) = delete;

  // The current context; a new one is stored as current first and then
  // initialised, so that registrars reaching Instance find it.
  static std::shared_ptr<GlobalVariables> Instance();
  // Clears the current context (program start).
  static void Init();
  // Clears the current context; the dropped one's Matrikelnummer becomes "".
  static void Reset();

  // Adds a registrar for every context made from now on.
  static void AddHostRegistrar(HostRegistrar registrar);
  // Forgets the registrars (tests).
  static void ClearHostRegistrars();

  // Makes the interpreter "KOVANT" (time warnings above 10 ms, its log to
  // the engine's warning log) and runs the registrars.
  void Initialize();

  // The game's global interpreter (shared: patient interpreters reach it by id).
  const std::shared_ptr<::Interpreter>& Interpreter() const { return m_interpreter; }

  // evaluation in a first run; in a loaded game false, with the warning
  // "Evaluation is disabled after loading" at every read.
  bool Evaluation() const;
  void SetEvaluation(bool value) { evaluation = value; }

  // The base name of the evaluation files: Matrikelnummer, user name,
  // machine name and date (now as "d_M_yyyy_HH_mm_ss" when missing) joined
  // by "_", with every ".", "/", "\" and blank made "_".
  std::string UniqueFileName(const platform::Str& date = std::nullopt) const;
  // The trimmed text ending in '.', '?' or '!' (a "." added, with the
  // warning "Fixed punctuation: " + text); empty for a blank text.
  static std::string FixPunctuation(const platform::Str& text);
  // The read-only content folder.
  static std::string UserDataPath();
  // "GB_ID_" + the counter, then the counter goes up.
  std::string GenerateUniqueID();

  // The first free bed (no patient, not moving, not away, no assignment),
  // with tags the first whose room carries one of them; null when none.
  const Hospital::IBedView* GetFreeBed(const std::vector<std::string>& tags = {}) const;
  // True when the patient registry holds no assignment for the bed.
  static bool NoAssignmentsCheck(const Hospital::IBedView& bed);

  // "d_M_yyyy_HH_mm_ss": day and month without leading zeros, 24-hour clock.
  static std::string FileDateText(const platform::DateTime& date);

private:
  std::int32_t IDCounter = 0;
  std::shared_ptr<::Interpreter> m_interpreter;
};
