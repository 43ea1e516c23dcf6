/*
 * Exercises the update worker's timing, cancellation and error handling with real threads and
 * short schedules, then checks how environment variables alter the schedule. Tasks run on the
 * worker's side while the test thread polls with Eventually, so shared counters are atomic and the
 * list of runs sits behind a mutex. Timing checks use lower bounds for waits and generous upper
 * bounds for stopping. The schedule cases run as a table, each row under its own environment
 * settings.
 */
#include "UpdateWorker.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TestServer.h"
#include "UpdateCheck.h"

using namespace std::chrono_literals;
using namespace hollowmere::updates;
using Clock = std::chrono::steady_clock;

namespace
{
// Polls until done() or the limit has passed.
template <typename Done> bool Eventually(Done done, std::chrono::milliseconds limit = 10s)
{
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end)
    std::this_thread::sleep_for(5ms);
  // Asks once more after the loop, so a condition that came true during the last sleep still
  // counts. The predicate can therefore run again after it has returned true and must not have
  // side effects that matter.
  return done();
}

struct TaskRun
{
  Clock::time_point start, end;
};

TEST(UpdateWorker, FirstRunAfterTheDelayThenAnIntervalAfterEachRunEnds)
{
  const UpdateSchedule schedule{100ms, 50ms, 300ms, 10ms};
  std::mutex mutex;
  // Declared before the worker, so the list and its mutex outlive it; the task holds both by
  // reference.
  std::vector<TaskRun> runs;
  UpdateWorker worker(schedule);
  const auto started = Clock::now();
  worker.Start(
      [&]
      {
        const auto start = Clock::now();
        std::this_thread::sleep_for(50ms);
        // Locks only for the append, so the polling thread is not held up during the 50 ms of
        // simulated work. The end time is taken before the task returns, so the gaps measured
        // below can only come out longer than the worker's real wait, not shorter.
        std::lock_guard lock(mutex);
        runs.push_back({start, Clock::now()});
      });
  ASSERT_TRUE(Eventually(
      [&]
      {
        std::lock_guard lock(mutex);
        return runs.size() >= 3;
      }));
  worker.Stop();
  std::lock_guard lock(mutex);
  EXPECT_GE(runs[0].start - started, schedule.firstRunDelay);
  // Each start is compared with the end of the run before it. A schedule counted from start to
  // start would leave the gap short by the 50 ms task and fail here.
  for (size_t i = 1; i < runs.size(); ++i)
    EXPECT_GE(runs[i].start - runs[i - 1].end, schedule.runInterval) << "run " << i;
}

TEST(UpdateWorker, StopBeforeTheFirstRunReturnsAtOnce)
{
  std::atomic<int> runs{0};
  std::atomic<int> cancels{0};
  auto worker = std::make_unique<UpdateWorker>(); // the real schedule: 4 to 10 s before the first run
  worker->Start([&] { ++runs; }, [&] { ++cancels; });
  std::this_thread::sleep_for(50ms);
  const auto before = Clock::now();
  // The second Stop and the destructor's own shut-down must both be harmless, and the cancel
  // callback must still have run just once after all three.
  worker->Stop();
  worker->Stop();
  worker.reset();
  // One second is well under the shortest first wait of 4 s, so passing shows that the wait was
  // interrupted and not sat out.
  EXPECT_LT(Clock::now() - before, 1s);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(cancels, 1);
}

TEST(UpdateWorker, ATaskThatThrowsDoesNotEndTheSchedule)
{
  std::atomic<int> runs{0};
  UpdateWorker worker({0ms, 0ms, 20ms, 5ms});
  worker.Start(
      [&]
      {
        // Run 1 throws a standard exception, run 2 a plain int that a handler for std::exception
        // would miss, run 3 a standard exception again. Reaching three runs proves that the
        // schedule survived both kinds.
        if (++runs % 2)
          throw std::runtime_error("feed exploded");
        throw 42;
      });
  EXPECT_TRUE(Eventually([&] { return runs >= 3; }));
}

// A plug-in's shut-down while its worker waits for a server that never answers.
TEST(UpdateWorker, StopDuringARequestCancelsIt)
{
  TempFolder folder;
  ScopedEnv noOverride(kFeedUrlVariable, std::nullopt);
  TestServer server([](const std::string&) { return Reply{"", Reply::Pace::kSilent}; });
  auto check = std::make_shared<UpdateCheck>(
      UpdateCheckConfig{"skelvane", "0.12.11", folder.Path(), server.Url("/updates.json"), {}, {}, {}});
  // Observes the check without owning it, so the test can tell when the last shared owner is gone.
  const std::weak_ptr<UpdateCheck> watch = check;
  auto worker = std::make_unique<UpdateWorker>(UpdateSchedule{0ms, 0ms, 600s, 5s});
  StartUpdateTask(*worker, check);
  // Waits until the server has seen the request; stopping earlier would test an idle worker
  // instead of one blocked in a request.
  ASSERT_TRUE(Eventually([&] { return server.Requests().size() == 1; }));
  check.reset(); // the plug-in lets go of its share first
  const auto before = Clock::now();
  worker->Stop();
  EXPECT_LT(Clock::now() - before, 2s); // the request alone may wait 8 s per phase
  EXPECT_FALSE(watch.expired());        // the task's share lives as long as the worker
  worker.reset();
  EXPECT_TRUE(watch.expired());
}
} // namespace

namespace
{
// Only a test's own feed on 127.0.0.1 lets the environment shorten the first wait.
TEST(UpdateSchedule, TheFirstWaitChangesOnlyBesideALoopbackFeed)
{
  struct Case
  {
    std::optional<std::string> feed, delay;
    std::optional<long long> expectedMs; // nullopt: the users' schedule
  } cases[] = {
    {std::nullopt, std::nullopt, std::nullopt},
    {std::nullopt, "200", std::nullopt},
    {"https://127.0.0.1/updates.json", "200", std::nullopt},
    {"http://127.0.0.10/updates.json", "200", std::nullopt},
    {"http://127.0.0.1.example/updates.json", "200", std::nullopt},
    {"http://127.0.0.1:8080/updates.json", std::nullopt, std::nullopt},
    {"http://127.0.0.1:8080/updates.json", "200", 200},
    {"http://127.0.0.1/updates.json", "0", 0},
    {"http://127.0.0.1/updates.json", "10000", 10000},
    {"http://127.0.0.1/updates.json", "10001", std::nullopt},
    {"http://127.0.0.1/updates.json", "-5", std::nullopt},
    {"http://127.0.0.1/updates.json", "2s", std::nullopt},
    {"http://127.0.0.1/updates.json", "", std::nullopt},
    {"http://127.0.0.1/updates.json", "99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases)
  {
    ScopedEnv feed(kFeedUrlVariable, c.feed);
    ScopedEnv delay(kFirstRunDelayVariable, c.delay);
    const UpdateSchedule schedule = ScheduleFromEnvironment();
    SCOPED_TRACE(c.feed.value_or("(unset)") + " " + c.delay.value_or("(unset)"));
    EXPECT_EQ(schedule.firstRunDelay.count(), c.expectedMs.value_or(kFirstRunDelay.count()));
    // Tests whether a value is present, not whether it is nonzero: the row with delay "0" also
    // expects zero jitter. An accepted delay drops the jitter, so the first run comes at a
    // predictable time.
    EXPECT_EQ(schedule.firstRunJitter.count(), c.expectedMs ? 0 : kFirstRunJitter.count());
    EXPECT_EQ(schedule.runInterval, kRunInterval);
    EXPECT_EQ(schedule.wakeInterval, kWakeInterval);
  }
}
} // namespace
