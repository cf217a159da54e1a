// Registration of the fixtures' actions and of the shipped marker template.
#include "hospital/FixtureTypes.h"

#include <mutex>

#include "characters/CharactersTypes.h"
#include "characters/MoveTarget.h"
#include "hospital/AdjustHeightAction.h"
#include "hospital/Fixture.h"
#include "hospital/SitJob.h"
#include "hospital/SleepingBedInteraction.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

void RegisterFixtureTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The actions' base classes live in the character framework's module.
    characters::Registry();
    platform::TypeRegistry::Global().AddModule("hospital_fixtures", [](platform::TypeModule& m) {
      m.Class<AdjustHeightAction>("AdjustHeightAction")
          .Base<NPCAction>()
          .Field("HeightMod", &AdjustHeightAction::HeightMod)
          .Save()
          .Field("animEndTime", &AdjustHeightAction::animEndTime)
          .Save();
      m.Class<SitJob>("SitJob").Base<Job>();
    });
  });
}

void RegisterFixtureContent() {
  using platform::engine::TemplateCatalogue;
  if (!TemplateCatalogue::Contains(Fixture::kBrokenMarkerTemplate)) {
    TemplateCatalogue::Register(Fixture::kBrokenMarkerTemplate, [](platform::engine::GameObject& root) {
      // Aimed at itself until a repair job asks for it (GetBrokenMoveTarget).
      root.AddComponent<MoveTarget>()->Target = root.GetTransform();
    });
  }
  if (!TemplateCatalogue::Contains(SleepingBedInteraction::kHolderTemplate)) {
    // A bare object with an identity: the registry keeps and saves it.
    TemplateCatalogue::Register(SleepingBedInteraction::kHolderTemplate,
                                [](platform::engine::GameObject& root) { root.AddComponent<UniqueID>(); });
  }
}
