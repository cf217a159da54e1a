#pragma once

// The "qsl" command-line runner for content authors: runs one script and
// prints the value of its last statement.

#include <iosfwd>
#include <span>
#include <string_view>

namespace qsl {

// The command-line runner for content authors ("qsl"): runs one script in a
// fresh interpreter that has the language builtins only, and prints the
// text form of its last statement's value.
//
//   qsl [--type] -e TEXT     runs TEXT
//   qsl [--type] FILE        runs the file's text
//   qsl [--type]             runs standard input
//
// "Print" output and the interpreter's other log lines go to `err`, one
// line each, so that `out` holds the value alone. With
// --type the value's type word ("null", "bool", "int", "long", "float",
// "double", "decimal", "string", "date") and a blank come before its text.
// Any expression of the expression language is a script of one statement,
// so expressions can be tried the same way. A failure prints one error to
// `err` and gives 1: the interpreter's message after the script's name and
// the line of the statement that failed ("Options.qsl:3: Syntax error at
// position 5: ..."; "-e" names a script given with -e, "<stdin>" one read
// from standard input; a file inside the content folder is named from
// there). A name the interpreter logs as unresolved before it fails is
// said once, by the error. Wrong arguments print the usage to `err` and
// give 2.
// `args` are the arguments after the program's name.
int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err);

// The type word of a value kind as the runner prints it.
const char* RunnerTypeWord(int kind);

}  // namespace qsl
