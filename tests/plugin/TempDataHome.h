#pragma once
// A private data folder for a test: no test touches the user's home or the network.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "DataFolders.h"

// Points XDG_DATA_HOME at a new temporary folder (with the update check's opt-out marker) for the
// lifetime of the object, and removes the folder afterwards.
class TempDataHome
{
public:
  TempDataHome()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "skelvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    mOld = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", mPath.c_str(), 1);
    const auto maker = hollowmere::MakerDataFolder(mPath.string());
    std::filesystem::create_directories(maker);
    std::ofstream(maker / "updates-off").put('\n');
  }
  ~TempDataHome()
  {
    if (mOld)
      setenv("XDG_DATA_HOME", mOld->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
  std::optional<std::string> mOld;
};
