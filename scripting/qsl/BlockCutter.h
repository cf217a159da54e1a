#pragma once

// The block cutter, the first stage of compiling a script: named blocks cut
// out of the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scripting/qsl/FunctionRef.h"

namespace qsl {

// One block cut out of a script: its name and its body without the outer
// braces.
struct CutBlock {
  std::string name;
  std::string body;
};

// A script with its blocks cut out: the text with "'" + name + "'" in place
// of every block, and the blocks in text order.
struct CutResult {
  std::string text;
  std::vector<CutBlock> blocks;
};

// Where a cut text came from in the text that was cut, so that a message
// can name the line of a statement. A block's body is the source's own text
// (the cutter copies it unchanged), so its places follow from where it
// begins.
struct CutPlaces {
  // (offset in the cut text, offset in the source) at the start and after
  // every place where the two texts stop running in step: a dropped
  // comment, a block (its name stands where the "{" stood), a backslash
  // doubled inside a literal. Between two steps both advance together.
  std::vector<std::pair<std::size_t, std::size_t>> steps;
  // The source offset at which each block's body begins, in block order.
  std::vector<std::size_t> bodies;

  // The source offset of an offset in the cut text. An offset inside a
  // block's name counts on from its "{"; only the name's opening quote, the
  // "{" itself, is a place a statement can begin at.
  std::size_t SourceOffset(std::size_t cutOffset) const;
};

// The block cutter, the first stage of compiling a script and of expanding
// a text template.
//
// A text without "{" comes back unchanged and without blocks (its comments
// are then dropped by the statement splitter). Otherwise the text is read
// with a block depth and, outside blocks, three modes:
//  - no mode: "'" opens a text literal; a "'" right after a backslash
//    fails with QSLException "\' is only allowed in strings"; "//" opens a
//    line comment and "/*" a block comment (neither is copied); "{" opens a
//    block, named "QSL_Function_" + nextNumber(), and "'" + name + "'" is
//    copied in its place; every other character is copied;
//  - text literal: characters are copied, every backslash twice (so the
//    evaluator reads it as a backslash, not as an escape), except that a
//    backslash right before "'" is copied once with the quote: the quote is
//    escaped and stays inside the literal for the cutter and the evaluator
//    alike; any other "'" closes the literal;
//  - line comment: up to and including the next line feed, dropped; block
//    comment: up to and including the next "/" right after a "*", dropped.
// Inside a block there are no modes: "{" and "}" count the depth, the "}"
// at depth 0 closes the block, everything else is the body (so a "}" inside
// a literal of a body closes the block). The body's own comments, literals
// and blocks are handled when the body is compiled. A block that is never
// closed is dropped with the rest of the text; its name stays in the text
// and names no function.
//
// With `places`, also says where the cut text and each block came from in
// `text` (filled from empty).
CutResult CutBlocks(std::string_view text, FunctionRef<std::string()> nextNumber, CutPlaces* places = nullptr);

}  // namespace qsl
