#pragma once

// The root class of the events on the bus, with a listener's request to be
// removed after the dispatch.

#include <memory>

#include "baselib/BaseTypes.h"
#include "baselib/ISavable.h"
#include "baselib/XmlData.h"
#include "platform/core/Reflectable.h"

// The root class of every event on the bus. A listener may ask, during its
// call, to be removed once the current dispatch is over; the flag is cleared
// before each listener.
class BWKEventArgs : public platform::Reflectable, public ISavable {
public:
  // The raising object, when the raiser sets it.
  std::shared_ptr<ISavable> Sender;
  // Extra data of the raiser.
  Ptr<::XmlData> SenderData;

  BWKEventArgs() = default;

  // True once a listener asked to be removed during this call.
  bool Remove() const { return remove; }
  // Asks the bus to remove the listener being called after the dispatch.
  void RemoveFromEventManager() { remove = true; }
  void ResetRemoveFlag() { remove = false; }

  void Load(const Ptr<::XmlData>&) override {}
  Ptr<::XmlData> Save() override { return nullptr; }

private:
  friend class EventManager;
  bool remove = false;
};
