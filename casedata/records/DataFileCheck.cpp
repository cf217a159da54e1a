#include "casedata/records/DataFileCheck.h"

#include <cstring>
#include <functional>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/StateMachineData.h"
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
    const platform::TypeRegistry& reg = SerializationHelper::Types();
    const platform::TypeInfo& type = reg.TypeOf<DocValue<T>>();
    DocValue<T> value{};
    platform::XmlObjectSerializer::ReadBytes(reg, type, bytes, &value);
    return platform::XmlObjectSerializer::Write(reg, type, &value, {true, "utf-8"});
  };
}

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

// The name of the first element and its position; false when the text
// holds no element start. Declarations, comments, processing instructions
// and a document type before it are passed over.
bool FindRoot(std::string_view text, std::string& name, int& line, int& column) {
  std::size_t i = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  const auto skipPast = [&](std::string_view end) {
    const auto at = text.find(end, i);
    i = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (text.substr(i, 4) == "<!--") skipPast("-->");
    else if (text.substr(i, 2) == "<?") skipPast("?>");
    else if (text.substr(i, 2) == "<!") skipPast(">");
    else break;
  }
  if (i >= text.size()) return false;
  line = 1;
  column = 1;
  for (std::size_t k = 0; k < i; ++k) {
    if (text[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::size_t end = i + 1;
  while (end < text.size() && !std::strchr(" \t\r\n/>", text[end])) ++end;
  name = std::string(text.substr(i + 1, end - i - 1));
  return true;
}

// The innermost message of an error: the cause a read failure carries.
std::string CauseText(const platform::Exception& e) {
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
  EnsureCaseRecordTypesRegistered();
  DataFileReport report;
  if (!FindRoot(bytes, report.root, report.line, report.column)) {
    report.line = 0;
    report.column = 0;
    report.message = "The file holds no XML element.";
    return report;
  }
  const Kind* kind = nullptr;
  for (const auto& k : Kinds())
    if (k.root == report.root) kind = &k;
  if (!kind) {
    std::string known;
    for (const auto& k : Kinds()) known += (known.empty() ? "" : ", ") + k.root;
    report.message = "The root element <" + report.root + "> names no data file of the game (" + known + ").";
    return report;
  }
  try {
    report.canonical = kind->read(bytes);
    report.ok = true;
    report.line = 0;
    report.column = 0;
  } catch (const platform::XmlDocumentException& e) {
    report.line = e.Line();
    report.column = e.Column();
    report.message = CauseText(e);
  } catch (const platform::Exception& e) {
    // A read that fails outside the document (a write of what was read).
    report.line = 0;
    report.column = 0;
    report.message = CauseText(e);
  }
  return report;
}

std::string FormatDataFileError(std::string_view file, const DataFileReport& report) {
  std::string text(file);
  if (report.line > 0) text += ":" + std::to_string(report.line) + ":" + std::to_string(report.column);
  return text + ": " + report.message;
}

}  // namespace casedata
