/*
 * Turns a preset into text and back, and moves that text to and from disk. Reading normalises line
 * ends, checks the first line against the format's header, then lets each later line fill the
 * record. Writing builds the text first, asks the library for the target file and replaces it
 * atomically. Both directions report expected failures through the error text, and the format
 * passed in supplies header and extension.
 */
#include "PresetFile.h"

#include <optional>
#include <sstream>

#include "Base64.h"
#include "FileUtils.h"
#include "OneLineText.h"
#include "PresetLibrary.h"

namespace skelvane
{
void CapPresetName(std::string& name)
{
  if (name.size() <= kMaxPresetNameBytes)
    return;
  size_t cut = kMaxPresetNameBytes;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a lead byte.
  // With a three-byte character at 319 to 321, byte 320 is a continuation and the name ends up 319
  // bytes long.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
  name.resize(cut);
}

namespace
{
void DropTrailingCr(std::string& line)
{
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
}

void NotAPreset(const PresetFormat& format, const std::string& sourceName, std::string& error)
{
  error = std::string("not an ") + format.productName + " preset: " + sourceName;
}

// One line after the header: "name=" and "state=" lines fill out, everything else is ignored.
void TakeLine(std::string& line, PresetRecord& out, bool& hasState)
{
  DropTrailingCr(line);
  const size_t equals = line.find('=');
  if (equals == std::string::npos)
    return;
  const std::string_view key(line.data(), equals);
  std::string value = line.substr(equals + 1);
  if (key == "name")
  {
    CapPresetName(value);
    out.name = std::move(value);
  }
  else if (key == "state")
  {
    // Each state line replaces the previous result, so an undecodable or empty last one discards a
    // good earlier one.
    hasState = hollowmere::DecodeBase64(value, out.state) && !out.state.empty();
    if (!hasState)
      out.state.clear();
  }
}

// A regular file of at most kMaxPresetFileBytes (never a folder or a FIFO, which could block) with every
// CR LF pair turned into LF; a lone CR stays. A larger file is refused after reading past the bound only.
bool ReadWithLfEnds(const std::filesystem::path& file, std::string& text)
{
  // ReadSmallFile applies its own limit; this ties the limit promised for presets to it.
  static_assert(kMaxPresetFileBytes == hollowmere::kSmallFileLimit);
  const std::optional<std::string> raw = hollowmere::ReadSmallFile(file);
  if (!raw)
    return false;
  text.clear();
  text.reserve(raw->size());
  // Only a CR directly before an LF is skipped: CR CR LF becomes CR LF.
  for (size_t i = 0; i < raw->size(); ++i)
    if (!((*raw)[i] == '\r' && i + 1 < raw->size() && (*raw)[i + 1] == '\n'))
      text.push_back((*raw)[i]);
  return true;
}

std::string PresetFileText(const PresetFormat& format, const std::string& name,
                           const std::vector<uint8_t>& state)
{
  return std::string(format.header) + "\nname=" + hollowmere::OneLineText(name) +
         "\nstate=" + hollowmere::EncodeBase64(state) + "\n";
}
} // namespace

bool ParsePresetText(const PresetFormat& format, std::istream& in, PresetRecord& out, std::string& error,
                     const std::string& sourceName)
{
  std::string line;
  if (!in || !std::getline(in, line))
  {
    NotAPreset(format, sourceName, error);
    return false;
  }
  DropTrailingCr(line);
  if (line != format.header)
  {
    NotAPreset(format, sourceName, error);
    return false;
  }
  out = PresetRecord{};
  bool hasState = false;
  while (std::getline(in, line))
    TakeLine(line, out, hasState);
  if (!hasState)
    error = "the preset has no readable state: " + sourceName;
  return hasState;
}

bool ReadPresetFile(const PresetFormat& format, const std::filesystem::path& file, PresetRecord& out,
                    std::string& error)
{
  std::string text;
  std::istringstream in;
  // A failed read becomes a failed stream, so ParsePresetText produces the one not-a-preset error
  // for both cases.
  if (ReadWithLfEnds(file, text))
    in.str(std::move(text));
  else
    in.setstate(std::ios::failbit);
  if (!ParsePresetText(format, in, out, error, file.filename().string()))
    return false;
  // Covers a missing name line as well as an empty one.
  if (out.name.empty())
    out.name = file.stem().string();
  out.path = file;
  return true;
}

bool WritePresetFile(const PresetFormat& format, const std::filesystem::path& folder, const std::string& name,
                     const std::vector<uint8_t>& state, std::string& error)
{
  const std::string text = PresetFileText(format, name, state);
  const std::filesystem::path target = PresetSaveTarget(format, folder, name);
  if (target.empty())
  {
    error = "every file name for the preset is taken by another preset: " + name;
    return false;
  }
  return hollowmere::WriteFileAtomic(target, text, error);
}
} // namespace skelvane
