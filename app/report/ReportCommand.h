#pragma once

// The "report" command: a saved evaluation session printed as text or CSV.

#include <ostream>
#include <string>
#include <vector>

namespace report {

// notaufnahme report <session.xml> [--csv]: prints the text report of a
// saved evaluation session, or with --csv its semicolon-separated report.
// A wrong call names the argument and prints the usage (2); a file that
// cannot be read or is not a session prints one error line naming the file
// and the position ("notaufnahme: <file>:<line>:<column>: <cause>") (1).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace report
