#include "game/core/FrontEndService.h"

#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

namespace {

void LogMissing(const char* service, const std::string& outcome) {
  platform::Log::Error(std::string("No [") + service + "] is registered: " + outcome);
}

// The registered service of the slot, or none after logging the outcome.
template <class Service>
auto* ServiceFor(const char* name, const std::string& outcome) {
  auto* service = Service::Current();
  if (service == nullptr) LogMissing(name, outcome);
  return service;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

bool UIControllerService::IsWindowOpen() {
  IUIController* controller = ServiceFor<UIControllerService>("UIController", "IsWindowOpen reads false");
  return controller != nullptr && controller->IsWindowOpen();
}

void UIControllerService::ShowPanel(Ptr<PanelData> data) {
  // A panel is named by its record; without one there is nothing to show.
  if (data == nullptr) {
    platform::Log::Error("[UIController] ShowPanel got no PanelData and is skipped");
    return;
  }
  if (IUIController* controller =
          ServiceFor<UIControllerService>("UIController", "ShowPanel(" + data->PanelID + ") is skipped")) {
    controller->ShowPanel(std::move(data));
  }
}

void UIControllerService::OpenWindow(const std::string& windowId) {
  if (IUIController* controller =
          ServiceFor<UIControllerService>("UIController", "OpenWindow(" + windowId + ") is skipped")) {
    controller->OpenWindow(windowId);
  }
}

bool ScorePanelService::IsAnimating() {
  IScorePanel* panel = ServiceFor<ScorePanelService>("ScorePanel", "IsAnimating reads false");
  return panel != nullptr && panel->IsAnimating();
}

void ClickHintService::UpdateButtonClickability(bool enableAll, bool includeInactive) {
  if (IClickHintSystem* hints = ServiceFor<ClickHintService>(
          "ClickHintSystem", std::string("UpdateButtonClickability(") + BoolText(enableAll) + ", " +
                                 BoolText(includeInactive) + ") is skipped")) {
    hints->UpdateButtonClickability(enableAll, includeInactive);
  }
}

void MusicService::StartMenuMusic(float seconds) {
  if (IMusicManager* music = ServiceFor<MusicService>(
          "MusicManager", "StartMenuMusic(" + platform::num::FormatGeneral(seconds) + ") is skipped")) {
    music->StartMenuMusic(seconds);
  }
}

void MusicService::StartGameMusic(float seconds) {
  if (IMusicManager* music = ServiceFor<MusicService>(
          "MusicManager", "StartGameMusic(" + platform::num::FormatGeneral(seconds) + ") is skipped")) {
    music->StartGameMusic(seconds);
  }
}
