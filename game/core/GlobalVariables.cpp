/*
 * Keeps the current run's context in a function-local static shared pointer that Instance() fills
 * on demand and Init() or Reset() empties. The registrar list is a separate static, so it outlives
 * each context and is replayed on every new interpreter. The remaining functions build evaluation
 * file names from GameSettings, tidy text, and search the hospital directory for a free bed.
 */
#include "game/core/GlobalVariables.h"

#include <algorithm>
#include <cstdio>

#include "baselib/UniqueIDManager.h"
#include "game/core/GameSettings.h"
#include "game/evaluation/EvaluationRecords.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"

namespace {

std::shared_ptr<GlobalVariables>& Current() {
  static std::shared_ptr<GlobalVariables> instance;
  return instance;
}

std::vector<GlobalVariables::HostRegistrar>& Registrars() {
  static std::vector<GlobalVariables::HostRegistrar> registrars;
  return registrars;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

GlobalVariables::GlobalVariables() = default;
GlobalVariables::~GlobalVariables() = default;

std::shared_ptr<GlobalVariables> GlobalVariables::Instance() {
  if (!Current()) {
    auto context = std::make_shared<GlobalVariables>();
    Current() = context;
    context->Initialize();
  }
  return Current();
}

void GlobalVariables::Init() { Current().reset(); }

void GlobalVariables::Reset() {
  // Callers still holding the shared pointer keep the old context alive and see its emptied
  // Matrikelnummer, while the next Instance() call makes a new context.
  std::shared_ptr<GlobalVariables> dropped = std::move(Current());
  Current().reset();
  if (dropped) dropped->Matrikelnummer = std::string();
}

void GlobalVariables::AddHostRegistrar(HostRegistrar registrar) {
  // An empty function is dropped here because calling it in Initialize would throw
  // std::bad_function_call.
  if (registrar) Registrars().push_back(std::move(registrar));
}

void GlobalVariables::ClearHostRegistrars() { Registrars().clear(); }

void GlobalVariables::Initialize() {
  m_interpreter = std::make_shared<::Interpreter>("KOVANT", [](const std::string& text) {
    platform::Log::Warning(text);
  });
  m_interpreter->SetMaxTime(10);
  // A registrar may add another; walk a copy.
  const std::vector<HostRegistrar> registrars = Registrars();
  for (const HostRegistrar& registrar : registrars) registrar(*this);
}

bool GlobalVariables::Evaluation() const {
  // The evaluation switch itself stays unchanged in a loaded game; only the answer given here is
  // forced to false.
  if (UniqueIDManager::FirstRun()) return evaluation;
  platform::Log::Warning("Evaluation is disabled after loading");
  return false;
}

std::string GlobalVariables::FileDateText(const platform::DateTime& date) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;
  date.ToParts(year, month, day, hour, minute, second, fraction);
  char text[48];
  // For example, 5 March 2024 at 14:07:09 gives "5_3_2024_14_07_09".
  std::snprintf(text, sizeof text, "%d_%d_%04d_%02d_%02d_%02d", day, month, year, hour, minute, second);
  return text;
}

std::string GlobalVariables::UniqueFileName(const Str& date) const {
  const GameSettings& settings = GameSettings::Current();
  // Only a missing date falls back to the local time; an empty string is used as it is and leaves
  // the name ending in "_".
  const std::string when = date ? *date : FileDateText(::Evaluation::LocalNow());
  std::string name = Matrikelnummer.value_or("");
  name += '_';
  name += settings.Username;
  name += '_';
  name += settings.HostName;
  name += '_';
  name += when;
  // Runs over the joined name, so a date passed in is cleaned too: "12.3", "ann lee", "pc/1" and
  // "x" give "12_3_ann_lee_pc_1_x".
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '.' || c == '/' || c == '\\' || c == ' '; },
                  '_');
  return name;
}

std::string GlobalVariables::FixPunctuation(const Str& text) {
  if (!text) return {};
  // The view points into text, so trimming copies nothing; " Hello " ends up as "Hello." and
  // "Really? " as "Really?".
  std::string_view view = *text;
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  if (view.empty()) return {};
  const char last = view.back();
  if (last == '.' || last == '?' || last == '!') return std::string(view);
  platform::Log::Warning("Fixed punctuation: " + std::string(view));
  return std::string(view) + ".";
}

std::string GlobalVariables::UserDataPath() { return GameSettings::Current().UserDataPath; }

std::string GlobalVariables::GenerateUniqueID() { return "GB_ID_" + std::to_string(IDCounter++); }

bool GlobalVariables::NoAssignmentsCheck(const Hospital::IBedView& bed) {
  const Hospital::IAssignmentView* registry = Hospital::Directory::Assignments();
  // Without a registry no bed counts as assigned, so the search can still find one.
  if (registry == nullptr) return true;
  const Hospital::IRoomView* room = bed.Room();
  // A bed outside a treatment room is looked up with a null room and its object name.
  const Hospital::IRoomView* treatmentRoom = room != nullptr && room->IsTreatmentRoom() ? room : nullptr;
  return !registry->HasAssignment(treatmentRoom, bed.ObjectName());
}

const Hospital::IBedView* GlobalVariables::GetFreeBed(const std::vector<std::string>& tags) const {
  for (const Hospital::IBedView* bed : Hospital::Directory::Beds()) {
    if (bed->HasPatient() || bed->IsMoving() || bed->IsAtExternalRoom() || !NoAssignmentsCheck(*bed)) continue;
    if (tags.empty()) return bed;
    // With tags given, a bed lacking a room target is passed over even if it has a room.
    if (!bed->HasRoomTarget()) continue;
    const Hospital::IRoomView* room = bed->Room();
    if (room == nullptr) continue;
    const std::vector<std::string> roomTags = room->Tags();
    for (const std::string& tag : tags) {
      // One exact, case-sensitive match is enough; the tags' order does not rank beds, directory
      // order does.
      if (std::find(roomTags.begin(), roomTags.end(), tag) != roomTags.end()) return bed;
    }
  }
  return nullptr;
}
