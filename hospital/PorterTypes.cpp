// The porter template.
#include "hospital/PorterTypes.h"

#include <mutex>
#include <utility>

#include "characters/Move.h"
#include "characters/WalkingBody.h"
#include "game/core/Clickable.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/BedTransport.h"
#include "hospital/BedTypes.h"
#include "hospital/ControllerAsset.h"
#include "hospital/GrabObject.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

// Sets the running flag directly; KOVANT_NPC's own start-up is not called from here.
void Porter::Start() { StateMaschineRunning = true; }

namespace {

PorterCharacter& CurrentPorterCharacter() {
  static PorterCharacter character;
  return character;
}

void RegisterPorterType() {
  static std::once_flag once;
  std::call_once(once, [] {
    // KOVANT_NPC goes in first because Porter's entry names it as its base.
    KOVANT_NPC::RegisterType();
    RegisterBedTransportTypes();
    platform::TypeRegistry::Global().AddModule("hospital_porter", [](platform::TypeModule& m) {
      m.Class<Porter>("Porter").NoFactory().Base<KOVANT_NPC>();
    });
  });
}

}  // namespace

void RegisterPorterContent() {
  using platform::engine::TemplateCatalogue;
  RegisterPorterType();
  RegisterBedContent();
  // This test comes after the type and bed registration, so those run even when the catalogue
  // already holds a porter template.
  if (TemplateCatalogue::Contains(kPorterTemplate)) return;
  TemplateCatalogue::Register(kPorterTemplate, BuildPorter);
}

void SetPorterCharacter(PorterCharacter character) { CurrentPorterCharacter() = std::move(character); }

void BuildPorter(GameObject& root) {
  // The body goes on before the character, so a character function can find the Move, Clickable
  // and GrabObject on the root.
  AddPusherBody(root);
  // Read at each build: the template may have been registered before the
  // game's porter character was set.
  if (const PorterCharacter& character = CurrentPorterCharacter()) character(root);
  else root.AddComponent<Porter>();
}

void AddPusherBody(GameObject& root) {
  AddWalkingBody(root, ReadControllerAsset(kPorterControllerAsset), 0.3f);
  root.AddComponent<Move>();
  root.AddComponent<platform::engine::Outlinable>();
  root.AddComponent<SelectionHighlighter>();
  root.AddComponent<Clickable>();
  root.AddComponent<GrabObject>();
}
