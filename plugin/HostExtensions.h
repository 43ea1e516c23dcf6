#pragma once
// Interfaces that some hosts offer beside VST3's own, declared from their published IDs and call forms.
#include "pluginterfaces/base/funknown.h"

namespace Steinberg
{
// PreSonus: the host asks the plug-in for its current gain reduction.
class IGainReductionInfo : public FUnknown
{
public:
  // Current gain reduction in dB, 0 or negative. [any thread]
  virtual double PLUGIN_API getGainReductionValueInDb() = 0;
  static const FUID iid;
};
DECLARE_CLASS_IID(IGainReductionInfo, 0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198)

// REAPER: the host's extension API.
class IReaperHostApplication : public FUnknown
{
public:
  // With 1: the track that holds this instance, or null.
  virtual void* PLUGIN_API getReaperParent(uint32 w) = 0;
  // A function of REAPER's API by name, or null.
  virtual void* PLUGIN_API getReaperApi(CStringA funcname) = 0;
  static const FUID iid;
};
DECLARE_CLASS_IID(IReaperHostApplication, 0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C)
} // namespace Steinberg

namespace skelvane
{
struct MediaTrack;
using GetSetMediaTrackInfo_StringFunc = bool (*)(MediaTrack* track, const char* attribute, char* buffer,
                                                 bool set);
using GetMediaTrackInfo_ValueFunc = double (*)(MediaTrack* track, const char* attribute);
using ColorFromNativeFunc = void (*)(int color, int* red, int* green, int* blue);
} // namespace skelvane
