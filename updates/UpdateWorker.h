#pragma once
// The background thread that each plug-in object owns: it runs its task a random 4 to 10 s after the
// start and again once 600 s have passed since the previous run ended, looking every 5 s. A stop sets
// the flag, cancels a run in progress through the cancel hook and joins, so it returns promptly.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hollowmere::updates
{
class UpdateCheck;

inline constexpr std::chrono::milliseconds kFirstRunDelay{4000};  // fixed part of the wait before the 1st run
inline constexpr std::chrono::milliseconds kFirstRunJitter{6000}; // uniform random part, 0 to this inclusive
inline constexpr std::chrono::milliseconds kRunInterval{600000};  // least time from a run's end to the next
inline constexpr std::chrono::milliseconds kWakeInterval{5000};   // longest wait between two clock looks

// The worker's timing; tests give shorter ones.
struct UpdateSchedule
{
  std::chrono::milliseconds firstRunDelay = kFirstRunDelay;
  std::chrono::milliseconds firstRunJitter = kFirstRunJitter;
  std::chrono::milliseconds runInterval = kRunInterval;
  std::chrono::milliseconds wakeInterval = kWakeInterval;
};

// The environment variable with which a test that serves the feed on 127.0.0.1 sets the wait before the
// first run, in milliseconds (0 to kFirstRunDelay + kFirstRunJitter).
inline constexpr const char* kFirstRunDelayVariable = "HOLLOWMERE_UPDATES_FIRST_RUN_MS";

// A plug-in object's schedule: the constants above. Only while HOLLOWMERE_UPDATES_URL points at an
// http address on 127.0.0.1 (a test's own feed) does a valid kFirstRunDelayVariable replace the wait
// before the first run (without jitter); anything else leaves the users' schedule.
UpdateSchedule ScheduleFromEnvironment();

class UpdateWorker
{
public:
  explicit UpdateWorker(UpdateSchedule schedule = {});
  ~UpdateWorker(); // Stop
  UpdateWorker(const UpdateWorker&) = delete;
  UpdateWorker& operator=(const UpdateWorker&) = delete;

  // [constructing thread] Stores the task and starts the thread; once only, never after a stop.
  // cancel (optional) is called by Stop, from the stopping thread, while the task may be running: it
  // must make a running task end soon. Whatever the task throws is caught and the schedule goes on.
  void Start(std::function<void()> task, std::function<void()> cancel = {});
  // [any thread but the worker's] Stops and joins; the task is not run again.
  void Stop();

private:
  void Run();
  bool WaitForStop(std::chrono::milliseconds timeout);
  void RunTask() noexcept;

  std::function<void()> mTask;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStop = false;
  std::thread mThread;
  std::function<void()> mCancel;
  UpdateSchedule mSchedule;
};

// The task for one update check: UpdateCheck::FetchIfDue, then UpdateCheck::Refresh. It holds its own
// share of the check, so the check lives until the worker has let the task go.
struct UpdateTask
{
  std::shared_ptr<UpdateCheck> check;
  void operator()() const;
};

// Starts worker on UpdateTask{check}, with the check's request cancel as the stop's cancel hook.
void StartUpdateTask(UpdateWorker& worker, const std::shared_ptr<UpdateCheck>& check);
} // namespace hollowmere::updates
