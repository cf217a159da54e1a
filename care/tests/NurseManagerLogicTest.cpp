// The staff job pool: hand-out order, validity, withdrawal, giving back,
// resuscitation first, destroyed patients, the debug text and the save game.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareTypes.h"
#include "care/JobMakers.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "care/PractitionerAction.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "characters/MoveTarget.h"
#include "game/core/GameEvents.h"
#include "hospital/Bed.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientManager.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/testing/TestSupport.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

// A job of a given priority.
class FakeJob : public NPCAction {
public:
  std::string Label;
  // Saved along with Label in RegisterTestTypes, so a reloaded job still sorts by urgency; the
  // whole save game test relies on this when B comes out first.
  ActionPriorities Priority = ActionPriorities::Normal;
  FakeJob() = default;
  explicit FakeJob(std::string label, ActionPriorities priority = ActionPriorities::Normal)
      : Label(std::move(label)), Priority(priority) {}
  ActionPriorities GetPriority() const override { return Priority; }
  std::string ToString() const override { return Label; }
};

// A job that knows its pool: valid or not, and counts its pauses.
class EntryJob : public NPCAction, public INurseManagerLogic::INurseManagerEntry {
public:
  std::string Label;
  // Tests set this through the constructor to decide what Valid answers, which is how an entry can
  // sit in the queue without being handed out.
  bool IsValid = true;
  int Pauses = 0;
  // Counts the calls and does nothing else, so an entry that gives its work back does not reappear
  // in the queue. The row with the carried entry of a destroyed nurse expects exactly 1 here and
  // an empty AssignedJobs.
  int PutBacks = 0;
  explicit EntryJob(std::string label, bool valid) : Label(std::move(label)), IsValid(valid) {}
  bool Valid() override { return IsValid; }
  void PutBackInQueue() override { ++PutBacks; }
  void PauseCurrent() override { ++Pauses; }
  std::string ToString() const override { return Label; }
};

// The treatment job the maker builds in these tests: it carries the
// practitioner action and takes its priority.
class FakeTreatJob : public NPCAction {
public:
  Ptr<PractitionerAction> Step;
  // Forwards to the step, so the number given to CaseAction reaches the pool's ordering: an action
  // made with priority 2 yields a job that reports Critical. A job without a step counts as
  // Normal.
  ActionPriorities GetPriority() const override { return Step ? Step->GetPriority() : ActionPriorities::Normal; }
  // Prints the runtime ID, not the action ID, so an action with runtime ID 0 reads "treat 0". Two
  // patients can own actions with the same runtime ID; a test that must tell them apart has to
  // look at Step->Patient() instead.
  std::string ToString() const override { return "treat " + (Step && Step->Data ? Step->Data->RuntimeID().value_or("") : ""); }
};

// A nurse that takes no work by itself, so the tests hand it out.
class IdleNurse : public Nurse {
public:
  void DoSomething() override {}
  // An authored scene object here: made again by the scene, not by the save.
  bool SaveHierarchy() override { return false; }
};

// Every fixture setup calls this, and one test calls it again after its reset hooks. The once flag
// lets the registration run a single time per process, so repeated calls do not add the module
// twice.
void RegisterTestTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterCareTypes();
    platform::TypeRegistry::Global().AddModule("pool_tests", [](platform::TypeModule& m) {
      // Label and Priority are marked for saving because the save tests make these jobs again from
      // their stored form and then compare labels and hand-out order.
      m.Class<FakeJob>("FakeJob")
          .Base<NPCAction>()
          .Field("Label", &FakeJob::Label)
          .Save()
          .Field("Priority", &FakeJob::Priority)
          .Save();
      m.Class<FakeTreatJob>("FakeTreatJob").Base<NPCAction>();
      m.Class<IdleNurse>("IdleNurse").NoFactory().Base<Nurse>();
    });
  });
}

// Turns a job list into text so that a failed comparison shows readable labels. A null entry
// becomes "null" and is not dereferenced, since the queue can hold one.
std::vector<std::string> Labels(const std::vector<Ptr<NPCAction>>& jobs) {
  std::vector<std::string> labels;
  for (const auto& j : jobs) labels.push_back(j ? j->ToString() : "null");
  return labels;
}

class PoolTest : public hosptest::PatientFixture {
protected:
  // The order matters: the base fixture comes first, the makers are in place before a job can be
  // made, and the pool exists before MakeNurse, which binds the new nurse to it. The destroyed
  // nurse test calls this again by hand between its rows, so it must work repeatedly on the same
  // fixture object.
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterTestTypes();
    JobMakers::Reset();
    // Wraps the step in a separate job, so job and practitioner action are two objects here. One
    // row of the destroyed nurse test replaces this maker with one that returns the step itself.
    JobMakers::SetTreatPatientJobMaker([](const Ptr<PractitionerAction>& step, Bed*) {
      auto job = std::make_shared<FakeTreatJob>();
      job->Step = step;
      return job;
    });
    JobMakers::SetMoveToExternalJobMaker([](PatientController*, const std::string& runtimeID) {
      return std::make_shared<FakeJob>("trip " + runtimeID);
    });
    // The maker captures the fixture to count its calls, so it must not outlive the fixture;
    // TearDown takes it out again. Critical is the priority a queued job can also have, so the
    // resuscitation test can show that this job wins by its kind and not by its number.
    JobMakers::SetResuscitateJobMaker([this](PatientController* patient) {
      ++resuscitations;
      return std::make_shared<FakeJob>("resuscitate " + patient->ID, ActionPriorities::Critical);
    });
    logic = platform::engine::GameObject::Create("Pool")->AddComponent<NurseManagerLogic>();
    // A fixed ID lets the tests compare whole messages such as "NurseManager ID [Pool] ..." as
    // literals.
    UniqueIDManager::Instance()->Rename(logic, "Pool");
    nurse = MakeNurse("Schwester");
    Frames(1);
  }
  void TearDown() override {
    // Runs before the base class tears the scene down, because the resuscitation maker still holds
    // a pointer to this fixture.
    JobMakers::Reset();
    PatientFixture::TearDown();
  }

  // Binds both directions: the nurse learns her pool and the pool lists the nurse. DyingNurse
  // needs just the first half and is therefore created without this helper.
  IdleNurse* MakeNurse(const std::string& name) {
    auto* n = platform::engine::GameObject::Create(name)->AddComponent<IdleNurse>();
    n->SetNurseManagerLogic(logic);
    logic->AddAssignedNurse(n);
    return n;
  }

  // A patient with a stay record, listed among the active patients.
  PatientController* Patient(const std::string& id) {
    PatientController* p = MakePatient(id);
    registry->ActivePatients.Add(p);
    return p;
  }
  // Builds an action in the state Pending, which the pool accepts. Tests that need another state
  // set it afterwards. The name is derived from the ID, so PF_1 shows up as "Name PF_1" in
  // messages that print the action.
  static Ptr<ActionData> CaseAction(const std::string& id, const std::string& runtimeID,
                                    Practitioners who = Practitioners::Nurse, int priority = 0) {
    auto a = std::make_shared<ActionData>();
    a->SetID(id);
    a->SetName("Name " + id);
    a->SetRuntimeID(runtimeID);
    a->SetPractitioner(who);
    a->SetPriority(priority);
    a->SetState(ActionStates::Pending);
    return a;
  }

  // Destroys the patient's object and runs the frame that ends it.
  static void DestroyObjectOf(PatientController* p) {
    // Destroying is completed by the frame that follows, so both steps belong together. The
    // caller's raw pointer must not be used after this returns; the tests go on with the pool or
    // with other objects.
    platform::engine::Object::Destroy(p->GetGameObject());
    Frames(1);
  }
  // Destroys the object of a nurse (or any component) and runs the frame that ends it.
  static void DestroyObjectOf(platform::engine::Component* c) {
    platform::engine::Object::Destroy(c->GetGameObject());
    Frames(1);
  }

  // Both pointers are plain views of components that belong to their game objects. They are set
  // anew by each SetUp, and nurse is stale from the moment a test destroys her object.
  NurseManagerLogic* logic = nullptr;
  IdleNurse* nurse = nullptr;
  // Counts calls of the resuscitation maker. SetUp does not put it back to zero, so a test that
  // runs SetUp more than once would keep counting from the earlier value.
  int resuscitations = 0;
};

// ---- hand-out order

struct OrderCase {
  const char* name;
  // The position in this list becomes the job's label, so the expected result below can be written
  // as positions. In the first case normal, critical, prioritised are labelled 0, 1, 2 and must
  // come out as 1, 2, 0.
  std::vector<ActionPriorities> queue;
  std::vector<std::string> handedOut;
};

TEST_F(PoolTest, HandsOutCriticalThenPrioritisedThenOldest) {
  const std::vector<OrderCase> cases = {
      {"normal, critical, prioritised",
       {ActionPriorities::Normal, ActionPriorities::Critical, ActionPriorities::UserPrioritized},
       {"1", "2", "0"}},
      {"all normal: oldest first", {ActionPriorities::Normal, ActionPriorities::Normal}, {"0", "1"}},
      {"two critical: the older one first",
       {ActionPriorities::Critical, ActionPriorities::Normal, ActionPriorities::Critical},
       {"0", "2", "1"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The pool is shared by all cases. Handed-out jobs that were never finished stay in
    // AssignedJobs, so without clearing both lists the size check at the end of the next case
    // would count the old ones too.
    logic->outstandingJobs.clear();
    logic->AssignedJobs.clear();
    for (std::size_t i = 0; i < c.queue.size(); ++i)
      logic->AddJob(std::make_shared<FakeJob>(std::to_string(i), c.queue[i]));
    // The loop below ends on the null returned for an empty queue. It has to ask with assign set
    // to true: with false the job would stay queued and the same one would be returned forever.
    std::vector<std::string> got;
    while (Ptr<NPCAction> job = logic->GetJob(nurse, true)) got.push_back(job->ToString());
    EXPECT_EQ(got, c.handedOut);
    EXPECT_TRUE(logic->outstandingJobs.empty());
    // Asserted, not merely expected, because the next line reads the front element and must not do
    // so on an empty list.
    ASSERT_EQ(logic->AssignedJobs.size(), c.queue.size());
    EXPECT_EQ(logic->AssignedJobs.front().Carrier.Get(), nurse);
  }
}

TEST_F(PoolTest, AskingWithoutAssignLeavesTheQueueAlone) {
  logic->AddJob(std::make_shared<FakeJob>("A"));
  logic->AddJob(std::make_shared<FakeJob>("B", ActionPriorities::UserPrioritized));
  const Ptr<NPCAction> first = logic->GetJob(nurse, false);
  // The same object comes back on the second question, which shows that asking with false neither
  // removes the job nor makes a new one. B wins over the older A through its higher priority.
  EXPECT_EQ(logic->GetJob(nurse, false), first);
  EXPECT_EQ(first->ToString(), "B");
  EXPECT_EQ(logic->outstandingJobs.size(), 2u);
  EXPECT_TRUE(logic->AssignedJobs.empty());
}

// ---- validity

struct ValidityCase {
  const char* name;
  std::vector<bool> valid;  // per queued entry
  // What JobAvailable should answer. It differs from HasJob, which is true in every row, even when
  // no queued entry is valid.
  bool available;
  const char* first;        // none: nullptr
};

TEST_F(PoolTest, InvalidEntriesAreSkippedAndStayQueued) {
  const std::vector<ValidityCase> cases = {
      {"first invalid", {false, true}, true, "1"},
      {"all invalid", {false, false}, false, nullptr},
      {"all valid", {true, true}, true, "0"},
  };
  for (const ValidityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the queue is reset here. Jobs handed out by earlier rows remain carried, which does no
    // harm because this test never looks at AssignedJobs.
    logic->outstandingJobs.clear();
    for (std::size_t i = 0; i < c.valid.size(); ++i)
      logic->AddJob(std::make_shared<EntryJob>(std::to_string(i), c.valid[i]));
    // HasJob asks whether something is queued, while JobAvailable on the next line also asks
    // whether it may be handed out. With the entries {false, false} the first is true and the
    // second false.
    EXPECT_TRUE(logic->HasJob());
    EXPECT_EQ(logic->JobAvailable(), c.available);
    const Ptr<NPCAction> job = logic->GetJob(nurse, true);
    if (c.first == nullptr) {
      EXPECT_EQ(job, nullptr);
      // An entry that is not valid now may become valid later, so a fruitless question must leave
      // the whole queue in place.
      EXPECT_EQ(logic->outstandingJobs.size(), c.valid.size());
    } else {
      ASSERT_NE(job, nullptr);
      EXPECT_EQ(job->ToString(), c.first);
    }
  }
  // A plain job always counts as valid, in queue order with valid entries.
  logic->outstandingJobs.clear();
  // Of x, plain and y, x is left out as invalid. The plain job is no INurseManagerEntry and has no
  // Valid to ask, so it stays in its place before y.
  logic->AddJob(std::make_shared<EntryJob>("x", false));
  logic->AddJob(std::make_shared<FakeJob>("plain"));
  logic->AddJob(std::make_shared<EntryJob>("y", true));
  EXPECT_EQ(Labels(logic->ValidJobs()), (std::vector<std::string>{"plain", "y"}));
}

// ---- resuscitation first

TEST_F(PoolTest, ResuscitationComesFirstWhileANursePlaceIsFree) {
  PatientController* patient = Patient("P1");
  Bed* bed = MakeBed("Bett1");
  Frames(1);
  patient->SetBed(bed);
  patient->Patient_Data()->SetNeedsResuscitation(true);
  // Critical is the highest priority in the queue order, so this job would be handed out next if
  // the resuscitation were ranked like a queued job.
  logic->AddJob(std::make_shared<FakeJob>("queued", ActionPriorities::Critical));

  // Every asking nurse gets a new one; it is neither queued nor carried.
  for (int ask = 0; ask < 2; ++ask) {
    const Ptr<NPCAction> job = logic->GetJob(nurse, true);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->ToString(), "resuscitate " + patient->ID);
  }
  // The maker ran once per question: two questions, two jobs. The queue keeps its one entry and
  // nothing is carried, so the pool has no record by which it could later withdraw or return a
  // resuscitation job.
  EXPECT_EQ(resuscitations, 2);
  EXPECT_TRUE(logic->AssignedJobs.empty());
  EXPECT_EQ(logic->outstandingJobs.size(), 1u);

  // Another pool offers it too.
  auto* other = platform::engine::GameObject::Create("Other")->AddComponent<NurseManagerLogic>();
  // This pool has no jobs and no bound nurses of its own, so a non-null answer can come only from
  // the patient in need.
  ASSERT_NE(other->GetJob(nurse, true), nullptr);
  EXPECT_EQ(resuscitations, 3);

  // Once every nurse place at the bed is taken, the queue is served again.
  bed->BlockForMovement();
  const Ptr<NPCAction> job = logic->GetJob(nurse, true);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->ToString(), "queued");
}

TEST_F(PoolTest, ResuscitationPatientWithoutBedIsAnErrorAndSkipped) {
  PatientController* patient = Patient("P1");
  Frames(1);
  patient->Patient_Data()->SetNeedsResuscitation(true);
  logic->AddJob(std::make_shared<FakeJob>("queued"));
  // Opened after the setup steps, so that it holds what the question itself logs. The error does
  // not end the search for work: the queued job is still handed out.
  LogCapture log;
  const Ptr<NPCAction> job = logic->GetJob(nurse, true);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->ToString(), "queued");
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "needs resuscitation but has no bed"));
}

TEST_F(PoolTest, ResuscitationEventPausesTheCurrentEntryOfEveryNurse) {
  // The entry must be the nurse's current action and already started before the event is raised,
  // since the pool pauses what its nurses are doing at that moment. The pause counter then moves
  // from 0 to 1.
  auto job = std::make_shared<EntryJob>("running", true);
  nurse->SetCurrentAction(job);
  job->Start();
  kovant::Resuscitation other;
  EventManager::Raise(other);
  EXPECT_EQ(job->Pauses, 1);
  // Other events on the same listener are ignored.
  logic->OnResuscitation(*std::make_shared<kovant::PatientLeftHospital>());
  EXPECT_EQ(job->Pauses, 1);
}

// ---- case actions

TEST_F(PoolTest, CaseActionsBecomeJobsWithARecord) {
  PatientController* patient = Patient("P1");
  Frames(1);
  // The practitioner decides the maker: Nurse leads to a treatment job and Extern to a trip. The
  // priority 2 turns into Critical further down, by way of the step that the treatment job asks.
  const auto nursing = CaseAction("PF_1", "0", Practitioners::Nurse, 2);
  const auto trip = CaseAction("EX_ROE_THORAX", "1", Practitioners::Extern);
  logic->AddJob(patient, nursing);
  logic->AddJob(patient, trip);
  ASSERT_EQ(logic->outstandingJobs.size(), 2u);
  auto treat = std::dynamic_pointer_cast<FakeTreatJob>(logic->outstandingJobs[0]);
  ASSERT_NE(treat, nullptr);
  EXPECT_EQ(treat->Step->Data, nursing);
  EXPECT_EQ(treat->Step->Patient(), patient);
  // The step keeps a link back to the pool that queued it, next to its patient and its action
  // data.
  EXPECT_EQ(treat->Step->Manager.Get(), logic);
  EXPECT_EQ(treat->GetPriority(), ActionPriorities::Critical);
  EXPECT_EQ(logic->outstandingJobs[1]->ToString(), "trip 1");
  ASSERT_EQ(logic->ActionData_Info.size(), 2u);
  // Record and queued job are tied by the job pointer, not by a number. Withdrawal, giving back
  // and the clean-up after a destroyed patient all depend on the two being added together.
  EXPECT_EQ(logic->ActionData_Info[0]->Job, logic->outstandingJobs[0]);
  EXPECT_EQ(logic->ActionData_Info[1]->ActionID, Str("EX_ROE_THORAX"));
  EXPECT_EQ(logic->ActionData_Info[1]->ActionRuntimeID, Str("1"));
  EXPECT_EQ(logic->ActionData_Info[1]->Patient.Get(), patient);
}

TEST_F(PoolTest, CaseActionsThatCannotBeQueued) {
  PatientController* patient = Patient("P1");
  Frames(1);
  struct Case {
    const char* name;
    ActionStates state;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"completed", ActionStates::Completed,
       "NurseManager ID [Pool] has a job assignment whith an invalid state: Completed Job: PF_1. This should never "
       "happen!"},
      {"aborted", ActionStates::Aborted,
       "NurseManager ID [Pool] has a job assignment whith an invalid state: Aborted Job: PF_1. This should never "
       "happen!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // A new action for each case, with the state changed after creation because CaseAction sets
    // Pending. Both end states are refused when the job is added.
    auto a = CaseAction("PF_1", "0");
    a->SetState(c.state);
    logic->AddJob(patient, a);
    // Contains takes the complete message here, so changing a single character of the pool's text
    // breaks this check.
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    // A refused action must leave neither a job nor a record behind; a record alone would point to
    // work that does not exist.
    EXPECT_TRUE(logic->outstandingJobs.empty());
    EXPECT_TRUE(logic->ActionData_Info.empty());
  }
}

TEST_F(PoolTest, EachMakerAbsentIsOneErrorAndNoJob) {
  PatientController* patient = Patient("P1");
  Bed* bed = MakeBed("Bett1");
  Frames(1);
  JobMakers::Reset();
  {
    // The braces give this capture its own scope, so the errors from adding jobs and the later
    // error from asking for one are compared separately.
    LogCapture log;
    logic->AddJob(patient, CaseAction("PF_1", "0"));
    logic->AddJob(patient, CaseAction("EX_1", "1", Practitioners::Extern));
    // The whole error list is compared, in order, so a second message for the same action would
    // fail the test as well as a missing one.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"No [TreatPatientJob] maker is registered: the treatment job is not made",
                                        "No [MoveToExternalJob] maker is registered: the external trip [1] is not made"}));
    EXPECT_TRUE(logic->outstandingJobs.empty());
    EXPECT_TRUE(logic->ActionData_Info.empty());
  }
  patient->SetBed(bed);
  patient->Patient_Data()->SetNeedsResuscitation(true);
  logic->AddJob(std::make_shared<FakeJob>("queued"));
  LogCapture log;
  const Ptr<NPCAction> job = logic->GetJob(nurse, true);
  ASSERT_NE(job, nullptr);
  // A missing resuscitation maker costs one error and the question then falls through to the
  // queue, so the nurse still gets work.
  EXPECT_EQ(job->ToString(), "queued");
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"No [ResuscitateJob] maker is registered: the resuscitation job is not made"});
}

TEST_F(PoolTest, PoolWithoutStaffNamesPoolAndActionAndStillQueues) {
  PatientController* patient = Patient("P1");
  Frames(1);
  // Undoes the binding made in SetUp, leaving a pool with no nurses. Missing staff is reported but
  // is no reason to refuse the action, so job and record are both expected below.
  logic->RemoveAssignedNurse(nurse);
  LogCapture log;
  logic->AddJob(patient, CaseAction("SP_1", "4", Practitioners::Specialist));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "NurseManager ID [Pool] has no staff for the action [SP_1|4] of patient [" +
                                                patient->ID + "]"));
  EXPECT_EQ(logic->outstandingJobs.size(), 1u);
  EXPECT_EQ(logic->ActionData_Info.size(), 1u);
}

// ---- withdrawal

TEST_F(PoolTest, RemoveJobMatchesPatientAndRuntimeID) {
  PatientController* first = Patient("P1");
  PatientController* second = Patient("P2");
  Frames(1);
  const auto a1 = CaseAction("PF_1", "2");
  // Same action ID and same runtime ID as the first one; just the patient differs. A match on the
  // IDs alone would remove the first patient's job, which stands earlier in the queue.
  const auto a2 = CaseAction("PF_1", "2");
  logic->AddJob(first, a1);
  logic->AddJob(second, a2);
  const Ptr<NPCAction> firstJob = logic->outstandingJobs[0];
  logic->RemoveJob(second, a2);
  ASSERT_EQ(logic->outstandingJobs.size(), 1u);
  EXPECT_EQ(logic->outstandingJobs[0], firstJob);
  // The queued job's record leaves with it.
  ASSERT_EQ(logic->ActionData_Info.size(), 1u);
  EXPECT_EQ(logic->ActionData_Info[0]->Patient.Get(), first);
}

TEST_F(PoolTest, RemoveJobOfACarriedJobCancelsIt) {
  PatientController* patient = Patient("P1");
  Frames(1);
  const auto a = CaseAction("PF_1", "0");
  logic->AddJob(patient, a);
  // Assigning moves the job out of the queue, so the withdrawal below finds it among the carried
  // jobs. There it can only be cancelled, because a nurse is already at work on it.
  const Ptr<NPCAction> job = logic->GetJob(nurse, true);
  job->Start();
  logic->RemoveJob(patient, a);
  EXPECT_TRUE(job->IsCanceled());
  EXPECT_EQ(logic->ActionData_Info.size(), 1u);  // kept until the job has ended
  job->Abort();
  // Cancelling asks the job to stop, and Abort ends it. The next refresh notices the finished job
  // and drops it together with its record, so the record goes from 1 to 0 only at this point.
  logic->RefreshAssignments();
  EXPECT_TRUE(logic->AssignedJobs.empty());
  EXPECT_TRUE(logic->ActionData_Info.empty());
}

TEST_F(PoolTest, RemoveJobWithoutRecord) {
  PatientController* patient = Patient("P1");
  Frames(1);
  struct Case {
    const char* name;
    Practitioners who;
    std::string runtimeID;
    // The complete list of errors expected, in order. An external action without a record is
    // tolerated in silence, while the same gap for a nurse is reported.
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"extern: silent", Practitioners::Extern, "3", {}},
      {"nurse", Practitioners::Nurse, "3", {"Could not find info for action : PF_9 Patient [" + patient->ID + "]"}},
      {"no runtime id", Practitioners::Nurse, "",
       {"RemoveJob: action.RuntimeID is not set", "Could not find info for action : PF_9 Patient [" + patient->ID + "]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto a = CaseAction("PF_9", c.runtimeID, c.who);
    // CaseAction has stored an empty string, which still counts as a value. The case is about an
    // ID that was never set, so it is replaced with nullopt.
    if (c.runtimeID.empty()) a->SetRuntimeID(std::nullopt);
    logic->RemoveJob(patient, a);
    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors);
    // The information line is written on each withdrawal, whether or not a record is found.
    EXPECT_TRUE(log.Contains(LogLevel::Information, "NurseManager: Remove action " + a->ToString()));
  }
}

TEST_F(PoolTest, RemoveJobOfARecordWhoseJobIsNowhere) {
  PatientController* patient = Patient("P1");
  Frames(1);
  const auto a = CaseAction("PF_1", "0");
  logic->AddJob(patient, a);
  // Leaves the record without a job in the queue or among the carried ones, a state that RemoveJob
  // has to report instead of ignoring.
  logic->outstandingJobs.clear();  // lost without finishing
  LogCapture log;
  logic->RemoveJob(patient, a);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "because it cannot be find in the oustandingJobs nor in the the assigned jobs"));
}

// ---- giving back

TEST_F(PoolTest, PutBackListsTheActionOnceAsOutstandingWhereverItWas) {
  PatientController* patient = Patient("P1");
  Frames(1);
  struct Case {
    const char* name;
    ActionStates state;
    bool ongoing, aborted, outstanding;
  };
  const std::vector<Case> cases = {
      {"running", ActionStates::InProgress, true, false, false},
      {"after the pause's abort", ActionStates::Aborted, false, true, false},
      {"in no list", ActionStates::Aborted, false, false, false},
      {"already outstanding", ActionStates::Pending, false, false, true},
  };
  // Gives each case its own runtime ID, from 0 to 3, so a record left over from one case could not
  // be mistaken for that of the next.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ERHistory& stay = *patient->GetERHistroy();
    auto a = CaseAction("PF_1", std::to_string(n++));
    logic->AddJob(patient, a);
    const Ptr<NPCAction> old = logic->GetJob(nurse, true);
    // Set only after the job has been added and handed out. The pool refuses an Aborted action in
    // AddJob, so setting the state earlier would leave nothing to give back.
    a->SetState(c.state);
    if (c.ongoing) stay.OngoingActions.push_back(a);
    if (c.aborted) stay.AbortedActions.push_back(a);
    if (c.outstanding) stay.OutstandingActions.push_back(a);
    // The old job has to be finished before PutBack, which then forgets it; this is why
    // AssignedJobs is expected to be empty afterwards.
    old->Abort();
    logic->PutBack(patient, a);
    EXPECT_EQ(a->State(), ActionStates::Pending);
    // Exactly one, not at least one: in the last case the action is already listed as outstanding
    // and must not be entered a second time.
    EXPECT_EQ(std::count(stay.OutstandingActions.begin(), stay.OutstandingActions.end(), a), 1);
    EXPECT_EQ(std::count(stay.OngoingActions.begin(), stay.OngoingActions.end(), a), 0);
    EXPECT_EQ(std::count(stay.AbortedActions.begin(), stay.AbortedActions.end(), a), 0);
    // A fresh job and one record at the end; the finished carried job is forgotten.
    ASSERT_EQ(logic->outstandingJobs.size(), 1u);
    EXPECT_NE(logic->outstandingJobs.back(), old);
    ASSERT_EQ(logic->ActionData_Info.size(), 1u);
    EXPECT_EQ(logic->ActionData_Info[0]->Job, logic->outstandingJobs.back());
    EXPECT_TRUE(logic->AssignedJobs.empty());
    // The patient and the pool are shared by all cases, so the fresh job, its record and the
    // outstanding entry are removed before the next round.
    logic->RemoveJob(patient, a);
    stay.OutstandingActions.clear();
  }
}

// ---- destroyed patients

TEST_F(PoolTest, JobsOfADestroyedPatientLeaveWithAWarning) {
  PatientController* gone = Patient("P1");
  PatientController* stays = Patient("P2");
  Frames(1);
  logic->AddJob(gone, CaseAction("PF_1", "0"));
  // Carries the same runtime ID as the lost patient's action. The label "treat 0" would fit both,
  // so the check of the step's patient is what proves that the right job was handed out.
  logic->AddJob(stays, CaseAction("PF_2", "0"));
  DestroyObjectOf(gone);
  LogCapture log;
  const Ptr<NPCAction> job = logic->GetJob(nurse, true);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->ToString(), "treat 0");
  EXPECT_EQ(std::dynamic_pointer_cast<FakeTreatJob>(job)->Step->Patient(), stays);
  EXPECT_TRUE(logic->outstandingJobs.empty());
  // The record that remains belongs to the job just handed out. It leaves the queue but keeps its
  // record for as long as it is carried.
  ASSERT_EQ(logic->ActionData_Info.size(), 1u);
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            std::vector<std::string>{"NurseManager ID [Pool]: the patient of the action [PF_1|0] is gone: its job and "
                                     "record are dropped"});
}

TEST_F(PoolTest, RefreshAssignmentsDropsADestroyedPatientsRecords) {
  PatientController* gone = Patient("P1");
  Frames(1);
  logic->AddJob(gone, CaseAction("PF_1", "0"));
  DestroyObjectOf(gone);
  LogCapture log;
  // Here the clean-up is reached without a nurse asking for work. Job and record go together and
  // the loss is reported once.
  logic->RefreshAssignments();
  EXPECT_TRUE(logic->outstandingJobs.empty());
  EXPECT_TRUE(logic->ActionData_Info.empty());
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

// ---- destroyed nurses

// A nurse that asks its pool for work while it is being destroyed, as a
// handler of its own end would.
class DyingNurse : public IdleNurse {
public:
  Ptr<NPCAction> LastJob;
  bool Asked = false;

protected:
  void OnDestroy() override {
    // The question is put before the base class ends the nurse, and with assign set to true, since
    // it is the assignment to a nurse in this state that the pool has to refuse.
    if (::NurseManagerLogic* pool = logic.Get()) {
      LastJob = pool->GetJob(this, true);
      Asked = true;
    }
    IdleNurse::OnDestroy();
  }
};

// Nothing is read through a destroyed or missing nurse: each case is one
// error naming what is skipped, and the pool stays sound.
TEST_F(PoolTest, ADestroyedOrMissingNurseIsAnErrorAndItsStepIsSkipped) {
  struct Row {
    const char* name;
    // Sets the case up, acts and checks what the row expects of the pool.
    std::function<void()> act;
    const char* error;
  };
  const Row rows[] = {
      {"GetJob for no nurse",
       [this] {
         // With a job waiting, a null answer shows a refusal and not just an empty queue. Without
         // assignment no carrier is needed, so the same null nurse is answered.
         logic->AddJob(std::make_shared<FakeJob>("A"));
         EXPECT_EQ(logic->GetJob(nullptr, true), nullptr);
         // Asking without assignment still answers.
         ASSERT_NE(logic->GetJob(nullptr, false), nullptr);
         EXPECT_EQ(Labels(logic->outstandingJobs), std::vector<std::string>{"A"});
         EXPECT_TRUE(logic->AssignedJobs.empty());
       },
       "NurseManager ID [Pool]: GetJob for no nurse: no job is handed out"},
      {"GetJob for a nurse being destroyed",
       [this] {
         logic->AddJob(std::make_shared<FakeJob>("A"));
         auto* dying = platform::engine::GameObject::Create("Sterbend")->AddComponent<DyingNurse>();
         dying->SetNurseManagerLogic(logic);
         // The error names the nurse by her ID, so it is fixed before she is destroyed.
         UniqueIDManager::Instance()->Rename(dying, "dying");
         // The question is asked in here, from the nurse's OnDestroy. She was never added to the
         // pool's list; she merely knows the pool.
         DestroyObjectOf(dying);
         EXPECT_EQ(Labels(logic->outstandingJobs), std::vector<std::string>{"A"});
         EXPECT_TRUE(logic->AssignedJobs.empty());
       },
       "NurseManager ID [Pool]: GetJob for the destroyed nurse [dying]: no job is handed out"},
      {"resuscitation with a destroyed bound nurse",
       [this] {
         IdleNurse* gone = MakeNurse("Weg");
         Frames(1);
         // The destroyed nurse is bound before the living one.
         logic->SetAssignedNurses({gone, nurse});
         auto job = std::make_shared<EntryJob>("running", true);
         nurse->SetCurrentAction(job);
         job->Start();
         DestroyObjectOf(gone);
         kovant::Resuscitation e;
         EventManager::Raise(e);
         // If the pool stopped at the destroyed nurse, who comes first in the list, the second one
         // would never be reached and this count would stay 0.
         EXPECT_EQ(job->Pauses, 1) << "the living nurse still pauses";
       },
       "NurseManager ID [Pool]: a bound nurse is destroyed: it is skipped at the resuscitation"},
      {"carried entry of a destroyed nurse",
       [this] {
         auto entry = std::make_shared<EntryJob>("entry", true);
         logic->AddJob(entry);
         ASSERT_EQ(logic->GetJob(nurse, true), entry);
         DestroyObjectOf(nurse);
         logic->RefreshAssignments();
         EXPECT_TRUE(logic->AssignedJobs.empty());
         EXPECT_EQ(entry->PutBacks, 1) << "the entry gives its work back";
       },
       "NurseManager ID [Pool]: the nurse carrying the job [EntryJob -> entry] is destroyed: the job gives its work back"},
      {"carried practitioner action of a destroyed nurse",
       [this] {
         // The treatment job is the practitioner action itself.
         JobMakers::SetTreatPatientJobMaker([](const Ptr<PractitionerAction>& step, Bed*) { return step; });
         PatientController* patient = Patient("P1");
         MakeNurse("Andere");  // the pool keeps staff for the action given back
         Frames(1);
         const auto action = CaseAction("PF_1", "0");
         // The action already waits in the patient's stay. Giving it back must not list it again,
         // which the size of 1 at the end of this row checks.
         patient->GetERHistroy()->OutstandingActions.push_back(action);
         logic->AddJob(patient, action);
         const Ptr<NPCAction> carried = logic->GetJob(nurse, true);
         ASSERT_NE(carried, nullptr);
         DestroyObjectOf(nurse);
         logic->RefreshAssignments();
         EXPECT_TRUE(logic->AssignedJobs.empty());
         // Queued afresh with a record of its own; the action waits once more.
         ASSERT_EQ(logic->outstandingJobs.size(), 1u);
         // The job is made anew because the old one was bound to the destroyed nurse; queuing the
         // same object again would fail here.
         EXPECT_NE(logic->outstandingJobs[0], carried);
         ASSERT_EQ(logic->ActionData_Info.size(), 1u);
         EXPECT_EQ(logic->ActionData_Info[0]->Job, logic->outstandingJobs[0]);
         EXPECT_EQ(action->State(), ActionStates::Pending);
         EXPECT_EQ(patient->GetERHistroy()->OutstandingActions.size(), 1u);
       },
       "NurseManager ID [Pool]: the nurse carrying the job [PractitionerAction -> Info [] Patient [Erika Muster] "
       "ActionData [Name PF_1]] is destroyed: the job gives its work back"},
      {"carried job of a destroyed nurse, found by the next nurse asking",
       [this] {
         IdleNurse* other = MakeNurse("Andere");
         Frames(1);
         logic->AddJob(std::make_shared<FakeJob>("plain"));
         ASSERT_NE(logic->GetJob(nurse, true), nullptr);
         DestroyObjectOf(nurse);
         // A FakeJob is neither a pool entry nor a practitioner action, so it has no means of
         // giving its work back. It is dropped rather than queued again, and the next nurse finds
         // nothing.
         EXPECT_EQ(logic->GetJob(other, true), nullptr);
         EXPECT_TRUE(logic->AssignedJobs.empty());
       },
       "NurseManager ID [Pool]: the nurse carrying the job [FakeJob -> plain] is destroyed: the job is dropped"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row uses the scene that the test framework has set up, and the framework also
    // tears down the last one. Only the rows in between need the exchange by hand.
    if (&row != rows) {
      // Each row in a fresh scene, as a test of its own would start.
      TearDown();
      platform::testing::RunResetHooks();
      SetUp();
    }
    // Starts after the fresh setup, so messages from building the scene are not counted. Nurses
    // created inside a row still report their missing model, hence the filter below.
    LogCapture log;
    row.act();
    // The test nurses wear no model, which their creation reports.
    std::vector<std::string> errors;
    for (const std::string& text : log.Texts(LogLevel::Error))
      if (text.find(" has no Models to choose a model from") == std::string::npos) errors.push_back(text);
    // Comparing the full list means one error and no more: a repeated message for the same nurse
    // would fail the row.
    EXPECT_EQ(errors, std::vector<std::string>{row.error});
  }
}

// ---- idle places and debug text

TEST_F(PoolTest, IdlePositionComesFromTheTag) {
  auto* idle = platform::engine::GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
  auto* nursePlace = platform::engine::GameObject::Create("NurseIdle")->AddComponent<MoveTarget>();
  nursePlace->IdleTags = {"NurseIdleTarget"};
  auto* place = platform::engine::GameObject::Create("Idle")->AddComponent<MoveTarget>();
  place->IdleTags = {"SpecialistIdleTarget"};
  // Taken places are offered too.
  place->Block();
  idle->RegisterTarget(nursePlace);
  idle->RegisterTarget(place);
  // IdleTargetTag is still at its default here, and that default leads to the nurses' place. After
  // the tag is changed, the answer is the other place, although it is blocked.
  EXPECT_EQ(logic->GetIdlePosition(), nursePlace);
  logic->IdleTargetTag = "SpecialistIdleTarget";
  EXPECT_EQ(logic->GetIdlePosition(), place);
}

TEST_F(PoolTest, InfoListsQueueCarriedJobsAndRecords) {
  PatientController* patient = Patient("P1");
  Frames(1);
  logic->AddJob(std::make_shared<FakeJob>("A"));
  logic->AddJob(patient, CaseAction("PF_1", "0"));
  // Moves one of the two jobs to the nurse, so the text below has one line under each heading.
  logic->GetJob(nurse, true);
  const std::string info = logic->GetInfo();
  const auto& record = *logic->ActionData_Info[0];
  EXPECT_EQ(info, "OutstandingJobs:\n- " + logic->outstandingJobs[0]->GetInfo("") + "\n\n\nAssignedJobs:\n- Schwester: " +
                      logic->AssignedJobs[0].Job->GetInfo("") + "\n\n\nJobInfos:\n- " + record.ToString() + "\n");
  EXPECT_EQ(record.GetInfo(), "Patient: " + patient->GetFullName() + "\nAktion: \nJob: " + record.Job->GetInfo(""));
}

// ---- save game

TEST_F(PoolTest, SavedQueueAndNursesComeBackInOrder) {
  PatientController* patient = Patient("P1");
  Frames(1);
  logic->AddJob(std::make_shared<FakeJob>("A"));
  logic->AddJob(std::make_shared<FakeJob>("B"));
  logic->AddJob(std::make_shared<FakeJob>("C"));
  // Puts an empty slot at the end of the queue. Saving reports it and leaves it out, so the stored
  // keys run from 0 to 2 for four queue slots.
  logic->AddJob(nullptr);
  // Written by hand, since plain jobs get no record. It points to the second job, B, so that after
  // loading a link to the wrong position would be noticed.
  logic->ActionData_Info.push_back(std::make_shared<NurseManagerLogic::NM_JobInfo>(
      logic->outstandingJobs[1], Str("PF_1"), Str("7"), patient));

  LogCapture log;
  const Ptr<SaveGameData> record = logic->Save();
  EXPECT_TRUE(log.Contains(LogLevel::Error, NurseManagerLogic::kNullJobsSaving));
  const Ptr<XmlData> queue = record->XmlData->GetXmlData("outstandingJobs");
  EXPECT_EQ(hosptest::Keys(queue), (std::vector<std::string>{"0", "1", "2"}));
  ASSERT_EQ(hosptest::Keys(record->XmlData->GetXmlData("AssignedNurses")), std::vector<std::string>{"0"});
  EXPECT_EQ(record->XmlData->GetXmlData("AssignedNurses")->GetStr("0"), Str(nurse->ID));
  // The nurse is stored by ID alone, so the pool must also name her as an object it needs for that
  // ID to be resolved on loading.
  EXPECT_NE(std::find(logic->RequiredObjects.begin(), logic->RequiredObjects.end(), nurse->ID),
            logic->RequiredObjects.end());

  // Loaded into a fresh pool: the same jobs in the same order, the nurse,
  // and a record that still names its job, patient and ids.
  // The reference table forgets the live jobs, as a new run would: the
  // jobs are made again from their saved form.
  for (auto& entry : UniqueIDManager::Instance()->objects_to_save) entry.Reference.reset();
  auto* loaded = platform::engine::GameObject::Create("Loaded")->AddComponent<NurseManagerLogic>();
  // The view is built on a raw pointer, so record has to stay alive during the load; it does, as a
  // local of this test.
  auto view = std::make_shared<LoadGameData>(record.get());
  loaded->Load(view);
  EXPECT_EQ(Labels(loaded->outstandingJobs), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(loaded->outstandingJobs.size(), 3u);
  // A different object shows that the job was rebuilt from the saved data and not found again in
  // memory.
  EXPECT_NE(loaded->outstandingJobs[0], logic->outstandingJobs[0]);
  EXPECT_EQ(loaded->AssignedNurseList(), std::vector<Nurse*>{nurse});
  ASSERT_EQ(loaded->ActionData_Info.size(), 1u);
  // The record must share the very object that stands in the queue. An equal copy would break
  // RemoveJob, which relies on the record to find the job.
  EXPECT_EQ(loaded->ActionData_Info[0]->Job, loaded->outstandingJobs[1]);
  EXPECT_EQ(loaded->ActionData_Info[0]->Patient.Get(), patient);
  EXPECT_EQ(loaded->ActionData_Info[0]->ActionID, Str("PF_1"));
  EXPECT_EQ(loaded->ActionData_Info[0]->ActionRuntimeID, Str("7"));
}

TEST_F(PoolTest, LoadDropsNursesAndJobsThatDoNotResolve) {
  auto record = std::make_shared<SaveGameData>();
  // Built by hand with an ID that no object in the scene has. Neither this nor the null job below
  // may end up as an empty entry; each is dropped with its own error.
  record->XmlData->Add("AssignedNurses")->AddToArray("", std::make_shared<XmlData>(Str("nobody")));
  record->XmlData->Add("outstandingJobs")->Add("0", Str("null"));
  auto* loaded = platform::engine::GameObject::Create("Loaded")->AddComponent<NurseManagerLogic>();
  LogCapture log;
  loaded->Load(std::make_shared<LoadGameData>(record.get()));
  EXPECT_TRUE(loaded->AssignedNurseList().empty());
  EXPECT_TRUE(loaded->outstandingJobs.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, NurseManagerLogic::kNullNurseLoading));
  EXPECT_TRUE(log.Contains(LogLevel::Error, NurseManagerLogic::kNullJobsLoading));
}

// ---- a whole save game

class PoolSaveGameTest : public hosptest::HospitalScene {
protected:
  void SetUp() override {
    HospitalScene::SetUp();
    RegisterTestTypes();
    UseTempSaveFolder("poolsave");
  }
  // The authored scene: a pool and its nurse.
  static NurseManagerLogic* Build() {
    // The scene is built twice, before saving and again before loading, and the pool's ID must
    // come out the same both times for the saved state to find its object. Names and order of
    // creation therefore belong to the contract of this helper.
    auto* pool = platform::engine::GameObject::Create("Pool")->AddComponent<NurseManagerLogic>();
    auto* n = platform::engine::GameObject::Create("Schwester")->AddComponent<IdleNurse>();
    n->SetNurseManagerLogic(pool);
    pool->AddAssignedNurse(n);
    Frames(1);
    return pool;
  }
};

TEST_F(PoolSaveGameTest, QueueAndNurseComeBackFromTheSaveGame) {
  NurseManagerLogic* pool = Build();
  pool->AddJob(std::make_shared<FakeJob>("A"));
  pool->AddJob(std::make_shared<FakeJob>("B", ActionPriorities::Critical));
  pool->AddJob(std::make_shared<FakeJob>("C"));
  // The IDs are copied as text because the objects behind them are gone after the reset hooks
  // below.
  const std::string poolId = pool->ID;
  const std::string nurseId = pool->AssignedNurseList().front()->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("schicht");

  // From here on a new run is imitated. The scene state is reset, the path to load is set, and the
  // scene is built again before the load starts, because the pool and the nurse are not created by
  // the save game.
  platform::testing::RunResetHooks();
  RegisterTestTypes();
  Hospital::Directory::Reset();
  UniqueIDManager::pathToLoad = path;
  MakeWardPool();
  NurseManagerLogic* loaded = Build();
  // The scene's own binding is undone: the save game decides.
  for (Nurse* n : loaded->AssignedNurseList()) loaded->RemoveAssignedNurse(n);
  ASSERT_TRUE(RunSaveGameLoad());
  EXPECT_EQ(loaded->ID, poolId);
  // The queue is stored in the order of adding, not in the order of urgency: the critical B is
  // still second.
  EXPECT_EQ(Labels(loaded->outstandingJobs), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(loaded->AssignedNurseList().size(), 1u);
  EXPECT_EQ(loaded->AssignedNurseList().front()->ID, nurseId);
  const Ptr<NPCAction> first = loaded->GetJob(loaded->AssignedNurseList().front(), true);
  ASSERT_NE(first, nullptr);
  // B overtakes the older A, so its priority has survived the round trip and not just its label.
  EXPECT_EQ(first->ToString(), "B");
}

}  // namespace
