/*
 * Turns the program's arguments into a call of one command and answers that command's exit status.
 * Run checks the first argument for report, walk, ward and scenario; other calls go through Parse,
 * which serves info, play and boot together. The parsers fill an options struct and return an
 * error text or nullopt, and Run hands such a text to WrongCall, so an argument error found here
 * ends with status 2 before a command starts. The parsers set the --content folder in
 * platform::Paths as they meet it, which is why Run reads the folder back after parsing.
 */
#include "app/cli/CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/boot/BootPlayer.h"
#include "app/play/HeadlessPlayer.h"
#include "app/play/PlayContent.h"
#include "app/play/Ward.h"
#include "app/report/ReportCommand.h"
#include "app/scenario/ScenarioRun.h"
#include "baselib/SaveGame.h"
#include "casedata/base/VersionData.h"
#include "platform/core/Numbers.h"
#include "platform/core/Exception.h"
#include "platform/core/Paths.h"

namespace cli {

namespace {

// Adjacent literals join into one string, so each line carries its own newline. Nothing ties this
// text to the parsers: an option added to ParseWard, ParseScenario or Parse has to be added here
// by hand. The budget of 1000 is written out too and has to match what a run without --budget
// starts with.
constexpr const char* kUsage =
    "usage: notaufnahme [info] [--content <folder>]\n"
    "       notaufnahme play [<case>] [--seconds <n>] [--order <second>:<kind>:<id>]...\n"
    "                        [--no-orders] [--budget <n>] [--seed <n>] [--verbose] [--content <folder>]\n"
    "       notaufnahme report <session.xml> [--csv]\n"
    "       notaufnahme boot [<case>] ... (the options of play)\n"
    "       notaufnahme walk [--content <folder>]\n"
    "       notaufnahme ward [<case>] [--seconds <n>] [--save-at <second> <name>] [--load <file>]\n"
    "                        [--seed <n>] [--verbose] [--content <folder>]\n"
    "       notaufnahme ward --spawn [--seconds <n>] [--seed <n>] [--verbose] [--content <folder>]\n"
    "       notaufnahme scenario [<id>] [--seconds <n>] [--seed <n>] [--out <folder>] [--verbose]\n"
    "                        [--content <folder>]\n"
    "  kinds: ask, exam, treat, lab, drug, diag, transfer, the seconds counted from the\n"
    "  patient's entering the bed; without --order the case's course\n"
    "  (courses/<case>.txt of the content folder, one order a line) is played\n"
    "  (--no-orders plays none). --budget sets the budget before the first order\n"
    "  (default 1000).\n";

// A wrong call: what is wrong with which argument, then the usage.
int WrongCall(std::ostream& err, const std::string& what) {
  err << "notaufnahme: " << what << "\n" << kUsage;
  return 2;
}

// Answers 0 even when files are missing, since the list reports what is there and does not judge
// it.
int Info(std::ostream& out) {
  const std::string version = VersionData::CurrentVersion()->ToString();
  const std::string content = platform::Paths::ContentFolder();
  out << "Notaufnahme - data version " << version << "\n";
  out << "content folder:          " << content << "\n";
  out << "persistent data folder:  " << platform::Paths::PersistentDataFolder() << "\n";
  out << "application-data folder: " << platform::Paths::ApplicationDataFolder() << "\n";
  out << "content files read at start:\n";
  // Two of the names carry the data version: with version 0.2.3 the first is looked for as
  // GameData/develop/MedicalData_0.2.3.kmd, so a file for a different version shows up as missing.
  const std::string files[] = {"GameData/develop/Names.xml", "Options.qsl",
                               "GameData/develop/MedicalData_" + version + ".kmd",
                               "GameData/develop/GameData_" + version + ".kgd", "CaseList.xml"};
  for (const auto& f : files) {
    // A path the system refuses (too long, no access) counts as missing.
    std::error_code unreadable;
    const bool present = std::filesystem::is_regular_file(platform::Paths::Combine(content, f), unreadable);
    out << "  " << (present ? "found    " : "missing  ") << f << "\n";
  }
  const std::vector<std::string> cases = play::ListCaseSources(content);
  out << "case sources (notaufnahme play <case>):";
  for (const auto& c : cases) out << " " << c;
  out << (cases.empty() ? " none\n" : "\n");
  return 0;
}

// The value of a count option ("--seconds", "--save-at"): a whole number
// of at least 0; a wrong one gives its error text.
std::optional<std::string> ReadCount(const std::string& arg, const std::string& text, int& value) {
  // "abc" fails here, while "-5" parses and is refused by the sign check, so the two get different
  // texts. `value` is written last: after an error the caller's default still stands.
  const auto n = platform::num::ParseInt32(text);
  if (!n.ok()) return arg + ": not a number: " + text;
  if (n.value < 0) return arg + ": must not be negative: " + text;
  value = n.value;
  return std::nullopt;
}

// The value of "--seed"; a wrong one gives its error text.
std::optional<std::string> ReadSeed(const std::string& arg, const std::string& text, std::uint64_t& value) {
  // Parsed as unsigned, so "-1" is "not a number" here, where ReadCount would call it negative.
  const auto n = platform::num::ParseUInt64(text);
  if (!n.ok()) return arg + ": not a number: " + text;
  value = n.value;
  return std::nullopt;
}

// notaufnahme ward: reads its arguments into `options`; a wrong one gives
// its error text.
std::optional<std::string> ParseWard(const std::vector<std::string>& args, play::WardOptions& options) {
  // Remembers whether --seconds was typed, because the number alone cannot tell a typed value from
  // the default. The spawn default and the last error text below depend on it.
  bool secondsGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A reference to the element, not to the position: after `++i` has moved on to the value,
    // `arg` still names the option in the error texts.
    const std::string& arg = args[i];
    const int values = arg == "--save-at" ? 2 : (arg == "--content" || arg == "--seconds" || arg == "--seed" ||
                                                 arg == "--load")
                                                    ? 1
                                                    : 0;
    // Checked once before a value is taken, so the `args[++i]` below stay in range. "ward
    // --save-at 5" has 3 arguments and needs two values after index 1: 1 + 2 >= 3, so the value is
    // missing.
    if (i + values >= args.size() && values > 0) return arg + ": the value is missing";
    if (arg == "--content") {
      // Takes effect at once for the whole process and is not undone when a later argument turns
      // out wrong.
      platform::Paths::SetContentFolder(args[++i]);
    } else if (arg == "--seconds" || arg == "--save-at") {
      int n = 0;
      if (auto wrong = ReadCount(arg, args[++i], n)) return wrong;
      if (arg == "--seconds") {
        options.seconds = n;
        secondsGiven = true;
      } else {
        options.saveAt = n;
        options.saveName = args[++i];
        // Both conditions have to hold: "../x" and "a_b" are refused alike, with the same text.
        if (!baselib::IsPlainSaveName(options.saveName) || options.saveName.find('_') != std::string::npos)
          return arg + ": not a save name (a plain file name without \"_\"): " + options.saveName;
      }
    } else if (arg == "--seed") {
      if (auto wrong = ReadSeed(arg, args[++i], options.seed)) return wrong;
    } else if (arg == "--load") {
      options.loadFile = args[++i];
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--spawn") {
      options.spawn = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // Has to come after the known options and before the case name, or a mistyped option would
      // be taken for a case.
      return arg + ": unknown option";
    } else if (options.caseName.empty()) {
      options.caseName = arg;
    } else {
      return arg + ": unexpected argument";
    }
  }
  // The spawner takes its cases from the case list and plays a new game.
  if (options.spawn && !options.caseName.empty()) return options.caseName + ": --spawn spawns the case list's cases";
  // The combinations are checked after the loop, so the order of the options does not matter:
  // "--load x.ksg --spawn" is refused just as "--spawn --load x.ksg" is. `saveAt` is tested for
  // being set, not for its number, so second 0 counts as given.
  if (options.spawn && options.saveAt) return "--save-at: not with --spawn";
  if (options.spawn && !options.loadFile.empty()) return "--load: not with --spawn";
  // The spawning ward plays long enough for the first bedded patient's nurse
  // orders to be carried out and for the colleague doctor to take the first
  // emergency to its release.
  if (options.spawn && !secondsGiven) options.seconds = play::kSpawnWardSeconds;
  // Compares with the final run length, so it has to follow the default set above. Saving at the
  // last second is allowed: with --seconds 30, 30 passes and 60 is refused.
  if (options.saveAt && *options.saveAt > options.seconds)
    return "--save-at: " + std::to_string(*options.saveAt) + " lies beyond the run (--seconds " +
           std::to_string(options.seconds) + (secondsGiven ? ")" : ", the default)");
  return std::nullopt;
}

// notaufnahme scenario: reads its arguments into `options`; a wrong one
// gives its error text.
std::optional<std::string> ParseScenario(const std::vector<std::string>& args, play::ScenarioOptions& options) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--content" || arg == "--seconds" || arg == "--seed" || arg == "--out";
    if (takesValue && i + 1 >= args.size()) return arg + ": the value is missing";
    if (arg == "--content") {
      platform::Paths::SetContentFolder(args[++i]);
    } else if (arg == "--seconds") {
      if (auto wrong = ReadCount(arg, args[++i], options.seconds)) return wrong;
    } else if (arg == "--seed") {
      if (auto wrong = ReadSeed(arg, args[++i], options.seed)) return wrong;
    } else if (arg == "--out") {
      options.outFolder = args[++i];
      if (options.outFolder.empty()) return arg + ": the folder name is empty";
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return arg + ": unknown option";
    } else if (options.scenarioID.empty()) {
      options.scenarioID = arg;
      // An empty ID would look the same as no ID given, and a further argument would then quietly
      // take its place.
      if (options.scenarioID.empty()) return "\"\": not a scenario ID";
    } else {
      return arg + ": unexpected argument";
    }
  }
  return std::nullopt;
}

// What info, play and boot were asked for.
struct Call {
  // Stays in force when no command word is given, so a call without arguments prints the info.
  std::string command = "info";
  play::PlayOptions options;
  bool ordersGiven = false;
  bool noOrders = false;
  // The first option that only play and boot take, and the arguments that
  // are no option (the case): info takes neither.
  std::optional<std::string> playOption;
  std::vector<std::string> positional;
};

// Reads the arguments into `call`; a wrong one gives its error text.
std::optional<std::string> Parse(const std::vector<std::string>& args, Call& call) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The command word may stand anywhere among the options, and the last one wins. These three
    // words therefore cannot be given as a case name.
    if (arg == "info" || arg == "play" || arg == "boot") {
      call.command = arg;
      continue;
    }
    const bool takesValue =
        arg == "--content" || arg == "--seconds" || arg == "--seed" || arg == "--order" || arg == "--budget";
    if (takesValue && i + 1 >= args.size()) return arg + ": the value is missing";
    // Noted before the option is known to exist, which does no harm: an unknown one returns its
    // own error further down. It cannot be refused here, as the command word may still follow, as
    // in "--verbose info".
    if (arg != "--content" && arg.starts_with("--") && !call.playOption) call.playOption = arg;
    if (arg == "--content") {
      platform::Paths::SetContentFolder(args[++i]);
    } else if (arg == "--seconds") {
      if (auto wrong = ReadCount(arg, args[++i], call.options.seconds)) return wrong;
    } else if (arg == "--seed") {
      if (auto wrong = ReadSeed(arg, args[++i], call.options.seed)) return wrong;
    } else if (arg == "--budget") {
      if (auto wrong = ReadCount(arg, args[++i], call.options.budget)) return wrong;
    } else if (arg == "--order") {
      const std::string& text = args[++i];
      const auto order = play::ParseOrder(text);
      if (!order) return arg + ": not an order: " + text;
      call.options.orders.push_back(*order);
      call.ordersGiven = true;
    } else if (arg == "--no-orders") {
      call.noOrders = true;
    } else if (arg == "--verbose") {
      call.options.verbose = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return arg + ": unknown option";
    } else {
      call.positional.push_back(arg);
    }
  }
  // Judged only now that the command is settled: info takes no case and no play option, while play
  // and boot take at most one case. Run relies on that when it uses the first positional argument
  // alone.
  if (call.command == "info") {
    if (call.playOption) return *call.playOption + ": not an option of info";
    if (!call.positional.empty()) return call.positional.front() + ": unexpected argument";
  } else if (call.positional.size() > 1) {
    return call.positional[1] + ": unexpected argument";
  }
  return std::nullopt;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::function<int()>& walk) {
  if (!args.empty() && args.front() == "report")
    return report::Run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  // notaufnahme walk [--content FOLDER]: the characters' walking course.
  if (!args.empty() && args.front() == "walk") {
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // For an empty argument `arg[0]` reads the terminating null character, so it is reported as
      // unexpected rather than as an option.
      if (arg != "--content") return WrongCall(err, arg + (arg[0] == '-' ? ": unknown option" : ": unexpected argument"));
      if (i + 1 >= args.size()) return WrongCall(err, arg + ": the value is missing");
      platform::Paths::SetContentFolder(args[++i]);
    }
    // The callback gets no arguments; it finds the folder set above through platform::Paths.
    return walk();
  }

  if (!args.empty() && args.front() == "ward") {
    play::WardOptions options;
    if (const auto wrong = ParseWard(args, options)) return WrongCall(err, *wrong);
    options.contentFolder = platform::Paths::ContentFolder();
    return play::RunWard(options, out, err);
  }

  if (!args.empty() && args.front() == "scenario") {
    play::ScenarioOptions options;
    if (const auto wrong = ParseScenario(args, options)) return WrongCall(err, *wrong);
    options.contentFolder = platform::Paths::ContentFolder();
    return play::RunScenario(options, out, err);
  }

  Call call;
  if (const auto wrong = Parse(args, call)) return WrongCall(err, *wrong);
  if (call.command == "info") return Info(out);

  play::PlayOptions& options = call.options;
  if (!call.positional.empty()) options.caseName = call.positional.front();
  options.contentFolder = platform::Paths::ContentFolder();
  if (call.command == "boot") {
    boot::BootOptions bootOptions;
    // The case's own course is played only if the caller gave neither orders nor --no-orders. The
    // boot has to read it itself, because without a case name the case is known only after the
    // case list is loaded.
    bootOptions.defaultOrders = !call.ordersGiven && !call.noOrders;
    // --no-orders wins over any --order given with it, whichever came first.
    if (call.noOrders) options.orders.clear();
    return boot::BootAndPlay(options, bootOptions, out, err);
  }
  if (options.caseName.empty()) {
    // The case the booted game lists first, so that `play` and `boot` play
    // the same case.
    options.caseName = play::DefaultCaseSource(options.contentFolder);
    // Content that holds no case is not a wrong call: status 1 and no usage.
    if (options.caseName.empty()) {
      err << "notaufnahme: the content folder holds no case sources (cases/<name>/case.dat)\n";
      return 1;
    }
  }
  if (!call.ordersGiven && !call.noOrders) {
    try {
      // Needs the case name settled above. With orders of the caller's own the course file is not
      // read, so an error in it cannot stop such a run.
      options.orders = play::DefaultOrders(options.contentFolder, options.caseName);
    } catch (const platform::Exception& e) {
      err << "notaufnahme: " << e.MessageText() << "\n";
      return 1;
    }
  }
  if (call.noOrders) options.orders.clear();
  return play::PlayCase(options, out, err);
}

}  // namespace cli
