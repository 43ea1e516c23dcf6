#include "UpdateWorker.h"

#include <random>

#include "UpdateCheck.h"

namespace hollowmere::updates
{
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
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  if (!mThread.joinable())
    return;
  if (mCancel)
    mCancel();
  mThread.join();
}

bool UpdateWorker::WaitForStop(std::chrono::milliseconds timeout)
{
  std::unique_lock lock(mMutex);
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
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> jitter(0, mSchedule.firstRunJitter.count());
  if (WaitForStop(mSchedule.firstRunDelay + std::chrono::milliseconds(jitter(random))))
    return;
  using Clock = std::chrono::steady_clock;
  auto lastRunEnd = Clock::now() - mSchedule.runInterval; // the first pass runs at once
  for (;;)
  {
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
