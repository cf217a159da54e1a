#pragma once

// StateMachineData: one authored state machine of a patient's condition, with
// its states and images.

#include <optional>
#include <string>
#include <vector>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/SMRuntimeData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/TransitionData.h"
#include "platform/core/TypeRegistry.h"

// One authored state machine of a patient's condition (the "data.kcd"
// entry of a ".kcf" entry of the case archive): the start state, the other
// states, the images it uses and its run-time record. A case has one main
// machine; the others run as sub machines or beside it (Parallel).
// Change-notified.
class StateMachineData : public NotifyingRecord, public virtual ImageContainer {
public:
  using Transitions = std::vector<Ptr<TransitionData>>;

  // Empty texts, no states, a new run-time record.
  StateMachineData();
  ~StateMachineData() override = default;

  const Str& Description() const { return m_description; }
  void SetDescription(Str value) { SetAndNotify(m_description, std::move(value), "Description"); }
  // Name of the machine's entry in the case archive.
  const Str& FileName() const { return m_fileName; }
  void SetFileName(Str value) { SetAndNotify(m_fileName, std::move(value), "FileName"); }
  // Sub and parallel machines are registered and found under it.
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // The start state, stored in full; not a member of States. Setting it
  // reports "AllStates", "CorrectEndState", then "StartState".
  const Ptr<StateData>& StartState() const { return m_startState; }
  void SetStartState(Ptr<StateData> value);
  // Every other state. Setting the list reports "AllStates",
  // "CorrectEndState", then "States".
  const std::vector<Ptr<StateData>>& States() const { return m_states; }
  std::vector<Ptr<StateData>>& States() { return m_states; }
  void SetStates(std::vector<Ptr<StateData>> value);
  const std::vector<Ptr<ImageInfo>>& ImageIDs() const override { return m_imageIDs; }
  std::vector<Ptr<ImageInfo>>& ImageIDs() { return m_imageIDs; }
  void SetImageIDs(std::vector<Ptr<ImageInfo>> value) override { SetAndNotify(m_imageIDs, std::move(value), "ImageIDs"); }
  // Reports "CorrectEndState", then "IsMainData".
  bool IsMainData() const { return m_isMainData; }
  void SetIsMainData(bool value);
  const Ptr<SM_RuntimeData>& RuntimeData() const { return m_runtimeData; }
  void SetRuntimeData(Ptr<SM_RuntimeData> value) { SetAndNotify(m_runtimeData, std::move(value), "RuntimeData"); }
  // A machine that is not the main one runs beside it when true, as a sub
  // machine when false.
  bool Parallel() const { return m_parallel; }
  void SetParallel(bool value) { SetAndNotify(m_parallel, value, "Parallel"); }
  const Ptr<VersionData>& Version() const { return m_version; }
  void SetVersion(Ptr<VersionData> value) { SetAndNotify(m_version, std::move(value), "Version"); }

  // A new list: States in order, then StartState (null included).
  std::vector<Ptr<StateData>> AllStates() const;
  // The state the correct procedure ends in: the first of States whose ID
  // is the last procedure transition's EndStateID; null when there is none,
  // the procedure is empty or this is not the main machine.
  Ptr<StateData> CorrectEndState() const;

  // The path a player who does everything right takes through the main
  // machine: from the start state, at each state the first transition
  // graded Perfect, else the first graded Correct, else (unless the state
  // the last transition left is an end state) the first one; at most 20.
  // Not the main machine: the trace line "GetCorrectProcedure can only be
  // called on the main StateMachineData" and null. No start state: an empty
  // list. The walk stops when a target is not among States.
  std::optional<Transitions> GetCorrectProcedure() const;
  // The first image with this ID (ordinal), or null.
  Ptr<ImageInfo> GetImageInfo(const Str& id) const;
  // Over all states: treatment and examination results showing the image,
  // Images values equal to it, and 1 for an equal EKG_Image.
  int CountReferences(const Str& imageId) const override;

  // A machine of its own for one patient that shares the machine's
  // authored states: every stored member but the states is what its XML
  // form reads back (new objects: the run-time record and the images list
  // included, so the pictures carry no bytes; made member by member where
  // that gives the same), while StartState and States hold this machine's
  // own StateData objects. Until a state is taken over with
  // OwnState it is read by every machine that shares it, so nothing may
  // write it; the machine must not be written while shells are made of it.
  // A machine whose run-time record registers sub or parallel machines is
  // copied whole through its XML form instead; null gives null.
  static Ptr<StateMachineData> ShareStates(const Ptr<StateMachineData>& machine);
  // True while some states of this machine are shared with other machines
  // (a machine made by ShareStates; not stored, not copied).
  bool SharesStates() const { return m_sharesStates; }
  // The state to write in place of `state` (StartState or a member of
  // States): for a shared state a copy of its XML form takes its place in
  // this machine and is answered, a state already taken over or not shared
  // is answered itself; null when the state is not this machine's. States
  // taken over are written into the save game as they are, like those of a
  // full copy.
  Ptr<StateData> OwnState(const StateData* state);

  // "Name: " + Name + "file: " + FileName.
  std::string ToString() const;
  // "Name: " + Name + "\nfile: " + FileName + "\n".
  std::string ToJSON() const;

  static void Describe(platform::TypeModule& m);

private:
  // ShareStates' shell made member by member, with what the XML form of the
  // machine without its states reads back; null where that form could
  // give something else (texts XML does not keep, filled run-time records,
  // derived classes, change notices on).
  static Ptr<StateMachineData> PlainShell(const StateMachineData& m);

  // What the case engine reads every tick comes first, side by side, so
  // that a tick touches one or two cache lines of the machine (the stored
  // order is Describe's, not this one).
  Ptr<StateData> m_startState;
  std::vector<Ptr<StateData>> m_states;
  Ptr<SM_RuntimeData> m_runtimeData;
  bool m_isMainData = false;
  // Shell made by ShareStates, and the states it has taken over since.
  bool m_sharesStates = false;
  bool m_parallel = false;
  Str m_description;
  Str m_fileName;
  Str m_name;
  std::vector<Ptr<ImageInfo>> m_imageIDs;
  Ptr<VersionData> m_version;
  std::vector<const StateData*> m_ownStates;
};
