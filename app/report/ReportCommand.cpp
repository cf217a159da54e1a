#include "app/report/ReportCommand.h"

#include <fstream>
#include <sstream>

#include "game/evaluation/EvaluationText.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/XmlObjectSerializer.h"

namespace report {

namespace {

int Usage(std::ostream& err) {
  err << "usage: notaufnahme report <session.xml> [--csv]\n";
  return 2;
}

// The error's message and those of its causes, joined into one line.
std::string Reason(const platform::Exception& e) {
  std::string text = e.MessageText();
  for (auto inner = e.InnerException(); inner; inner = inner->InnerException())
    if (!inner->MessageText().empty()) text += " " + inner->MessageText();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string path;
  bool csv = false;
  for (const auto& arg : args) {
    if (arg == "--csv" && !csv) csv = true;
    else if (!arg.empty() && arg[0] != '-' && path.empty()) path = arg;
    else return Usage(err);
  }
  if (path.empty()) return Usage(err);

  std::string bytes;
  if (platform::ReadWholeFile(path, bytes)) {
    err << "notaufnahme: " << path << ": the file cannot be read\n";
    return 1;
  }
  Ptr<Evaluation::Session> session;
  try {
    Evaluation::EnsureTypesRegistered();
    const auto& types = platform::TypeRegistry::Global();
    platform::XmlObjectSerializer::ReadBytes(types, types.TypeOf<Ptr<Evaluation::Session>>(), bytes, &session);
  } catch (const platform::Exception& e) {
    err << "notaufnahme: " << path << ": " << Reason(e) << "\n";
    return 1;
  }
  if (!session) {
    err << "notaufnahme: " << path << ": the document holds no session\n";
    return 1;
  }
  out << (csv ? EvaluationText::ToCSV(*session) : EvaluationText::ToText(*session));
  return 0;
}

}  // namespace report
