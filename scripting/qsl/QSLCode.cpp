#include "scripting/qsl/QSLCode.h"

QSLCode::QSLCode(Str code) : m_code(std::move(code)) {}

Ptr<QSLCode> QSLCode::Copy() const {
  auto copy = std::make_shared<QSLCode>(m_code);
  if (Compiled) {
    copy->CompiledCode = CompiledCode;
    copy->Compiled = true;
  }
  copy->FuncNames = FuncNames;
  for (const auto& [name, function] : qsl_functions) copy->qsl_functions.Add(name, function ? function->Copy() : nullptr);
  copy->m_ownTables = m_ownTables;
  copy->m_literal = m_literal;
  return copy;
}

Ptr<RuntimeFunction> RuntimeFunction::Copy() const {
  return std::make_shared<RuntimeFunction>(Parameter, Code ? Code->Copy() : nullptr);
}
