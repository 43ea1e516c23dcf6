#pragma once
// The SDK's view of one framework parameter: info, text and value conversions go through the IParam,
// which holds the value that the processor and the controller share.
#include "IParam.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace iplug
{
class IPlugVST3Parameter : public Steinberg::Vst::Parameter
{
public:
  // extraFlags is or-ed into the info's flags (for example kIsBypass).
  IPlugVST3Parameter(IParam& param, Steinberg::Vst::ParamID id, Steinberg::int32 extraFlags = 0);

  bool setNormalized(Steinberg::Vst::ParamValue v) override;
  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  OBJ_METHODS(IPlugVST3Parameter, Steinberg::Vst::Parameter)

private:
  IParam& mParam;
};

// A display text or a number as the parameter's plain value; false when the text is neither.
bool ParseParamText(const IParam& param, const char* text, double& plain);
} // namespace iplug
