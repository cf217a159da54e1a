// Registration of the shipped marker template.
#include "hospital/FixtureTypes.h"

#include "characters/MoveTarget.h"
#include "hospital/Fixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

void RegisterFixtureContent() {
  using platform::engine::TemplateCatalogue;
  if (TemplateCatalogue::Contains(Fixture::kBrokenMarkerTemplate)) return;
  TemplateCatalogue::Register(Fixture::kBrokenMarkerTemplate, [](platform::engine::GameObject& root) {
    // Aimed at itself until a repair job asks for it (GetBrokenMoveTarget).
    root.AddComponent<MoveTarget>()->Target = root.GetTransform();
  });
}
