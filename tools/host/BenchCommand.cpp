/*
 * Measures how long the plug-in takes per frame when run as fast as possible. It pins the process
 * if asked, prepares a session, lets one untimed warm-up pass go by, then times equal runs over a
 * looping test signal and reports the median and the best. The read position carries over from one
 * run to the next, so the signal continues across them.
 */
#include "Commands.h"
#include "Session.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <vector>

namespace host {
namespace {

constexpr int kDefaultBlock = 64;
constexpr double kDefaultSeconds = 10.0;
constexpr double kWarmUpSeconds = 1.0;
constexpr int kRuns = 5;

// Processes `frames` frames of the looping signal from `position`; returns the seconds it took, or a
// negative number when a process call failed.
double TimeRun(Session& session, const Audio& signal, size_t& position, size_t frames, int block) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (size_t done = 0; done < frames;) {
    if (position + static_cast<size_t>(block) > signal.frames()) position = 0;
    // The last block may be shorter: 100 frames in blocks of 64 go as 64 and 36.
    const int n = static_cast<int>(std::min<size_t>(block, frames - done));
    // The call stands before "&& ok" so that it is still made after a failure, while one failure
    // marks the whole run. The null output skips the copy in processBlock and keeps it out of the
    // timing.
    ok = session.processBlock(signal, nullptr, position, n) && ok;
    position += static_cast<size_t>(n);
    done += static_cast<size_t>(n);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok ? seconds : -1.0;
}

// Process id 0 means the calling thread. RunBench calls this before the plug-in is loaded, so
// threads started later inherit the same core.
bool PinTo(int cpu, std::string& error) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) == 0) return true;
  error = "cannot run on core " + std::to_string(cpu) + ": " + std::strerror(errno);
  return false;
}

}  // namespace

int RunBench(const Options& o) {
  std::string error;
  if (o.cpu >= 0 && !PinTo(o.cpu, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  Session session;
  const int block = o.block > 0 ? o.block : kDefaultBlock;
  const Steinberg::int32 size = o.sampleSize.value_or(Steinberg::Vst::kSample32);
  if (!session.open(o.bundle, error) || !session.resolveSettings(o.sets, error) ||
      !session.prepare(2, o.rate, block, size, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  const Audio signal = GenerateTestSignal(o.rate, 4.0);
  const double seconds = o.seconds > 0 ? o.seconds : kDefaultSeconds;
  // With the defaults at 48000 Hz this is 10 * 48000 / 5 = 96000 frames per run. The minimum of 1
  // keeps the division per frame below from dividing by zero.
  const auto runFrames = std::max<size_t>(1, static_cast<size_t>(seconds * o.rate / kRuns));
  session.queueSettings();
  size_t position = 0;
  std::vector<double> nsPerFrame;
  // The warm-up also takes the first process call, where the queued settings are due, out of the
  // timed runs.
  bool ok = TimeRun(session, signal, position, static_cast<size_t>(kWarmUpSeconds * o.rate), block) >= 0;
  for (int r = 0; r < kRuns && ok; ++r) {
    const double took = TimeRun(session, signal, position, runFrames, block);
    ok = took >= 0;
    // A failed run stores a negative figure, but the loop then ends and the function returns
    // before the list is used.
    nsPerFrame.push_back(took * 1e9 / static_cast<double>(runFrames));
  }
  if (!ok) {
    std::fprintf(stderr, "skelvane-host: %s: a process call failed\n", session.name().c_str());
    return 1;
  }
  std::sort(nsPerFrame.begin(), nsPerFrame.end());
  // After sorting, index 5 / 2 = 2 is the middle of five; an even run count would have no single
  // middle value.
  const double median = nsPerFrame[kRuns / 2];
  std::printf("%s: %s, %.0f Hz, %d-frame blocks, %d channels, %d runs of %.2f s%s\n", session.name().c_str(),
              SampleSizeText(size).c_str(), o.rate, block, session.outputChannels(), kRuns, seconds / kRuns,
              o.cpu >= 0 ? (", on core " + std::to_string(o.cpu)).c_str() : "");
  // The factor is seconds of audio per second of computing: at 100 ns per frame and 48000 Hz, 1e9
  // / (100 * 48000) is about 208.
  std::printf("ns per frame: median %.1f, best %.1f; real-time factor %.0f\n", median, nsPerFrame.front(),
              1e9 / (median * o.rate));
  return 0;
}

}  // namespace host
