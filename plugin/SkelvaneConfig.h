/*
 * Fixes the plug-in's identity and editor limits as constants and gathers them into the
 * configuration that the plug-in's constructor passes to the VST3 base. MakeConfig returns a new
 * object by value, so callers share no state. The parameter count and the editor sizes come from
 * the included headers and follow changes there.
 */
#pragma once
// Identity and configuration of the plug-in as hosts see it.
#include "EditorSize.h"
#include "IPlugBase.h"
#include "SkelvaneParams.h"

namespace skelvane
{
inline constexpr const char* kPluginName = "Skelvane";
inline constexpr const char* kMfrName = "Hollowmere";
inline constexpr const char* kVersionText = "0.12.11";
// The version text packed one byte per part: 0x00, 0x0C and 0x0B are 0, 12 and 11. Change both
// together.
inline constexpr int kVendorVersion = 0x000C0B;
inline constexpr int kUniqueID = 0x486D536B; // 'HmSk'
inline constexpr int kMfrID = 0x486D7265;    // 'Hmre'
inline constexpr const char* kMakerWebAddress = "";
inline constexpr int kEditorWidth = kDesignWidth;
inline constexpr int kEditorHeight = kDesignHeight;

inline iplug::Config MakeConfig()
{
  iplug::Config config;
  config.nParams = kNumParams;
  config.nPresets = 1;
  // Input-output pairs: mono to mono or stereo to stereo.
  config.channelIOStr = "1-1 2-2";
  config.pluginName = kPluginName;
  config.productName = kPluginName;
  config.mfrName = kMfrName;
  config.vendorVersion = kVendorVersion;
  config.uniqueID = kUniqueID;
  config.mfrID = kMfrID;
  config.latency = 0;
  config.plugDoesMidiIn = false;
  config.plugDoesMidiOut = false;
  config.plugDoesMPE = false;
  config.plugDoesChunks = true;
  config.plugType = iplug::kEffect;
  config.plugHasUI = true;
  config.plugWidth = kEditorWidth;
  config.plugHeight = kEditorHeight;
  config.plugMinWidth = kMinEditorWidth;
  config.plugMaxWidth = kMaxEditorWidth;
  config.plugMinHeight = kMinEditorHeight;
  config.plugMaxHeight = kMaxEditorHeight;
  config.plugHostResize = true;
  config.bundleID = "";
  config.appGroupID = "";
  return config;
}
} // namespace skelvane
