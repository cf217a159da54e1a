#pragma once

// Posting a plain message for the player.

#include <memory>
#include <string>

#include "baselib/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"

// Raises ShowMessage with a new MessageData of type Message carrying the
// text and the sender's id, its other fields at their defaults.
inline void PostPlayerMessage(const std::string& text, const std::string& senderId) {
  auto message = std::make_shared<MessageData>();
  message->Text = text;
  message->MessageType = MessageTypes::Message;
  message->SenderUniqueID = senderId;
  auto e = std::make_shared<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>();
  e->Data = message;
  EventManager::Raise(e);
}
