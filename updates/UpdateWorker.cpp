/*
 * Runs a task repeatedly on one thread that can be stopped during any of its waits. Start stores
 * the task and launches Run, which sleeps only in WaitForStop, so setting mStop and notifying
 * mWake ends either the first delay or a later pause. The mutex guards the stop flag, and is not
 * held while the task runs. StartUpdateTask ties this loop to an update check.
 */
#include "UpdateWorker.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "UpdateCheck.h"

namespace hollowmere::updates
{
namespace
{
// Uniform over 0 to limit inclusive; seeded from the clock when the system has no random device.
std::chrono::milliseconds DrawJitter(std::chrono::milliseconds limit)
{
  std::mt19937::result_type seed = 0;
  try
  {
    seed = std::random_device{}();
  }
  catch (const std::exception&)
  {
    seed = std::mt19937::result_type(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::mt19937 random(seed);
  // Both ends are included, so a limit of 0 gives exactly 0; a negative limit is not allowed.
  return std::chrono::milliseconds(std::uniform_int_distribution<long long>(0, limit.count())(random));
}
// Whole milliseconds from 0 to limit, nothing else.
std::optional<std::chrono::milliseconds> ParseMilliseconds(const char* text, std::chrono::milliseconds limit)
{
  // Six digits at most keep the value below 1000000, so the sum cannot overflow before the limit
  // is checked.
  if (!text || !*text || std::strlen(text) > 6)
    return std::nullopt;
  long long value = 0;
  for (const char* p = text; *p; ++p)
  {
    if (*p < '0' || *p > '9')
      return std::nullopt;
    value = value * 10 + (*p - '0');
  }
  if (value > limit.count())
    return std::nullopt;
  return std::chrono::milliseconds(value);
}
} // namespace

UpdateSchedule ScheduleFromEnvironment()
{
  UpdateSchedule schedule;
  const char* feed = std::getenv(kFeedUrlVariable);
  if (!feed || !IsLoopbackHttpUrl(feed))
    return schedule;
  if (const auto delay = ParseMilliseconds(std::getenv(kFirstRunDelayVariable), kFirstRunDelay + kFirstRunJitter))
  {
    schedule.firstRunDelay = *delay;
    // Without this the random part would still be added to the requested delay.
    schedule.firstRunJitter = std::chrono::milliseconds(0);
  }
  return schedule;
}

UpdateWorker::UpdateWorker(UpdateSchedule schedule) : mSchedule(schedule) {}

UpdateWorker::~UpdateWorker()
{
  Stop();
}

void UpdateWorker::Start(std::function<void()> task, std::function<void()> cancel)
{
  std::lock_guard lock(mMutex);
  if (mStop || mThread.joinable())
    return;
  mTask = std::move(task);
  mCancel = std::move(cancel);
  mThread = std::thread([this] { Run(); });
}

void UpdateWorker::Stop()
{
  {
    // Setting the flag under the mutex keeps the worker from missing the wake between testing
    // mStop and going to sleep. The lock is released before the join, because the worker needs it
    // to leave its wait.
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  // A second Stop, such as the destructor's after an explicit one, ends here.
  if (!mThread.joinable())
    return;
  if (mCancel)
    mCancel();
  mThread.join();
}

bool UpdateWorker::WaitForStop(std::chrono::milliseconds timeout)
{
  std::unique_lock lock(mMutex);
  // True means stop, at once if the flag is already set; false means the timeout passed. The
  // predicate absorbs spurious wakes.
  return mWake.wait_for(lock, timeout, [this] { return mStop; });
}

void UpdateWorker::RunTask() noexcept
{
  try
  {
    mTask();
  }
  catch (...)
  {
    // A failed run changes nothing; the next one comes on schedule.
  }
}

void UpdateWorker::Run()
{
  if (WaitForStop(mSchedule.firstRunDelay + DrawJitter(mSchedule.firstRunJitter)))
    return;
  using Clock = std::chrono::steady_clock;
  auto lastRunEnd = Clock::now() - mSchedule.runInterval; // the first pass runs at once
  for (;;)
  {
    // A run ending at 30 s makes the next due at 630 s, started at the first look from then on.
    if (Clock::now() - lastRunEnd >= mSchedule.runInterval)
    {
      RunTask();
      lastRunEnd = Clock::now();
    }
    if (WaitForStop(mSchedule.wakeInterval))
      return;
  }
}

void UpdateTask::operator()() const
{
  check->FetchIfDue();
  check->Refresh();
}

void StartUpdateTask(UpdateWorker& worker, const std::shared_ptr<UpdateCheck>& check)
{
  worker.Start(UpdateTask{check}, [check] { check->CancelRequests(); });
}
} // namespace hollowmere::updates
