#pragma once

// The stored form of the player's progression: best results per scenario, per
// registered pack.

#include <vector>

#include "casedata/base/Record.h"
#include "game/core/JsonPlayerPrefs.h"

// The stored records of the player's progress through the scenario packs,
// kept as JSON in the key-value store under "ProgressionData". Members are
// written in this order; unknown members are ignored when read, absent ones
// keep their defaults.

// The best result of one scenario of a pack.
struct ScenarioScoreData {
  Str ScenarioID;
  // Best score so far; 0 means never finished.
  float Score = 0.0f;
  bool Unlocked = false;
};

// One registered pack: a score record per scenario, in play order.
struct ScenarioProgressionData {
  Str ScenarioPackID;
  std::vector<Ptr<ScenarioScoreData>> ScenarioScores;
  bool ContentDownloaded = false;
};

struct ProgressionData {
  Str LastSelectedScenarioPackID;
  std::vector<Ptr<ScenarioProgressionData>> ScenarioProgression;
  int NumDocHints = 5;
  bool RatingRequestShown = false;

  // The JSON form and back. Reading fails (std::exception) on a value of the
  // wrong type; a null list reads as empty and null items are left out.
  json_text::Json ToJson() const;
  static Ptr<ProgressionData> FromJson(const json_text::Json& json);
};

// The record in the key-value store: a missing key or a stored null is none.
template <>
struct JsonPrefValue<Ptr<ProgressionData>> {
  static constexpr const char* kTypeName = "ProgressionData";
  static Ptr<ProgressionData> Default() { return nullptr; }
  static json_text::Json ToJson(const Ptr<ProgressionData>& v) { return v ? v->ToJson() : json_text::Json(); }
  static Ptr<ProgressionData> FromJson(const json_text::Json& j) {
    return j.is_null() ? nullptr : ProgressionData::FromJson(j);
  }
};
