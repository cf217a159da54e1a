#pragma once

// The states of a quest; a quest reports its state to analytics before each
// change.
enum class QuestState {
  Unitialized = 0,
  Pending = 1,
  Active = 2,
  Completed_Success = 3,
  Completed_Failed = 4,
  Completed_Neutral = 5,
};

// The name of a state ("Completed_Success"); a value outside the list gives its number.
const char* QuestStateText(QuestState state);
