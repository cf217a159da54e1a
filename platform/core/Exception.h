#pragma once

// The program's error family: the Exception base with message, inner error
// and raise point, and the standard kinds derived from it.

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// The place in the source where an error was raised. Filled in by default
// arguments at the raise point (the compiler builtins work on every compiler
// the project builds with, unlike std::source_location on clang 14). The
// build maps the source tree away, so the file is relative to it
// ("platform/core/XmlReader.cpp"). An error made inside a library template
// (std::make_shared<E>(...)) would name a place in the standard library:
// make it at the raise point and copy it instead (E(...).Clone()).
struct SourceLocation {
  const char* file = "";
  const char* function = "";
  unsigned line = 0;

  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          const char* function = __builtin_FUNCTION(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation{file, function, line};
  }
  const char* file_name() const { return file; }
  const char* function_name() const { return function; }
  unsigned line_number() const { return line; }
};

// Base of every error the program raises itself. It carries an optional
// message, an optional inner error (the cause) and the place where it was
// raised, and renders the standard text of an error: type name, message,
// the inner error's text and the place.
//
// Errors are thrown by value and caught by reference; the inner error is
// shared, so copying an error is cheap and keeps the chain intact.
class Exception : public std::exception {
public:
  using Where = SourceLocation;

  explicit Exception(Where where = Where::current());
  explicit Exception(std::optional<std::string> message, Where where = Where::current());
  Exception(std::optional<std::string> message, std::shared_ptr<const Exception> inner,
            Where where = Where::current());
  ~Exception() override = default;

  // The message, or none when the error was made without one.
  const std::optional<std::string>& Message() const { return m_message; }
  // The message, empty when there is none.
  std::string MessageText() const { return m_message.value_or(std::string()); }
  // The error that caused this one, or null.
  const std::shared_ptr<const Exception>& InnerException() const { return m_inner; }
  // Where the error was raised.
  const Where& RaisedAt() const { return m_where; }

  // The name of the error's kind, as shown in the standard text.
  virtual const char* TypeName() const { return "Exception"; }
  // The text of the error. Kinds override it; StandardText() stays available.
  virtual std::string ToString() const { return StandardText(); }
  // "<TypeName>: <message>", then " ---> " and the inner error's text with an
  // end marker, then the place where the error was raised.
  std::string StandardText() const;

  // A heap copy of this error with its dynamic kind, used to keep an error as
  // the inner error of another.
  virtual std::shared_ptr<const Exception> Clone() const { return std::make_shared<Exception>(*this); }

  const char* what() const noexcept override;

private:
  std::optional<std::string> m_message;
  std::shared_ptr<const Exception> m_inner;
  Where m_where;
  mutable std::string m_what;
};

// Turns any caught standard error into a shareable inner error: errors of this
// family keep their kind, others become a plain Exception with their what().
std::shared_ptr<const Exception> ToInner(const std::exception& e);
// The same for the error currently being handled (inside a catch block).
std::shared_ptr<const Exception> CurrentAsInner();
// The text of an error for the log: the standard text of errors of this
// family, what() of other standard errors, "Unknown error" otherwise.
std::string ExceptionText(const std::exception_ptr& error);
// The text of a caught error for a log line: its message followed by the
// messages of its inner errors (each once), so that a reader's position
// shows; what() when none of them has a message.
std::string MessageWithCauses(const std::exception& e);

// Declares a kind of Exception with the three usual constructors.
#define NA_DECLARE_EXCEPTION(Name, Base)                                                        \
  class Name : public Base {                                                                    \
  public:                                                                                       \
    explicit Name(Where where = Where::current()) : Base(where) {}                              \
    explicit Name(std::optional<std::string> message, Where where = Where::current())           \
        : Base(std::move(message), where) {}                                                    \
    Name(std::optional<std::string> message, std::shared_ptr<const Exception> inner,            \
         Where where = Where::current())                                                        \
        : Base(std::move(message), std::move(inner), where) {}                                  \
    const char* TypeName() const override { return #Name; }                                     \
    std::shared_ptr<const Exception> Clone() const override { return std::make_shared<Name>(*this); } \
  }

// A text is not in the form an operation needs (a number, a date, a version).
NA_DECLARE_EXCEPTION(FormatException, Exception);
// A number does not fit the type it is converted to.
NA_DECLARE_EXCEPTION(OverflowException, Exception);
// An operation is not valid in the object's current state.
NA_DECLARE_EXCEPTION(InvalidOperationException, Exception);
// A required object was absent where the operation reached through it.
NA_DECLARE_EXCEPTION(NullReferenceException, Exception);
// A key was not found in a table.
NA_DECLARE_EXCEPTION(KeyNotFoundException, Exception);
// An operation that this object does not offer.
NA_DECLARE_EXCEPTION(NotSupportedException, Exception);
// A file or folder could not be read or written.
NA_DECLARE_EXCEPTION(IOException, Exception);

// An argument was not acceptable. Carries the parameter's name.
class ArgumentException : public Exception {
public:
  explicit ArgumentException(Where where = Where::current()) : Exception(where) {}
  ArgumentException(std::optional<std::string> message, std::optional<std::string> paramName,
                    Where where = Where::current())
      : Exception(std::move(message), where), m_paramName(std::move(paramName)) {}
  ArgumentException(std::optional<std::string> message, std::optional<std::string> paramName,
                    std::shared_ptr<const Exception> inner, Where where = Where::current())
      : Exception(std::move(message), std::move(inner), where), m_paramName(std::move(paramName)) {}

  const std::optional<std::string>& ParamName() const { return m_paramName; }
  const char* TypeName() const override { return "ArgumentException"; }
  std::shared_ptr<const Exception> Clone() const override { return std::make_shared<ArgumentException>(*this); }

private:
  std::optional<std::string> m_paramName;
};

// A required argument was null.
class ArgumentNullException : public ArgumentException {
public:
  explicit ArgumentNullException(std::optional<std::string> paramName, Where where = Where::current())
      : ArgumentException("Value cannot be null.", std::move(paramName), where) {}
  ArgumentNullException(std::optional<std::string> paramName, std::optional<std::string> message,
                        Where where = Where::current())
      : ArgumentException(std::move(message), std::move(paramName), where) {}
  const char* TypeName() const override { return "ArgumentNullException"; }
  std::shared_ptr<const Exception> Clone() const override { return std::make_shared<ArgumentNullException>(*this); }
};

// An argument, usually an index, lies outside the range the operation allows.
class ArgumentOutOfRangeException : public ArgumentException {
public:
  explicit ArgumentOutOfRangeException(std::optional<std::string> paramName, Where where = Where::current())
      : ArgumentException("Specified argument was out of the range of valid values.", std::move(paramName),
                          where) {}
  ArgumentOutOfRangeException(std::optional<std::string> paramName, std::optional<std::string> message,
                              Where where = Where::current())
      : ArgumentException(std::move(message), std::move(paramName), where) {}
  const char* TypeName() const override { return "ArgumentOutOfRangeException"; }
  std::shared_ptr<const Exception> Clone() const override {
    return std::make_shared<ArgumentOutOfRangeException>(*this);
  }
};

}  // namespace platform
