/*
 * Feeds device files to a reader and a loader and compares the resulting lists, anchors and error
 * texts. The reader takes the text itself and throws a format exception naming file, line and
 * column. The loader takes a folder, reads Hospital/MedicalDevices.json below it, and turns a
 * failure into one logged error and an empty optional. The last test registers templates for model
 * names, using lists made by hand.
 */
#include "care/MedicalDevicesData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "care/tests/CareTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/testing/TempFolder.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::TemplateCatalogue;

namespace {

class MedicalDevicesDataTest : public caretest::CareScene {};

// The expectations are exact, so a device added to the shipped content has to be added here too.
TEST_F(MedicalDevicesDataTest, TheShippedFileShowsTheMonitorWhileTheMonitoringRuns) {
  LogCapture log;
  const std::optional<MedicalDevicesContent> content = LoadMedicalDevices(platform::Paths::ContentFolder());
  ASSERT_TRUE(content.has_value());
  EXPECT_TRUE(log.Entries().empty());
  ASSERT_NE(content->Data, nullptr);
  EXPECT_EQ(content->Data->DeviceActionIDs, std::vector<std::string>{"TR_MONITOR"});
  EXPECT_EQ(content->Data->Devices, std::vector<std::string>{"Prefabs/MedicalDevices/Monitor"});
  ASSERT_EQ(content->Anchors.size(), 1u);
  EXPECT_EQ(content->Anchors[0].Name, "TR_MONITOR");
  EXPECT_FLOAT_EQ(content->Anchors[0].Position.x, 0.75f);
  EXPECT_FLOAT_EQ(content->Anchors[0].Position.y, 1.2f);
  EXPECT_FLOAT_EQ(content->Anchors[0].Position.z, -0.85f);
}

// Entry i of the ids, models and anchors belongs to the same device, so order is what ties them
// together. A model may serve several actions, as M/Monitor does here, whereas a repeated action
// is refused.
TEST_F(MedicalDevicesDataTest, TheListsKeepTheFileOrder) {
  const MedicalDevicesContent content = ReadMedicalDevices(R"({"devices": [
    {"action": "TR_MONITOR", "model": "M/Monitor", "anchor": [1, 2, 3]},
    {"action": "TR_O2", "model": "M/Sauerstoff", "anchor": [-1, 0, 0.5]},
    {"action": "TR_INFUSION", "model": "M/Monitor", "anchor": [0, 0, 0]}
  ]})");
  EXPECT_EQ(content.Data->DeviceActionIDs, (std::vector<std::string>{"TR_MONITOR", "TR_O2", "TR_INFUSION"}));
  EXPECT_EQ(content.Data->Devices, (std::vector<std::string>{"M/Monitor", "M/Sauerstoff", "M/Monitor"}));
  ASSERT_EQ(content.Anchors.size(), 3u);
  EXPECT_EQ(content.Anchors[1].Name, "TR_O2");
  EXPECT_FLOAT_EQ(content.Anchors[1].Position.x, -1.0f);
  // No devices at all is a valid file.
  EXPECT_TRUE(ReadMedicalDevices(R"({"devices": []})").Data->Devices.empty());
}

// Positions are one-based line and column. In {"devices": [} the bracket is column 13, so the
// stray brace is 1:14. An absent key is reported at its object's opening brace, an unknown key at
// the key, and a bad value at the value: in the anchor rows column 43 is the list itself, 47 its
// second number and 50 its third.
TEST_F(MedicalDevicesDataTest, ABrokenFileFailsAsAWholeNamingTheFileAndPosition) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } rows[] = {
      {"not JSON", "{\"devices\": [}", "Hospital/MedicalDevices.json:1:14: a value was expected, found '}'"},
      {"empty text", "", "Hospital/MedicalDevices.json:1:1: a value was expected, found the end of the text"},
      {"not an object", "[]", "Hospital/MedicalDevices.json:1:1: the devices file must be an object, not a list"},
      {"no list", "{}", "Hospital/MedicalDevices.json:1:1: the devices file needs the key \"devices\""},
      {"list of another kind", "{\"devices\": {}}",
       "Hospital/MedicalDevices.json:1:13: \"devices\" must be an array, not an object"},
      {"unknown key", "{\"devices\": [], \"monitor\": 1}",
       "Hospital/MedicalDevices.json:1:17: unknown key \"monitor\" in the devices file"},
      {"unknown device key", "{\"devices\": [\n  {\"action\": \"A\", \"model\": \"M\", \"anchor\": [0, 0, 0], \"x\": 1}]}",
       "Hospital/MedicalDevices.json:2:54: unknown key \"x\" in a device"},
      {"no model", "{\"devices\": [\n  {\"action\": \"A\", \"anchor\": [0, 0, 0]}]}",
       "Hospital/MedicalDevices.json:2:3: a device needs the key \"model\""},
      {"empty action", "{\"devices\": [\n  {\"action\": \"\", \"model\": \"M\", \"anchor\": [0, 0, 0]}]}",
       "Hospital/MedicalDevices.json:2:14: \"action\" must not be empty"},
      {"model of another kind", "{\"devices\": [\n  {\"action\": \"A\", \"model\": 3, \"anchor\": [0, 0, 0]}]}",
       "Hospital/MedicalDevices.json:2:28: \"model\" must be a text, not a number"},
      {"an action twice",
       "{\"devices\": [\n  {\"action\": \"A\", \"model\": \"M\", \"anchor\": [0, 0, 0]},\n"
       "  {\"action\": \"A\", \"model\": \"N\", \"anchor\": [0, 0, 0]}]}",
       "Hospital/MedicalDevices.json:3:14: the action \"A\" is listed twice"},
      {"anchor of two numbers", "{\"devices\": [\n  {\"action\": \"A\", \"model\": \"M\", \"anchor\": [0, 0]}]}",
       "Hospital/MedicalDevices.json:2:43: \"anchor\" must be a list of three numbers [x, y, z]"},
      {"anchor with a text", "{\"devices\": [\n  {\"action\": \"A\", \"model\": \"M\", \"anchor\": [0, \"1\", 0]}]}",
       "Hospital/MedicalDevices.json:2:47: \"anchor\" must hold numbers, not a text"},
      {"anchor far away", "{\"devices\": [\n  {\"action\": \"A\", \"model\": \"M\", \"anchor\": [0, 0, 100.5]}]}",
       "Hospital/MedicalDevices.json:2:50: \"anchor\" must lie within 100 m of the patient"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      ReadMedicalDevices(row.text);
      // Reached only when the reader accepted the text; without it such a row would pass
      // unnoticed.
      ADD_FAILURE() << "read without error";
    } catch (const platform::FormatException& e) {
      EXPECT_EQ(e.MessageText(), row.error);
    }
  }
}

TEST_F(MedicalDevicesDataTest, TheLoaderLogsAMissingOrBrokenFileAndAnswersNone) {
  platform::testing::TempFolder folder("care-devices");
  {
    LogCapture log;
    EXPECT_FALSE(LoadMedicalDevices(folder.Path()).has_value());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Hospital/MedicalDevices.json: cannot be read"});
  }
  // The device lacks both "model" and "anchor", yet one error is expected, for the first of them.
  // Column 3 is the device's brace after two spaces.
  folder.Write("Hospital/MedicalDevices.json", "{\"devices\": [\n  {\"action\": \"A\"}]}");
  LogCapture log;
  EXPECT_FALSE(LoadMedicalDevices(folder.Path()).has_value());
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Hospital/MedicalDevices.json:2:3: a device needs the key \"model\""});
}

TEST_F(MedicalDevicesDataTest, MissingDeviceTemplatesAreRegisteredBareAndPresentOnesKept) {
  // This registration has to come first: the tag it sets is the mark that tells the authored
  // template from a bare one.
  TemplateCatalogue::Register("M/Monitor", [](platform::engine::GameObject& root) { root.SetTag("Authored"); });
  MedicalDevicesData data;
  data.DeviceActionIDs = {"TR_MONITOR", "TR_O2", "TR_INFUSION"};
  // M/Sauerstoff is listed twice and the whole call is made twice, so a name registered a moment
  // ago must be accepted again without harm, just like an authored one.
  data.Devices = {"M/Monitor", "M/Sauerstoff", "M/Sauerstoff"};
  RegisterMedicalDeviceTemplates(data);
  RegisterMedicalDeviceTemplates(data);
  ASSERT_NE(TemplateCatalogue::Load("M/Sauerstoff"), nullptr);
  // A bare template is named after the last part of its path: "M/Sauerstoff" gives "Sauerstoff".
  EXPECT_EQ(TemplateCatalogue::Load("M/Sauerstoff")->Name(), "Sauerstoff");
  platform::engine::GameObject* monitor = platform::engine::Object::Instantiate(*TemplateCatalogue::Load("M/Monitor"));
  // The tag on a fresh instance shows that the authored builder still makes the model.
  EXPECT_EQ(monitor->Tag(), "Authored");
}

}  // namespace
