#pragma once

// LogListener: an older-style listener that writes its text to the engine log
// once and is dropped.

#include <string>

#include "baselib/OldEvents.h"

namespace Brindlewood::KOVANT::EventListener {

// An older-style listener that writes "LogListener: " + text to the engine
// log when raised and is then dropped (it answers RemoveEvent). Its saved
// form is a node whose Data is the text.
class LogListener : public IKovantEventListener {
public:
  std::string text;

  LogListener() = default;
  explicit LogListener(std::string t) : text(std::move(t)) {}

  EventReturn Raise(OldKovantEventArgs& e) override;
  Ptr<::XmlData> Save() override;
  void Load(const Ptr<::XmlData>& node) override;
};

}  // namespace Brindlewood::KOVANT::EventListener
