/*
 * Checks a data file by reading it into the record its root element names and writing that record
 * back. CheckDataFile finds the root, looks it up in the table from Kinds and runs the reader
 * stored there. Each reader is a ReaderOf instance that ties a root name to a C++ type. Failures
 * of the read or the write arrive as platform exceptions, which ReportOfReadError turns into a
 * position and a message.
 */
#include "casedata/records/DataFileCheck.h"

#include <functional>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/StateMachineData.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Exception.h"
#include "platform/core/Text.h"
#include "platform/core/XmlObjectSerializer.h"

namespace casedata {

namespace {

using Reader = std::function<std::string(std::string_view bytes)>;

// Reads a document of declared type T and gives its canonical form.
template <class T>
Reader ReaderOf() {
  return [](std::string_view bytes) {
    // The registry is asked when the reader runs, not when the table is built, so Kinds and
    // DataFileRoots can be used before the types are registered.
    const platform::TypeRegistry& reg = SerializationHelper::Types();
    const platform::TypeInfo& type = reg.TypeOf<DocValue<T>>();
    DocValue<T> value{};
    platform::XmlObjectSerializer::ReadBytes(reg, type, bytes, &value);
    return platform::XmlObjectSerializer::Write(reg, type, &value, {true, "utf-8"});
  };
}

// The root has to equal the element name exactly, and the reader has to be made for the type
// stored under that name: "ArrayOfCaseInfo" goes with a vector of CaseInfo pointers.
struct Kind {
  std::string root;
  Reader read;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"MedicalData", ReaderOf<MedicalData>()},
      {"GameData", ReaderOf<GameData>()},
      {"CaseData", ReaderOf<CaseData>()},
      {"CaseInfo", ReaderOf<CaseInfo>()},
      {"StateMachineData", ReaderOf<StateMachineData>()},
      {"ScenarioData", ReaderOf<ScenarioData>()},
      {"ArrayOfPatientNameData", ReaderOf<std::vector<Ptr<PatientNameData>>>()},
      {"ArrayOfCaseInfo", ReaderOf<std::vector<Ptr<CaseInfo>>>()},
  };
  return kinds;
}

// The innermost message of an error: the cause a read failure carries.
std::string CauseText(const platform::Exception& e) {
  // Walks down the chain through plain pointers, which stay valid because the caller's exception
  // is alive throughout. With A wrapping B wrapping C, the text is C's.
  const platform::Exception* inner = &e;
  while (inner->InnerException()) inner = inner->InnerException().get();
  return inner->MessageText();
}

}  // namespace

const std::vector<std::string>& DataFileRoots() {
  static const std::vector<std::string> roots = [] {
    std::vector<std::string> out;
    for (const auto& kind : Kinds()) out.push_back(kind.root);
    return out;
  }();
  return roots;
}

DataFileReport CheckDataFile(std::string_view bytes) {
  // Has to come before any reader runs, since the readers look up their types in the registry.
  EnsureCaseRecordTypesRegistered();
  DataFileReport report;
  try {
    // The root is found the way the reader finds it (same decoding, same
    // parser, same positions); the read below then starts over.
    const platform::XmlRootElement root = platform::ReadXmlRoot(bytes);
    if (root.name.empty()) {
      report.message = "The file holds no XML element.";
      return report;
    }
    // Stored before the lookup so that the reports for an unknown root and for a failed read can
    // both name it.
    report.root = root.name;
    const Kind* kind = nullptr;
    for (const auto& k : Kinds())
      if (k.root == report.root) kind = &k;
    if (!kind) {
      std::string known;
      for (const auto& k : Kinds()) known += (known.empty() ? "" : ", ") + k.root;
      report.line = root.line;
      report.column = root.column;
      report.message = "The root element <" + report.root + "> names no data file of the game (" + known + ").";
      return report;
    }
    report.canonical = kind->read(bytes);
    // Set last, so ok is true only once both the read and the write have succeeded.
    report.ok = true;
  } catch (const platform::Exception& e) {
    // A read failure, or one outside the document (a write of what was read).
    const std::string root = report.root;
    // The new report replaces the old one whole, so the root is saved first and put back. It is
    // empty if finding the root was what failed.
    report = ReportOfReadError(e);
    report.root = root;
  }
  return report;
}

DataFileReport ReportOfReadError(const platform::Exception& error) {
  DataFileReport report;
  // The position comes from the outermost error, while the message comes from the innermost one.
  if (const auto* document = dynamic_cast<const platform::XmlDocumentException*>(&error)) {
    report.line = document->Line();
    report.column = document->Column();
  }
  report.message = CauseText(error);
  return report;
}

// Meant for a report with ok false; a successful one has an empty message and position 0.
std::string FormatDataFileError(std::string_view file, const DataFileReport& report) {
  return platform::FormatAuthorError(file, report.line, report.column, report.message);
}

}  // namespace casedata
