#pragma once

// A content folder of its own for each loader test, with the files the
// start-up load reads, and a hand-driven frame loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/loader/DataFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/ZipArchive.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FileText.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"

namespace loadertest {

inline std::filesystem::path SourceAssets() { return std::filesystem::path(NA_SOURCE_ASSETS); }

inline std::string ReadBytes(const std::filesystem::path& path) { return platform::testing::FileText(path.string()); }

inline constexpr const char* kVersion =
    "<Version><v1>0</v1><v2>2</v2><v3>3</v3></Version>";

// A state machine archive ("data.kcd" only) of a machine with one state.
inline std::string MachineArchive(const std::string& name) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><StateMachineData><Name>" + name +
                          "</Name><StartState><Name>Beobachten</Name><ID>S_" + name +
                          "</ID></StartState></StateMachineData>";
  platform::ZipWriter zip;
  zip.Add("data.kcd", platform::ByteArray(xml.begin(), xml.end()));
  const platform::ByteArray bytes = zip.Finish();
  return std::string(bytes.begin(), bytes.end());
}

// Steps frames until done() holds (at most maxFrames); decoding workers
// are waited for between frames, so nothing depends on their speed.
inline bool StepUntil(const std::function<bool()>& done, int maxFrames = 400) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    DataFiles::JoinDecoders();
    platform::engine::Engine::Step(1.0 / 30.0);
  }
  return done();
}

// The files every start-up test reads; each test may overwrite or remove one.
class LoaderTest : public ::testing::Test {
protected:
  LoaderTest() : folder("content_loader") {
    platform::Paths::SetContentFolder(folder.Path());
    Write("GameData/develop/Names.xml",
          "<ArrayOfPatientNameData>"
          "<PatientNameData><Gender>Male</Gender><FirstName>Lukas</FirstName><LastName>Müller</LastName></PatientNameData>"
          "<PatientNameData><Gender>Female</Gender><FirstName>Anna</FirstName><LastName>Becker</LastName></PatientNameData>"
          "<PatientNameData><Gender>Random</Gender><FirstName>Kim</FirstName><LastName>Wolf</LastName></PatientNameData>"
          "<PatientNameData><Gender>Female</Gender><FirstName>Jana</FirstName><LastName>Koch</LastName></PatientNameData>"
          "</ArrayOfPatientNameData>");
    Write("Options.qsl", "Console('Optionen gelesen');");
    Write("GameData/develop/MedicalData_0.2.3.kmd", std::string("<MedicalData>") + kVersion + "</MedicalData>");
    Write("GameData/develop/GameData_0.2.3.kgd", std::string("<GameData>") + kVersion + "</GameData>");
    Write("CaseList.xml",
          "<ArrayOfCaseInfo>"
          "<CaseInfo><ID>C1</ID><FileName>A</FileName><MedicalSubareas><string>INN</string><string>CHI</string>"
          "</MedicalSubareas></CaseInfo>"
          "<CaseInfo><ID>C2</ID><FileName>B</FileName><MedicalSubareas><string>INN</string></MedicalSubareas></CaseInfo>"
          "<CaseInfo><ID>C3</ID><FileName>C</FileName></CaseInfo>"
          "</ArrayOfCaseInfo>");
    Write("Substates/KritischeWerte.kcf", MachineArchive("KritischeWerte"));
    Write("Downloadable/index.json",
          "{\"assets\":[{\"key\":\"SC_A\",\"file\":\"SC_A.sce\"},"
          "{\"key\":\"Packs\",\"file\":\"Packs.json\",\"labels\":[\"ScenarioPack\"]}]}");
    Write("Downloadable/SC_A.sce", "<ScenarioData><Name>A</Name><Localization>de_de</Localization></ScenarioData>");
    Write("Downloadable/Packs.json", "{\"Packs\":[{\"ID\":\"P1\",\"ScenarioIDs\":[\"SC_A\"]}]}");
  }
  ~LoaderTest() override {
    platform::engine::Engine::Reset();
    platform::Paths::SetContentFolder(std::nullopt);
  }

  void Write(const std::string& relative, const std::string& bytes) const { folder.Write(relative, bytes); }
  void Remove(const std::string& relative) const { std::filesystem::remove(folder.Path(relative)); }
  // A case archive in the content folder: the shipped case under another name.
  void ShipCase(const std::string& name) const {
    Write("CaseFiles/" + name + ".kxc", ReadBytes(SourceAssets() / "CaseFiles" / "Pneumonie.kxc"));
  }

  static bool StepUntil(const std::function<bool()>& done, int maxFrames = 400) {
    return loadertest::StepUntil(done, maxFrames);
  }
  // Drops the loader and everything the engine holds, as a new run would.
  void Restart() const {
    platform::testing::RunResetHooks();
    platform::Paths::SetContentFolder(folder.Path());
  }
  // Makes the loader and runs its start-up load to the end.
  static DataFiles& Boot() {
    DataFiles& loader = DataFiles::Instance();
    EXPECT_TRUE(StepUntil([&] { return loader.Initialized(); }));
    return loader;
  }

  platform::testing::TempFolder folder;
};

}  // namespace loadertest
