/*
 * Builds the text of errors and turns caught errors into shareable causes. StandardText follows
 * the inner errors recursively, while ToInner is the common step that CurrentAsInner and
 * MessageWithCauses use to get a heap copy that outlives the handler.
 */
#include "platform/core/Exception.h"

namespace platform {

Exception::Exception(Where where) : m_where(where) {}

Exception::Exception(std::optional<std::string> message, Where where)
    : m_message(std::move(message)), m_where(where) {}

Exception::Exception(std::optional<std::string> message, std::shared_ptr<const Exception> inner, Where where)
    : m_message(std::move(message)), m_inner(std::move(inner)), m_where(where) {}

// The inner text comes from the virtual ToString, so a kind that overrides it shapes its own part.
// A FormatException "bad" without a cause starts "FormatException: bad", then the place on a new
// line.
std::string Exception::StandardText() const {
  std::string text = TypeName();
  if (m_message && !m_message->empty()) {
    text += ": ";
    text += *m_message;
  }
  if (m_inner) {
    text += " ---> ";
    text += m_inner->ToString();
    text += "\n   --- End of inner exception stack trace ---";
  }
  text += "\n   at ";
  text += m_where.function_name();
  text += " in ";
  text += m_where.file_name();
  text += ":line ";
  text += std::to_string(m_where.line_number());
  return text;
}

// The pointer belongs to this object's message, so it must not be used after the error is gone.
const char* Exception::what() const noexcept {
  // what() reports the message alone; ToString() is the full text.
  if (m_message) return m_message->c_str();
  return TypeName();
}

std::shared_ptr<const Exception> ToInner(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Clone();
  // The raise place is named here: made inside make_shared, the default
  // argument would name a place in the standard library.
  return std::make_shared<Exception>(std::string(e.what()), Exception::Where::current());
}

std::shared_ptr<const Exception> CurrentAsInner() {
  // Rethrowing recovers the type of the current error; outside a handler this bare throw ends the
  // program.
  try {
    throw;
  } catch (const std::exception& e) {
    return ToInner(e);
  } catch (...) {
    return std::make_shared<Exception>(std::string("Unknown error"), Exception::Where::current());
  }
}

std::string ExceptionText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.ToString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

std::string MessageWithCauses(const std::exception& e) {
  const std::shared_ptr<const Exception> error = ToInner(e);
  std::string text;
  for (const Exception* at = error.get(); at != nullptr; at = at->InnerException().get()) {
    const std::string message = at->MessageText();
    if (message.empty() || (!text.empty() && text.find(message) != std::string::npos)) continue;
    if (!text.empty()) text += " ";
    text += message;
  }
  return text.empty() ? std::string(e.what()) : text;
}

}  // namespace platform
