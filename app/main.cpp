// The game's command-line program.
//   notaufnahme info                 the data version, the folders and which
//                                    start-up content files exist
//   notaufnahme play [case] ...      plays a case of the content folder
//                                    headless and prints its course
//   notaufnahme report <session.xml> [--csv]
//                                    prints the reports of a saved session
//   notaufnahme boot [case] ...      boots as the game does (start-up
//                                    load, then the case from its archive)
//                                    and plays it as "play" does
//   notaufnahme walk                 runs the characters' walking course
//                                    (five characters, 60 s) and prints it
// info, play, boot and walk take --content <folder> (default: the shipped
// content).

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/boot/BootPlayer.h"
#include "app/play/HeadlessPlayer.h"
#include "app/play/PlayContent.h"
#include "app/report/ReportCommand.h"
#include "casedata/base/VersionData.h"
#include "characters/WalkCourse.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"

namespace {

int Usage() {
  std::cerr << "usage: notaufnahme [info] [--content <folder>]\n"
               "       notaufnahme play [<case>] [--seconds <n>] [--order <second>:<kind>:<id>]...\n"
               "                        [--no-orders] [--seed <n>] [--verbose] [--content <folder>]\n"
               "       notaufnahme report <session.xml> [--csv]\n"
               "       notaufnahme boot [<case>] ... (the options of play)\n"
               "       notaufnahme walk [--content <folder>]\n"
               "  kinds: exam, treat, lab, drug, ask, diag; without --order the case's default\n"
               "  course is played (--no-orders plays none).\n";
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
  const std::string files[] = {"GameData/develop/Names.xml", "Options.qsl",
                               "GameData/develop/MedicalData_" + version + ".kmd",
                               "GameData/develop/GameData_" + version + ".kgd", "CaseList.xml"};
  for (const auto& f : files) {
    // A path the system refuses (too long, no access) counts as missing.
    std::error_code unreadable;
    const bool present = std::filesystem::is_regular_file(platform::Paths::Combine(content, f), unreadable);
    std::cout << "  " << (present ? "found    " : "missing  ") << f << "\n";
  }
  const std::vector<std::string> cases = play::ListCaseSources(content);
  std::cout << "case sources (notaufnahme play <case>):";
  for (const auto& c : cases) std::cout << " " << c;
  std::cout << (cases.empty() ? " none\n" : "\n");
  return 0;
}

std::optional<int> Number(const char* text) {
  const auto r = platform::num::ParseInt32(text);
  if (!r.ok() || r.value < 0) return std::nullopt;
  return r.value;
}

int Main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "report")
    return report::Run(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  // notaufnahme walk [--content FOLDER]: the characters' walking course.
  if (argc >= 2 && std::string(argv[1]) == "walk") {
    if (argc == 4 && std::string(argv[2]) == "--content") platform::Paths::SetContentFolder(std::string(argv[3]));
    else if (argc != 2) {
      std::cerr << "usage: notaufnahme walk [--content FOLDER]\n";
      return 2;
    }
    return characters::RunWalkCourse(platform::Paths::ContentFolder(), std::cout, std::cerr);
  }
  std::string command = "info";
  play::PlayOptions options;
  bool ordersGiven = false;
  bool noOrders = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--content" && hasValue) {
      platform::Paths::SetContentFolder(std::string(argv[++i]));
    } else if (arg == "info" || arg == "play" || arg == "boot") {
      command = arg;
    } else if (command != "info" && arg == "--seconds" && hasValue) {
      const auto n = Number(argv[++i]);
      if (!n) return Usage();
      options.seconds = *n;
    } else if (command != "info" && arg == "--seed" && hasValue) {
      const auto n = platform::num::ParseUInt64(argv[++i]);
      if (!n.ok()) return Usage();
      options.seed = n.value;
    } else if (command != "info" && arg == "--order" && hasValue) {
      const auto order = play::ParseOrder(argv[++i]);
      if (!order) {
        std::cerr << "notaufnahme: not an order: " << argv[i] << "\n";
        return Usage();
      }
      options.orders.push_back(*order);
      ordersGiven = true;
    } else if (command != "info" && arg == "--no-orders") {
      noOrders = true;
    } else if (command != "info" && arg == "--verbose") {
      options.verbose = true;
    } else if (command != "info" && arg[0] != '-' && options.caseName.empty()) {
      options.caseName = arg;
    } else {
      return Usage();
    }
  }
  if (command == "info") return Info();

  options.contentFolder = platform::Paths::ContentFolder();
  if (command == "boot") {
    boot::BootOptions bootOptions;
    bootOptions.defaultOrders = !ordersGiven && !noOrders;
    return boot::BootAndPlay(options, bootOptions, std::cout, std::cerr);
  }
  if (options.caseName.empty()) {
    const std::vector<std::string> cases = play::ListCaseSources(options.contentFolder);
    if (cases.empty()) {
      std::cerr << "notaufnahme: the content folder " << options.contentFolder << " holds no case sources\n";
      return 1;
    }
    options.caseName = cases.front();
  }
  if (!ordersGiven && !noOrders) options.orders = play::DefaultOrders(options.caseName);
  if (noOrders) options.orders.clear();
  return play::PlayCase(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // The commands report their own failures; anything else they let through
  // (a refused path, a full disk) ends the program with one line, not an
  // abort.
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "notaufnahme: " << e.what() << "\n";
    return 1;
  }
}
