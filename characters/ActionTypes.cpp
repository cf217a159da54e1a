// Registration of the actions, jobs, state machines and NPCs: every class
// that a save game makes again from its name has a factory here.
#include "characters/CharactersTypes.h"
#include "baselib/AutoSaver.h"
#include "baselib/BWKEventArgs.h"
#include "characters/JSM.h"
#include "characters/Move.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "characters/NPC.h"
#include "characters/SmallActions.h"

// Describes each class by a chain of calls, where Save marks the field or property named just
// before it. Moving or dropping one Save therefore changes what happens to that one member. Base
// links a class to its parent's description, so inherited members are listed once, at the parent.
void RegisterActionTypes(platform::TypeModule& m) {
  const std::string ns = characters::kCharactersNamespace;
  // The quoted names are separate from the C++ enumerators, so renaming an enumerator leaves its
  // registered name alone, while changing the text changes the name used for look-up.
  m.Enum<NPCActionStates>("NPCActionStates", {{NPCActionStates::Pending, "Pending"},
                                              {NPCActionStates::InProgress, "InProgress"},
                                              {NPCActionStates::Aborted, "Aborted"},
                                              {NPCActionStates::Completed, "Completed"}})
      .Namespace(ns);
  m.Enum<ActionPriorities>("ActionPriorities", {{ActionPriorities::Normal, "Normal"},
                                                {ActionPriorities::UserPrioritized, "UserPrioritized"},
                                                {ActionPriorities::Critical, "Critical"}})
      .Namespace(ns);
  // Root of the actions below. It has no factory, so it serves as a base and is not made by its
  // own name; canceled is listed here for the actions that build on it.
  m.Class<NPCAction>("NPCAction").Namespace(ns).NoFactory().Field("canceled", &NPCAction::canceled).Save();
  m.Class<NopAction>("NopAction").Namespace(ns).Base<NPCAction>();
  // Also a base without a factory. The jobs further down get SubAction and PreviousAction from
  // here, and canceled through NPCAction.
  m.Class<Job>("Job")
      .Namespace(ns)
      .NoFactory()
      .Base<NPCAction>()
      .Field("SubAction", &Job::SubAction)
      .Save()
      .Field("PreviousAction", &Job::PreviousAction)
      .Save();
  // A nested class: the short name is only "SC", so the full name spells out the enclosing class
  // with dots, as in the two Move enums below. Without it the full name would not show where the
  // class belongs.
  m.Class<JSM::SC>("SC")
      .Namespace(ns)
      .FullName(ns + ".JSM.SC")
      .Field("NewStateOnSuccess", &JSM::SC::NewStateOnSuccess)
      .Save()
      .Field("NewStateOnAbort", &JSM::SC::NewStateOnAbort)
      .Save()
      .Field("Action", &JSM::SC::Action)
      .Save();
  // Registered without a base, so canceled has to be listed here itself and does not come from
  // NPCAction.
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
  // Made without a factory: a record cannot create an NPC from its class name. The saved members
  // are the action state that NPC adds to Character.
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
  // A plain bundle of settings with its own factory and no base. Each of its eight members is
  // marked for saving, so a new option needs both its Field and its Save here to be kept like the
  // others.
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
  // Registered without a member of its own, so that Move can name it as its base.
  m.Class<MoveTargetLocker>("MoveTargetLocker").Namespace(ns).NoFactory();
  m.Class<MoveTarget>("MoveTarget").Namespace(ns).NoFactory();
  // The target goes through a getter and a setter, so a restored value passes through
  // SetCurrentTarget instead of being written straight into a member. The other members are plain
  // fields.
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
  // Lets the auto saver accept a reference to a MoveTarget component. The class has no factory, so
  // a record can point to an existing one but cannot make one by name.
  AutoSaver::AllowComponentReference<MoveTarget>();
  // The three event argument classes have factories but list no members of their own; whatever is
  // registered for them beyond the class name comes from BWKEventArgs.
  m.Class<MoveTargetReached>("MoveTargetReached").Namespace(ns).Base<BWKEventArgs>();
  m.Class<RegisterIdleTarget>("RegisterIdleTarget").Namespace(ns).Base<BWKEventArgs>();
  m.Class<DestinationReached>("DestinationReached").Namespace(ns).Base<BWKEventArgs>();
  m.Class<WaitAction>("WaitAction").Namespace(ns).Base<NPCAction>().Field("Time", &WaitAction::Time).Save();
  // Besides its saved state this class registers TargetReached as a method, the one method
  // registered in this function. It can then be found by its name, so the text and the C++ method
  // have to be changed together.
  m.Class<MoveAction>("MoveAction")
      .Namespace(ns)
      .Base<NPCAction>()
      .Field("MoveOptions", &MoveAction::MoveOptions)
      .Save()
      .Property("MoveTarget", &MoveAction::GetMoveTarget, &MoveAction::SetMoveTarget)
      .Save()
      .Field("StopMovementOnCancel", &MoveAction::StopMovementOnCancel)
      .Save()
      .Method("TargetReached", &MoveAction::TargetReached);
  // Has a factory but lists no member of its own, so this description offers just the inherited
  // canceled flag for saving. The same holds for SitDownAction below.
  m.Class<MoveToPointAction>("MoveToPointAction").Namespace(ns).Base<NPCAction>();
  // The target is again a property with accessors, registered under the short name "mt", while
  // angle, Forward and speed are read and written directly.
  m.Class<TurnToAction>("TurnToAction")
      .Namespace(ns)
      .Base<NPCAction>()
      .Property("mt", &TurnToAction::GetTarget, &TurnToAction::SetTarget)
      .Save()
      .Field("angle", &TurnToAction::angle)
      .Save()
      .Field("Forward", &TurnToAction::Forward)
      .Save()
      .Field("speed", &TurnToAction::speed)
      .Save();
  // Its four fields are named without Save, unlike the fields of the other classes here: they are
  // known by name but not marked for saving.
  m.Class<AdjustHeightParams>("AdjustHeightParams")
      .Namespace(ns)
      .Field("Height", &AdjustHeightParams::Height)
      .Field("NormalizedStartTime", &AdjustHeightParams::NormalizedStartTime)
      .Field("NormalizedEndTime", &AdjustHeightParams::NormalizedEndTime)
      .Field("Target", &AdjustHeightParams::Target);
  m.Class<SitDownAction>("SitDownAction").Namespace(ns).Base<NPCAction>();
  // Keeps the trigger name, which is the one value this action adds to the saved state of
  // NPCAction. SetAnimationTriggerAction does the same under the same member name.
  m.Class<AnimationAction>("AnimationAction")
      .Namespace(ns)
      .Base<NPCAction>()
      .Field("Trigger", &AnimationAction::Trigger)
      .Save();
  m.Class<SetAnimationTriggerAction>("SetAnimationTriggerAction")
      .Namespace(ns)
      .Base<NPCAction>()
      .Field("Trigger", &SetAnimationTriggerAction::Trigger)
      .Save();
  // From here to LambdaAction the seven actions are registered with a factory and their base, and
  // with no members of their own.
  m.Class<AnimationStopAction>("AnimationStopAction").Namespace(ns).Base<NPCAction>();
  m.Class<PlaySoundAction>("PlaySoundAction").Namespace(ns).Base<NPCAction>();
  m.Class<ReleaseMTAction>("ReleaseMTAction").Namespace(ns).Base<NPCAction>();
  m.Class<CheckCharacterState>("CheckCharacterState").Namespace(ns).Base<NPCAction>();
  m.Class<DestroyNPCAction>("DestroyNPCAction").Namespace(ns).Base<NPCAction>();
  m.Class<EventAction>("EventAction").Namespace(ns).Base<NPCAction>();
  m.Class<LambdaAction>("LambdaAction").Namespace(ns).Base<NPCAction>();
  // The queue is saved in addition to the SubAction and PreviousAction that come from Job, so a
  // restored chain has both its current step and what is left in the queue.
  m.Class<ChainJob>("ChainJob").Namespace(ns).Base<Job>().Field("action_queue", &ChainJob::action_queue).Save();
  m.Class<IdleJob>("IdleJob").Namespace(ns).Base<Job>().Field("jsm", &IdleJob::jsm).Save();
  // Shared base of the two jobs after it. It has no factory, while MTBeginJob and MTEndJob have
  // one each and take over the target property and the finished flag without listing them again.
  m.Class<MTUseJob>("MTUseJob")
      .Namespace(ns)
      .NoFactory()
      .Base<Job>()
      .Property("MoveTarget", &MTUseJob::GetMoveTarget, &MTUseJob::SetMoveTarget)
      .Save()
      .Field("finished", &MTUseJob::finished)
      .Save();
  m.Class<MTBeginJob>("MTBeginJob").Namespace(ns).Base<MTUseJob>();
  m.Class<MTEndJob>("MTEndJob").Namespace(ns).Base<MTUseJob>();
  // Follows the same pattern: the base cannot be made by name, its Begin and End classes can. None
  // of the three adds a saved member to those of Job.
  m.Class<ActionProviderJob>("ActionProviderJob").Namespace(ns).NoFactory().Base<Job>();
  m.Class<ActionProviderBegin>("ActionProviderBegin").Namespace(ns).Base<ActionProviderJob>();
  m.Class<ActionProviderEnd>("ActionProviderEnd").Namespace(ns).Base<ActionProviderJob>();
}
