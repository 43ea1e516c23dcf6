#include "Commands.h"
#include "Session.h"

#include "vsthost/EditorSession.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace host {
namespace {

constexpr int kDefaultBlock = 64;
constexpr double kDefaultSeconds = 10.0;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Processes the looping signal block by block, each block no earlier than real time allows.
void PlayInRealTime(Session& session, const Audio& signal, double rate, int block, double seconds,
                    std::atomic<bool>& failed) {
  const auto start = std::chrono::steady_clock::now();
  const auto blocks = static_cast<long>(seconds * rate / block);
  size_t position = 0;
  for (long b = 0; b < blocks; ++b) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(b) * block / rate));
    if (position + static_cast<size_t>(block) > signal.frames()) position = 0;
    if (!session.processBlock(signal, nullptr, position, block)) failed = true;
    position += static_cast<size_t>(block);
  }
}

// The test signal, or the file given with --in (played at its own rate), looped.
std::optional<Audio> PlaySignal(const Options& o, int block, std::string& error) {
  if (o.in.empty()) return GenerateTestSignal(o.rate, 4.0);
  auto audio = ReadAudioFile(o.in, error);
  if (audio && audio->frames() < static_cast<size_t>(block)) {
    error = o.in + " is shorter than one block";
    return std::nullopt;
  }
  return audio;
}

}  // namespace

// Plays the test signal through the plug-in in real time on an audio thread of its own, with the
// editor open in a window (its run loop on this thread), and reports the process's CPU time.
int RunPlay(const Options& o) {
  std::string error;
  Session session;
  const int block = o.block > 0 ? o.block : kDefaultBlock;
  const std::optional<Audio> signal = PlaySignal(o, block, error);
  const double rate = signal ? signal->rate : o.rate;
  if (!signal || !session.open(o.bundle, error) || !session.resolveSettings(o.sets, error) ||
      !session.prepare(2, rate, block, o.sampleSize.value_or(Steinberg::Vst::kSample32), error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  session.queueSettings();
  session.plugin().carryOutputChanges(true);
  std::unique_ptr<vsthost::EditorSession> editor;
  if (o.editor) {
    editor = vsthost::EditorSession::Open(session.plugin().controller(), error);
    if (!editor) {
      std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
      return 1;
    }
    editor->runLoop().runFor(500);
  }
  const double seconds = o.seconds > 0 ? o.seconds : kDefaultSeconds;
  std::atomic<bool> failed{false};
  std::atomic<bool> done{false};
  const double cpuBefore = CpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::thread audio([&] {
    PlayInRealTime(session, *signal, rate, block, seconds, failed);
    done = true;
  });
  // The host's UI thread: the editor's run loop, and the processor's output parameter values handed to
  // the controller whenever the loop turns (the plug-in's own timers and events, or 100 ms at most).
  while (!done) {
    if (editor)
      editor->runLoop().runOnce(100);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.plugin().forwardOutputChanges();
  }
  audio.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = CpuSeconds() - cpuBefore;
  if (editor) editor->close();
  if (failed) {
    std::fprintf(stderr, "skelvane-host: %s: a process call failed\n", session.name().c_str());
    return 1;
  }
  std::printf("%s: %.1f s played in real time (%d-frame blocks, %.0f Hz)%s: process CPU %.2f s, %.2f %% of one core\n",
              session.name().c_str(), wall, block, rate, o.editor ? " with the editor open" : "", cpu,
              100.0 * cpu / wall);
  return 0;
}

}  // namespace host
