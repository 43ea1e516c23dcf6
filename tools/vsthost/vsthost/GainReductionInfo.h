// The gain-reduction query that some hosts make of a compressor, declared from its published id.
#pragma once

#include <pluginterfaces/base/funknown.h>

namespace vsthost {

class IGainReductionInfo : public Steinberg::FUnknown {
 public:
  virtual double PLUGIN_API getGainReductionValueInDb() = 0;
};

inline constexpr Steinberg::TUID IGainReductionInfo_iid =
    INLINE_UID(0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198);

}  // namespace vsthost
