#include "scripting/qsl/CommandLine.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"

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
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--type") {
      showType = true;
    } else if (a == "-e" && i + 1 < args.size() && !haveScript) {
      script.assign(args[++i]);
      haveScript = true;
    } else if (a == "-h" || a == "--help") {
      out << kUsage;
      return 0;
    } else if (!a.empty() && a[0] != '-' && !haveScript) {
      if (platform::ReadWholeFile(std::string(a), script)) {
        err << "qsl: cannot read " << a << "\n";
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
  // stream, so that standard output holds the value alone.
  Interpreter interpreter("qsl", [&err](const std::string& line) { err << line << "\n"; });
  try {
    const Value value = interpreter.Run(script);
    if (showType) out << RunnerTypeWord(static_cast<int>(value.Kind())) << " ";
    out << ToText(value) << "\n";
    return 0;
  } catch (const platform::Exception& e) {
    err << e.MessageText() << "\n";
  } catch (const std::exception& e) {
    err << e.what() << "\n";
  }
  return 1;
}

}  // namespace qsl
