// Registration of the actions, jobs, state machines and NPCs: every class
// that a save game makes again from its name has a factory here.
#include "characters/CharactersTypes.h"
#include "characters/JSM.h"
#include "characters/NPC.h"

void RegisterActionTypes(platform::TypeModule& m) {
  const std::string ns = characters::kCharactersNamespace;
  m.Enum<NPCActionStates>("NPCActionStates", {{NPCActionStates::Pending, "Pending"},
                                              {NPCActionStates::InProgress, "InProgress"},
                                              {NPCActionStates::Aborted, "Aborted"},
                                              {NPCActionStates::Completed, "Completed"}})
      .Namespace(ns);
  m.Enum<ActionPriorities>("ActionPriorities", {{ActionPriorities::Normal, "Normal"},
                                                {ActionPriorities::UserPrioritized, "UserPrioritized"},
                                                {ActionPriorities::Critical, "Critical"}})
      .Namespace(ns);
  m.Class<NPCAction>("NPCAction").Namespace(ns).NoFactory().Field("canceled", &NPCAction::canceled).Save();
  m.Class<NopAction>("NopAction").Namespace(ns).Base<NPCAction>();
  m.Class<Job>("Job")
      .Namespace(ns)
      .NoFactory()
      .Base<NPCAction>()
      .Field("SubAction", &Job::SubAction)
      .Save()
      .Field("PreviousAction", &Job::PreviousAction)
      .Save();
  m.Class<JSM::SC>("SC")
      .Namespace(ns)
      .FullName(ns + ".JSM.SC")
      .Field("NewStateOnSuccess", &JSM::SC::NewStateOnSuccess)
      .Save()
      .Field("NewStateOnAbort", &JSM::SC::NewStateOnAbort)
      .Save()
      .Field("Action", &JSM::SC::Action)
      .Save();
  m.Class<JSM>("JSM")
      .Namespace(ns)
      .Field("PreviousState", &JSM::PreviousState)
      .Save()
      .Field("History", &JSM::History)
      .Save()
      .Field("UpcomingState", &JSM::UpcomingState)
      .Save()
      .Field("OnAbort", &JSM::OnAbort)
      .Save()
      .Field("canceled", &JSM::canceled)
      .Save();
  m.Class<NPC>("NPC")
      .Namespace(ns)
      .NoFactory()
      .Base<Character>()
      .Field("ActionVariables", &NPC::ActionVariables)
      .Save()
      .Field("StateMaschineRunning", &NPC::StateMaschineRunning)
      .Save()
      .Field("currentAction", &NPC::currentAction)
      .Save()
      .Field("ReplacementAction", &NPC::ReplacementAction)
      .Save();
}
