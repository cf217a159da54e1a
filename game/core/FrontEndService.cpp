/*
 * Forwards the game core's calls to the front-end services registered at that moment. A call looks
 * its service up through CurrentOrLog, handing over the service's name and a text saying what is
 * skipped or answered instead, and goes on only with a non-null pointer. No pointer is kept, so a
 * service may come or go between two calls.
 */
#include "game/core/FrontEndService.h"

#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

bool UIControllerService::IsWindowOpen() {
  IUIController* controller = UIControllerService::CurrentOrLog("UIController", "IsWindowOpen reads false");
  return controller != nullptr && controller->IsWindowOpen();
}

void UIControllerService::ShowPanel(Ptr<PanelData> data) {
  // A panel is named by its record; without one there is nothing to show.
  if (data == nullptr) {
    platform::Log::Error("[UIController] ShowPanel got no PanelData and is skipped");
    return;
  }
  // The null check has to come first, since the message reads PanelID from the record whether or
  // not a controller is registered. The record is moved only in the body, after that read.
  if (IUIController* controller =
          UIControllerService::CurrentOrLog("UIController", "ShowPanel(" + data->PanelID + ") is skipped")) {
    controller->ShowPanel(std::move(data));
  }
}

void UIControllerService::OpenWindow(const std::string& windowId) {
  if (IUIController* controller =
          UIControllerService::CurrentOrLog("UIController", "OpenWindow(" + windowId + ") is skipped")) {
    controller->OpenWindow(windowId);
  }
}

bool ScorePanelService::IsAnimating() {
  IScorePanel* panel = ScorePanelService::CurrentOrLog("ScorePanel", "IsAnimating reads false");
  return panel != nullptr && panel->IsAnimating();
}

void ClickHintService::UpdateButtonClickability(bool enableAll, bool includeInactive) {
  // With true and false the logged text reads "UpdateButtonClickability(True, False) is skipped".
  if (IClickHintSystem* hints = ClickHintService::CurrentOrLog(
          "ClickHintSystem", std::string("UpdateButtonClickability(") + BoolText(enableAll) + ", " +
                                 BoolText(includeInactive) + ") is skipped")) {
    hints->UpdateButtonClickability(enableAll, includeInactive);
  }
}

void MusicService::StartMenuMusic(float seconds) {
  if (IMusicManager* music = MusicService::CurrentOrLog(
          "MusicManager", "StartMenuMusic(" + platform::num::FormatGeneral(seconds) + ") is skipped")) {
    music->StartMenuMusic(seconds);
  }
}

void MusicService::StartGameMusic(float seconds) {
  if (IMusicManager* music = MusicService::CurrentOrLog(
          "MusicManager", "StartGameMusic(" + platform::num::FormatGeneral(seconds) + ") is skipped")) {
    music->StartGameMusic(seconds);
  }
}
