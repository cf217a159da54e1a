#include "platform/sdk/SocialSdk.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/FileWrite.h"

namespace platform::sdk {

namespace {

struct State {
  bool initialized = false;
  bool initializing = false;
  bool autoLog = true;
  bool advertiserId = true;
  std::vector<std::function<void()>> waiting;
  unsigned generation = 0;  // a Reset makes pending completions stale
};

State& Get() {
  static State state;
  return state;
}

void Record(const char* call) {
  nlohmann::ordered_json line;
  line["call"] = call;
  AppendJsonLine("social.jsonl", line);
}

void Record(const char* call, bool value) {
  nlohmann::ordered_json line;
  line["call"] = call;
  line["value"] = value;
  AppendJsonLine("social.jsonl", line);
}

}  // namespace

bool SocialSdk::IsInitialized() { return Get().initialized; }

void SocialSdk::Init(std::function<void()> onInitComplete) {
  State& s = Get();
  if (onInitComplete) s.waiting.push_back(std::move(onInitComplete));
  if (s.initializing) return;
  s.initializing = true;
  const unsigned generation = s.generation;
  engine::MainThreadQueue::Post([generation] {
    State& state = Get();
    if (state.generation != generation) return;
    state.initializing = false;
    state.initialized = true;
    Record("Init");
    std::vector<std::function<void()>> callbacks = std::move(state.waiting);
    state.waiting.clear();
    for (auto& callback : callbacks) callback();
  });
}

void SocialSdk::ActivateApp() { Record("ActivateApp"); }

void SocialSdk::SetAutoLogAppEventsEnabled(bool on) {
  Get().autoLog = on;
  Record("SetAutoLogAppEventsEnabled", on);
}

void SocialSdk::SetAdvertiserIDCollectionEnabled(bool on) {
  Get().advertiserId = on;
  Record("SetAdvertiserIDCollectionEnabled", on);
}

bool SocialSdk::AutoLogAppEventsEnabled() { return Get().autoLog; }
bool SocialSdk::AdvertiserIDCollectionEnabled() { return Get().advertiserId; }

void SocialSdk::Reset() {
  State& s = Get();
  const unsigned next = s.generation + 1;
  s = State{};
  s.generation = next;
}

}  // namespace platform::sdk
