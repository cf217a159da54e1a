// The animator controller reader on any bytes: a checked controller or a
// clean error, never a crash. What was read is played for a few steps with
// every parameter pulled both ways.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::engine;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<AnimatorController> controller;
  try {
    controller = AnimatorController::ReadJson(text, "controller.json");
  } catch (const platform::FormatException&) {
    return 0;
  }
  Animator* a = GameObject::Create("Fuzz")->AddComponent<Animator>();
  a->SetRuntimeAnimatorController(controller);
  a->SetApplyRootMotion(true);
  for (int step = 0; step < 8; ++step) {
    for (const auto& p : controller->parameters) {
      switch (p.type) {
        case AnimatorControllerParameterType::Float: a->SetFloat(p.name, step % 2 ? 1.5f : -0.5f, 0.1f, 0.02f); break;
        case AnimatorControllerParameterType::Int: a->SetInteger(p.name, step); break;
        case AnimatorControllerParameterType::Bool: a->SetBool(p.name, step % 2 == 0); break;
        case AnimatorControllerParameterType::Trigger: a->SetTrigger(p.name); break;
      }
    }
    a->Step(0.25f);
  }
  Engine::Reset();
  return 0;
}
