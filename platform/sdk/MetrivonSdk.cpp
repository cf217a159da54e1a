#include "platform/sdk/MetrivonSdk.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/FileWrite.h"

namespace platform::sdk {

void MetrivonSdk::OnEnable() {
  ++m_activations;
  nlohmann::ordered_json line;
  line["event"] = "activated";
  line["object"] = Name();
  AppendJsonLine("sdk2.jsonl", line);
}

}  // namespace platform::sdk
