#include <gtest/gtest.h>

#include <stdexcept>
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
    MainThreadQueue::Post([] { throw std::runtime_error("job failed"); });
    MainThreadQueue::Post([this] {
      journal.push_back("third");
      MainThreadQueue::Post([this] { journal.push_back("posted by a job"); });
    });
  });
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
    if (std::this_thread::get_id() == mainThread) throw std::logic_error("ran on the main thread");
    return 6 * 7;
  });
  auto failed = pool.Run<std::string>([]() -> std::string { throw std::runtime_error("archive is broken"); });
  pool.WaitIdle();
  EXPECT_FALSE(ok->IsDone());  // finished, but handed back only at the next frame
  EXPECT_EQ(ok->Result(), nullptr);
  Engine::Step(0.01);
  ASSERT_TRUE(ok->IsDone());
  ASSERT_FALSE(ok->Failed());
  EXPECT_EQ(*ok->Result(), 42);
  ASSERT_TRUE(failed->IsDone());
  EXPECT_TRUE(failed->Failed());
  EXPECT_THROW(failed->Result(), std::runtime_error);
}

TEST_F(ThreadingTest, ARoutineWaitsForAWorkerResult) {
  Probe* host = GameObject::Create("Loader")->AddComponent<Probe>(&journal, "L");
  journal.clear();
  auto& pool = WorkerPool::Shared();
  EXPECT_GE(pool.ThreadCount(), 1u);
  host->StartCoroutine([](Journal& j, WorkerPool& p) -> Routine {
    auto decoded = p.Run<std::string>([] { return std::string("case.dat"); });
    co_yield decoded;
    j.push_back("decoded " + *decoded->Result());
  }(journal, pool));
  pool.WaitIdle();
  Engine::Step(0.01);
  EXPECT_THAT(Only("decoded"), ElementsAre("decoded case.dat"));
}

TEST_F(ThreadingTest, AFailingPlainJobIsLogged) {
  LogCapture log;
  {
    WorkerPool pool(1);
    pool.Post([] { throw std::runtime_error("worker fell over"); });
    pool.Post([this] { journal.push_back("next job ran"); });
  }  // the destructor finishes queued jobs
  EXPECT_THAT(journal, ElementsAre("next job ran"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in worker job: worker fell over"));
}

}  // namespace
