#pragma once
// The presets the plug-in carries inside itself, as preset file texts (see PresetFile.h), parsed with
// the source name kFactoryPresetSource. Their states are version-1 saved states.
#include <string>
#include <vector>

#include "PresetFile.h"

namespace skelvane
{
inline constexpr const char* kFactoryPresetSource = "factory preset";

// Null-terminated.
extern const char* const kFactoryPresetTexts[];

// The records of kFactoryPresetTexts that parse and have a name, sorted by name; their paths are empty.
std::vector<PresetRecord> BuildFactoryPresets();
// [any thread] BuildFactoryPresets, built once on the first call and kept until the process ends.
const std::vector<PresetRecord>& FactoryPresets();
// The names of FactoryPresets in order.
std::vector<std::string> FactoryPresetNames();
} // namespace skelvane
