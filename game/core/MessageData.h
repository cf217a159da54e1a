#pragma once

// MessageData: one message for the player, with its buttons, priority and the
// button that was pressed.

#include <cstdint>

#include "platform/core/Text.h"

// Which buttons a message offers.
enum class MessageTypes {
  Message = 0,          // no buttons; closes by itself
  OkDialogue = 1,       // OK only
  CancelDialogue = 2,   // Cancel only
  OkCanelDiaglouge = 3, // OK and Cancel
};

// Which queue of the presenter a message joins; High may interrupt.
enum class MessagePriority { Normal = 0, High = 1 };

// The button the player pressed on a message.
enum class MessageButtons { None = 0, OK = 1, Cancel = 2 };

// One message for the player, sent with the ShowMessage event. The sender
// fills it field by field; the presenter and every listener share the one
// record, so State and PressedButton are read back from it.
class MessageData {
public:
  // Where a message stands.
  enum class StateEnum {
    NotShown = 0,     // queued
    WritingText = 1,  // shown, text being typed
    TextWritten = 2,  // text complete, waiting for a button or the close
    Finished = 3,
  };

  // The text; a record with an empty text is not a message.
  platform::Str Text;
  // The sender's id for the record; "DoNotShow" suppresses the message.
  platform::Str MsgID;
  MessageTypes MessageType = MessageTypes::Message;
  MessagePriority Priority = MessagePriority::Normal;
  // Seconds; carried for the senders.
  std::int32_t TimeTillClose = 5;
  // The persistent id of the speaking character.
  platform::Str SenderUniqueID = std::string("SeniorPhysician");
  platform::Str HelpButtonText;
  platform::Str OkButtonText;
  platform::Str CancelButtonText;
  // Whether the message history lists the message once it is finished.
  bool ShowInHistory = true;
  MessageButtons PressedButton = MessageButtons::None;
  // Points credited when the message is shown (only above 0).
  std::int32_t Points = 0;
  StateEnum State = StateEnum::NotShown;
};
