#pragma once

// DisableRenderer: hides an object's body by switching its renderers off and
// brings back exactly those it switched off.

#include <cstddef>
#include <memory>
#include <vector>

#include "baselib/ISavable.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/ScriptBehaviour.h"

// Hides an object (a character inside a vehicle or a room) without touching
// its state: Hide(true) switches off every renderer of the object and its
// children that is on and remembers each one; Hide(false) switches exactly
// the remembered ones on again, so a renderer that was off before the hiding
// stays off. Saved as a plain flag: a loaded hidden object hides again.
class DisableRenderer : public platform::engine::ScriptBehaviour, public ISavable {
public:
  // The error of a second Hide(true) without Hide(false) between.
  static constexpr const char* kHiddenTwiceError =
      "You called Hide(true) twice without calling Hide(false) first. This will lead to some renderers beeing "
      "permanentally disabled!";

  // True between Hide(true) and Hide(false).
  bool Hidden() const { return m_hidden; }

  // true: switches off every renderer of the object and its children
  // (inactive children included, so that they stay hidden once activated)
  // that is on, remembering each. Called again while hidden, it logs
  // kHiddenTwiceError, keeps what it remembers and adds the renderers that
  // were switched on since (a model loaded while hidden), so nothing it
  // switched off is lost.
  // false: switches every remembered renderer that still exists on again
  // and forgets them all.
  void Hide(bool hide);

  // The renderers switched off by Hide(true), in the order it met them (a
  // destroyed one reads as null in its place).
  const std::vector<platform::engine::Handle<platform::engine::Renderer>>& DisabledRenderers() const {
    return disabledRenderer;
  }

  // None while not hidden; otherwise a record holding the key "Hidden".
  Ptr<XmlData> Save() override;
  // A record holding "Hidden" logs "Hide: " + the object's name and hides.
  void Load(const Ptr<XmlData>& data) override;

private:
  bool m_hidden = false;
  std::vector<platform::engine::Handle<platform::engine::Renderer>> disabledRenderer;
};
