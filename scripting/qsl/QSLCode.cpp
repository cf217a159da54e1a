/*
 * Gives a stored script its lazily made text, its copies and the parsed trees that repeated runs
 * use. SetVariable only records which text is needed, and MakeVariableText writes it when Code()
 * first asks. StatementTree takes a tree from the statement cache and, once the unit has asked for
 * its last statement, keeps it beside the change number of CompiledCode; CheckKept renews that
 * number while the bytes still match. Bind ties a kept tree to one function list, and Plan notes
 * the shape the statement has there.
 */
#include "scripting/qsl/QSLCode.h"

#include <cmath>

#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/StatementCache.h"
#include "scripting/qsl/SyntaxTree.h"

QSLCode::QSLCode(Str code) : m_code(std::move(code)) {}

void QSLCode::SetVariable(const qsl::Value& value, const qsl::Value* readBack) {
  // MakeVariableText dereferences m_literal for the Literal form, so without a `readBack` the
  // value itself is stored further down.
  if (readBack) m_literal = *readBack;
  else m_literal.reset();
  switch (value.Kind()) {
    case qsl::ValueKind::Null: m_variableText = VariableText::Null; break;
    case qsl::ValueKind::Single:
      m_variableText = VariableText::Single;
      m_single = value.AsSingle();
      break;
    case qsl::ValueKind::Double:
      // -0.0 compares equal to 0, so only the sign bit tells the two apart; 0.0 stays a Literal.
      m_variableText =
          value.AsDouble() == 0 && std::signbit(value.AsDouble()) ? VariableText::NegativeZero : VariableText::Literal;
      break;
    default: m_variableText = VariableText::Literal; break;
  }
  // Every other kind reads back as itself.
  if (m_variableText == VariableText::Literal && !m_literal) m_literal = value;
  m_textPending = true;
  m_variable = true;
}

void QSLCode::MakeVariableText() const {
  switch (m_variableText) {
    case VariableText::Literal: m_code = Interpreter::ObjectToQSL(*m_literal); break;
    case VariableText::Null: m_code = Interpreter::ObjectToQSL(qsl::Value()); break;
    case VariableText::NegativeZero: m_code = Interpreter::ObjectToQSL(qsl::Value(-0.0)); break;
    case VariableText::Single: m_code = Interpreter::ObjectToQSL(qsl::Value(m_single)); break;
  }
  m_textPending = false;
}

Ptr<QSLCode> QSLCode::Copy() const {
  // Takes m_code as it is instead of calling Code(): a text still pending stays pending in the
  // copy, which gets the fields needed to make it.
  auto copy = std::make_shared<QSLCode>(m_code);
  if (Compiled) {
    copy->CompiledCode = CompiledCode;
    copy->Compiled = true;
  }
  copy->FuncNames = FuncNames;
  for (const auto& [name, function] : qsl_functions) copy->qsl_functions.Add(name, function ? function->Copy() : nullptr);
  copy->m_ownTables = m_ownTables;
  copy->m_literal = m_literal;
  copy->m_variableText = m_variableText;
  copy->m_single = m_single;
  copy->m_textPending = m_textPending;
  copy->m_variable = m_variable;
  copy->m_kept.trees = m_kept.trees;
  copy->m_kept.checked = m_kept.checked;
  copy->m_kept.wanted = m_kept.wanted;
  return copy;
}

Ptr<RuntimeFunction> RuntimeFunction::Copy() const {
  return std::make_shared<RuntimeFunction>(Parameter, Code ? Code->Copy() : nullptr);
}

std::shared_ptr<const qsl::SyntaxTree> QSLCode::StatementTree(std::size_t index) const {
  if (const auto* kept = KeptTree(index)) return *kept;
  auto& trees = m_kept.trees;
  auto tree = qsl::StatementCache::Instance().Get(CompiledCode[index]);
  // The first run asks once per statement; only a unit that asks again for
  // a statement keeps the trees.
  if (!m_kept.wanted) {
    // With three statements, asking for index 2 sets this, and trees are kept from the next
    // request on.
    if (index + 1 == CompiledCode.size()) m_kept.wanted = true;
    return tree;
  }
  if (trees.size() < CompiledCode.size()) {
    trees.resize(CompiledCode.size());
    m_kept.checked.resize(CompiledCode.size());
  }
  // Must come before the assignment below, as a run in progress may still be evaluating the old
  // tree.
  m_kept.Retire(trees[index]);
  trees[index] = tree;
  m_kept.checked[index] = CompiledCode.Change();
  if (index < m_kept.bindings.size()) m_kept.bindings[index].layout = 0;
  return tree;
}

const std::shared_ptr<const qsl::SyntaxTree>* QSLCode::CheckKept(std::size_t index) const {
  const auto& trees = m_kept.trees;
  // The change number moves for the whole list, so a tree whose own statement kept its bytes is
  // still good and is only stamped again.
  if (index >= CompiledCode.size() || !platform::EqualBytes(trees[index]->Text(), CompiledCode[index])) return nullptr;
  m_kept.checked[index] = CompiledCode.Change();
  return &trees[index];
}

void QSLCode::Plan(BoundStatement& s, const qsl::SyntaxTree& tree, const Expression& e) {
  s.shape = Shape::Other;
  s.depth = tree.Depth();
  if (!tree.Ok()) return;
  if (const QSLFunction* f = e.DirectCall(tree, s.slots)) {
    s.shape = Shape::DirectCall;
    s.call = e.PlanDirectCall(tree, *f);
    return;
  }
  const qsl::Node& root = tree.At(tree.Root());
  if (root.kind == qsl::NodeKind::Literal) {
    s.shape = Shape::Literal;
    s.literal = &tree.LiteralAt(root.a);
  } else if (root.kind == qsl::NodeKind::Name && !tree.NameAt(root.a).objectReference && s.slots[root.a] < 0) {
    s.shape = Shape::ScopeName;
    s.name = &tree.NameAt(root.a);
  }
}

const QSLCode::BoundStatement* QSLCode::Bind(std::size_t index, const qsl::SyntaxTree& tree,
                                             const Expression& e) const {
  if (m_kept.running != 1) return nullptr;
  auto& bindings = m_kept.bindings;
  // Bound only for kept trees: the index is below their count.
  if (bindings.size() < m_kept.trees.size()) bindings.resize(m_kept.trees.size());
  KeptTrees::Binding& b = bindings[index];
  b.slots.resize(tree.NameCount());
  e.BindNames(tree, b.slots.data());
  b.statement = BoundStatement();
  b.statement.tree = &tree;
  // Taken after the resize above, which may move the array; Plan reads the slots through this
  // pointer, so BindNames must have filled them by then.
  b.statement.slots = b.slots.data();
  Plan(b.statement, tree, e);
  b.layout = e.Layout();
  b.change = CompiledCode.Change();
  return &b.statement;
}
