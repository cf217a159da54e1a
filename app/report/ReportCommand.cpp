/*
 * Runs the report command in three stages: it parses the arguments, reads the file into memory and
 * deserializes a session from those bytes, then formats the session as text or CSV. Each stage
 * returns at its first failure, so the report stream is written only when all have succeeded.
 * Errors go to the other stream, with 2 for a wrong call and 1 for an unusable file.
 */
#include "app/report/ReportCommand.h"

#include <fstream>
#include <sstream>

#include "casedata/records/DataFileCheck.h"
#include "game/evaluation/EvaluationText.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/XmlObjectSerializer.h"

namespace report {

namespace {

// A wrong call: what is wrong with which argument, then the usage.
int WrongCall(std::ostream& err, const std::string& what) {
  err << "notaufnahme: " << what << "\n"
      << "usage: notaufnahme report <session.xml> [--csv]\n";
  return 2;
}

// One line: a message of several lines with its line breaks as blanks.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string path;
  bool csv = false;
  for (const auto& arg : args) {
    // A second --csv fails this test because csv is already set, and so reaches the "given twice"
    // branch.
    if (arg == "--csv" && !csv) csv = true;
    else if (arg == "--csv") return WrongCall(err, arg + ": given twice");
    else if (!arg.empty() && arg[0] == '-') return WrongCall(err, arg + ": unknown option");
    else if (path.empty()) path = arg;
    else return WrongCall(err, arg + ": unexpected argument");
  }
  if (path.empty()) return WrongCall(err, "the session file is missing");

  std::string bytes;
  // True means that the read failed.
  if (platform::ReadWholeFile(path, bytes)) {
    err << "notaufnahme: " << path << ": the file cannot be read\n";
    return 1;
  }
  Ptr<Evaluation::Session> session;
  try {
    // Must come before the TypeOf lookup below, which needs the session types in the registry.
    Evaluation::EnsureTypesRegistered();
    const auto& types = platform::TypeRegistry::Global();
    platform::XmlObjectSerializer::ReadBytes(types, types.TypeOf<Ptr<Evaluation::Session>>(), bytes, &session);
  } catch (const platform::Exception& e) {
    // "<file>:<line>:<column>: <cause>", as the content tools say it.
    err << "notaufnahme: " << OneLine(casedata::FormatDataFileError(path, casedata::ReportOfReadError(e))) << "\n";
    return 1;
  }
  // A read can end without an exception and still leave the pointer null, which the dereference
  // below must not meet.
  if (!session) {
    err << "notaufnahme: " << path << ": the document holds no session\n";
    return 1;
  }
  out << (csv ? EvaluationText::ToCSV(*session) : EvaluationText::ToText(*session));
  return 0;
}

}  // namespace report
