/*
 * Turns a failed check into a log line and the answer false; the Ensure with a rescue also ends in
 * Report when the rescue doesn't help.
 */
#include "baselib/Check.h"

#include "platform/core/Log.h"

bool Check::Ensure(bool check, const std::string& message, MsgType type) {
  if (check) return true;
  return Report(message, type);
}

bool Check::Report(const std::string& message, MsgType type) {
  if (message.empty()) return false;
  switch (type) {
    case MsgType::Log: platform::Log::Info(message); break;
    case MsgType::Warning: platform::Log::Warning(message); break;
    case MsgType::Error: platform::Log::Error(message); break;
  }
  return false;
}
