/*
 * Logs a text when raised and asks to be removed, and carries that text through saving and loading
 * in a node's Data.
 */
#include "game/core/LogListener.h"

#include "baselib/XmlData.h"
#include "platform/core/Log.h"

namespace Brindlewood::KOVANT::EventListener {

EventReturn LogListener::Raise(OldKovantEventArgs&) {
  platform::Log::Info("LogListener: " + text);
  return EventReturn::RemoveEvent;
}

Ptr<::XmlData> LogListener::Save() {
  auto node = std::make_shared<::XmlData>();
  node->Data = text;
  return node;
}

void LogListener::Load(const Ptr<::XmlData>& node) {
  // A null node keeps the current text; a node without Data empties it.
  if (node) text = node->Data.value_or(std::string());
}

}  // namespace Brindlewood::KOVANT::EventListener
