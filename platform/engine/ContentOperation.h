#pragma once

// ContentOperation<T>: a load from downloadable content, completed at a frame
// boundary, and how it ended.

#include <optional>
#include <string>
#include <utility>

#include "platform/engine/AsyncOperation.h"

namespace platform::engine {

class ContentAssets;
class Resources;

// How a content operation ended.
enum class OperationStatus {
  None,       // still running
  Succeeded,  // the result is there
  Failed,     // the error text says why
};

// A load from downloadable content (ContentAssets). It completes at a frame
// boundary on the main thread, so reading it needs no lock; a routine can
// yield it to wait.
template <class T>
class ContentOperation final : public AsyncOperation {
public:
  OperationStatus Status() const { return m_status; }
  // The loaded value once succeeded; null while running and after a failure.
  const T* Result() const { return m_result ? &*m_result : nullptr; }
  // The text of the failure (the exception the load raised); empty otherwise.
  const std::string& ErrorText() const { return m_error; }

private:
  friend class ContentAssets;
  friend class Resources;
  void Succeed(T value) {
    m_result.emplace(std::move(value));
    m_status = OperationStatus::Succeeded;
    Complete();
  }
  void Fail(std::string error) {
    m_error = std::move(error);
    m_status = OperationStatus::Failed;
    Complete();
  }

  OperationStatus m_status = OperationStatus::None;
  std::optional<T> m_result;
  std::string m_error;
};

}  // namespace platform::engine
