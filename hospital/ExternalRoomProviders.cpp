/*
 * Composes the sequences a patient or colleague plays in an external room. Where the closing
 * sequence leads back to bed, BeginExternalRoomAction stores the bed in patientBed and
 * EndExternalRoomAction reads it from there, ignoring its own patient argument. Begin must
 * therefore run before end, and another begin in between replaces the bed. Walking and device work
 * happen only when the returned jobs are played.
 */
#include "hospital/ExternalRoomProviders.h"

#include <memory>
#include <string>

#include "characters/NPC.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/Bed.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;

namespace {

::MoveTarget* PatientPlace(ExternalRoom* room) { return room != nullptr ? room->PatientMoveTarget.Get() : nullptr; }

Ptr<NPCAction> BackToBed(Bed* bed) { return std::make_shared<GoToBedJob>(bed); }

}  // namespace

// Goes from the patient to its PatientController and on to the bed. A null patient, a missing
// controller and a controller without a bed all give null and the same error; for a null patient
// the name stays blank, as in "CT_ActionProvider: the patient [] has no bed".
Bed* PatientBedOf(NPC* patient, const char* provider) {
  auto* controller = patient != nullptr ? patient->GetComponent<PatientController>() : nullptr;
  Bed* bed = controller != nullptr ? controller->Bed() : nullptr;
  if (bed == nullptr) {
    Log::Error(std::string(provider) + ": the patient [" + (patient != nullptr ? patient->Name() : std::string()) +
               "] has no bed");
  }
  return bed;
}

// ---- CT_ActionProvider -------------------------------------------------------------

Ptr<NPCAction> CT_ActionProvider::BeginExternalRoomAction(ExternalRoom* room, NPC* patient) {
  // A missing bed does not stop the examination: the job is built anyway, and the empty handle
  // matters only when the closing sequence passes it to GoToBedJob.
  patientBed = PatientBedOf(patient, "CT_ActionProvider");
  return std::make_shared<LayOntoCTJob>(PatientPlace(room), ctScanner.Get(), ctScannerBed.Get(), laydownTarget.Get());
}

Ptr<NPCAction> CT_ActionProvider::EndExternalRoomAction(ExternalRoom*, NPC*) {
  // The stop is listed ahead of the walk, so that the animation left from the examination is ended
  // before the patient sets off for the bed.
  return std::make_shared<ChainJob>(
      true, std::vector<Ptr<NPCAction>>{std::make_shared<AnimationStopAction>(), BackToBed(patientBed.Get())});
}

// ---- XRay_ActionProvider -----------------------------------------------------------

Ptr<NPCAction> XRay_ActionProvider::BeginExternalRoomAction(ExternalRoom* room, NPC* patient) {
  patientBed = PatientBedOf(patient, "XRay_ActionProvider");
  return std::make_shared<LayOntoXRayJob>(PatientPlace(room), xray.Get(), laydownTarget.Get());
}

Ptr<NPCAction> XRay_ActionProvider::EndExternalRoomAction(ExternalRoom*, NPC*) {
  return std::make_shared<ChainJob>(
      true, std::vector<Ptr<NPCAction>>{std::make_shared<AnimationStopAction>(), BackToBed(patientBed.Get())});
}

// ---- Lung_ActionProvider -----------------------------------------------------------

Ptr<NPCAction> Lung_ActionProvider::BeginExternalRoomAction(ExternalRoom* room, NPC* patient) {
  patientBed = PatientBedOf(patient, "Lung_ActionProvider");
  // The cabin is looked up by its scene name on each begin and kept in lungCabin, because the
  // closing sequence has to open the door of the same cabin. If it is not found, the error is
  // logged and the job is still built, with a null cabin.
  lungCabin = platform::engine::GameObject::Find(kCabinName);
  if (!lungCabin) Log::Error(std::string("Lung_ActionProvider: the scene object ") + kCabinName + " could not be found");
  return std::make_shared<GoIntoLungcabinJob>(PatientPlace(room), cabinSitPosition.Get(), lungCabin.Get());
}

Ptr<NPCAction> Lung_ActionProvider::EndExternalRoomAction(ExternalRoom* room, NPC*) {
  // The patient sits inside the cabin, so it must leave through the door before GoToBedJob can
  // start. PatientPlace(room) is where it walks out to, the same place the begin job was given.
  return std::make_shared<ChainJob>(
      true, std::vector<Ptr<NPCAction>>{std::make_shared<LeaveLungcabinJob>(PatientPlace(room), lungCabin.Get()),
                                        BackToBed(patientBed.Get())});
}

// ---- Öso_ActionProvider ------------------------------------------------------------

Ptr<NPCAction> Öso_ActionProvider::BeginExternalRoomAction(ExternalRoom*, NPC* patient) {
  // The bed stays a local here, since the closing sequence only stops the animation and sends
  // nobody to bed. The patient serves just to find the bed at which the colleague works.
  Bed* bed = PatientBedOf(patient, "Öso_ActionProvider");
  // Unlike the other providers, this one dereferences the bed at once for MoveTargetDoc, so a null
  // bed has to end here; the NopAction still gives the caller an action to play.
  if (bed == nullptr) return std::make_shared<NopAction>();
  return std::make_shared<ChainJob>(
      false, std::vector<Ptr<NPCAction>>{std::make_shared<MoveAction>(bed->MoveTargetDoc.Get(), true),
                                         std::make_shared<TurnToObjectAction>(bed->GetGameObject()),
                                         std::make_shared<AnimationAction>("Treat")});
}

Ptr<NPCAction> Öso_ActionProvider::EndExternalRoomAction(ExternalRoom*, NPC*) {
  return std::make_shared<ChainJob>(true, std::vector<Ptr<NPCAction>>{std::make_shared<AnimationStopAction>()});
}

// ---- Ergo_ActionProvider -----------------------------------------------------------

Ptr<NPCAction> Ergo_ActionProvider::BeginExternalRoomAction(ExternalRoom* room, NPC* patient) {
  patientBed = PatientBedOf(patient, "Ergo_ActionProvider");
  return std::make_shared<UseErgometerJob>(PatientPlace(room));
}

Ptr<NPCAction> Ergo_ActionProvider::EndExternalRoomAction(ExternalRoom*, NPC*) {
  // No animation stop is needed before the walk, because dismounting is already part of
  // UseErgometerJob.
  return std::make_shared<ChainJob>(true, std::vector<Ptr<NPCAction>>{BackToBed(patientBed.Get())});
}
