#pragma once

// Where and why a script's run failed, for an error line that names the
// file and line ("Options.qsl:3: Syntax error at position 5: ...").

#include <exception>
#include <string>
#include <string_view>

class Interpreter;

namespace qsl {

// The message of a failure that left Interpreter::Run: the interpreter's
// message for the failure itself, without the "QSL interpreter caught an
// exception:\n" that every level it passed put in front of it and without
// line breaks at its end.
std::string FailureMessage(const std::exception& failure);

// The line (1-based) of `script` on which the statement that the
// interpreter's latest failure stopped at begins, for an error line that
// names the file and line: the innermost statement the failure left that
// lies in the script, a statement inside a block when the failure arose in
// one. `script` is the text of the failed top-level run
// (Interpreter::Run(text)). 0 when the failure cannot be placed in the
// script: no failure yet, the latest one was of another text, or the
// statement came from elsewhere (a function another interpreter made).
//
// A block's statement is found by the block's text: of several blocks with
// the same text, the one inside the statement that ran it is taken, else
// the first.
int FailedStatementLine(const Interpreter& interpreter, std::string_view script);

}  // namespace qsl
