// The options script "Options.qsl": the content's way to set the
// configuration and to name cases decoded ahead of need.
#include <filesystem>
#include <memory>
#include <span>

#include "content/loader/DataFiles.h"
#include "content/loader/detail/FileRead.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Screen.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSLFunction.h"
#include "scripting/qsl/RunFailure.h"
#include "scripting/qsl/ScriptArgs.h"

using platform::Log;
using platform::engine::Routine;
using qsl::Value;
using Args = std::span<const Value>;

namespace {

// A text argument; any other value counts as none (empty).
std::string TextArg(const Value& v) { return v.IsText() ? std::string(v.AsText()) : std::string(); }

bool BoolArg(const Value& v, const char* function) { return qsl::detail::ExpectBool(v, function, "argument"); }

int IntArg(const Value& v, const char* function, const char* what) {
  return qsl::detail::ExpectInt32(v, function, what);
}

// The error_code overload reports a failed lookup as false instead of throwing, so a bad path
// cannot abort the script. An empty path is false without asking the file system.
bool FolderExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The twenty host functions, in the order they are registered.
std::vector<QSLFunction> OptionFunctions(DataFiles& loader) {
  // The functions that change the loader capture this pointer by value. They are called while the
  // script runs, so the loader must outlive that run.
  DataFiles* self = &loader;
  std::vector<QSLFunction> f;
  // Each entry gives the script name, the argument count and the body; the count has to match the
  // indexes the body uses on its arguments. Console also returns the text it logs, and a value
  // that is not text is logged as an empty line.
  f.emplace_back("Console", 1, [](Args a) -> Value {
    std::string text = TextArg(a[0]);
    Log::Info(text);
    return Value(text);
  });
  // Gives the path with forward slashes, so a folder "C:\Data" reaches the script as "C:/Data" and
  // can be joined with "/".
  f.emplace_back("AppDataFolder", 0, [](Args) -> Value {
    std::string path = platform::Paths::ApplicationDataFolder();
    for (char& c : path)
      if (c == '\\') c = '/';
    return Value(path);
  });
  // Both numbers are converted before the screen is touched, so a height that is refused leaves
  // the resolution as it was.
  f.emplace_back("Resolution", 2, [](Args a) -> Value {
    const int width = IntArg(a[0], "Resolution", "width");
    const int height = IntArg(a[1], "Resolution", "height");
    platform::engine::Screen::SetResolution(width, height, true);
    return {};
  });
  f.emplace_back("GraphicQuality", 1, [](Args a) -> Value {
    platform::engine::QualitySettings::SetQualityLevel(IntArg(a[0], "GraphicQuality", "level"));
    return {};
  });
  // The path is stored before the check and kept even if the folder does not exist; the check only
  // decides what is logged. An argument that is not text stores an empty path.
  f.emplace_back("ScenarioPath", 1, [self](Args a) -> Value {
    const std::string path = TextArg(a[0]);
    self->scenario_path = path;
    if (FolderExists(path))
      Log::Info("Set scenario path to: " + path);
    else
      Log::Error("Scenario Path does not exist: " + path);
    return {};
  });
  f.emplace_back("AllowFirstPersonView", 1, [self](Args a) -> Value {
    self->Config.AllowFirstPersonView = BoolArg(a[0], "AllowFirstPersonView");
    return {};
  });
  // As with ScenarioPath, a missing folder is logged but the path is still handed over. It affects
  // the files read after the options, not Options.qsl itself, whose path was built before the
  // script ran.
  f.emplace_back("UserDataPath", 1, [self](Args a) -> Value {
    const std::string path = TextArg(a[0]);
    self->SetUserDataPath(path);
    if (!FolderExists(path)) Log::Error("User Data Path does not exist: " + path);
    return {};
  });
  // Takes its argument but only logs a warning, so a script that calls it continues with its next
  // statement.
  f.emplace_back("CreateDirectory", 1, [](Args) -> Value {
    Log::Warning("Creating directories is not supported on Plafrom: " + platform::engine::Platform::PlatformName());
    return {};
  });
  f.emplace_back("DirectoryExists", 1, [](Args a) -> Value { return Value(FolderExists(TextArg(a[0]))); });
  f.emplace_back("FileExists", 1, [](Args a) -> Value { return Value(FileExists(TextArg(a[0]))); });
  // During start-up this merely queues the name, since LoadingCompleted is still false while the
  // script runs; the load starts at the end of LoadData.
  f.emplace_back("PreloadCase", 1, [self](Args a) -> Value {
    self->PreloadCase(TextArg(a[0]));
    return {};
  });
  // The argument is still converted to a number, but the result is dropped and no time setting
  // changes.
  f.emplace_back("SetTimeModifier", 1, [](Args a) -> Value {
    (void)qsl::ToDouble(a[0]);
    Log::Error("Manager.GetManager<TimeManager>().TIMEMODIFIER can not be modified anymore");
    return {};
  });
  // Accepted without any effect, so scripts that contain the call still run.
  f.emplace_back("FPS", 1, [](Args) -> Value { return {}; });
  f.emplace_back("Music", 1, [self](Args a) -> Value {
    self->Config.BackgroundMusic = BoolArg(a[0], "Music");
    return {};
  });
  f.emplace_back("EnableLogs", 1, [self](Args a) -> Value {
    self->Config.EnableLogFiles = BoolArg(a[0], "EnableLogs");
    return {};
  });
  f.emplace_back("EnableEvaluation", 1, [self](Args a) -> Value {
    self->Config.EnableEvaluationFiles = BoolArg(a[0], "EnableEvaluation");
    return {};
  });
  f.emplace_back("GameData", 1, [self](Args a) -> Value {
    self->Config.GameData = TextArg(a[0]);
    return {};
  });
  // LoadScenarios compares this text exactly with each scenario's localization, so "de" and "DE"
  // select different scenarios.
  f.emplace_back("Localization", 1, [self](Args a) -> Value {
    self->Config.Localization = TextArg(a[0]);
    return {};
  });
  // Only checks the word and changes no setting. The comparison is case-sensitive: "High" passes
  // silently, while "high" is logged as unknown.
  f.emplace_back("EnvironmentDetail", 1, [](Args a) -> Value {
    const std::string level = TextArg(a[0]);
    if (level != "High" && level != "Normal" && level != "Low")
      Log::Error("Options.qsl: Unknown detail level: " + level);
    return {};
  });
  f.emplace_back("SetPath", 2, [](Args) -> Value {
    Log::Warning("SetPath is not supported on non Standalone platforms");
    return {};
  });
  return f;
}

}  // namespace

Routine DataFiles::LoadOptions() {
  const std::string path = GetPlatformspecificFilePath(userDataPath + "Options.qsl");
  Log::Info("Loading Options.qsl from " + path);
  auto read = std::make_shared<content::detail::FileRead>();
  co_yield content::detail::ReadFile(path, read);
  // Without a readable script the routine ends here and the configuration keeps the values it
  // already had.
  if (read->error) {
    Log::Error("Error loading Options.qsl from: " + path + "; Error: " + *read->error);
    co_return;
  }
  // Lives only for this routine. All functions must be added before Run, since the script calls
  // them by name; Run then executes without yielding, so no other routine steps in between two
  // statements.
  Interpreter interpreter("Options");
  for (QSLFunction& function : OptionFunctions(*this)) interpreter.AddFunction(std::move(function));
  try {
    interpreter.Run(read->text);
  } catch (const std::exception& e) {
    // A broken script is reported with its name and the line of the
    // statement that failed, and skipped: what it set before the error
    // stays set, start-up goes on.
    Log::Error("Could not run " + platform::FormatAuthorError(ContentName(path),
                                                               qsl::FailedStatementLine(interpreter, read->text), 0,
                                                               qsl::FailureMessage(e)));
  }
}
