/*
 * Checks how work moves between threads and the main thread's frames. Jobs posted to
 * MainThreadQueue run in the next Engine::Step; a WorkerPool runs jobs on its own threads and
 * hands results back through that same frame step. So the tests follow one pattern: post, wait for
 * the pool to be idle, step the engine, then read the result. In deterministic mode the shared
 * pool keeps its jobs and runs them in the next frame in posting order, which the second half
 * checks frame by frame.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <thread>

#include "platform/core/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/WorkerPool.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using ThreadingTest = EngineTest;

TEST_F(ThreadingTest, JobsPostedFromAnyThreadRunAtTheNextFrameInOrder) {
  LogCapture log;
  std::thread poster([this] {
    MainThreadQueue::Post([this] { journal.push_back("first"); });
    // Stands between two good jobs: its exception is logged and the third job still runs in the
    // same frame.
    MainThreadQueue::Post([] { throw std::runtime_error("job failed"); });
    MainThreadQueue::Post([this] {
      journal.push_back("third");
      // A step runs the jobs that were waiting when it came to them; one posted by a job is left
      // for the following step, so jobs that post themselves again cannot hold up a frame.
      MainThreadQueue::Post([this] { journal.push_back("posted by a job"); });
    });
  });
  // Joined before anything is read, so the three posts are complete and the count cannot change
  // any more.
  poster.join();
  EXPECT_EQ(MainThreadQueue::PendingCount(), 3u);
  EXPECT_TRUE(journal.empty());
  Engine::Step(0.01);
  EXPECT_THAT(journal, ElementsAre("first", "third"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Exception in main-thread job: job failed"));
  Engine::Step(0.01);
  EXPECT_THAT(journal, ElementsAre("first", "third", "posted by a job"));
}

TEST_F(ThreadingTest, WorkerResultsComeBackThroughTheQueue) {
  WorkerPool pool(2);
  const auto mainThread = std::this_thread::get_id();
  auto ok = pool.Run<int>([mainThread] {
    // Running on the wrong thread would show up as a failed operation in the checks below.
    if (std::this_thread::get_id() == mainThread) throw std::logic_error("ran on the main thread");
    return 6 * 7;
  });
  auto failed = pool.Run<std::string>([]() -> std::string { throw std::runtime_error("archive is broken"); });
  // Waits for the jobs to finish, not for their results to be handed over.
  pool.WaitIdle();
  EXPECT_FALSE(ok->IsDone());  // finished, but handed back only at the next frame
  EXPECT_EQ(ok->Result(), nullptr);
  Engine::Step(0.01);
  ASSERT_TRUE(ok->IsDone());
  ASSERT_FALSE(ok->Failed());
  EXPECT_EQ(*ok->Result(), 42);
  ASSERT_TRUE(failed->IsDone());
  EXPECT_TRUE(failed->Failed());
  // Reading the result of a failed operation throws the job's exception again, here on the main
  // thread.
  EXPECT_THROW(failed->Result(), std::runtime_error);
}

TEST_F(ThreadingTest, ARoutineWaitsForAWorkerResult) {
  Probe* host = GameObject::Create("Loader")->AddComponent<Probe>(&journal, "L");
  // Drops the entries written while the component was added.
  journal.clear();
  auto& pool = WorkerPool::Shared();
  EXPECT_GE(pool.ThreadCount(), 1u);
  // Journal and pool are passed as parameters, not captured. A coroutine keeps its parameters in
  // its own frame, but captures live in the lambda object, which is gone after this statement
  // while the routine is still waiting.
  host->StartCoroutine([](Journal& j, WorkerPool& p) -> Routine {
    auto decoded = p.Run<std::string>([] { return std::string("case.dat"); });
    // Suspends the routine until the operation is done; then the result can be read.
    co_yield decoded;
    j.push_back("decoded " + *decoded->Result());
  }(journal, pool));
  pool.WaitIdle();
  Engine::Step(0.01);
  EXPECT_THAT(Only("decoded"), ElementsAre("decoded case.dat"));
}

TEST_F(ThreadingTest, TheSharedPoolRunsBelowNormalPriorityWithThreadsForSideBySideWork) {
  auto& pool = WorkerPool::Shared();
  EXPECT_GE(pool.ThreadCount(), 3u);
  EXPECT_LE(pool.ThreadCount(), 4u);
  // On Linux the nice value belongs to a single thread, so the thread's own id is passed. A higher
  // value means lower priority.
  const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  auto nice = pool.Run<int>([] { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); });
  pool.WaitIdle();
  Engine::Step(0.01);
  ASSERT_TRUE(nice->IsDone());
  // With a main thread at 0 the workers are at 5; with one at 10 they stay at 10, as a thread
  // needs a privilege to raise its priority.
  EXPECT_EQ(*nice->Result(), std::max(mainNice, 5));  // nice 5, or the process's own when lower
}

TEST_F(ThreadingTest, AFailingPlainJobIsLogged) {
  LogCapture log;
  {
    // A single thread, so the second job can run only if that thread survived the exception of the
    // first. The block ends the pool before the journal is read.
    WorkerPool pool(1);
    pool.Post([] { throw std::runtime_error("worker fell over"); });
    pool.Post([this] { journal.push_back("next job ran"); });
  }  // the destructor finishes queued jobs
  EXPECT_THAT(journal, ElementsAre("next job ran"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in worker job: worker fell over"));
}

}  // namespace

namespace {

// The shared pool in deterministic mode, switched off again after each test.
class DeterministicPoolTest : public EngineTest {
protected:
  void SetUp() override { WorkerPool::SetDeterministic(true); }
  void TearDown() override {
    // The mode is shared by the whole process and outlives Engine::Reset, so it would carry over
    // into later tests if it were not switched off here.
    WorkerPool::SetDeterministic(false);
    EngineTest::TearDown();
  }
};

TEST_F(DeterministicPoolTest, AJobPostedInOneFrameIsHandedBackInTheNextInPostingOrder) {
  auto& pool = WorkerPool::Shared();
  ASSERT_TRUE(WorkerPool::Deterministic());
  std::vector<std::shared_ptr<WorkerOperation<int>>> operations;
  for (int i = 0; i < 5; ++i)
    operations.push_back(pool.Run<int>([this, i] {
      journal.push_back("ran " + std::to_string(i));
      return i * 10;
    }));
  pool.Post([this] { journal.push_back("plain job"); });
  // Nothing runs on a thread meanwhile, however long the test waits.
  pool.WaitIdle();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(WorkerPool::DeferredCount(), 6u);
  for (const auto& operation : operations) EXPECT_FALSE(operation->IsDone());

  Engine::Step(0.01);
  // Run and Post share one queue: the plain job was posted last and runs last.
  EXPECT_THAT(journal, ElementsAre("ran 0", "ran 1", "ran 2", "ran 3", "ran 4", "plain job"));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(operations[i]->IsDone());
    // Run and handed back in the same step, with no further frame between.
    EXPECT_EQ(*operations[i]->Result(), i * 10);
  }
  EXPECT_EQ(WorkerPool::DeferredCount(), 0u);
}

TEST_F(DeterministicPoolTest, AJobPostedDuringAFrameWaitsForTheNextFrame) {
  Probe* host = GameObject::Create("Spawner")->AddComponent<Probe>(&journal, "S");
  journal.clear();
  // The routine holds a reference to this number, so it reports the frame in which a line runs and
  // not the one in which it was started.
  int frame = 0;
  host->StartCoroutine([](Journal& j, const int& f) -> Routine {
    j.push_back("R posted in frame " + std::to_string(f));
    auto copy = WorkerPool::Shared().Run<std::string>([] { return std::string("case copy"); });
    co_yield copy;
    j.push_back("R got " + *copy->Result() + " in frame " + std::to_string(f));
    // Posted during frame 1: handed back in frame 2, not before; a job
    // posted by that job is kept for frame 3.
    auto outer = WorkerPool::Shared().Run<int>([] {
      WorkerPool::Shared().Post([] {});
      return 1;
    });
    co_yield outer;
    // The outer job ran in frame 2 and posted another one, which is the 1 still kept for frame 3.
    j.push_back("R outer in frame " + std::to_string(f) + ", kept " + std::to_string(WorkerPool::DeferredCount()));
  }(journal, frame));
  for (frame = 1; frame <= 4; ++frame) Engine::Step(0.01);
  // Posted before frame 1 (the routine's first run) and handed back in it.
  EXPECT_THAT(Only("R "), ElementsAre("R posted in frame 0", "R got case copy in frame 1", "R outer in frame 2, kept 1"));
}

// Frames with nothing kept between frames with kept jobs: each job runs in
// the first frame after it was posted, whether the frames before had jobs
// or not, and a job posted by a job waits for the frame after that.
TEST_F(DeterministicPoolTest, KeptJobsRunInTheNextFrameWhateverTheFramesBeforeHeld) {
  // Per frame: how many jobs are posted before it (one of them posting
  // another when the count is negative).
  const std::vector<int> posts = {0, 0, 2, 0, 0, 1, 3, 0, -1, 0, 0, 1};
  std::vector<std::string> expected;
  int frame = 0;
  for (std::size_t f = 0; f < posts.size(); ++f) {
    // A negative entry stands for one job that posts another.
    const int n = posts[f] < 0 ? 1 : posts[f];
    for (int j = 0; j < n; ++j) {
      const std::string name = "job " + std::to_string(f) + "." + std::to_string(j);
      if (posts[f] < 0) {
        // The name is copied, but the frame is read by reference when the job runs; a copy would
        // hold the number from the time of posting.
        WorkerPool::Shared().Post([this, name, &frame] {
          journal.push_back(name + " in frame " + std::to_string(frame));
          WorkerPool::Shared().Post(
              [this, name, &frame] { journal.push_back(name + " posted on in frame " + std::to_string(frame)); });
        });
      } else {
        WorkerPool::Shared().Post(
            [this, name, &frame] { journal.push_back(name + " in frame " + std::to_string(frame)); });
      }
      // Jobs posted in pass f run in that pass's step, which is frame f + 1. One they post follows
      // in frame f + 2: "job 8.0" runs in frame 9 and its follower in frame 10.
      expected.push_back(name + " in frame " + std::to_string(f + 1));
      if (posts[f] < 0) expected.push_back(name + " posted on in frame " + std::to_string(f + 2));
    }
    // Counts the new jobs plus the one that a job of the last frame posted on. In pass 9 nothing
    // is posted, but the job from pass 8 left one, so the count is 0 + 1 = 1.
    EXPECT_EQ(WorkerPool::DeferredCount(), static_cast<std::size_t>(n) + (f > 0 && posts[f - 1] < 0 ? 1u : 0u));
    frame = static_cast<int>(f) + 1;
    Engine::Step(0.01);
  }
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(WorkerPool::DeferredCount(), 0u);
}

TEST_F(DeterministicPoolTest, AnExceptionIsHandedBackAsTheOperationsError) {
  LogCapture log;
  auto failed = WorkerPool::Shared().Run<int>([]() -> int { throw std::runtime_error("case archive is broken"); });
  // A plain job has no operation to carry its exception, so it goes to the log, while the failed
  // Run reports it through its result. Neither stops the job after it.
  WorkerPool::Shared().Post([] { throw std::runtime_error("plain job fell over"); });
  auto next = WorkerPool::Shared().Run<int>([] { return 7; });
  Engine::Step(0.01);
  ASSERT_TRUE(failed->IsDone());
  ASSERT_TRUE(failed->Failed());
  EXPECT_THROW(failed->Result(), std::runtime_error);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in worker job: plain job fell over"));
  ASSERT_TRUE(next->IsDone());
  EXPECT_EQ(*next->Result(), 7);
}

TEST_F(DeterministicPoolTest, SwitchingOffHandsTheKeptJobsToTheThreadsAndResetDropsThem) {
  // Atomic, because the first job adds to it on a pool thread while this thread reads it.
  std::atomic<int> ran{0};
  WorkerPool::Shared().Post([&ran] { ++ran; });
  WorkerPool::SetDeterministic(false);
  EXPECT_EQ(WorkerPool::DeferredCount(), 0u);
  // The kept job now belongs to the threads and may still be running, so the count is read only
  // after the pool is idle.
  WorkerPool::WaitSharedIdle();
  EXPECT_EQ(ran.load(), 1);

  WorkerPool::SetDeterministic(true);
  auto dropped = WorkerPool::Shared().Run<int>([&ran] { return ++ran; });
  // Discards the kept job without running it. Its operation then stays undone for good, even after
  // another frame, so nobody should wait for one across a reset.
  Engine::Reset();
  EXPECT_EQ(WorkerPool::DeferredCount(), 0u);
  EXPECT_TRUE(WorkerPool::Deterministic());  // the mode outlives a reset
  Engine::Step(0.01);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_FALSE(dropped->IsDone());
}

}  // namespace
