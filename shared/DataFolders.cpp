/*
 * Finds the per-user data folder from the environment, with the user database as fallback, and
 * builds the shared folder's path from a given base.
 */
#include "DataFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace hollowmere
{
namespace
{
bool IsAbsolute(const char* text) { return text && text[0] == '/'; }

std::string HomeFromUserDatabase()
{
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, hence the fixed size.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing entry is reported as success with found null. pw_dir points into buffer, so it is
  // copied before returning.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return {};
  return IsAbsolute(found->pw_dir) ? std::string(found->pw_dir) : std::string();
}
} // namespace

std::string UserDataFolder()
{
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(dataHome))
    return dataHome;
  const char* home = std::getenv("HOME");
  std::string base = IsAbsolute(home) ? std::string(home) : HomeFromUserDatabase();
  return base.empty() ? std::string() : base + "/.local/share";
}

std::filesystem::path MakerDataFolder(const std::string& base)
{
  std::filesystem::path folder(base);
  if (!folder.is_absolute())
    return {};
  return folder / "Hollowmere" / kMakerSharedSubfolder;
}
} // namespace hollowmere
