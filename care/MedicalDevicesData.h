#pragma once

// MedicalDevicesData: which catalogue actions show a device model at the
// patient's bed, and the JSON content file that describes them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/BaseTypes.h"
#include "platform/engine/Vector3.h"

// The data asset of the bedside devices: two lists of the same length and
// order, the catalogue action ids and the model templates (template keys)
// shown while such an action runs.
class MedicalDevicesData {
public:
  std::vector<std::string> DeviceActionIDs;
  std::vector<std::string> Devices;
};

// Where one device model sits: an anchor named after its action, at a
// position relative to the patient object.
struct DeviceAnchor {
  std::string Name;
  platform::engine::Vector3 Position;
};

// The content of the devices file: the data asset and, in the same order,
// the anchors the bed's DeviceTransforms is made of.
struct MedicalDevicesContent {
  Ptr<MedicalDevicesData> Data;
  std::vector<DeviceAnchor> Anchors;
};

// The devices file, relative to the content folder.
inline constexpr const char* kMedicalDevicesFile = "Hospital/MedicalDevices.json";

// Reads the devices file:
//   { "devices": [ { "action": "TR_MONITOR", "model": "<template key>",
//                    "anchor": [x, y, z] }, ... ] }
// Every key is required and no other key is allowed; "action" and "model"
// are non-empty texts, an action is listed once, "anchor" holds three
// numbers within 100 m. A fault throws FormatException
// "<file>:<line>:<column>: <cause>"; nothing partly read is returned.
MedicalDevicesContent ReadMedicalDevices(std::string_view text, std::string_view fileName = kMedicalDevicesFile);

// The devices file of the content folder; none, with the error logged
// (naming the file and position), when it cannot be read or is not valid.
std::optional<MedicalDevicesContent> LoadMedicalDevices(const std::string& contentFolder);

// Registers a bare model template (a root named after the key's last part)
// for every device key the template catalogue does not have yet.
void RegisterMedicalDeviceTemplates(const MedicalDevicesData& data);
