#include "scripting/qsl/CommandLine.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/AuthorError.h"
#include "platform/core/FileRead.h"
#include "platform/core/Paths.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/RunFailure.h"

namespace qsl {

namespace {

constexpr const char* kUsage =
    "usage: qsl [--type] -e TEXT | qsl [--type] FILE | qsl [--type] < FILE\n"
    "Runs a QSL script (or one expression) and prints the value of its last statement.\n";

}  // namespace

const char* RunnerTypeWord(int kind) {
  const auto k = static_cast<ValueKind>(kind);
  return k == ValueKind::DateTime ? "date" : TypeWord(k);
}

int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err) {
  bool showType = false;
  bool haveScript = false;
  std::string script;
  // How an error line names the script.
  std::string name = "<stdin>";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--type") {
      showType = true;
    } else if (a == "-e" && i + 1 < args.size() && !haveScript) {
      script.assign(args[++i]);
      name = "-e";
      haveScript = true;
    } else if (a == "-h" || a == "--help") {
      out << kUsage;
      return 0;
    } else if (!a.empty() && a[0] != '-' && !haveScript) {
      name = platform::Paths::ContentRelative(a);
      if (platform::ReadWholeFile(std::string(a), script)) {
        err << "qsl: cannot read " << name << "\n";
        return 1;
      }
      haveScript = true;
    } else {
      err << kUsage;
      return 2;
    }
  }
  if (!haveScript) script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

  // "Print" output and the interpreter's other lines go to the error
  // stream, so that standard output holds the value alone. Each line waits
  // for the next one: the interpreter logs a name it cannot resolve before
  // it fails with the same message, and the error line below says it once.
  std::optional<std::string> held;
  const auto flush = [&] {
    if (held) err << *held << "\n";
    held.reset();
  };
  Interpreter interpreter("qsl", [&](const std::string& line) {
    flush();
    held = line;
  });
  std::string message;
  try {
    const Value value = interpreter.Run(script);
    flush();
    if (showType) out << RunnerTypeWord(static_cast<int>(value.Kind())) << " ";
    out << ToText(value) << "\n";
    return 0;
  } catch (const std::exception& e) {
    message = FailureMessage(e);
  }
  if (held) {
    std::string_view logged = *held;
    while (logged.ends_with('\n') || logged.ends_with('\r')) logged.remove_suffix(1);
    if (logged != message) flush();
  }
  // The interpreter's message as it stands, after the file and the line
  // of the statement that failed.
  err << platform::FormatAuthorError(name, FailedStatementLine(interpreter, script), 0, message) << "\n";
  return 1;
}

}  // namespace qsl
