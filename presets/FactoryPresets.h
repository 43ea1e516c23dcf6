#pragma once
// The presets the plug-in carries inside itself, as preset file texts (see PresetFile.h), parsed with
// the source name kFactoryPresetSource. Their states are version-1 saved states.

namespace skelvane
{
inline constexpr const char* kFactoryPresetSource = "factory preset";

// Null-terminated.
extern const char* const kFactoryPresetTexts[];
} // namespace skelvane
