// Preset texts through the parser and through the file reader (which turns CR LF into LF first): both
// agree, and a parsed preset written as a file reads back with the same name and state.
#include <cstdint>
#include <sstream>
#include <string>

#include "FileUtils.h"
#include "FuzzSupport.h"
#include "OneLineText.h"
#include "PresetFile.h"

using namespace skelvane;

namespace
{
void CheckWriteAndReadBack(const std::filesystem::path& folder, const PresetRecord& parsed)
{
  std::string error;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (!WritePresetFile(kPresetFormat, folder, parsed.name, parsed.state, error))
    return; // a name that no file can carry is refused with an error, never written half
  const auto files = hollowmere::ListFilesWithExtension(folder, kPresetFormat.extension);
  fuzz::Check(files.size() == 1, "the written preset is the one file in the preset folder");
  for (const auto& file : files)
  {
    PresetRecord back;
    fuzz::Check(ReadPresetFile(kPresetFormat, file, back, error), "a written preset reads back");
    fuzz::Check(back.state == parsed.state, "a written preset keeps its state");
    // Written on one line; a name of nothing else than control characters is written empty (the stem
    // then stands in).
    const std::string written = hollowmere::OneLineText(parsed.name);
    fuzz::Check(written.empty() || back.name == written, "a written preset keeps its name");
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::filesystem::path folder = fuzz::DataHome() / "Presets";
  static const std::filesystem::path file = fuzz::DataHome() / "input.svpreset";
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::istringstream in(text);
  PresetRecord parsed;
  std::string error;
  const bool parsedOk = ParsePresetText(kPresetFormat, in, parsed, error, "input");
  fuzz::Check(parsedOk || !error.empty(), "a refused preset says why");

  std::string crLfAsLf;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      crLfAsLf += text[i];
  std::istringstream lfIn(crLfAsLf);
  PresetRecord lfParsed;
  const bool lfOk = ParsePresetText(kPresetFormat, lfIn, lfParsed, error, "input");

  fuzz::Check(hollowmere::WriteFileAtomic(file, text, error), "writing the input file");
  PresetRecord read;
  const bool readOk = ReadPresetFile(kPresetFormat, file, read, error);
  fuzz::Check(readOk == lfOk, "the file reader agrees with the parser on the text with LF ends");
  if (readOk)
  {
    fuzz::Check(read.state == lfParsed.state, "the file reader's state");
    fuzz::Check(read.name == (lfParsed.name.empty() ? file.stem().string() : lfParsed.name), "the file reader's name");
  }
  if (parsedOk)
    CheckWriteAndReadBack(folder, parsed);
  return 0;
}
