/*
 * Plays the two kinds of host from which the plug-in learns about its track. ReaperTrack hands out
 * plain functions by name; they read static fields that a test sets before a tick, and those
 * values stay until Reset. ChannelContext carries its values in the object and answers queries by
 * key, failing for what it was built without. Neither counts references, so the test owns both.
 */
#pragma once
// What hosts tell the plug-in about its track, as tests set it: REAPER's extension with one track, and
// the VST3 channel context.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "HostExtensions.h"
#include "SkelvaneIdle.h"
#include "Utf16.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"

namespace skelvane_test
{
// REAPER's extension with one track: its name (set as is, up to the whole 512-byte buffer), number and
// I_CUSTOMCOLOR (0x01BBGGRR with a custom colour); ColorFromNative may be left out of its API.
class ReaperTrack : public Steinberg::IReaperHostApplication
{
public:
  // The fields are static because GetString and GetValue are handed out as bare function pointers
  // and get no ReaperTrack to read from.
  static inline std::string sName;
  static inline bool sNameOk = true;
  static inline double sNumber = 3.;
  static inline double sColor = 0.;
  static inline bool sOfferColorFromNative = true;
  // Puts back every field, so that a test does not start with what an earlier one left.
  static void Reset(std::string name = "")
  {
    sName = std::move(name);
    sNameOk = true;
    sNumber = 3.;
    sColor = 0.;
    sOfferColorFromNative = true;
  }
  static bool GetString(skelvane::MediaTrack*, const char* attribute, char* buffer, bool set)
  {
    // Just reading the name succeeds; with sNameOk false that fails too and the buffer stays
    // untouched.
    if (set || std::string(attribute) != "P_NAME" || !sNameOk)
      return false;
    // The NUL is copied while it fits: a 6-byte name copies 7 bytes, a 512-byte name fills the
    // buffer and leaves it unterminated. No size is passed, so the caller's buffer must hold
    // kReaperNameBufferSize bytes.
    std::memcpy(buffer, sName.data(),
                std::min<size_t>(sName.size() + 1, skelvane::kReaperNameBufferSize)); // no NUL beyond
    return true;
  }
  static double GetValue(skelvane::MediaTrack*, const char* attribute)
  {
    const std::string a = attribute;
    return a == "IP_TRACKNUMBER" ? sNumber : a == "I_CUSTOMCOLOR" ? sColor : 0.;
  }
  // The lowest byte is red: 0x3366CC gives r = 0xCC, g = 0x66 and b = 0x33. The flag 0x1000000
  // lies above the three masks and has no effect.
  static void ColorFromNative(int color, int* r, int* g, int* b)
  {
    *r = color & 0xFF;
    *g = (color >> 8) & 0xFF;
    *b = (color >> 16) & 0xFF;
  }
  // The pointers lose their types here, so a caller must cast each one back to the exact signature
  // of the function behind the name.
  void* PLUGIN_API getReaperApi(Steinberg::CStringA name) override
  {
    const std::string n = name;
    if (n == "GetSetMediaTrackInfo_String")
      return reinterpret_cast<void*>(&GetString);
    if (n == "GetMediaTrackInfo_Value")
      return reinterpret_cast<void*>(&GetValue);
    if (n == "ColorFromNative" && sOfferColorFromNative)
      return reinterpret_cast<void*>(&ColorFromNative);
    return nullptr;
  }
  // The object serves as its own track handle, which works because the functions above never look
  // at the track they are given.
  void* PLUGIN_API getReaperParent(Steinberg::uint32 w) override { return w == 1 ? this : nullptr; }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    using Steinberg::FUnknownPrivate::iidEqual;
    if (iidEqual(iid, Steinberg::IReaperHostApplication::iid) || iidEqual(iid, Steinberg::FUnknown::iid))
    {
      *obj = this;
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  // With no count kept, the object must outlive the plug-in's use of it.
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The VST3 channel context with a name and an index, or with only a colour.
class ChannelContext : public Steinberg::Vst::IAttributeList
{
public:
  ChannelContext(std::string name, Steinberg::int64 index) : mName(std::move(name)), mIndex(index) {}
  // Leaves the name and the index empty, so queries for them fail.
  explicit ChannelContext(Steinberg::int64 color) : mColor(color) {}
  Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override
  {
    namespace keys = Steinberg::Vst::ChannelContext;
    // Refers to the member without copying it; kNone gives unknown keys an empty optional to refer
    // to.
    const std::optional<Steinberg::int64>& held = std::string(id) == keys::kChannelIndexKey   ? mIndex
                                                  : std::string(id) == keys::kChannelColorKey ? mColor
                                                                                              : kNone;
    if (!held)
      return Steinberg::kResultFalse;
    value = *held;
    return Steinberg::kResultTrue;
  }
  Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                          Steinberg::uint32 sizeInBytes) override
  {
    if (!mName || std::string(id) != Steinberg::Vst::ChannelContext::kChannelNameKey)
      return Steinberg::kResultFalse;
    // The size arrives in bytes and is passed on in UTF-16 units: 256 bytes are 128 units.
    iplug::Utf8ToUtf16(mName->c_str(), string, static_cast<int>(sizeInBytes / sizeof(Steinberg::Vst::TChar)));
    return Steinberg::kResultTrue;
  }
  Steinberg::tresult PLUGIN_API setInt(AttrID, Steinberg::int64) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API setFloat(AttrID, double) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API getFloat(AttrID, double&) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API setString(AttrID, const Steinberg::Vst::TChar*) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API setBinary(AttrID, const void*, Steinberg::uint32) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getBinary(AttrID, const void*&, Steinberg::uint32&) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
  {
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
  static inline const std::optional<Steinberg::int64> kNone;
  // Empty means that the host gives no name at all; a name without characters is still returned
  // with success.
  std::optional<std::string> mName;
  std::optional<Steinberg::int64> mIndex, mColor;
};
} // namespace skelvane_test
