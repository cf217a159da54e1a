#pragma once

// Staff: the base of every staff character (nurses, specialists, the
// ambulance crew, the porter, colleague doctors), the staff menu's window
// record and the random model every game character may be dressed in.

#include <memory>

#include "characters/MoveTarget.h"
#include "game/core/PanelData.h"
#include "hospital/KOVANT_NPC.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

// The component of every staff character. A bed lists the characters
// standing on its staff places that carry one. A staff member is tappable:
// the player's doctor walks to its talk place (moveTarget, the first
// MoveTarget among its children); on arrival the staff member turns to the
// doctor and waits, the first-person camera looks at its head and the staff
// menu opens about it. Selecting and deselecting it through its Clickable
// reach OnSelected and OnDeselected, which each kind of staff defines.
class Staff : public KOVANT_NPC {
public:
  // The window the conversation begin opens.
  static constexpr const char* kStaffMenu = "StaffMenu";
  // The camera offset of the conversation.
  static constexpr float kCamOffsetX = 0.225f;
  static constexpr float kCamOffsetY = 0.6f;
  // The wait of a selected or talking staff member, in game seconds.
  static constexpr int kForever = 2147483647;

  // Where the player's doctor stands to talk; none when the character has
  // no MoveTarget among its children.
  platform::engine::Handle<::MoveTarget> moveTarget;

  // Finds moveTarget; when found, its Begin becomes the conversation begin
  // and OnSelected and OnDeselected join the select and deselect callbacks
  // of the character's Clickable (none: nothing joins). Then the game
  // character's initialisation.
  void Initialize() override;

  // The model properties (as every game character has them).
  ModelProperties* Properties() const override { return KOVANT_NPC::Properties(); }
  // Sets the properties as every game character does, then renders the
  // portrait.
  void SetProperties(ModelPropertiesBase* value) override;

  // Called when the player selects and deselects the staff member.
  virtual void OnSelected() = 0;
  virtual void OnDeselected() = 0;

  // The conversation begin (the player's doctor arrived at moveTarget): the
  // staff member turns toward the place's occupant and waits (a ChainJob
  // through SetJobAndCancelCurrent), EnableFPSCam is raised at its head
  // bone with the offset (0.225, 0.6), and the window "StaffMenu" opens
  // with a StaffMenuWindowProperties naming it. Answers the doctor's begin
  // action, a NopAction.
  Ptr<NPCAction> BeginConversation();

  // True for the actions the player's selection gave this staff member:
  // the wait of the selection and the conversation's chain.
  bool IsSelectionAction(const NPCAction* action) const;

protected:
  // Remembers the selection's wait, so that a deselection drops it alone.
  void SetSelectionWait(Ptr<NPCAction> wait) { m_selectionWait = std::move(wait); }
  // The deselection: a current or replacement action that the selection
  // gave (IsSelectionAction) is dropped; any other action runs on. True
  // when the current action was dropped.
  bool DropSelectionActions();

private:
  std::weak_ptr<NPCAction> m_selectionWait;
  std::weak_ptr<NPCAction> m_conversation;
};

// The record the staff menu opens with: the character it is about.
class StaffMenuWindowProperties : public WindowData {
public:
  platform::engine::Handle<KOVANT_NPC> Npc;
};

// The random model of a game character: a uniform index into its Models
// (the framework's seedable random source), loaded with LoadModel as a
// routine. Without Models an error is logged and the character runs
// without a model. The caller decides whether to dress (a restored game
// restores the model).
platform::engine::Routine LoadRandomModel(KOVANT_NPC& npc);
