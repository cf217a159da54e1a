/*
 * Turns the JSON devices file into the device lists and anchors, and registers templates for the
 * model keys. Loading reads the file, parses it into a value tree and walks that tree with a
 * reader that checks each entry before storing it. A fault anywhere throws with its position in
 * the text, and the loading function turns this into a log line and an empty result. Ids, models
 * and anchors are pushed together for each entry, which keeps the three lists equal in length and
 * order.
 */
#include "care/MedicalDevicesData.h"

#include <algorithm>
#include <memory>
#include <set>

#include "hospital/HospitalLevelJson.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

namespace {

using hospital_level_json::KindName;
using hospital_level_json::Member;
using hospital_level_json::Position;
using hospital_level_json::Value;

// A bed has a handful of devices; more is a broken file.
constexpr std::size_t kMaxDevices = 1000;
// Anchors sit at the bed (m).
constexpr double kMaxAnchorDistance = 100.0;

// Checks the parsed tree and builds the content from it; the file name is kept only for the error
// messages.
class DevicesReader {
public:
  explicit DevicesReader(std::string file) : m_file(std::move(file)) {}

  // Does not return, so the checks below can go on after a failed test without a return of their
  // own.
  [[noreturn]] void Fail(Position at, const std::string& cause) const {
    throw platform::FormatException(platform::FormatAuthorError(m_file, at.line, at.column, cause));
  }

  MedicalDevicesContent Read(const Value& top) const {
    // Known also proves that the value is an object, so it runs before Required looks for a key in
    // it.
    Known(top, "the devices file", {"devices"});
    const Value& list = Required(top, "the devices file", "devices");
    if (list.kind != Value::Kind::Array)
      Fail(list.at, std::string("\"devices\" must be an array, not ") + KindName(list.kind));
    if (list.items.size() > kMaxDevices)
      Fail(list.at, "\"devices\" lists more than " + std::to_string(kMaxDevices) + " devices");
    MedicalDevicesContent content;
    content.Data = std::make_shared<MedicalDevicesData>();
    std::set<std::string, std::less<>> actions;
    for (const Value& entry : list.items) {
      const std::string what = "a device";
      Known(entry, what, {"action", "model", "anchor"});
      const Value& action = Required(entry, what, "action");
      const std::string id = Text(action, "action");
      // The insertion fails for an id already in the set. The controller looks an id up with a
      // search that stops at the first match, so a second entry would not be reached.
      if (!actions.insert(id).second) Fail(action.at, "the action \"" + id + "\" is listed twice");
      const std::string model = Text(Required(entry, what, "model"), "model");
      content.Data->DeviceActionIDs.push_back(id);
      content.Data->Devices.push_back(model);
      content.Anchors.push_back({id, Anchor(Required(entry, what, "anchor"))});
    }
    return content;
  }

private:
  void Known(const Value& v, const std::string& what, std::initializer_list<const char*> keys) const {
    if (v.kind != Value::Kind::Object) Fail(v.at, what + " must be an object, not " + KindName(v.kind));
    for (const Member& m : v.members) {
      // A misspelt key is reported at the key itself and not as a missing one, because Known runs
      // before Required.
      if (std::none_of(keys.begin(), keys.end(), [&m](const char* k) { return m.key == k; }))
        Fail(m.keyAt, "unknown key \"" + m.key + "\" in " + what);
    }
  }

  // The reference points into the parsed tree and is valid only as long as that tree.
  const Value& Required(const Value& v, const std::string& what, const char* key) const {
    const Value* found = v.Find(key);
    if (found == nullptr) Fail(v.at, what + " needs the key \"" + key + "\"");
    return *found;
  }

  std::string Text(const Value& v, const char* key) const {
    if (v.kind != Value::Kind::String)
      Fail(v.at, "\"" + std::string(key) + "\" must be a text, not " + KindName(v.kind));
    if (v.text.empty()) Fail(v.at, "\"" + std::string(key) + "\" must not be empty");
    return v.text;
  }

  platform::engine::Vector3 Anchor(const Value& v) const {
    if (v.kind != Value::Kind::Array || v.items.size() != 3)
      Fail(v.at, "\"anchor\" must be a list of three numbers [x, y, z]");
    float xyz[3];
    for (std::size_t i = 0; i < 3; ++i) {
      const Value& n = v.items[i];
      if (n.kind != Value::Kind::Number)
        Fail(n.at, std::string("\"anchor\" must hold numbers, not ") + KindName(n.kind));
      // Written as a negated range test so that a NaN, which fails both comparisons, is refused
      // too. The limit holds for each axis alone: [100, 100, 0] passes, [100.5, 0, 0] does not.
      if (!(n.number >= -kMaxAnchorDistance && n.number <= kMaxAnchorDistance))
        Fail(n.at, "\"anchor\" must lie within 100 m of the patient");
      xyz[i] = static_cast<float>(n.number);
    }
    return {xyz[0], xyz[1], xyz[2]};
  }

  std::string m_file;
};

}  // namespace

MedicalDevicesContent ReadMedicalDevices(std::string_view text, std::string_view fileName) {
  // Made before parsing so that a syntax error is reported in the same file, line and column form
  // as a wrong value.
  const DevicesReader reader{std::string(fileName)};
  Value top;
  try {
    top = hospital_level_json::Parse(text);
  } catch (const hospital_level_json::SyntaxError& e) {
    reader.Fail(e.at, e.cause);
  }
  return reader.Read(top);
}

std::optional<MedicalDevicesContent> LoadMedicalDevices(const std::string& contentFolder) {
  std::string text;
  // A true result means that the reading failed.
  if (platform::ReadWholeFile(platform::Paths::Combine(contentFolder, kMedicalDevicesFile), text,
                              platform::FileKinds::PlainOnly)) {
    platform::Log::Error(platform::FormatAuthorError(kMedicalDevicesFile, 0, 0, "cannot be read"));
    return std::nullopt;
  }
  try {
    // Only FormatException is turned into an empty result; other exceptions pass on to the caller.
    return ReadMedicalDevices(text, kMedicalDevicesFile);
  } catch (const platform::FormatException& e) {
    platform::Log::Error(e.MessageText());
    return std::nullopt;
  }
}

void RegisterMedicalDeviceTemplates(const MedicalDevicesData& data) {
  for (const std::string& key : data.Devices) {
    // Two devices may share a model: the first registers the key and the second finds it here and
    // is skipped. A template registered earlier under the key is kept as well.
    if (key.empty() || platform::engine::TemplateCatalogue::Contains(key)) continue;
    platform::engine::TemplateCatalogue::Register(key, [](platform::engine::GameObject&) {});
  }
}
