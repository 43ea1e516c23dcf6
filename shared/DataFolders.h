#pragma once
// Where the maker's plug-ins keep their data.
#include <filesystem>
#include <string>

namespace hollowmere
{
// The folder below "Hollowmere" that all the maker's plug-ins share (update cache, opt-out marker).
constexpr const char* kMakerSharedSubfolder = "Shared";

// The per-user data folder as UTF-8 text: $XDG_DATA_HOME when it is absolute, else $HOME/.local/share
// (the home folder from the user database when $HOME is not absolute); empty when neither is known.
std::string UserDataFolder();

// base / "Hollowmere" / kMakerSharedSubfolder; nothing on disk is read or created. An empty or relative
// base gives an empty path, which the file helpers refuse.
std::filesystem::path MakerDataFolder(const std::string& base);
} // namespace hollowmere
