// Registration of the patient's classes, the patient template and its hooks.
#include "hospital/PatientTypes.h"

#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "baselib/AutoSaver.h"
#include "characters/CharactersTypes.h"
#include "characters/Move.h"
#include "characters/WalkingBody.h"
#include "hospital/Bed.h"
#include "hospital/ControllerAsset.h"
#include "hospital/BedTypes.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::Log;
using platform::engine::GameObject;

// Makes the patient classes known to the type registry and defines the template from which patient
// objects are built. RegisterPatientTypes describes the controller, its bed jobs and actions with
// their saved members, and runs its work once however often it is called. RegisterPatientContent
// puts the template into the catalogue; its builder assembles the body and then calls
// PatientTemplateHooks::Run. Through these hooks other code can extend a patient without changing
// the builder. The hooks share one list for the whole process, kept in order of registration.
void RegisterPatientTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // These come before the module below, which names KOVANT_NPC as the base of PatientController.
    characters::Registry();
    KOVANT_NPC::RegisterType();
    RegisterBedTypes();
    platform::TypeRegistry::Global().AddModule("hospital_patients", [](platform::TypeModule& m) {
      m.Class<PatientController>("PatientController")
          .NoFactory()
          .Base<KOVANT_NPC>()
          .Field("AllowReceptionDragDrop", &PatientController::AllowReceptionDragDrop)
          .Save()
          .Property(
              "PatientActive", [](const PatientController& p) { return p.PatientActive(); },
              [](PatientController& p, bool value) { p.SetPatientActive(value); })
          .Save();
      // The bed is held as a handle, so it is registered through a getter and a setter that
      // exchange plain pointers; a bed that is gone reads as null. The other jobs and actions
      // below do the same. A member added to these classes is saved only if it is listed here too.
      m.Class<GoToBedJob>("GoToBedJob")
          .Base<Job>()
          .Field("iState", &GoToBedJob::iState)
          .Save()
          .Property(
              "dst_bed", [](const GoToBedJob& j) { return j.dst_bed.Get(); },
              [](GoToBedJob& j, Bed* bed) { j.dst_bed = bed; })
          .Save();
      m.Class<AssignPatientToRoom>("AssignPatientToRoom")
          .Base<Job>()
          .Property(
              "room", [](const AssignPatientToRoom& j) { return j.room.Get(); },
              [](AssignPatientToRoom& j, TreatmentRoom* room) { j.room = room; })
          .Save()
          .Field("bedname", &AssignPatientToRoom::bedname)
          .Save();
      m.Class<GetIntoBed>("GetIntoBed")
          .Base<NPCAction>()
          .Property(
              "bed", [](const GetIntoBed& a) { return a.bed.Get(); }, [](GetIntoBed& a, Bed* bed) { a.bed = bed; })
          .Save()
          .Property(
              "patient", [](const GetIntoBed& a) { return a.patient.Get(); },
              [](GetIntoBed& a, PatientController* patient) { a.patient = patient; })
          .Save();
      m.Class<GetOutOfBed>("GetOutOfBed")
          .Base<NPCAction>()
          .Property(
              "bed", [](const GetOutOfBed& a) { return a.bed.Get(); }, [](GetOutOfBed& a, Bed* bed) { a.bed = bed; })
          .Save();
    });
    AutoSaver::AllowComponentReference<PatientController>();
    AutoSaver::AllowComponentReference<Bed>();
    AutoSaver::AllowComponentReference<TreatmentRoom>();
  });
}

// ---- The template hooks --------------------------------------------------------------

namespace {

struct NamedHook {
  std::string name;
  PatientTemplateHooks::Hook hook;
};

// A local static is built at its first use, so a hook can be added even while other globals are
// still being set up.
std::vector<NamedHook>& Hooks() {
  static std::vector<NamedHook> hooks;
  return hooks;
}

}  // namespace

// A known name gets the new function but keeps its place: after A, B and again A the order is
// still A, B. Names are therefore unique in the list. An empty function is refused, as calling it
// in Run would throw.
void PatientTemplateHooks::Add(const std::string& name, Hook hook) {
  if (!hook) {
    Log::Error("The patient template hook [" + name + "] has no function; it is not registered");
    return;
  }
  for (NamedHook& entry : Hooks()) {
    if (entry.name == name) {
      entry.hook = std::move(hook);
      return;
    }
  }
  Hooks().push_back({name, std::move(hook)});
}

bool PatientTemplateHooks::Remove(const std::string& name) {
  auto& hooks = Hooks();
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->name == name) {
      // Erasing makes the iterator invalid, so the loop is left at once; with unique names there
      // is no second entry to look for.
      hooks.erase(it);
      return true;
    }
  }
  return false;
}

// Hooks run in order of registration. Since the copy is fixed, one added during the run waits for
// the next run, and one removed during it is still called this time.
void PatientTemplateHooks::Run(GameObject& root) {
  // A copy: a hook may register or remove hooks while the others run.
  const std::vector<NamedHook> hooks = Hooks();
  for (const NamedHook& entry : hooks) {
    // Caught for each hook on its own: one that fails is logged, and those after it still get
    // their turn.
    try {
      entry.hook(root);
    } catch (const std::exception& e) {
      Log::Error("The patient template hook [" + entry.name + "] failed: " + e.what());
    }
  }
}

std::size_t PatientTemplateHooks::Count() { return Hooks().size(); }

void PatientTemplateHooks::Reset() { Hooks().clear(); }

// ---- The template --------------------------------------------------------------------

void RegisterPatientContent() {
  using platform::engine::TemplateCatalogue;
  // A second call keeps the template already in the catalogue.
  if (TemplateCatalogue::Contains(PatientController::kTemplate)) return;
  TemplateCatalogue::Register(PatientController::kTemplate, [](GameObject& root) {
    AddWalkingBody(root, ReadControllerAsset(kPatientControllerAsset), 0.3f);
    root.AddComponent<Move>();
    // The body's volume for taps; switched off while lying in a bed.
    auto* collider = root.AddComponent<platform::engine::BoxCollider>();
    // Half of the height of 1.8, so the box reaches from 0 to 1.8 above the root; a change of one
    // number needs the other to follow.
    collider->SetCenter({0.0f, 0.9f, 0.0f});
    collider->SetSize({0.5f, 1.8f, 0.5f});
    root.AddComponent<PatientController>();
    // Last, so the hooks find the body, the collider and the PatientController in place. The list
    // is read at each run, so hooks added after the registration count too.
    PatientTemplateHooks::Run(root);
  });
}
