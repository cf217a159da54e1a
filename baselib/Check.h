#pragma once

// An assertion that logs its message and answers false instead of failing,
// with an optional rescue.

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// An assertion that logs instead of failing.
class Check {
public:
  enum class MsgType { Log = 0, Warning = 1, Error = 2 };

  // True when check holds; otherwise logs a non-empty message at the level
  // of type and answers false.
  static bool Ensure(bool check, const std::string& message = "", MsgType type = MsgType::Error);
  // The same with a rescue: a function answering bool (its answer counts)
  // or an action (counts as true once it has run). An absent rescue (an
  // empty std::function) is skipped.
  template <class F>
    requires std::invocable<F&>
  static bool Ensure(bool check, F&& rescue, const std::string& message = "", MsgType type = MsgType::Error) {
    if (check) return true;
    bool present = true;
    if constexpr (std::is_constructible_v<bool, F&>) present = static_cast<bool>(rescue);
    if (present) {
      if constexpr (std::is_same_v<std::invoke_result_t<F&>, bool>) {
        if (rescue()) return true;
      } else {
        rescue();
        return true;
      }
    }
    return Report(message, type);
  }
  // An absent rescue given as nullptr.
  static bool Ensure(bool check, std::nullptr_t, const std::string& message = "", MsgType type = MsgType::Error) {
    return Ensure(check, message, type);
  }

private:
  static bool Report(const std::string& message, MsgType type);
};
