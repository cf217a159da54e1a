/*
 * Keeps the turn order of routines sharing a lock id and builds the log texts for routines that
 * fail or time out. Coroutine::Wrap adds its token, polls First and HandedOverThisFrame while it
 * waits, and calls Remove when it finishes, which brings the next token to the front.
 */
#include "baselib/ComponentRoutine.h"

#include <algorithm>

namespace {

// The class name of the handle in the routine's log lines.
constexpr std::string_view kHandleName = "Coroutine";

}  // namespace

bool UniqueID::LockQueue::First(const std::string& lockID, Token routine) const {
  auto it = m_locked.find(lockID);
  return it != m_locked.end() && !it->second.empty() && it->second.front() == routine;
}

void UniqueID::LockQueue::Add(const std::string& lockID, Token routine) {
  std::vector<Token>& list = m_locked[lockID];
  if (std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

bool UniqueID::LockQueue::Remove(const std::string& lockID, Token routine) {
  auto it = m_locked.find(lockID);
  if (it == m_locked.end()) return false;
  std::vector<Token>& list = it->second;
  auto at = std::find(list.begin(), list.end(), routine);
  const bool removed = at != list.end();
  const bool wasHolder = removed && at == list.begin();
  if (removed) list.erase(at);
  if (list.empty()) {
    m_locked.erase(it);
    // The stamp goes with the list, so neither map keeps entries for lock ids without routines.
    m_handedOver.erase(lockID);
    return true;
  }
  // A waiter that gives up leaves the holder, and so the stamp, as it was. With A and B queued and
  // A removed in frame 7, B is first at once but waits until frame 8.
  if (wasHolder) m_handedOver[lockID] = platform::engine::Time::FrameCount();
  return removed;
}

bool UniqueID::LockQueue::HandedOverThisFrame(const std::string& lockID) const {
  auto it = m_handedOver.find(lockID);
  return it != m_handedOver.end() && it->second == platform::engine::Time::FrameCount();
}

namespace baselib::detail {

void LogRoutineFailure(const std::exception_ptr& error) {
  std::string message;
  try {
    // Rethrowing lets the handlers see the failure's type; error must not be null.
    std::rethrow_exception(error);
  } catch (const platform::Exception& e) {
    message = e.MessageText();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  platform::Log::Error(
      platform::Concat(kHandleName, ": caught Coroutine exception! ", message, "\n", platform::ExceptionText(error)));
}

std::exception_ptr LockTimeout(const std::string& lockID, double counter) {
  const std::string text =
      platform::Concat(kHandleName, ": coroutine ", lockID, " bailing! due to timeout: ", platform::num::FormatXml(counter));
  platform::Log::Error(text);
  // Returned instead of thrown: the wrapper stores it, and Value raises it for the caller.
  return std::make_exception_ptr(platform::Exception(text));
}

}  // namespace baselib::detail
