// The game's command-line program. Today it reports the data version it reads
// and which content files the start-up load will look for in the content
// folder; it grows into the headless player as the case engine arrives.

#include <filesystem>
#include <iostream>
#include <string>

#include "casedata/base/VersionData.h"
#include "platform/core/Paths.h"

namespace {

int Usage() {
  std::cerr << "usage: notaufnahme [info] [--content <folder>]\n";
  return 2;
}

int Info() {
  const std::string version = VersionData::CurrentVersion()->ToString();
  const std::string content = platform::Paths::ContentFolder();
  std::cout << "Notaufnahme - data version " << version << "\n";
  std::cout << "content folder:          " << content << "\n";
  std::cout << "persistent data folder:  " << platform::Paths::PersistentDataFolder() << "\n";
  std::cout << "application-data folder: " << platform::Paths::ApplicationDataFolder() << "\n";
  std::cout << "content files read at start:\n";
  const std::string files[] = {"Names.xml", "Options.qsl", "MedicalData_" + version + ".kmd",
                               "GameData_" + version + ".kgd", "CaseList.xml"};
  for (const auto& f : files) {
    const bool present = std::filesystem::is_regular_file(platform::Paths::Combine(content, f));
    std::cout << "  " << (present ? "found    " : "missing  ") << f << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = "info";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--content" && i + 1 < argc) {
      platform::Paths::SetContentFolder(std::string(argv[++i]));
    } else if (arg == "info") {
      command = arg;
    } else {
      return Usage();
    }
  }
  if (command == "info") return Info();
  return Usage();
}
