// One host block met cold: bundles loaded through the project's host library, 32-bit stereo at 48 kHz
// in 64-frame blocks of the tool's drum signal, with some MB written before each block so that every
// process call finds the plug-in's code and data out of the caches near the core, as a real-time
// host's audio thread does when it wakes for a block. The bundles take their blocks in turn, so that
// the machine's changes of pace fall on all of them alike. Only the process call is timed. Prints
// each bundle's mean and median per block, cold and (a second pass: runs of blocks in turn, without the
// writes) warm.
//
// Usage: bench_plugin_cold [BUNDLE...] (default: this tree's bundle, then ZamCompX2 where installed).
// Environment: COLD_BLOCKS (blocks per bundle and pass, default 20000), COLD_EVICT_MB (MB written before
// each cold block, default 8: beyond the core's own caches; 64 goes beyond the shared one too),
// COLD_SET_<n> ("Title=text;..." settings of the n-th bundle, from 1). The data folder is a temporary one
// with the update check off.

#include "Session.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double kRate = 48000.;
constexpr int kBlock = 64;

// Writes every cache line of a buffer larger than the caches near the core (the second-level cache
// holds the first-level instruction cache's lines, so code goes too).
class CacheEvictor
{
public:
  explicit CacheEvictor(size_t bytes) : mBytes(bytes) {}
  void Run()
  {
    ++mRound;
    for (size_t i = 0; i < mBytes.size(); i += 64)
      mBytes[i] = mRound;
    asm volatile("" ::: "memory");
  }

private:
  std::vector<unsigned char> mBytes;
  unsigned char mRound = 0;
};

struct Player
{
  std::string bundle;
  host::Session session;
  size_t from = 0;
  std::vector<double> cold, warm;
};

std::vector<std::string> Split(const std::string& text, char by)
{
  std::vector<std::string> parts;
  std::stringstream list(text);
  for (std::string p; std::getline(list, p, by);)
    if (!p.empty())
      parts.push_back(p);
  return parts;
}

bool Open(Player& p, int index, std::string& error)
{
  const char* sets = std::getenv(("COLD_SET_" + std::to_string(index + 1)).c_str());
  return p.session.open(p.bundle, error) && p.session.resolveSettings(Split(sets ? sets : "", ';'), error) &&
         p.session.prepare(2, kRate, kBlock, Steinberg::Vst::kSample32, error);
}

// One block of the signal through the player; its process call's time in ns.
double Block(Player& p, const host::Audio& signal, CacheEvictor* evictor)
{
  vsthost::ProcessBuffers& buffers = p.session.plugin().buffers();
  for (int ch = 0; ch < 2; ++ch)
    buffers.setInput(0, ch, signal.channels[static_cast<size_t>(ch)].data() + p.from, kBlock);
  p.from = p.from + 2 * kBlock > signal.frames() ? 0 : p.from + kBlock;
  if (evictor)
    evictor->Run();
  const auto start = std::chrono::steady_clock::now();
  if (p.session.plugin().process(kBlock) != Steinberg::kResultOk)
  {
    std::fprintf(stderr, "bench_plugin_cold: %s: a process call failed\n", p.bundle.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double Mean(const std::vector<double>& v)
{
  return std::accumulate(v.begin(), v.end(), 0.) / static_cast<double>(v.size());
}
} // namespace

int main(int argc, char** argv)
{
  // Nothing reaches the network or the user's home.
  const auto data = std::filesystem::temp_directory_path() / ("cold-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(data / "Hollowmere" / "Shared");
  std::ofstream(data / "Hollowmere" / "Shared" / "updates-off");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("HOME", data.c_str(), 1);
  unsetenv("HOLLOWMERE_UPDATES_URL");

  std::vector<std::string> bundles(argv + 1, argv + argc);
  if (bundles.empty())
  {
    bundles.push_back(SKELVANE_BUNDLE);
    if (std::filesystem::exists("/usr/lib/vst3/ZamCompX2.vst3"))
      bundles.push_back("/usr/lib/vst3/ZamCompX2.vst3");
  }
  const char* blocksText = std::getenv("COLD_BLOCKS");
  const int blocks = blocksText ? std::max(1, std::atoi(blocksText)) : 20000;
  std::vector<std::unique_ptr<Player>> players;
  for (const std::string& b : bundles)
  {
    players.push_back(std::make_unique<Player>());
    players.back()->bundle = b;
    std::string error;
    if (!Open(*players.back(), static_cast<int>(players.size()) - 1, error))
    {
      std::fprintf(stderr, "bench_plugin_cold: %s\n", error.c_str());
      players.clear();
      std::filesystem::remove_all(data);
      return 1;
    }
    players.back()->session.queueSettings();
  }
  const host::Audio signal = host::GenerateTestSignal(kRate, 4.);
  const char* evictText = std::getenv("COLD_EVICT_MB");
  CacheEvictor evictor(static_cast<size_t>(evictText ? std::max(1, std::atoi(evictText)) : 8) << 20);
  for (int b = 0; b < 750; ++b) // a second of audio before anything is timed
    for (auto& p : players)
      Block(*p, signal, nullptr);
  for (int b = 0; b < blocks; ++b)
    for (auto& p : players)
      p->cold.push_back(Block(*p, signal, &evictor));
  // Warm: each bundle in turn takes a run of blocks, the first ones of a run untimed (they bring its
  // code and data back), as a host's hot loop over one plug-in.
  constexpr int kRun = 48, kRunWarmUp = 8;
  for (int b = 0; b < blocks; b += kRun - kRunWarmUp)
    for (auto& p : players)
      for (int i = 0; i < kRun; ++i)
      {
        const double ns = Block(*p, signal, nullptr);
        if (i >= kRunWarmUp)
          p->warm.push_back(ns);
      }
  std::printf("%d blocks of %d frames per bundle and pass, 32-bit stereo, 48 kHz\n", blocks, kBlock);
  for (auto& p : players)
    std::printf("cold mean %7.0f ns  median %7.0f ns   warm mean %7.0f ns  median %7.0f ns   %s\n",
                Mean(p->cold), Median(p->cold), Mean(p->warm), Median(p->warm), p->bundle.c_str());
  players.clear();
  std::filesystem::remove_all(data);
  return 0;
}
