// The parser of the expression language: recursive descent for the
// conditional, unary and primary levels, precedence climbing for the binary
// levels, all into one flat, immutable node array.

#include <unordered_map>

#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Lexer.h"
#include "scripting/qsl/SyntaxTree.h"

namespace qsl {
namespace {

// Binding levels, loosest first: 2 "||", 3 "&&", 4 "|", 5 "^", 6 "&",
// 7 equality, 8 relational, 9 shift, 10 additive, 11 multiplicative.
constexpr int kLevelOr = 2;
// "|" has its own constant because it is the one level that ParseBinary folds from the right.
constexpr int kLevelBitOr = 4;
constexpr int kLevelTightest = 11;

// Gives 0 for a token that is no binary operator. No level is 0, so the operator loops in
// ParseBinary stop at ")", ":", "," or the end of the text without testing for them.
int LevelOf(TokenKind k) {
  switch (k) {
    case TokenKind::OrOr: return 2;
    case TokenKind::AndAnd: return 3;
    case TokenKind::Pipe: return 4;
    case TokenKind::Caret: return 5;
    case TokenKind::Amp: return 6;
    case TokenKind::Equal:
    case TokenKind::NotEqual: return 7;
    case TokenKind::Less:
    case TokenKind::LessEqual:
    case TokenKind::Greater:
    case TokenKind::GreaterEqual: return 8;
    case TokenKind::ShiftLeft:
    case TokenKind::ShiftRight: return 9;
    case TokenKind::Plus:
    case TokenKind::Minus: return 10;
    case TokenKind::Star:
    case TokenKind::Slash:
    case TokenKind::Percent: return 11;
    default: return 0;
  }
}

// "||" and "&&" also land on the default, Remainder. MakeBinary tells them apart by node kind, so
// op has meaning only in nodes of kind Binary.
BinaryOp OpOf(TokenKind k) {
  switch (k) {
    case TokenKind::Pipe: return BinaryOp::BitOr;
    case TokenKind::Caret: return BinaryOp::BitXor;
    case TokenKind::Amp: return BinaryOp::BitAnd;
    case TokenKind::Equal: return BinaryOp::Equal;
    case TokenKind::NotEqual: return BinaryOp::NotEqual;
    case TokenKind::Less: return BinaryOp::Less;
    case TokenKind::LessEqual: return BinaryOp::LessEqual;
    case TokenKind::Greater: return BinaryOp::Greater;
    case TokenKind::GreaterEqual: return BinaryOp::GreaterEqual;
    case TokenKind::ShiftLeft: return BinaryOp::ShiftLeft;
    case TokenKind::ShiftRight: return BinaryOp::ShiftRight;
    case TokenKind::Plus: return BinaryOp::Add;
    case TokenKind::Minus: return BinaryOp::Subtract;
    case TokenKind::Star: return BinaryOp::Multiply;
    case TokenKind::Slash: return BinaryOp::Divide;
    default: return BinaryOp::Remainder;
  }
}

// Minus is both a unary and a binary operator. Position decides: ParseUnary sees it where an
// operand is due, ParseBinary after a complete operand.
bool IsUnary(TokenKind k) { return k == TokenKind::Not || k == TokenKind::Tilde || k == TokenKind::Minus; }

}  // namespace

// Builds one tree from one text with a single token of lookahead. Each Parse method starts with
// m_token on the first token of its construct, leaves it on the first token after it and returns
// the index of the node it built. The first error throws, so no method returns a partial result.
class Parser {
public:
  Parser(SyntaxTree& tree, std::string_view text) : m_tree(tree), m_lexer(text) {}

  // Loads the first token, then requires the expression to use up the whole text. The root and its
  // depth are stored only after that check, so a failed parse leaves both untouched.
  void Run() {
    Advance();
    const std::uint32_t root = ParseExpression();
    if (m_token.kind != TokenKind::End) Fail(m_token, "unexpected " + Describe(m_token) + " after the expression");
    m_tree.m_root = root;
    m_tree.m_depth = m_depths[root];
  }

private:
  void Advance() { m_token = m_lexer.Next(); }

  std::string Describe(const Token& t) const { return DescribeToken(m_lexer.Source(), t); }

  // Positions count from 0 in the token and in the exception, but from 1 in the message: offset 4
  // reads as "position 5".
  [[noreturn]] void Fail(const Token& at, std::string_view what) const {
    throw SyntaxError(platform::Concat("Syntax error at position ", platform::num::FormatUInt(at.position + 1), ": ",
                                       what),
                      at.position);
  }

  // Appends a finished node. Operands are added before the node that uses them, so child indices
  // are smaller than their parent's. The depth limit also bounds recursive walks over the tree,
  // such as DumpNode.
  std::uint32_t Add(Node n, int depth) {
    if (depth > SyntaxTree::kMaxDepth) Fail(m_token, "the expression is nested too deeply");
    m_tree.m_nodes.push_back(n);
    m_depths.push_back(depth);
    return static_cast<std::uint32_t>(m_tree.m_nodes.size() - 1);
  }
  int DepthOf(std::uint32_t n) const { return m_depths[n]; }
  static int Max(int a, int b) { return a > b ? a : b; }

  // Depth grows with chains as well as with parentheses: 1 + 2 + 3 groups as (1 + 2) + 3 and has
  // depth 3, so a long flat sum can reach the limit too.
  std::uint32_t MakeBinary(TokenKind k, std::uint32_t l, std::uint32_t r) {
    Node n;
    n.kind = k == TokenKind::OrOr ? NodeKind::Or : (k == TokenKind::AndAnd ? NodeKind::And : NodeKind::Binary);
    n.op = OpOf(k);
    n.a = l;
    n.b = r;
    return Add(n, 1 + Max(DepthOf(l), DepthOf(r)));
  }

  // Level 1: c ? a : b with all three of level 2.
  std::uint32_t ParseExpression() {
    // Counts the open levels of parentheses and call arguments. The check in Add can't replace
    // this one: "((((" recurses without creating a node, and only this counter stops it before the
    // stack grows too far.
    if (++m_nesting > SyntaxTree::kMaxDepth) Fail(m_token, "the expression is nested too deeply");
    std::uint32_t cond = ParseBinary(kLevelOr);
    if (m_token.kind == TokenKind::Question) {
      Advance();
      // Since the branches are parsed at the "||" level, a conditional inside a conditional needs
      // parentheses: a ? b : c ? d : e stops at the second "?" and is an error.
      const std::uint32_t a = ParseBinary(kLevelOr);
      if (m_token.kind != TokenKind::Colon) Fail(m_token, "expected ':' but found " + Describe(m_token));
      Advance();
      const std::uint32_t b = ParseBinary(kLevelOr);
      Node n;
      n.kind = NodeKind::Conditional;
      n.a = cond;
      n.b = a;
      n.c = b;
      cond = Add(n, 1 + Max(DepthOf(cond), Max(DepthOf(a), DepthOf(b))));
    }
    --m_nesting;
    return cond;
  }

  // Parses operators of this level and tighter. For 1 + 2 * 3, level 10 takes 1 as its left side,
  // sees "+", and gets 2 * 3 whole from level 11 before it builds the sum.
  std::uint32_t ParseBinary(int level) {
    if (level > kLevelTightest) return ParseUnary();
    std::uint32_t left = ParseBinary(level + 1);
    if (level == kLevelBitOr) {
      // "|" groups from the right: collect the chain, then fold it.
      if (LevelOf(m_token.kind) != level) return left;
      std::vector<std::uint32_t> operands{left};
      while (LevelOf(m_token.kind) == level) {
        Advance();
        operands.push_back(ParseBinary(level + 1));
      }
      std::uint32_t right = operands.back();
      // At least two operands are present here. For a | b | c, i takes the values 1 and 0: first b
      // | c is built, then a | (b | c).
      for (std::size_t i = operands.size() - 1; i-- > 0;) right = MakeBinary(TokenKind::Pipe, operands[i], right);
      return right;
    }
    while (LevelOf(m_token.kind) == level) {
      const TokenKind k = m_token.kind;
      Advance();
      const std::uint32_t right = ParseBinary(level + 1);
      // The result becomes the new left side, so these levels group from the left: a - b - c is (a
      // - b) - c.
      left = MakeBinary(k, left, right);
    }
    return left;
  }

  // One unary operator, then a primary: !!x and --2 are errors.
  std::uint32_t ParseUnary() {
    // Unary operators bind tighter than every binary one: !a == b is (!a) == b. A minus after a
    // binary operator is still fine, as in 1 - -2, because the first one has already been consumed
    // by ParseBinary.
    if (!IsUnary(m_token.kind)) return ParsePrimary();
    const TokenKind k = m_token.kind;
    Advance();
    if (IsUnary(m_token.kind))
      Fail(m_token, "two unary operators in a row; write the inner one in parentheses");
    const std::uint32_t operand = ParsePrimary();
    Node n;
    n.kind = k == TokenKind::Not ? NodeKind::Not : (k == TokenKind::Tilde ? NodeKind::BitNot : NodeKind::Negate);
    n.a = operand;
    return Add(n, 1 + DepthOf(operand));
  }

  std::uint32_t ParsePrimary() {
    switch (m_token.kind) {
      case TokenKind::LeftParen: {
        Advance();
        const std::uint32_t inner = ParseExpression();
        if (m_token.kind != TokenKind::RightParen) Fail(m_token, "expected ')' but found " + Describe(m_token));
        Advance();
        // Parentheses leave no node; they only shape the tree, and the inner index is passed on.
        return inner;
      }
      case TokenKind::Literal: {
        // The value is moved out before Advance replaces the token. Literals are not shared: each
        // occurrence gets its own entry, in source order, which the literalArguments test below
        // relies on.
        m_tree.m_literals.push_back(std::move(m_token.value));
        Node n;
        n.kind = NodeKind::Literal;
        n.a = static_cast<std::uint32_t>(m_tree.m_literals.size() - 1);
        Advance();
        return Add(n, 1);
      }
      case TokenKind::Name: {
        // The name is interned before Advance, which overwrites the token's text. Whether it is a
        // plain name or a call shows only in the token after it.
        const std::uint32_t name = InternName(m_token.text);
        Advance();
        if (m_token.kind != TokenKind::LeftParen) {
          Node n;
          n.kind = NodeKind::Name;
          n.a = name;
          return Add(n, 1);
        }
        Advance();
        // Arguments are gathered locally because nested calls append to m_args while they are
        // parsed. For f(g(1), 2), g stores its one argument first at 0, then f stores its two at 1
        // and 2, so each call keeps one unbroken range.
        std::vector<std::uint32_t> args;
        int depth = 0;
        if (m_token.kind != TokenKind::RightParen) {
          for (;;) {
            const std::uint32_t arg = ParseExpression();
            args.push_back(arg);
            depth = Max(depth, DepthOf(arg));
            if (m_token.kind == TokenKind::Comma) {
              Advance();
              // A comma must be followed by another argument, so f(1,) fails in ParsePrimary.
              continue;
            }
            if (m_token.kind == TokenKind::RightParen) break;
            Fail(m_token, "expected ',' or ')' but found " + Describe(m_token));
          }
        }
        Advance();
        Node n;
        n.kind = NodeKind::Call;
        n.a = name;
        n.b = static_cast<std::uint32_t>(m_tree.m_args.size());
        n.c = static_cast<std::uint32_t>(args.size());
        // True when there is at least one argument, all are plain literals, and their entries in
        // m_literals follow one another. The values can then be read as one run starting at the
        // first argument's literal. f(1, 2) qualifies; f() and f(-1), whose argument is a Negate
        // node, do not.
        n.literalArguments = !args.empty();
        for (std::size_t i = 0; i < args.size() && n.literalArguments; ++i) {
          const Node& arg = m_tree.m_nodes[args[i]];
          n.literalArguments = arg.kind == NodeKind::Literal && arg.a == m_tree.m_nodes[args[0]].a + i;
        }
        m_tree.m_args.insert(m_tree.m_args.end(), args.begin(), args.end());
        return Add(n, 1 + depth);
      }
      case TokenKind::End: Fail(m_token, "the expression ends where an operand is expected");
      default: Fail(m_token, "expected an operand but found " + Describe(m_token));
    }
  }

  // Returns one index per distinct spelling, letter case included, so repeated names share an
  // entry. The hash is computed once here and kept with the name.
  std::uint32_t InternName(const std::string& text) {
    auto it = m_nameIndex.find(text);
    if (it != m_nameIndex.end()) return it->second;
    NameEntry e;
    e.text = text;
    e.objectReference = !text.empty() && text[0] == '@';
    e.hash = std::hash<std::string_view>()(text);
    m_tree.m_names.push_back(std::move(e));
    const auto index = static_cast<std::uint32_t>(m_tree.m_names.size() - 1);
    m_nameIndex.emplace(text, index);
    return index;
  }

  SyntaxTree& m_tree;
  Lexer m_lexer;
  Token m_token;
  // Runs parallel to m_nodes: entry i is the height of the subtree at node i, 1 for a leaf. It is
  // needed only while parsing; the tree keeps just the root's depth.
  std::vector<int> m_depths;
  std::unordered_map<std::string, std::uint32_t> m_nameIndex;
  int m_nesting = 0;
};

// Syntax errors don't reach the caller as exceptions: they become a tree that holds the text and
// the error message. Other exceptions, such as failed allocations, pass through.
std::shared_ptr<const SyntaxTree> SyntaxTree::Parse(std::string_view text) {
  auto tree = std::make_shared<SyntaxTree>();
  tree->m_text = std::string(text);
  try {
    Parser(*tree, text).Run();
  } catch (const SyntaxError& e) {
    tree->m_error = e.what();
    // Drops what was built before the error, so that no half-finished nodes remain in the tree.
    tree->m_nodes.clear();
    tree->m_literals.clear();
    tree->m_names.clear();
    tree->m_args.clear();
  }
  // The tree is handed out as const and won't grow again, so spare capacity from parsing can be
  // given back.
  tree->m_nodes.shrink_to_fit();
  tree->m_literals.shrink_to_fit();
  tree->m_args.shrink_to_fit();
  return tree;
}

// An estimate of the memory held, by capacity where arrays and strings may hold more than they
// use. Text literals add their characters on top of their Value slot.
std::size_t SyntaxTree::Footprint() const {
  std::size_t bytes = sizeof(SyntaxTree) + m_text.capacity() + m_error.capacity() + m_nodes.capacity() * sizeof(Node) +
                      m_literals.capacity() * sizeof(Value) + m_args.capacity() * sizeof(std::uint32_t);
  for (const auto& v : m_literals)
    if (v.IsText()) bytes += v.AsText().size() + 16;
  for (const auto& n : m_names) bytes += sizeof(NameEntry) + n.text.capacity();
  return bytes;
}

namespace {

// Writes every operator node in parentheses, so the grouping the parser chose becomes visible: 1 +
// 2 * 3 gives (1 + (2 * 3)).
void DumpNode(const SyntaxTree& t, std::uint32_t index, std::string& out) {
  const Node& n = t.At(index);
  switch (n.kind) {
    case NodeKind::Literal: {
      const Value& v = t.LiteralAt(n.a);
      if (v.IsText()) {
        out += '\'';
        out += v.AsText();
        out += '\'';
      } else if (v.Kind() == ValueKind::Boolean) {
        // Written as scripts spell it; AppendText would give "True" or "False".
        out += v.AsBool() ? "true" : "false";
      } else if (v.Kind() == ValueKind::DateTime) {
        out += '#';
        out += v.AsDateTime().ToString();
        out += '#';
      } else {
        AppendText(out, v);
      }
      return;
    }
    case NodeKind::Name: out += t.NameAt(n.a).text; return;
    case NodeKind::Call: {
      out += t.NameAt(n.a).text;
      out += '(';
      const std::uint32_t* args = t.Arguments(n.b);
      for (std::uint32_t i = 0; i < n.c; ++i) {
        if (i) out += ", ";
        DumpNode(t, args[i], out);
      }
      out += ')';
      return;
    }
    case NodeKind::Negate:
    case NodeKind::Not:
    case NodeKind::BitNot:
      out += n.kind == NodeKind::Negate ? "-(" : (n.kind == NodeKind::Not ? "!(" : "~(");
      DumpNode(t, n.a, out);
      out += ')';
      return;
    case NodeKind::Conditional:
      out += '(';
      DumpNode(t, n.a, out);
      out += " ? ";
      DumpNode(t, n.b, out);
      out += " : ";
      DumpNode(t, n.c, out);
      out += ')';
      return;
    case NodeKind::And:
    case NodeKind::Or:
    case NodeKind::Binary:
      out += '(';
      DumpNode(t, n.a, out);
      // The operator text is looked up for Binary nodes only, as op carries no meaning in And and
      // Or nodes.
      out += n.kind == NodeKind::And ? " && " : (n.kind == NodeKind::Or ? " || " : platform::Concat(" ", OperatorText(n.op), " "));
      DumpNode(t, n.b, out);
      out += ')';
      return;
  }
}

}  // namespace

std::string SyntaxTree::Dump() const {
  // A failed tree has no nodes to walk, so its message is returned instead.
  if (!Ok()) return "<error: " + m_error + ">";
  std::string out;
  DumpNode(*this, m_root, out);
  return out;
}

}  // namespace qsl
