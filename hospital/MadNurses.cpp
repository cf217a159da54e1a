/*
 * Gathers the nurses of the registered pools, posts one message to the player and sets the mood of
 * one randomly chosen nurse to 0. Ready and StartIncident each build the list afresh, so
 * StartIncident checks for an empty one again.
 */
#include "hospital/MadNurses.h"

#include <cstddef>

#include "characters/CharacterRandom.h"
#include "game/core/LocalizationService.h"
#include "hospital/CharacterStatus.h"
#include "hospital/NurseManager.h"
#include "hospital/PlayerMessage.h"
#include "platform/core/Log.h"

std::vector<Staff*> MadNurses::AllNurses() {
  std::vector<Staff*> nurses;
  for (const INurseManagerLogic* pool : INurseManagerLogic::RegisteredPools()) {
    for (Staff* nurse : pool->AssignedNurses())
      if (nurse != nullptr) nurses.push_back(nurse);
  }
  return nurses;
}

bool MadNurses::Ready() { return !AllNurses().empty(); }

void MadNurses::StartIncident() {
  const std::vector<Staff*> nurses = AllNurses();
  if (nurses.empty()) {
    platform::Log::Warning("MadNurses [" + ID + "]: no nurse pool has a nurse");
    return;
  }
  PostPlayerMessage(LocalizationService::Instance()->GetTextByKey(kMessageKey), kSender);
  // The upper bound is exclusive: three nurses give the index 0, 1 or 2.
  const int index = characters::Random().Next(0, static_cast<int>(nurses.size()));
  if (CharacterStatus* status = INurseManagerLogic::NurseStatus(nurses[static_cast<std::size_t>(index)]))
    status->SetMood(0.0f);
}
