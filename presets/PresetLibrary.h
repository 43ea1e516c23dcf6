#pragma once
// The user preset library: preset files directly in one folder per user, read afresh on every request.
// A preset's identity is the name stored in its file; its file name only follows from that name.
#include <filesystem>
#include <string>
#include <vector>

#include "PresetFile.h"

namespace skelvane
{
// Bytes of the file stem that a name may fill (a device-name "-" comes on top).
inline constexpr size_t kMaxPresetStemBytes = 80;
// Suffixes "-1" to "-999" are tried after the plain file name.
inline constexpr int kMaxPresetSuffix = 999;

// <per-user data folder>/Skelvane/Presets; neither created nor examined. Empty when no per-user data
// folder is known, so that nothing is read from or written to the host's current folder.
std::filesystem::path PresetFolder();

// The file that a name maps to: bytes that no file name may hold become "-", the stem is cut to
// kMaxPresetStemBytes on a character boundary and trimmed of spaces and dots, defaultStem stands in for
// nothing, and a Windows device name gets a "-". The file always lies directly in folder. Pure.
std::filesystem::path PresetFilePath(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& extension, const std::string& defaultStem);

// The file that a save of name writes: the file of the listed preset of that name (ListedPresetFile),
// whatever the file is called, so that a save never adds a second preset of one name; else the plain file
// name, or the first "-N" suffix, that is free. Never a file that holds another preset: empty when all
// candidates do. Reads the folder, changes nothing; throws what listing the folder throws.
std::filesystem::path PresetSaveTarget(const PresetFormat& format, const std::filesystem::path& folder,
                                       const std::string& name);

// The file of the first preset in the folder's list (ReadPresetFolder) whose name, made one line as the
// file writer writes it, is name made one line; empty when the list holds no such preset. Throws what
// listing the folder throws.
std::filesystem::path ListedPresetFile(const PresetFormat& format, const std::filesystem::path& folder,
                                       const std::string& name);

// Every readable preset file directly in folder, sorted by name byte for byte; unreadable files are
// skipped. Throws what listing the folder throws.
std::vector<PresetRecord> ReadPresetFolder(const PresetFormat& format, const std::filesystem::path& folder);

// [ui-thread] ReadPresetFolder of PresetFolder; empty when anything on the way throws.
std::vector<PresetRecord> ListUserPresets();

// [ui-thread] The names of ListUserPresets in list order, duplicates included.
std::vector<std::string> UserPresetNames();
} // namespace skelvane
