#pragma once

// FileRequest: a request for one local file, read at the next frame boundary.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AsyncOperation.h"

namespace platform::engine {

// A request for one local file, named by a path or a "file://" URL. The file
// is read at the next frame boundary, never inside Get, so a caller always
// waits at least one frame (a routine yields the request, or checks IsDone
// once per frame). Other schemes ("http://" and the like) are not fetched:
// the request fails with an error text. Main thread only.
class FileRequest final : public AsyncOperation {
public:
  // Sends a request for url.
  static std::shared_ptr<FileRequest> Get(std::string url);

  // The location as given.
  const std::string& Url() const { return m_url; }
  // The error text once the request has failed; none while it runs and
  // after success. Texts: "No file path given", "File not found", "Not a
  // file", "Cannot read the file", "Unsupported location: <scheme>".
  const std::optional<std::string>& Error() const { return m_error; }
  // Done without error.
  bool Succeeded() const { return IsDone() && !m_error; }
  // The file's bytes once done; empty while running, after a failure and
  // for an empty file.
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  // The bytes as UTF-8 text, without a leading byte-order mark.
  std::string Text() const;
  // Frees the bytes; the outcome (done, error) stays readable.
  void Dispose();

  // The local path that url names: the text after "file://", or url itself
  // when it names no scheme; none for another scheme.
  static std::optional<std::string> LocalPath(std::string_view url);

private:
  explicit FileRequest(std::string url) : m_url(std::move(url)) {}
  void Read();

  std::string m_url;
  std::optional<std::string> m_error;
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace platform::engine
