#pragma once

// The statement splitter, the second stage of compiling a script: a text cut
// into its statements.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qsl {

// The statement splitter, the second stage of compiling a script (after the
// block cutter, so no blocks are left).
//
// Reads the text with three modes:
//  - no mode: "//" opens a line comment and "/*" a block comment (neither
//    is copied); "'" opens a text literal (a "'" right after a backslash
//    fails with QSLException "\' is only allowed in strings"); line feed,
//    tab and carriage return are dropped; the separator ends the current
//    statement, which goes into the list when it is not empty;
//  - text literal: every character is copied; a backslash and the character
//    after it are one escape, as the evaluator reads them, so "\'" does not
//    close the literal while "\\'" does;
//  - comments: as in the block cutter, dropped.
// What remains after the last separator is a statement when not empty (a
// remainder of blanks only is one too).
//
// With `starts`, also gives for each statement the offset in `text` of its
// first character other than a blank (of its first character when it holds
// blanks only), so that a message can name the line it begins on.
std::vector<std::string> SplitStatements(std::string_view text, char separator = ';',
                                         std::vector<std::size_t>* starts = nullptr);

// Removes every line feed, tab and carriage return (also inside literals).
void RemoveLineBreaksAndTabs(std::string& statement);

}  // namespace qsl
