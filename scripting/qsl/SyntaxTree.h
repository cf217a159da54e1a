#pragma once

// SyntaxTree: the parsed, shared form of one statement text, with its nodes
// and names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/qsl/Operators.h"
#include "scripting/qsl/Value.h"

namespace qsl {

// The kinds of tree nodes.
enum class NodeKind : std::uint8_t {
  Literal,      // a: literal index
  Name,         // a: name index (a bare name)
  Call,         // a: name index, b: first argument slot, c: argument count
  Negate,       // a: operand ("-")
  Not,          // a: operand ("!", "not")
  BitNot,       // a: operand ("~")
  And,          // a, b: operands ("&&", "and")
  Or,           // a, b: operands ("||", "or")
  Conditional,  // a: condition, b: then, c: else
  Binary,       // op; a, b: operands
};

struct Node {
  NodeKind kind = NodeKind::Literal;
  BinaryOp op = BinaryOp::Add;
  // Call: every argument is a literal, and the literals follow each other
  // (a call hands them on as they are stored).
  bool literalArguments = false;
  std::uint32_t a = 0, b = 0, c = 0;
};

// A name as written, with whether it is an object-reference name ("@...")
// and its hash (std::hash of the text), so that look-ups by name need not
// hash it again at every evaluation.
struct NameEntry {
  std::string text;
  std::size_t hash = 0;
  bool objectReference = false;
};

// The parsed, immutable form of one statement text, shared by every
// Expression that evaluates the same text (and so by several threads).
// A text that is no expression gives a tree that holds only the syntax
// error, so that a failing statement is not parsed again either.
class SyntaxTree {
public:
  // Parses; never throws for any input.
  static std::shared_ptr<const SyntaxTree> Parse(std::string_view text);

  // The deepest nesting of a tree the parser accepts, and of parentheses.
  static constexpr int kMaxDepth = 256;

  const std::string& Text() const { return m_text; }
  bool Ok() const { return m_error.empty(); }
  // The syntax error's message; empty for a tree.
  const std::string& Error() const { return m_error; }

  std::uint32_t Root() const { return m_root; }
  const Node& At(std::uint32_t index) const { return m_nodes[index]; }
  const Value& LiteralAt(std::uint32_t index) const { return m_literals[index]; }
  const NameEntry& NameAt(std::uint32_t index) const { return m_names[index]; }
  const std::uint32_t* Arguments(std::uint32_t firstSlot) const { return m_args.data() + firstSlot; }
  // The depth of the tree: 1 for a lone literal or name.
  int Depth() const { return m_depth; }
  std::size_t NodeCount() const { return m_nodes.size(); }
  std::size_t NameCount() const { return m_names.size(); }
  // Roughly the heap bytes the tree holds, for the cache's bound.
  std::size_t Footprint() const;

  // The tree as a fully parenthesised text, for tests and traces:
  // (1 + (2 * 3)), f(a, 'x'), (c ? a : b), -(x).
  std::string Dump() const;

private:
  friend class Parser;
  std::string m_text;
  std::string m_error;
  std::vector<Node> m_nodes;
  std::vector<Value> m_literals;
  std::vector<NameEntry> m_names;
  std::vector<std::uint32_t> m_args;
  std::uint32_t m_root = 0;
  int m_depth = 0;
};

}  // namespace qsl
