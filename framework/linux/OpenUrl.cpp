/*
 * Checks an address and hands it to `xdg-open` as a child process, keeping the child's pid until
 * its exit status can be collected. Each successful start first reaps finished openers and then
 * records the new one; ReapUrlOpeners does the same reaping between starts. The pid list is
 * guarded by a mutex, and its size is mirrored in an atomic so that a caller with nothing to reap
 * skips the lock.
 */
#include "OpenUrl.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace iplug
{
namespace
{
constexpr size_t kMaxUrlLength = 2048;

std::mutex sChildrenMutex;
std::vector<pid_t> sChildren; // openers not yet reaped
std::atomic<size_t> sChildCount{0}; // sChildren's size, read without the lock by every frame

bool StartsWithHttps(std::string_view url)
{
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size())
    return false;
  for (size_t i = 0; i < kScheme.size(); ++i)
  {
    const char c = url[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kScheme[i])
      return false;
  }
  return true;
}

void ReapLocked()
{
  // waitpid gives 0 while the child runs, its pid once it has ended, and -1 on an error such as a
  // child already collected elsewhere; the last two both drop the entry.
  std::erase_if(sChildren, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  sChildCount.store(sChildren.size(), std::memory_order_relaxed);
}
} // namespace

bool IsOpenableUrl(std::string_view url)
{
  if (url.size() > kMaxUrlLength || !StartsWithHttps(url))
    return false;
  const std::string_view rest = url.substr(8);
  if (rest.empty() || rest.front() == '/' || rest.front() == ':' || rest.front() == '?' || rest.front() == '#')
    return false; // no host
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed
    // and count as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

bool OpenUrlWithXdgOpen(std::string_view url)
{
  if (!IsOpenableUrl(url))
    return false;
  std::string program = "xdg-open";
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0)
    return false;
  // The opener must not inherit the host's blocked or ignored signals, nor its session.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int result = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0)
    return false;
  std::lock_guard lock(sChildrenMutex);
  ReapLocked();
  sChildren.push_back(pid);
  sChildCount.store(sChildren.size(), std::memory_order_relaxed);
  return true;
}

void ReapUrlOpeners()
{
  if (sChildCount.load(std::memory_order_relaxed) == 0)
    return;
  std::lock_guard lock(sChildrenMutex);
  ReapLocked();
}
} // namespace iplug
