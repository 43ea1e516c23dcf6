#include "FactoryPresets.h"

#include <algorithm>
#include <sstream>

namespace skelvane
{
// "Live vocals": theme "DAW color", editor 720 x 508, not modified; DI-76 (drive 2.787133690615592 dB,
// ratio "8", attack 5.038072334117695, release 5.913906021623529) into ZI-3R Comp (peak reduction
// 3.5446535837235746), RA-DE set to ratio "6", drive 5.291575532036199, attack 3.3142356611968604,
// release 5 with warmth on; auto gain on, mix 100 %, everything else at 0.
const char* const kFactoryPresetTexts[] = {
    "Skelvane preset 1\n"
    "name=Live vocals\n"
    "state=MVNWUwEAAAAFAAAA0AIAAPwBAAALAAAATGl2ZSB2b2NhbHMAAAAAFgAAAAAAAAAAAAAApDCWvwxMBkAAAAAAAADwP+qrF2/"
    "8JhRA"
    "TPbp+tanF0AAAAAAAAAAAITvjVZzWwxAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAADwPwAAAAAAAAAAAAAAAAAA"
    "8D8Zo7nGkioVQJ+egPyNgwpAAAAAAAAAFEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA8D8AAAAAAABZQAAAAAAAAAAAAAAAAA==\n",
    nullptr,
};

std::vector<PresetRecord> BuildFactoryPresets()
{
  std::vector<PresetRecord> records;
  for (const char* const* text = kFactoryPresetTexts; *text; ++text)
  {
    std::istringstream in(*text);
    PresetRecord record;
    std::string error;
    if (ParsePresetText(kPresetFormat, in, record, error, kFactoryPresetSource) && !record.name.empty())
      records.push_back(std::move(record));
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const PresetRecord& a, const PresetRecord& b) { return a.name < b.name; });
  return records;
}

const std::vector<PresetRecord>& FactoryPresets()
{
  static const std::vector<PresetRecord> presets = BuildFactoryPresets();
  return presets;
}

std::vector<std::string> FactoryPresetNames()
{
  std::vector<std::string> names;
  for (const PresetRecord& record : FactoryPresets())
    names.push_back(record.name);
  return names;
}
} // namespace skelvane
