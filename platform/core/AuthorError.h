#pragma once

// The one form of every error line an author or player reads:
// "file:line:column: cause".

#include <string>
#include <string_view>

namespace platform {

// "<file>:<line>:<column>: <cause>". The position is left out when `line` is
// 0 or less (the reader had none), the column alone when `column` is 0 or
// less ("<file>:<line>: <cause>"); an empty file gives "<cause>" with the
// position in front of it when there is one. `file` is shown as given: the
// caller passes it relative to the content folder (Paths::ContentRelative)
// and, for an entry inside an archive, as "archive!entry".
std::string FormatAuthorError(std::string_view file, int line, int column, std::string_view cause);

}  // namespace platform
