#pragma once

// Reading a whole local file into bytes, with error texts, and its text
// without a byte-order mark.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::engine::detail {

// Reads the whole file at path into bytes. Answers none on success, else
// the error text: "No file path given", "File not found", "Not a file",
// "Cannot read the file" (bytes are then empty).
std::optional<std::string> ReadLocalFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// The bytes as UTF-8 text without a leading byte-order mark.
std::string TextWithoutBom(const std::vector<std::uint8_t>& bytes);

}  // namespace platform::engine::detail
