#include "platform/engine/Signals.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/detail/TypeName.h"

namespace platform::engine {
namespace {

// Every signal that exists. Never freed, so a signal that is destroyed at
// the end of the program still finds the list to leave.
std::vector<detail::SignalBase*>& Registry() {
  static auto* signals = new std::vector<detail::SignalBase*>();
  return *signals;
}

}  // namespace

namespace detail {

SignalBase::SignalBase() { Registry().push_back(this); }

SignalBase::~SignalBase() { std::erase(Registry(), this); }

std::string SignalBase::Name() const { return TypeName(typeid(*this)); }

void SignalBase::LogListenerFailure(std::exception_ptr error) const {
  Log::Error("Exception in a listener of " + Name() + ": " + ExceptionText(error));
}

SignalListenerId SignalBase::NextListenerId() {
  static SignalListenerId next = 0;
  return ++next;
}

}  // namespace detail

void Signals::Reset() {
  // A copy: a listener's destructor (a captured object) must not disturb the walk.
  const std::vector<detail::SignalBase*> signals = Registry();
  for (detail::SignalBase* signal : signals) {
    if (std::find(Registry().begin(), Registry().end(), signal) != Registry().end()) signal->RemoveAllListeners();
  }
}

}  // namespace platform::engine
