// Registration of the actions, jobs, state machines and NPCs: every class
// that a save game makes again from its name has a factory here.
#include "characters/CharactersTypes.h"
#include "baselib/AutoSaver.h"
#include "baselib/BWKEventArgs.h"
#include "characters/JSM.h"
#include "characters/Move.h"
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
  m.Enum<MoveSpeed>("MoveSpeed", {{MoveSpeed::Slow, "Slow"}, {MoveSpeed::Normal, "Normal"}, {MoveSpeed::Run, "Run"}})
      .Namespace(ns)
      .FullName(ns + ".Move.MoveSpeed");
  m.Enum<MoveState>("MoveState", {{MoveState::MoveToTarget, "MoveToTarget"},
                                  {MoveState::MoveToPoint, "MoveToPoint"},
                                  {MoveState::NotMoving, "NotMoving"}})
      .Namespace(ns)
      .FullName(ns + ".Move.MoveState");
  m.Class<MoveOptions>("MoveOptions")
      .Namespace(ns)
      .Field("lock_target", &MoveOptions::lock_target)
      .Save()
      .Field("occupy_target", &MoveOptions::occupy_target)
      .Save()
      .Field("allowSameTarget", &MoveOptions::allowSameTarget)
      .Save()
      .Field("DestinationReachedDistance", &MoveOptions::DestinationReachedDistance)
      .Save()
      .Field("CheckIfFreeDistance", &MoveOptions::CheckIfFreeDistance)
      .Save()
      .Field("FollowTargetIfMoving", &MoveOptions::FollowTargetIfMoving)
      .Save()
      .Field("Speed", &MoveOptions::Speed)
      .Save()
      .Field("SlowDownDistance", &MoveOptions::SlowDownDistance)
      .Save();
  m.Class<MoveTargetLocker>("MoveTargetLocker").Namespace(ns).NoFactory();
  m.Class<MoveTarget>("MoveTarget").Namespace(ns).NoFactory();
  m.Class<Move>("Move")
      .Namespace(ns)
      .NoFactory()
      .Base<MoveTargetLocker>()
      .Field("NormalSpeed", &Move::NormalSpeed)
      .Save()
      .Property("currentTarget", &Move::CurrentTarget, &Move::SetCurrentTarget)
      .Save()
      .Field("currentOptions", &Move::currentOptions)
      .Save()
      .Field("reached", &Move::reached)
      .Save()
      .Field("State", &Move::State)
      .Save()
      .Field("MovePoint", &Move::MovePoint)
      .Save();
  AutoSaver::AllowComponentReference<MoveTarget>();
  m.Class<MoveTargetReached>("MoveTargetReached").Namespace(ns).Base<BWKEventArgs>();
  m.Class<RegisterIdleTarget>("RegisterIdleTarget").Namespace(ns).Base<BWKEventArgs>();
  m.Class<DestinationReached>("DestinationReached").Namespace(ns).Base<BWKEventArgs>();
}
