/*
 * Maps preset names to files in the user's folder and lists what that folder holds. A save first
 * looks for a listed preset of the same name, by reading and parsing the folder's files, and only
 * then tries file names derived from the name. Nothing is cached between calls, so each lookup
 * sees the folder as it is then. The lower functions pass on exceptions from listing; the user
 * list turns them into an empty result.
 */
#include "PresetLibrary.h"

#include <algorithm>
#include <string_view>

#include "DataFolders.h"
#include "FileUtils.h"
#include "OneLineText.h"

namespace skelvane
{
namespace
{
// Bytes from 0x80 up pass, which leaves multi-byte UTF-8 characters intact; the unsigned parameter
// keeps them from comparing as below 0x20.
bool IsForbiddenFileNameByte(unsigned char c)
{
  return c < 0x20 || std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos;
}

bool IsContinuationByte(unsigned char c)
{
  return c >= 0x80 && c <= 0xBF;
}

void CutAtCharacterBoundary(std::string& stem)
{
  if (stem.size() <= kMaxPresetStemBytes)
    return;
  size_t cut = kMaxPresetStemBytes;
  while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(stem[cut])))
    --cut;
  stem.resize(cut);
}

void TrimSpacesAndDots(std::string& stem)
{
  const size_t first = stem.find_first_not_of(" .");
  if (first == std::string::npos)
  {
    stem.clear();
    return;
  }
  stem = stem.substr(first, stem.find_last_not_of(" .") - first + 1);
}

// Takes a copy to upper-case it, ASCII letters only. "com1" matches; "COM0" and "COM10" do not.
bool IsDeviceName(std::string part)
{
  for (char& c : part)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  if (part == "CON" || part == "PRN" || part == "AUX" || part == "NUL")
    return true;
  return part.size() == 4 && (part.starts_with("COM") || part.starts_with("LPT")) && part[3] >= '1' &&
         part[3] <= '9';
}

bool IsFree(const std::filesystem::path& candidate)
{
  std::error_code ec;
  const auto type = std::filesystem::status(candidate, ec).type();
  return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none;
}
} // namespace

std::filesystem::path PresetFolder()
{
  const std::string base = hollowmere::UserDataFolder();
  if (base.empty())
    return {};
  return std::filesystem::path(base) / kPresetFormat.folderName / "Presets";
}

std::filesystem::path PresetFilePath(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& extension, const std::string& defaultStem)
{
  std::string stem = name;
  for (char& c : stem)
    if (IsForbiddenFileNameByte(static_cast<unsigned char>(c)))
      c = '-';
  // Cutting comes before trimming because the cut can leave a space or dot at the end. A name such
  // as "..." trims to nothing and takes defaultStem.
  CutAtCharacterBoundary(stem);
  TrimSpacesAndDots(stem);
  if (stem.empty())
    stem = defaultStem;
  // Only the part before the first dot is compared, ignoring case: "aux" becomes "aux-".
  if (IsDeviceName(stem.substr(0, stem.find('.'))))
    stem += '-';
  return folder / (stem + extension);
}

std::filesystem::path PresetSaveTarget(const PresetFormat& format, const std::filesystem::path& folder,
                                       const std::string& name)
{
  const std::filesystem::path base = PresetFilePath(folder, name, format.extension, "Preset");
  if (!folder.is_absolute())
    return base; // no per-user folder: nothing is looked at, and the write reports the failure
  // Looked up before any free name is sought, so saving an existing preset again overwrites its
  // own file instead of gaining a suffix.
  std::filesystem::path listed = ListedPresetFile(format, folder, name);
  if (!listed.empty())
    return listed;
  const std::string stem = base.stem().string();
  // Different names can share a file name: "A/B" and "A:B" both give "A-B", so the second one
  // saved goes to "A-B-1".
  for (int suffix = 0; suffix <= kMaxPresetSuffix; ++suffix)
  {
    const std::filesystem::path candidate =
        suffix == 0 ? base : folder / (stem + "-" + std::to_string(suffix) + format.extension);
    if (IsFree(candidate))
      return candidate;
  }
  return {};
}

std::filesystem::path ListedPresetFile(const PresetFormat& format, const std::filesystem::path& folder,
                                       const std::string& name)
{
  // The file stores the one-line form, so a name containing a line break would not match its own
  // saved preset without this.
  const std::string written = hollowmere::OneLineText(name);
  for (PresetRecord& record : ReadPresetFolder(format, folder))
    if (hollowmere::OneLineText(record.name) == written)
      return std::move(record.path);
  return {};
}

std::vector<PresetRecord> ReadPresetFolder(const PresetFormat& format, const std::filesystem::path& folder)
{
  std::vector<PresetRecord> records;
  for (const auto& file : hollowmere::ListFilesWithExtension(folder, format.extension))
  {
    PresetRecord record;
    std::string error;
    if (ReadPresetFile(format, file, record, error))
      records.push_back(std::move(record));
  }
  // Stable, so presets of equal name keep the order in which the folder listing gave them.
  std::stable_sort(records.begin(), records.end(),
                   [](const PresetRecord& a, const PresetRecord& b) { return a.name < b.name; });
  return records;
}

std::vector<PresetRecord> ListUserPresets()
{
  // The folder lookup is inside the try too, so its exceptions also end as an empty list.
  try
  {
    return ReadPresetFolder(kPresetFormat, PresetFolder());
  }
  catch (const std::exception&)
  {
    return {};
  }
}

std::vector<std::string> UserPresetNames()
{
  std::vector<std::string> names;
  for (auto& record : ListUserPresets())
    names.push_back(std::move(record.name));
  return names;
}
} // namespace skelvane
