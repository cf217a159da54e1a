#pragma once

#include <filesystem>

#include "platform/core/TypeInfo.h"

namespace content {

// Packs the XML source folder of a case into a case archive, and back.
//
// The folder holds "case.dat", "case.info", one folder per state machine
// whose name ends ".kcf" (with its "data.kcd" and pictures under
// "Images/"), and the case record's pictures under "Images/". Every other
// file is packed as it is; names starting with "." are left out.
//
// Entry order and time stamps are fixed, so the same folder always gives
// the same bytes: "case.dat", "case.info", then every other path in byte
// order of its name ("/" separated); a ".kcf" folder becomes one entry
// holding a nested archive in the same order with "data.kcd" first.
// Failures raise KovantFileException naming the file.
platform::ByteArray PackCaseFolder(const std::filesystem::path& folder);

// Writes every entry of a case archive below the folder, unpacking each
// ".kcf" entry into a folder of that name; PackCaseFolder of the result
// gives the archive again when it was packed so. An entry whose name would
// leave the folder (absolute, "..") is refused before anything is written.
void UnpackCaseArchive(const platform::ByteArray& archive, const std::filesystem::path& folder);

}  // namespace content
