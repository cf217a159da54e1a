// The author-facing error line.
#include "platform/core/AuthorError.h"

namespace platform {

std::string FormatAuthorError(std::string_view file, int line, int column, std::string_view cause) {
  std::string text(file);
  if (line > 0) {
    if (!text.empty()) text += ':';
    text += std::to_string(line);
    if (column > 0) text += ':' + std::to_string(column);
  }
  if (!text.empty()) text += ": ";
  text += cause;
  return text;
}

}  // namespace platform
