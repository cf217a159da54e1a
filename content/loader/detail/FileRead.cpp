#include "content/loader/detail/FileRead.h"

#include <cmath>

#include "content/archive/CaseLoader.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/FileRequest.h"
#include "platform/engine/RealClock.h"

namespace content::detail {

platform::engine::Routine ReadFile(std::string path, std::shared_ptr<FileRead> out) {
  auto request = platform::engine::FileRequest::Get(path);
  while (!request->IsDone()) co_yield nullptr;
  if (request->Error()) {
    out->error = DataFiles::ContentName(path) + ": " + *request->Error();
  } else {
    out->bytes = request->Bytes();
    out->text = request->Text();
  }
  request->Dispose();
}

std::string SollerbyPath(const std::string& folder, const std::string& name, const std::string& extension) {
  const std::string prefix = DataFiles::GetPlatformspecificFilePath(folder + "/");
  std::string path = name.find(prefix) != std::string::npos ? name : prefix + name;
  if (!path.ends_with(extension)) path += extension;
  return path;
}

platform::engine::Routine ReadFromSollerby(std::string path, std::shared_ptr<FileRead> out) {
  co_yield ReadFile(path, out);
  if (out->bytes.empty()) {
    platform::Log::Warning("Error loading file: " + path + " from Sollerby");
  } else if (out->error) {
    out->bytes.clear();
    out->text.clear();
  }
}

std::string ErrorText(const std::exception& e) {
  std::shared_ptr<const platform::Exception> error = platform::ToInner(e);
  std::string text;
  for (const platform::Exception* at = error.get(); at != nullptr; at = at->InnerException().get()) {
    const std::string message = at->MessageText();
    if (message.empty() || (!text.empty() && text.find(message) != std::string::npos)) continue;
    if (!text.empty()) text += " ";
    text += message;
  }
  return text.empty() ? std::string(e.what()) : text;
}

std::string ArchivePlace(const std::string& name, const DataFiles::Bytes& bytes, bool machine) {
  content::ArchivePosition where;
  try {
    // Read again, only to learn the entry: this runs on failures alone.
    if (machine)
      CaseLoader::ReadState(bytes, &where);
    else
      CaseLoader::ReadCase(bytes, &where);
  } catch (...) {
  }
  std::string entry = where.entry;
  if (!where.innerEntry.empty()) entry += (entry.empty() ? "" : "/") + where.innerEntry;
  return entry.empty() ? name : name + " [" + entry + "]";
}

std::string MillisecondsSince(double start) {
  const double ms = (platform::engine::RealClock::Now() - start) * 1000.0;
  return platform::num::FormatInt(static_cast<std::int64_t>(std::floor(ms)));
}

}  // namespace content::detail
