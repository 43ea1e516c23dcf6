#include "FileUtils.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace hollowmere
{
namespace fs = std::filesystem;

namespace
{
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
  if (ReplaceFile(target, contents, ".partial-"))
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
