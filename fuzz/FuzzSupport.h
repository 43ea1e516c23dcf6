#pragma once
// What the fuzz targets share: a private data folder for the whole run, and checks that end the run
// with a message (libFuzzer then keeps the input).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DataFolders.h"

namespace fuzz
{
[[noreturn]] inline void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what)
{
  if (!ok)
    Fail(what);
}

// XDG_DATA_HOME points at a new temporary folder with the update check's opt-out marker; the folder is
// removed when the process ends. No target touches the user's home or the network.
inline const std::filesystem::path& DataHome()
{
  static const std::filesystem::path path = []
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "skelvane-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    unsetenv("HOLLOWMERE_UPDATES_URL");
    const auto maker = hollowmere::MakerDataFolder(pattern);
    std::filesystem::create_directories(maker);
    std::ofstream(maker / "updates-off").put('\n');
    std::atexit([] { std::error_code ec; std::filesystem::remove_all(DataHome(), ec); });
    return std::filesystem::path(pattern);
  }();
  return path;
}

} // namespace fuzz
