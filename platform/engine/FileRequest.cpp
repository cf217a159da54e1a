/*
 * Turns a path or file URL into bytes at a frame boundary. Get only queues the work; Read later
 * resolves the location, stores either the bytes or an error text, and completes the operation
 * last, so whoever waits on it sees a settled outcome. The detail helpers at the end do the
 * reading and the text conversion without touching a request.
 */
#include "platform/engine/FileRequest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/FileRead.h"
#include "platform/engine/detail/LocalFile.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool IsSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme of url ("http" for "http://x"), empty when it names none.
std::string_view SchemeOf(std::string_view url) {
  const std::size_t end = url.find("://");
  if (end == std::string_view::npos || end == 0) return {};
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsSchemeChar(url[i], i == 0)) return {};
  }
  return url.substr(0, end);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<FileRequest> FileRequest::Get(std::string url) {
  std::shared_ptr<FileRequest> request(new FileRequest(std::move(url)));
  // The captured shared pointer keeps the request alive until it has been read, even if the caller
  // drops its own.
  detail::World::Get().boundaryTasks.push_back([request] { request->Read(); });
  return request;
}

std::optional<std::string> FileRequest::LocalPath(std::string_view url) {
  const std::string_view scheme = SchemeOf(url);
  if (scheme.empty()) return std::string(url);
  if (!EqualsIgnoringCase(scheme, "file")) return std::nullopt;
  return std::string(url.substr(kFileScheme.size()));
}

void FileRequest::Read() {
  const std::optional<std::string> path = LocalPath(m_url);
  if (!path) {
    m_error = "Unsupported location: " + std::string(SchemeOf(m_url));
  } else {
    m_error = detail::ReadLocalFile(*path, m_bytes);
  }
  Complete();
}

std::string FileRequest::Text() const { return detail::TextWithoutBom(m_bytes); }

void FileRequest::Dispose() {
  m_bytes.clear();
  m_bytes.shrink_to_fit();
}

namespace detail {

std::optional<std::string> ReadLocalFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  // Cleared before the path check, so a failed call with an empty path leaves no older bytes
  // behind.
  bytes.clear();
  if (path.empty()) return "No file path given";
  if (const auto failure = ReadWholeFile(path, bytes, FileKinds::PlainOnly))
    return std::string(FileReadFailureText(*failure));
  return std::nullopt;
}

std::string TextWithoutBom(const std::vector<std::uint8_t>& bytes) {
  std::size_t start = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

}  // namespace detail
}  // namespace platform::engine
