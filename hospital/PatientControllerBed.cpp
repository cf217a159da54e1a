// PatientController: the bed link, the attending doctor, the mood and how
// the patient looks and speaks.

#include <algorithm>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "characters/ModelProperties.h"
#include "game/core/BWKLogger.h"
#include "game/core/Clickable.h"
#include "game/core/ClickablesUI.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "game/core/ScoreManager.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/ColorManager.h"
#include "hospital/PatientController.h"
#include "hospital/Room.h"
#include "platform/core/Log.h"
#include "platform/engine/YieldInstruction.h"

using platform::Log;
namespace events = Brindlewood::KOVANT::Events::MenuEvents;

// ---- The bed link ---------------------------------------------------------------------

::Bed* PatientController::Bed() const { return bed ? bed->Get() : nullptr; }

ClickablesUI* PatientController::MoodUI() const { return moodUI.Get(); }

// Follows the chain from bed to parking spot to room and gives null as soon as a link is missing.
// Null therefore covers both a patient without a bed and a bed that is parked nowhere.
Room* PatientController::CurrentRoom() const {
  ::Bed* current = Bed();
  if (current == nullptr || !current->CurrentBedParking) return nullptr;
  BedParking* spot = current->CurrentBedParking->Get();
  return spot ? spot->Room.Get() : nullptr;
}

// Needs the link object in the bed field to exist; without it the call logs and changes nothing.
// Otherwise the link and the mood icon change together, because SetMood draws on whatever UI
// moodUI points to.
void PatientController::SetBed(::Bed* value) {
  if (!bed) {
    Log::Error("The patient " + ToString() + " has no bed link yet; it is not initialized");
    return;
  }
  // The icons are reset and hidden before moodUI is cleared. Once the pointer is gone, this
  // patient can no longer reach them, and the bed would keep showing its mood.
  if (value == nullptr) {
    bed->Disconnect();
    if (ClickablesUI* icons = moodUI.Get()) {
      icons->SetState(0);
      icons->Hide();
    }
    moodUI = nullptr;
  } else if (!value->CurrentPatient) {
    Log::Error("The bed " + value->ToString() + " has no patient link yet; " + ID + " stays without bed");
    bed->Disconnect();
  } else {
    // What gets connected is the bed's own link object, not the bed itself, which is why a bed
    // without one is refused above.
    bed->Set(value->CurrentPatient.get());
    // A bed without tappable object, or one without icons, leaves the
    // patient without mood icon.
    auto* clickable = value->GetComponent<Clickable>();
    moodUI = clickable ? clickable->GetUI() : nullptr;
  }

  // Runs once per patient, so moving to another bed later neither restarts the decay nor logs a
  // second waiting time. With a creation stamp of 100 and a clock at 160, the log says 60 seconds.
  if (firstAssignmentToBed) {
    StartMoodDecay();
    firstAssignmentToBed = false;
    Ptr<::CaseData> data = CaseData();
    const int now = clock ? clock->TimeStamp() : 0;
    const int created = data ? data->TimeOfCreation() : 0;
    BWKLogger::LogCase(data.get(),
                       "Patient first assigned to bed after: " + std::to_string(now - created) +
                           " seconds in the waiting room",
                       ELogType::Case);
  }
}

// ---- The attending doctor -------------------------------------------------------------

void PatientController::SetAttendingDoctor(KOVANT_NPC* doctor) {
  attendingDoctor = doctor;
  // The answer is cached here, and both MoodDecay and SetMood read the cached flag. The signal
  // goes out last, so its listeners already see the new doctor and the matching flag. It is also
  // sent when the doctor is cleared.
  m_playerIsAttendingDoctor = doctor != nullptr && DoctorService::IsPlayerDoctor(doctor->GetGameObject());
  platform::engine::Signals::Get<AttendingDoctorChangedSignal>().Dispatch(this);
}

// ---- The mood -------------------------------------------------------------------------

void PatientController::StartMoodDecay() {
  // A second coroutine would lower the mood twice per second, so the flag is checked and set
  // before the routine starts.
  if (m_moodDecayRunning) return;
  m_moodDecayRunning = true;
  StartCoroutine(MoodDecay());
}

platform::engine::Routine PatientController::MoodDecay() {
  // Engine time: the decay stands still while the game is paused.
  while (true) {
    // The wait comes first, so the first reduction falls one second after the start. While the
    // player is not attending, the loop keeps ticking without touching the mood, and the decay
    // resumes by itself once the flag turns true.
    co_yield platform::engine::WaitForSeconds(1.0);
    if (m_playerIsAttendingDoctor) SetMood(mood - moodReductionFactor);
  }
}

// Picks the icon from the requested value v and stores the clamped value at the end. A value equal
// to happyThreshold still counts as happy, while one equal to sadThreshold already counts as
// unhappy. Without mood icons the whole block is skipped, message and penalty included, and only
// the number changes.
void PatientController::SetMood(float v) {
  if (ClickablesUI* icons = moodUI.Get()) {
    if (!m_playerIsAttendingDoctor) {
      icons->SetState(0);
    } else if (v >= happyThreshold) {
      icons->SetState(1);
    } else if (v > sadThreshold) {
      // Compares the old mood, not v, so the message and the penalty come only on the step that
      // crosses the threshold. With a threshold of 1.0, going from 1.05 to 0.95 triggers them;
      // going on from 0.95 to 0.85 matches no branch and leaves the icon as it is. Rising above
      // the threshold arms them again.
      icons->SetState(2);
    } else if (mood > sadThreshold) {
      icons->SetState(3);
      ShowMessage(GetFullName() + " ist unzufrieden, weil " + sheHe() + " nicht behandelt wird. Sie sollten " +
                      herHim() + " mehr Aufmerksamkeit schenken!",
                  "SeniorPhysician", std::string(), static_cast<int>(MessageTypes::Message));
      if (auto* score = Manager::GetManager<ScoreManager>()) score->AddScore(kUnhappyScore, -50, true);
    }
  }
  // Must stay after the branches, which still need the previous mood. The stored mood lies between
  // 0 and 3, however far v overshoots.
  mood = std::clamp(v, 0.0f, 3.0f);
}

void PatientController::AddPointsEvent(const std::string& text, std::int32_t points) {
  auto record = std::make_unique<DE_Points>();
  record->Text = text;
  record->Points = points;
  RuntimeData.Add(std::move(record));
}

// ---- Presentation ---------------------------------------------------------------------

platform::engine::Routine PatientController::CreateModel(std::string modelKey) {
  // The colour step has to wait for the load, since it works on the model's properties. The key is
  // taken by value because a coroutine can outlive its caller's string.
  co_yield LoadModel(std::move(modelKey), nullptr);
  UpdateModelAppearance();
}

void PatientController::UpdateModelAppearance() { UpdateSkinColor(); }

void PatientController::UpdateSkinColor() {
  Ptr<PatientData> patient = Patient_Data();
  if (!patient) return;
  auto* colors = Manager::GetManager<ColorManager>();
  if (colors == nullptr) return;
  Ptr<SkinValue> tint;
  switch (patient->SkinColor()) {
    case SkinColors::Normal: tint = colors->NormalSkin; break;
    case SkinColors::Pale: tint = colors->PaleSkin; break;
    case SkinColors::Icteric: tint = colors->IctericSkin; break;
    // A skin colour without a tint of its own leaves the model as it is, as does a missing tint
    // below.
    default: return;
  }
  if (tint) ChangeSkinColor(tint);
}

void PatientController::ChangeSkinColor(const Ptr<SkinValue>& tint) {
  if (ModelProperties* model = Properties()) model->ChangeSkinColor(tint);
}

void PatientController::ShowMessage(const std::string& text, const std::string& SenderID, const std::string&,
                                    int) {
  auto message = std::make_shared<MessageData>();
  message->Text = text;
  message->SenderUniqueID = SenderID;
  // The type is fixed here; the last two parameters are unnamed and have no effect on the message.
  message->MessageType = MessageTypes::Message;
  auto e = std::make_shared<events::ShowMessage>();
  e->Data = message;
  EventManager::Raise(e);
}

void PatientController::SetTrigger(const std::string& ID, bool set) {
  Log::Error("Setting a trigger manually: " + ID);
  if (Ptr<ERHistory> history = GetERHistroy()) history->SetTrigger(ID, set);
}

void PatientController::OnTexturesLoaded() {
  Ptr<::CaseData> data = CaseData();
  // Missing case data counts as not walking in, so the room then decides alone.
  const bool walkIn = data && data->ArrivalType() == std::string("AT_Unassisted");
  // Ambulance patients outside a room get their outline once they are in one.
  if (walkIn || CurrentRoom() != nullptr) KOVANT_NPC::OnTexturesLoaded();
}
