/*
 * Opens a screen when a character uses the fixture's place and frees that place when a menu
 * closes. Start installs BeginInteraction as the arrival action; its chain calls ShowWindow, which
 * stores the place in move_target. OnMenuClosed later releases that place and clears the handle,
 * provided Initialize has registered the listener.
 */
#include "hospital/ScreenFixture.h"

#include <memory>
#include <vector>

#include "baselib/EventManager.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/GameEvents.h"
#include "platform/engine/GameObject.h"

namespace menus = Brindlewood::KOVANT::Events::MenuEvents;

BWKDelegate ScreenFixture::MenuClosedListener() {
  // Adding and removing each build a delegate here, so both carry the same target, method and
  // name.
  return BWKDelegate(this, &ScreenFixture::OnMenuClosed, "OnMenuClosed");
}

void ScreenFixture::Initialize() {
  // Without the flag, a second Initialize would register the listener again.
  if (!m_listening) {
    EventManager::AddListener<menus::OnMenuClosed>(MenuClosedListener());
    m_listening = true;
  }
  Fixture::Initialize();
}

void ScreenFixture::OnDestroy() {
  if (m_listening) {
    EventManager::RemoveListener<menus::OnMenuClosed>(MenuClosedListener());
    m_listening = false;
  }
  Fixture::OnDestroy();
}

void ScreenFixture::Start() {
  Fixture::Start();
  SetPlaceActions<ScreenFixture>(&ScreenFixture::BeginInteraction, nullptr);
}

void ScreenFixture::ShowWindow(platform::engine::GameObject*) {
  // Stored before the event is raised, so a menu closing during the raise already finds the
  // visit's place.
  move_target = GetComponent<MoveTarget>();
  openWindowEvent.Raise(WindowId());
}

Ptr<NPCAction> ScreenFixture::BeginInteraction() {
  // The action may run after the fixture is gone; the handle lets the lambda notice that and open
  // nothing.
  platform::engine::Handle<ScreenFixture> self(this);
  MoveTarget* place = moveTarget.Get();
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<LambdaAction>([self, place] {
        if (ScreenFixture* fixture = self.Get()) fixture->ShowWindow(place != nullptr ? place->Occupant() : nullptr);
      }),
      std::make_shared<TurnToAction>(place)});
}

void ScreenFixture::OnMenuClosed(BWKEventArgs&) {
  MoveTarget* place = move_target.Get();
  // Any menu's closing arrives here, so a fixture without a visit must ignore it.
  if (place == nullptr) return;
  place->Release();
  move_target = nullptr;
}
