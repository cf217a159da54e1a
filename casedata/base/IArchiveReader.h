#pragma once

// The case archive reader as the record base sees it: entries found by name
// and read as byte streams.

#include <istream>
#include <memory>
#include <string>
#include <string_view>

// The part of a case archive reader that the record base uses: entries
// looked up by name and read as byte streams. The case archive reader of the
// content loader implements it.
class IArchiveReader {
public:
  virtual ~IArchiveReader() = default;

  // The archive's file name, as error texts name it.
  virtual std::string FileName() const = 0;
  // The entry with this name (already cleaned), opened for reading; null
  // when the archive holds no such entry.
  virtual std::unique_ptr<std::istream> OpenEntry(const std::string& cleanedName) = 0;
  // An entry name cleaned by the archive's rules; by default CleanEntryName.
  virtual std::string CleanName(std::string_view name) const { return CleanEntryName(name); }

  // The zip rules: every '\' becomes '/', then a drive prefix ("C:") and
  // leading '/' characters are dropped.
  static std::string CleanEntryName(std::string_view name);
};
