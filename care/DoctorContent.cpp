/*
 * Registers the colleague doctor's template once: a repeated call still runs RegisterCareTypes but
 * stops at the catalogue check, and the builder lambda assembles the staff body and its Doctor
 * component.
 */
#include "care/DoctorContent.h"

#include <iterator>
#include <string>
#include <vector>

#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/Doctor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

void RegisterDoctorContent() {
  using platform::engine::GameObject;
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  if (TemplateCatalogue::Contains(kDoctorTemplate)) return;
  TemplateCatalogue::Register(kDoctorTemplate, [](GameObject& root) {
    AddStaffBody(root);
    root.AddComponent<Doctor>()->Models =
        std::vector<std::string>(std::begin(kSpecialistModels), std::end(kSpecialistModels));
  });
}
