#pragma once
// The shared update cache as another plug-in leaves it just after a check: 0.13.0 is out, and no request
// is due yet.
#include <filesystem>
#include <fstream>

#include "UnixTime.h"

// Switches the checks on in the maker's data folder and writes that cache there.
inline void WriteFreshUpdateCache(const std::filesystem::path& makerFolder)
{
  std::filesystem::remove(makerFolder / "updates-off");
  std::ofstream(makerFolder / "updates.json")
      << R"({"version":1,"checked_at":)" << hollowmere::NowUnixSeconds()
      << R"(,"feed":"{\"skelvane\":{\"version\":\"0.13.0\",\"page\":\"/skelvane\"}}"})"
      << "\n";
}
