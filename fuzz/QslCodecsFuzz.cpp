// Encoded dictionaries, typed values and object references are stored in
// variables and save games: decoding any bytes must either give a value or
// fail with a QSLException, without a crash, a hang or a leak. What decodes
// encodes again to a text that decodes to the same; any text, written as a
// literal and run, reads back as the same text (no text can become code).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "casedata/base/KovantException.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSL_Objects.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameDictionary(const QSL_Objects::Dictionary& a, const QSL_Objects::Dictionary& b) {
  return a.Keys() == b.Keys() && a.Values() == b.Values();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Encoded dictionaries; keep the cache from carrying state between inputs.
  QSL_Objects::ClearCaches();
  try {
    const QSL_Objects::Dictionary d = QSL_Objects::StringToDic(text);
    bool keysWithoutColon = true;
    for (const auto& [key, value] : d) keysWithoutColon &= key.find(':') == std::string::npos;
    Check(keysWithoutColon);
    const std::string again = QSL_Objects::DicToString(d);
    QSL_Objects::ClearCaches();
    Check(SameDictionary(QSL_Objects::StringToDic(again), d));
  } catch (const QSLException&) {
  }

  // Typed values.
  try {
    const qsl::Value v = QSL_Objects::DeserializeQSLType(text);
    const std::string again = QSL_Objects::SerializeQSLType(v);
    const qsl::Value back = QSL_Objects::DeserializeQSLType(again);
    if (v.Kind() != qsl::ValueKind::Double && v.Kind() != qsl::ValueKind::Single) Check(back.SameAs(v));
  } catch (const QSLException&) {
  }

  // References.
  try {
    QSL_Objects::GetObjectData(text);
    QSL_Objects::GetObjectType(text);
    QSL_Objects::GetObjectInterpreter(text);
    QSL_Objects::CheckReference(qsl::Value(text));
  } catch (const QSLException&) {
  }
  try {
    const std::string r = QSL_Objects::CreateObject("A", "T", text);
    Check(QSL_Objects::GetObjectData(r) == text);
    Check(QSL_Objects::GetObjectType(r) == "T");
    Check(QSL_Objects::GetObjectInterpreter(r) == "A");
  } catch (const QSLException&) {
    Check(text.find_first_of("'\n\r") != std::string_view::npos);
  }

  // Any text as a literal reads back unchanged.
  static Interpreter interpreter("FUZZ");
  const std::string literal = Interpreter::ObjectToQSL(qsl::Value(text));
  Check(literal.find('{') == std::string::npos && literal.find_first_of("\n\t\r") == std::string::npos);
  const qsl::Value back = interpreter.Run(literal);
  Check(back.IsText() && back.AsText() == text);
  return 0;
}
