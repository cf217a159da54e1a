/*
 * Converts the progression records to JSON and back. ToJson builds the nested objects by hand, and
 * FromJson mirrors it through ReadPack and ReadScore, which rest on the small readers for texts,
 * values and lists. The member names are the link between both directions, so a rename must be
 * made on both sides, and records stored under the old name would then read as defaults.
 */
#include "game/core/ProgressionData.h"

#include <stdexcept>

using json_text::Json;

namespace {

// A text that is none becomes JSON null, which ReadText turns back into none.
Json TextJson(const Str& text) { return text ? Json(*text) : Json(); }

// The pointer refers into the object and is valid only as long as that object lives unchanged.
// Null means the member is absent, which differs from a member holding JSON null.
const Json* Member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

void ReadText(const Json& object, const char* name, Str& out) {
  // An absent member keeps the default, while a null one sets the text to none.
  if (const Json* v = Member(object, name)) out = v->is_null() ? Str() : Str(v->get<std::string>());
}

template <class T>
void ReadValue(const Json& object, const char* name, T& out) {
  const Json* v = Member(object, name);
  if (v == nullptr) return;
  if constexpr (std::is_same_v<T, bool>) out = v->get<bool>();
  else {
    // Refuses null and true here as well, with the member's name in the error.
    if (!v->is_number()) throw std::invalid_argument(std::string(name) + " is not a number");
    out = v->get<T>();
  }
}

// A list of records: null reads as empty, null items are left out.
template <class T, class Read>
void ReadList(const Json& object, const char* name, std::vector<Ptr<T>>& out, Read read) {
  const Json* v = Member(object, name);
  if (v == nullptr) return;
  // Cleared only once the member is known to exist, so an absent list leaves out as it was.
  out.clear();
  if (v->is_null()) return;
  if (!v->is_array()) throw std::invalid_argument(std::string(name) + " is not an array");
  for (const Json& item : *v) {
    if (item.is_null()) continue;
    // One malformed item fails the whole read; the exception passes up through FromJson, and no
    // partial record is returned.
    if (!item.is_object()) throw std::invalid_argument(std::string("an item of ") + name + " is not an object");
    out.push_back(read(item));
  }
}

Ptr<ScenarioScoreData> ReadScore(const Json& j) {
  auto score = std::make_shared<ScenarioScoreData>();
  ReadText(j, "ScenarioID", score->ScenarioID);
  ReadValue(j, "Score", score->Score);
  ReadValue(j, "Unlocked", score->Unlocked);
  return score;
}

Ptr<ScenarioProgressionData> ReadPack(const Json& j) {
  auto pack = std::make_shared<ScenarioProgressionData>();
  ReadText(j, "ScenarioPackID", pack->ScenarioPackID);
  ReadList(j, "ScenarioScores", pack->ScenarioScores, &ReadScore);
  ReadValue(j, "ContentDownloaded", pack->ContentDownloaded);
  return pack;
}

}  // namespace

Json ProgressionData::ToJson() const {
  Json packs = Json::array();
  for (const auto& pack : ScenarioProgression) {
    // Null records are skipped, so the written list can be shorter than the one in memory.
    if (!pack) continue;
    Json scores = Json::array();
    for (const auto& score : pack->ScenarioScores) {
      if (!score) continue;
      Json s = Json::object();
      s["ScenarioID"] = TextJson(score->ScenarioID);
      // Every float fits a double exactly, so the score is not changed by widening.
      s["Score"] = static_cast<double>(score->Score);
      s["Unlocked"] = score->Unlocked;
      scores.push_back(std::move(s));
    }
    Json p = Json::object();
    p["ScenarioPackID"] = TextJson(pack->ScenarioPackID);
    p["ScenarioScores"] = std::move(scores);
    p["ContentDownloaded"] = pack->ContentDownloaded;
    packs.push_back(std::move(p));
  }
  Json out = Json::object();
  out["LastSelectedScenarioPackID"] = TextJson(LastSelectedScenarioPackID);
  out["ScenarioProgression"] = std::move(packs);
  out["NumDocHints"] = NumDocHints;
  out["RatingRequestShown"] = RatingRequestShown;
  return out;
}

Ptr<ProgressionData> ProgressionData::FromJson(const Json& json) {
  // Checked first because the readers look members up by name, which needs an object.
  if (!json.is_object()) throw std::invalid_argument("the progression is not an object");
  auto data = std::make_shared<ProgressionData>();
  ReadText(json, "LastSelectedScenarioPackID", data->LastSelectedScenarioPackID);
  ReadList(json, "ScenarioProgression", data->ScenarioProgression, &ReadPack);
  ReadValue(json, "NumDocHints", data->NumDocHints);
  ReadValue(json, "RatingRequestShown", data->RatingRequestShown);
  return data;
}
