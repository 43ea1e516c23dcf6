#pragma once
// Preset files: a preset's name and state bytes in three LF-ended UTF-8 lines,
//   <header>
//   name=<name made one line: CR and LF written as spaces, other control characters left out>
//   state=<standard base64 of the state bytes>
// read leniently (CR LF ends, extra lines, other orders, repeated keys: the last one counts).
// The state bytes are not examined here; whether they are usable is decided when they are applied.
// [any thread] None of these keeps state; bad input is returned as an error text, never thrown.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace skelvane
{
// The constant texts of one product's preset files.
struct PresetFormat
{
  const char* extension;   // of every preset file
  const char* header;      // the exact first line
  const char* folderName;  // the product's folder below the per-user data folder
  const char* productName; // named in the not-a-preset message
};

inline constexpr PresetFormat kPresetFormat{".svpreset", "Skelvane preset 1", "Skelvane", "Skelvane"};

// Preset files longer than this are not presets; they are refused without being read whole.
inline constexpr size_t kMaxPresetFileBytes = 65536;
// Names longer than this (in bytes: the 80 characters that the save-as entry takes, at four bytes each)
// are cut on a character boundary where they are read.
inline constexpr size_t kMaxPresetNameBytes = 320;

// Cuts name to kMaxPresetNameBytes, dropping a character that straddles the limit whole.
void CapPresetName(std::string& name);

struct PresetRecord
{
  std::string name;           // UTF-8
  std::vector<uint8_t> state; // as decoded from the file
  std::filesystem::path path; // the file it was read from; empty for factory presets
};

// True when the text is a preset with a readable state: out then holds the last name given (possibly
// empty, capped by CapPresetName), the decoded state of the last state line, and an empty path. False
// with error set otherwise; once the header was accepted out has been reset and may be partly filled, so
// the caller drops it.
bool ParsePresetText(const PresetFormat& format, std::istream& in, PresetRecord& out, std::string& error,
                     const std::string& sourceName);

// Reads and parses a whole file of at most kMaxPresetFileBytes, CR LF pairs read as LF; anything that
// is no regular file of that size gives the not-a-preset error. On success out.name is never empty (the
// file's stem stands in for a missing name) and out.path is the file's path.
bool ReadPresetFile(const PresetFormat& format, const std::filesystem::path& file, PresetRecord& out,
                    std::string& error);

// Writes the preset atomically into folder, at the file that PresetSaveTarget chooses for name. On false
// error says why and any previous file there is unchanged. Throws what listing the folder throws (the
// target is looked up in the folder's list), having written nothing.
bool WritePresetFile(const PresetFormat& format, const std::filesystem::path& folder, const std::string& name,
                     const std::vector<uint8_t>& state, std::string& error);
} // namespace skelvane
