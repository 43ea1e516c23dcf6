#include "FileUtils.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace hollowmere
{
namespace fs = std::filesystem;

namespace
{
constexpr const char* kAtomicInfix = ".partial-";

uint32_t RandomNumber()
{
  try
  {
    std::random_device device;
    return device();
  }
  catch (const std::exception&)
  {
    // No entropy source: the exclusive create below still keeps writers apart.
    static std::atomic<uint32_t> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return uint32_t(ticks) ^ (uint32_t(getpid()) << 16) ^ counter++;
  }
}

// Creates a fresh sibling of target named target's name + infix + a random number, exclusively, so that
// no two writers ever share it. Returns the descriptor, or -1.
int CreateTemporary(const fs::path& target, const char* infix, fs::path& temporary)
{
  for (int attempt = 0; attempt < 16; ++attempt)
  {
    temporary = target;
    temporary += infix + std::to_string(RandomNumber());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

bool WriteAll(int fd, const std::string& contents)
{
  size_t done = 0;
  while (done < contents.size())
  {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

// Makes a finished rename durable; the new contents are in place whatever this gives.
void SyncFolder(const fs::path& folder)
{
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
  {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes contents into a fresh temporary beside target, flushes it to disk, closes it and renames it
// over target. Every step is checked; on failure the temporary is deleted and target is untouched.
bool ReplaceFile(const fs::path& target, const std::string& contents, const char* infix)
{
  if (!target.is_absolute() || !target.has_filename())
    return false;
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  fs::path temporary;
  const int fd = CreateTemporary(target, infix, temporary);
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), target.c_str()) == 0)
  {
    SyncFolder(target.parent_path());
    return true;
  }
  ::unlink(temporary.c_str());
  return false;
}

// A random number as CreateTemporary writes it: 1 to 10 decimal digits.
bool IsRandomNumberText(std::string_view text)
{
  return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsOlderThan(const struct timespec& written, std::chrono::seconds age)
{
  struct timespec now
  {
  };
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto writtenAt = std::chrono::seconds(written.tv_sec) + std::chrono::nanoseconds(written.tv_nsec);
  const auto nowAt = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  return nowAt - writtenAt > age;
}

// Deletes the temporaries of target's own pattern (its name, infix, a random number) that are regular
// files last written more than kStaleTemporaryAge ago: left by a writer that was stopped before its
// rename. A fresh one may belong to a writer at work, and nothing else in the folder is touched.
void RemoveStaleTemporaries(const fs::path& target, const char* infix)
{
  const std::string prefix = target.filename().string() + infix;
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec))
  {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || !IsRandomNumberText(std::string_view(name).substr(prefix.size())))
      continue;
    struct stat info
    {
    };
    if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        IsOlderThan(info.st_mtim, kStaleTemporaryAge))
      ::unlink(it->path().c_str());
  }
}

// Reads at most limit + 1 bytes, so that a larger file is recognised without reading it whole.
bool ReadUpTo(int fd, size_t limit, std::string& data)
{
  data.resize(limit + 1);
  size_t done = 0;
  while (done < data.size())
  {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0)
      break;
    done += size_t(n);
  }
  data.resize(done);
  return true;
}
} // namespace

bool WriteFileAtomic(const fs::path& target, const std::string& contents, std::string& error)
{
  const bool written = ReplaceFile(target, contents, kAtomicInfix);
  if (target.is_absolute() && target.has_filename())
    RemoveStaleTemporaries(target, kAtomicInfix);
  if (written)
    return true;
  error = "could not write " + target.string();
  return false;
}

bool WriteSharedFileAtomic(const fs::path& target, const std::string& contents)
{
  return ReplaceFile(target, contents, ".tmp-");
}

std::optional<std::string> ReadSmallFile(const fs::path& file)
{
  if (!file.is_absolute())
    return std::nullopt;
  // Non-blocking, so that opening a FIFO cannot wait for a writer; only regular files are read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return std::nullopt;
  struct stat info
  {
  };
  std::string data;
  const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadUpTo(fd, kSmallFileLimit, data);
  ::close(fd);
  if (!ok || data.size() > kSmallFileLimit)
    return std::nullopt;
  return data;
}

bool RemoveFile(const fs::path& file, std::string& error)
{
  if (file.is_absolute() && ::unlink(file.c_str()) == 0)
    return true;
  error = "could not delete " + file.filename().string();
  return false;
}

std::vector<fs::path> ListFilesWithExtension(const fs::path& folder, const std::string& extension)
{
  std::vector<fs::path> files;
  std::error_code ec;
  if (!folder.is_absolute() || !fs::is_directory(folder, ec))
    return files;
  const fs::path wanted(extension);
  for (fs::directory_iterator it(folder, ec), end; it != end; ++it)
  {
    std::error_code statusError;
    if (fs::is_regular_file(it->path(), statusError) && it->path().extension() == wanted)
      files.push_back(it->path());
  }
  return files;
}
} // namespace hollowmere
