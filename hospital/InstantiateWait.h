#pragma once

// Waiting for an object made through UniqueIDManager::InstantiateAsync
// inside a routine of one's own.

#include <exception>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

// Steps create (a routine from UniqueIDManager::InstantiateAsync) up to its
// next wait and answers true: the caller yields create.TakeCurrent() and
// calls again. Answers false once create has ended; made then holds the
// object it reported (none when it made none) and failure the text of the
// exception that ended it (empty when none did). Use:
//   while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
inline bool NextInstantiateWait(platform::engine::Routine& create,
                                platform::engine::Handle<platform::engine::GameObject>& made, std::string& failure) {
  for (;;) {
    bool running = false;
    try {
      running = create.MoveNext();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!running) return false;
    if (const auto* object = create.Current().ValueAs<platform::engine::Handle<platform::engine::GameObject>>()) {
      made = *object;
      continue;
    }
    return true;
  }
}
