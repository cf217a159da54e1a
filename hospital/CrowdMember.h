#pragma once

// CrowdMember: a visitor of the hospital, made by the crowd manager, that
// idles at the idle places of its tags.

#include <string>
#include <vector>

#include "hospital/KOVANT_NPC.h"

// A visitor. It asks for work once its model is loaded (KOVANT_NPC) and
// then idles: whenever it has no current action it takes a random idle
// place of a random tag among IdleTargetNames (any tag when the list is
// empty), free or not, and runs the idle job of the fixture there; without
// such a place (or a fixture there) it waits a game second and asks again.
class CrowdMember : public KOVANT_NPC {
public:
  // The visitor's template.
  static constexpr const char* kTemplate = "Prefabs/Characters/CrowdMember_Prefab";

  // The idle tags the visitor idles at; the crowd manager adds its gendered
  // tag. Saved, so a loaded visitor keeps its places.
  std::vector<std::string> IdleTargetNames;

  void DoSomething() override;
};

// The visitor's animator controller asset, relative to the content folder.
inline constexpr const char* kCrowdMemberControllerAsset = "Characters/Character.controller.json";

// Registers CrowdMember, CrowdManager and IdleTargetManager in the type
// registry, once per process.
void RegisterCrowdTypes();

// Registers the types and, unless the template catalogue has it,
// "Prefabs/Characters/CrowdMember_Prefab": an animator with the character
// controller, a navigation agent (radius 0.3) and path follower, a Move
// mover and the CrowdMember. The visitor has no model until the crowd
// manager loads one.
void RegisterCrowdContent();
