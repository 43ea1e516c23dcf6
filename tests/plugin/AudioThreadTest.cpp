// Nothing on the audio thread allocates, locks or calls the system, at any setting. The built bundle
// runs on a processing thread of its own while this binary counts, on that thread only, every heap call
// (malloc and its family are replaced here, which covers operator new in any library) and every mutex or
// rwlock acquisition. A second test runs the first under strace and looks for any system call that the
// processing thread made between its two markers.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "HostSupport.h"

extern "C"
{
  void* __libc_malloc(size_t);
  void* __libc_calloc(size_t, size_t);
  void* __libc_realloc(void*, size_t);
  void* __libc_memalign(size_t, size_t);
  void* __libc_valloc(size_t);
  void* __libc_pvalloc(size_t);
  void __libc_free(void*);
}

namespace
{
thread_local bool tWatched = false; // set on the processing thread while it drives the plug-in
std::atomic<int> gHeapCalls{0};
std::atomic<int> gLocks{0};

void NoteHeapCall()
{
  if (tWatched)
    gHeapCalls.fetch_add(1, std::memory_order_relaxed);
}
// Counts the call and hands it to the C library's own function of that name (looked up once; no
// function-local static, whose guard may itself lock).
template <class Lock> int NoteLock(std::atomic<int (*)(Lock*)>& next, const char* name, Lock* lock)
{
  auto call = next.load(std::memory_order_acquire);
  if (!call)
  {
    call = reinterpret_cast<int (*)(Lock*)>(dlsym(RTLD_NEXT, name));
    next.store(call, std::memory_order_release);
  }
  if (tWatched)
    gLocks.fetch_add(1, std::memory_order_relaxed);
  return call(lock);
}
std::atomic<int (*)(pthread_mutex_t*)> gMutexLock, gMutexTrylock;
std::atomic<int (*)(pthread_rwlock_t*)> gRdlock, gWrlock, gTryRdlock, gTryWrlock;
} // namespace

extern "C"
{
  [[gnu::visibility("default")]] void* malloc(size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_malloc(size);
  }
  [[gnu::visibility("default")]] void* calloc(size_t count, size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_calloc(count, size);
  }
  [[gnu::visibility("default")]] void* realloc(void* p, size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_realloc(p, size);
  }
  [[gnu::visibility("default")]] void* reallocarray(void* p, size_t count, size_t size) noexcept
  {
    NoteHeapCall();
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
    {
      errno = ENOMEM;
      return nullptr;
    }
    return __libc_realloc(p, bytes);
  }
  [[gnu::visibility("default")]] void free(void* p) noexcept
  {
    if (p)
      NoteHeapCall();
    __libc_free(p);
  }
  [[gnu::visibility("default")]] void* memalign(size_t alignment, size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_memalign(alignment, size);
  }
  [[gnu::visibility("default")]] void* aligned_alloc(size_t alignment, size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_memalign(alignment, size);
  }
  [[gnu::visibility("default")]] int posix_memalign(void** out, size_t alignment, size_t size) noexcept
  {
    NoteHeapCall();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
      return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p)
      return ENOMEM;
    *out = p;
    return 0;
  }
  [[gnu::visibility("default")]] void* valloc(size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_valloc(size);
  }
  [[gnu::visibility("default")]] void* pvalloc(size_t size) noexcept
  {
    NoteHeapCall();
    return __libc_pvalloc(size);
  }

  [[gnu::visibility("default")]] int pthread_mutex_lock(pthread_mutex_t* m) noexcept
  {
    return NoteLock(gMutexLock, "pthread_mutex_lock", m);
  }
  [[gnu::visibility("default")]] int pthread_mutex_trylock(pthread_mutex_t* m) noexcept
  {
    return NoteLock(gMutexTrylock, "pthread_mutex_trylock", m);
  }
  [[gnu::visibility("default")]] int pthread_rwlock_rdlock(pthread_rwlock_t* l) noexcept
  {
    return NoteLock(gRdlock, "pthread_rwlock_rdlock", l);
  }
  [[gnu::visibility("default")]] int pthread_rwlock_wrlock(pthread_rwlock_t* l) noexcept
  {
    return NoteLock(gWrlock, "pthread_rwlock_wrlock", l);
  }
  [[gnu::visibility("default")]] int pthread_rwlock_tryrdlock(pthread_rwlock_t* l) noexcept
  {
    return NoteLock(gTryRdlock, "pthread_rwlock_tryrdlock", l);
  }
  [[gnu::visibility("default")]] int pthread_rwlock_trywrlock(pthread_rwlock_t* l) noexcept
  {
    return NoteLock(gTryWrlock, "pthread_rwlock_trywrlock", l);
  }
}

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Written around the watched part of the processing thread, for the strace run to find it.
void Marker(const std::string& text)
{
  [[maybe_unused]] const ssize_t ignored = write(-1, text.data(), text.size());
}

// Runs `work` on a new thread, watched and between markers; returns the heap calls and locks it made.
template <class Work> std::pair<int, int> Watched(const std::string& label, Work work)
{
  gHeapCalls = 0;
  gLocks = 0;
  std::thread thread(
      [&]
      {
        Marker("begin " + label);
        tWatched = true;
        work();
        tWatched = false;
        Marker("end " + label);
      });
  thread.join();
  return {gHeapCalls.load(), gLocks.load()};
}

constexpr int kMaxBlock = 512;
constexpr int kBlocks = 120;
constexpr int kBlockFrames[] = {64, 200, 1, 37, kMaxBlock}; // the host's blocks, in turn
constexpr int kNanBlock = 100;                              // a NaN on the left input: the guard trips
constexpr int kTransportStop = 105;                         // setProcessing(false) then (true)

struct Change
{
  int block; // carried at offset 0 of this host block
  const char* title;
  const char* text;
};

struct Scenario
{
  const char* name;
  std::vector<Change> changes;
};

const Scenario kScenarios[] = {
    {"defaults", {}},
    {"both slots compressing", {{0, "Drive", "12"}, {0, "Peak Reduction", "5"}}},
    {"RA-DE with every colour stage",
     {{0, "Left Model", "RA-DE"},
      {0, "RA-DE Ratio", "Nuke"},
      {0, "RA-DE Drive", "8"},
      {0, "RA-DE Distortion", "on"},
      {0, "RA-DE Saturation", "on"},
      {0, "RA-DE Warmth", "on"},
      {0, "Peak Reduction", "5"}}},
    {"order and model swaps in progress",
     {{0, "Drive", "12"},
      {0, "Peak Reduction", "5"},
      {40, "Order", "ZI-3R > DI-76"},
      {46, "Order", "DI-76 > ZI-3R"},
      {48, "Left Model", "RA-DE"},
      {52, "Order", "ZI-3R > DI-76"}}},
    {"bypass fades",
     {{0, "Drive", "12"},
      {0, "Peak Reduction", "5"},
      {20, "Bypass", "on"},
      {24, "Bypass", "off"},
      {40, "Left Bypass", "on"},
      {44, "ZI-3R Bypass", "on"},
      {60, "Left Bypass", "off"},
      {60, "ZI-3R Bypass", "off"},
      {80, "Host Bypass", "on"},
      {90, "Host Bypass", "off"}}},
    {"limiter, fixed gain, mix moves, gains at the ends",
     {{0, "ZI-3R Mode", "Limit"},
      {0, "Auto Gain", "off"},
      {0, "Mix", "50"},
      {0, "Input", "18"},
      {0, "Output", "-24"},
      {0, "Ratio", "All"},
      {0, "Drive", "36"},
      {0, "Peak Reduction", "10"},
      {50, "Mix", "0"},
      {70, "Mix", "100"}}},
};

std::string Label(const Scenario& s, int32 sampleSize)
{
  return std::string(s.name) + (sampleSize == kSample64 ? ", 64-bit" : ", 32-bit");
}

// Loud and quiet bursts of a 220 Hz tone, a different phase per channel.
std::vector<double> Signal(int channel)
{
  std::vector<double> v(static_cast<size_t>(kMaxBlock) * kBlocks);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = ((i / 2400) % 2 ? 0.05 : 0.9) *
           std::sin(2 * std::numbers::pi * 220. * static_cast<double>(i) / 48000. + channel);
  return v;
}

struct ResolvedChange
{
  int block;
  ParamID id;
  ParamValue value;
};

class AudioThread : public HostTest
{
protected:
  std::vector<ResolvedChange> Resolve(const Scenario& s)
  {
    std::vector<ResolvedChange> out;
    for (const Change& c : s.changes)
    {
      const auto value = P().valueFromText(Id(c.title), c.text);
      EXPECT_TRUE(value.has_value()) << c.title << " = " << c.text;
      out.push_back({c.block, Id(c.title), value.value_or(0.)});
    }
    return out;
  }

  // [processing thread] The host's loop: changes, input, process; false when a call failed.
  bool Drive(const std::vector<ResolvedChange>& changes, const std::vector<double> (&in)[2],
             const std::vector<double>& withNan)
  {
    bool ok = true;
    for (int b = 0, at = 0; b < kBlocks; ++b)
    {
      const int frames = kBlockFrames[b % std::size(kBlockFrames)];
      for (const ResolvedChange& c : changes)
        if (c.block == b)
          ok = P().inputChanges().add(c.id, 0, c.value) && ok;
      if (b == kTransportStop)
        ok = P().setProcessing(false) == kResultOk && P().setProcessing(true) == kResultOk && ok;
      P().buffers().setInput(0, 0, (b == kNanBlock ? withNan : in[0]).data() + at, frames);
      P().buffers().setInput(0, 1, in[1].data() + at, frames);
      ok = P().process(frames) == kResultOk && ok;
      at += frames;
    }
    return ok;
  }

  void Run(const Scenario& s, int32 sampleSize)
  {
    SCOPED_TRACE(Label(s, sampleSize));
    Start(sampleSize, kMaxBlock);
    const std::vector<ResolvedChange> changes = Resolve(s);
    const std::vector<double> in[2] = {Signal(0), Signal(1)};
    std::vector<double> withNan = in[0];
    for (size_t i = 0; i < withNan.size(); i += 97)
      withNan[i] = std::nan("");
    bool ok = false;
    const auto [heapCalls, locks] = Watched(Label(s, sampleSize), [&] { ok = Drive(changes, in, withNan); });
    EXPECT_TRUE(ok) << "a host call failed";
    EXPECT_EQ(heapCalls, 0) << "heap calls on the processing thread";
    EXPECT_EQ(locks, 0) << "locks taken on the processing thread";
    std::map<ParamID, ParamValue> last;
    for (const ResolvedChange& c : changes)
      last[c.id] = c.value;
    for (const auto& [id, value] : last)
      EXPECT_DOUBLE_EQ(P().normalized(id), value) << "parameter " << id << " reached the plug-in";
    P().setProcessing(false);
    P().setActive(false);
  }
};

// The counting reaches every library: the dynamic linker binds the bundle's heap and lock calls to the
// ones of this binary, and the C++ library's operator new ends in them too.
TEST(AudioThreadWatch, SeesHeapCallsAndLocksFromAnyLibrary)
{
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "malloc"), reinterpret_cast<void*>(&malloc));
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "free"), reinterpret_cast<void*>(&free));
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"), reinterpret_cast<void*>(&pthread_mutex_lock));
  std::mutex mutex;
  const auto [heapCalls, locks] = Watched("control",
                                          [&]
                                          {
                                            void* volatile p = ::operator new(8);
                                            ::operator delete(p);
                                            std::lock_guard lock(mutex);
                                            syscall(SYS_getppid); // the strace run must find this one
                                          });
  EXPECT_EQ(heapCalls, 2); // new and delete
  EXPECT_EQ(locks, 1);
}

TEST_F(AudioThread, NoHeapCallOrLockAtAnySetting)
{
  for (const int32 size : {kSample32, kSample64})
    for (const Scenario& s : kScenarios)
    {
      Run(s, size);
      mLoaded.plugin = CreatePlugin(*mLoaded.module); // a fresh instance for the next one
      ASSERT_NE(mLoaded.plugin, nullptr);
    }
}

// The strace log, by thread: the lines that each watched window's thread wrote between its markers.
std::map<std::string, std::vector<std::string>> CallsInWindows(const std::filesystem::path& log)
{
  std::map<std::string, std::vector<std::string>> windows;
  std::map<long, std::string> open; // thread → label of its open window
  std::map<long, bool> resumePending;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
  {
    char* rest = nullptr;
    const long tid = std::strtol(line.c_str(), &rest, 10);
    if (rest == line.c_str())
      continue; // not a thread's line
    std::string call = rest;
    call.erase(0, call.find_first_not_of(' '));
    if (const size_t at = call.find("write(-1, \"begin "); at == 0)
    {
      const size_t from = at + 17;
      open[tid] = call.substr(from, call.find('"', from) - from);
      windows[open[tid]];
      resumePending[tid] = call.find("<unfinished ...>") != std::string::npos;
    }
    else if (open.count(tid) && call.starts_with("write(-1, \"end "))
      open.erase(tid);
    else if (open.count(tid) && resumePending[tid] && call.starts_with("<... write resumed>"))
      resumePending[tid] = false;
    else if (open.count(tid))
      windows[open[tid]].push_back(call);
  }
  return windows;
}

int Spawn(const std::vector<std::string>& args, const std::filesystem::path& output)
{
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AudioThreadSystemCalls, NoneBetweenTheMarkers)
{
  TempDataHome home;
  const std::filesystem::path log = home.Path() / "strace.log", output = home.Path() / "output.txt";
  if (Spawn({"strace", "-f", "-o", "/dev/null", "true"}, output) != 0)
    GTEST_SKIP() << "strace is not installed or may not trace here";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const int status = Spawn({"strace", "-f", "-qq", "-s", "256", "-o", log.string(), self,
                            "--gtest_filter=AudioThreadWatch.*:AudioThread.*"},
                           output);
  std::ifstream text(output);
  EXPECT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(text), {});

  const auto windows = CallsInWindows(log);
  ASSERT_EQ(windows.count("control"), 1u); // its heap call may map memory as well
  // strace splits a call that another thread interrupts into "getppid( <unfinished ...>" and
  // "<... getppid resumed>", so the name is looked for anywhere in the line.
  std::string control;
  for (const std::string& call : windows.at("control"))
    control += "\n  " + call;
  EXPECT_NE(control.find("getppid"), std::string::npos) << "control:" << control;
  for (const int32 size : {kSample32, kSample64})
    for (const Scenario& s : kScenarios)
    {
      const std::string label = Label(s, size);
      ASSERT_EQ(windows.count(label), 1u) << label;
      std::string calls;
      for (const std::string& call : windows.at(label))
        calls += "\n  " + call;
      EXPECT_TRUE(windows.at(label).empty()) << label << ":" << calls;
    }
}
} // namespace
