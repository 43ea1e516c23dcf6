// The audio processor side of IPlugVST3: buses, set-up, parameter queues and block processing.
#include <algorithm>
#include <cmath>

#include "IPlugVST3.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{
namespace
{
// Compares exactly: -0.0 counts as silent, while a denormal or NaN sample does not.
IPLUG_AUDIO_PATH bool IsSilent(const double* x, int n)
{
  for (int i = 0; i < n; ++i)
    if (x[i] != 0.)
      return false;
  return true;
}

IPLUG_AUDIO_PATH bool IsSilent(const float* x, int n)
{
  for (int i = 0; i < n; ++i)
    if (x[i] != 0.f)
      return false;
  return true;
}
} // namespace

// Accepts one mono or stereo bus each way if LegalIO allows the pair; mono in with stereo out is
// tested as LegalIO(1, 2). Refused while active, since process reads the arrangements to count
// channels.
tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
  if (isActive() || numIns != 1 || numOuts != 1 || !inputs || !outputs)
    return kResultFalse;
  const SpeakerArrangement in = inputs[0];
  const SpeakerArrangement out = outputs[0];
  const bool known = (in == SpeakerArr::kMono || in == SpeakerArr::kStereo) &&
                     (out == SpeakerArr::kMono || out == SpeakerArr::kStereo);
  if (!known || !LegalIO(SpeakerArr::getChannelCount(in), SpeakerArr::getChannelCount(out)))
    return kResultFalse;
  return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup)
{
  // Written as a negated comparison so that NaN fails too. A block size of 0 passes;
  // SizeConversionBuffers raises it to 1 frame.
  if (!(setup.sampleRate > 0.) || !std::isfinite(setup.sampleRate) || setup.maxSamplesPerBlock < 0)
    return kResultFalse;
  return SingleComponentEffect::setupProcessing(setup);
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state)
{
  return Guard(
      [&]() -> tresult
      {
        if ((state != 0) == isActive())
          return kResultOk; // a repeated call never resets under a running block
        // In both directions this runs while the instance is marked inactive: before the flag is
        // set, and after it is cleared.
        const auto reset = [this]
        {
          SetSampleRateAndBlockSize(processSetup.sampleRate, processSetup.maxSamplesPerBlock);
          OnReset();
        };
        if (state)
        {
          // Activation comes last: a set-up that fails (memory) leaves the instance inactive.
          SizeConversionBuffers();
          reset();
          SingleComponentEffect::setActive(true);
        }
        else
        {
          SingleComponentEffect::setActive(false);
          reset();
        }
        return kResultOk;
      });
}

// Lays the channels end to end in one allocation per direction: 2 channels of 512 frames take 1024
// samples, and channel 1 starts at 512. The pointers are taken after assign, which may move the
// storage.
void IPlugVST3::SizeConversionBuffers()
{
  const int frames = std::max(1, static_cast<int>(processSetup.maxSamplesPerBlock));
  const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(mMaxChannels);
  mConvIn.assign(samples, 0.);
  mConvOut.assign(samples, 0.);
  mConvInPtrs.resize(static_cast<size_t>(mMaxChannels));
  mConvOutPtrs.resize(static_cast<size_t>(mMaxChannels));
  for (int c = 0; c < mMaxChannels; ++c)
  {
    mConvInPtrs[static_cast<size_t>(c)] = mConvIn.data() + static_cast<size_t>(c) * frames;
    mConvOutPtrs[static_cast<size_t>(c)] = mConvOut.data() + static_cast<size_t>(c) * frames;
  }
  // Process32 advances by this count, so it must be at least 1 there; 0 means the buffers were
  // never sized, and process refuses to run.
  mConvFrames = frames;
}

IPLUG_AUDIO_PATH void IPlugVST3::ApplyParameterChanges(IParameterChanges* changes)
{
  if (!changes)
    return;
  const int32 nQueues = changes->getParameterCount();
  for (int32 q = 0; q < nQueues; ++q)
  {
    IParamValueQueue* queue = changes->getParameterData(q);
    const int32 nPoints = queue ? queue->getPointCount() : 0;
    int32 offset = 0;
    ParamValue value = 0.;
    if (nPoints <= 0 || queue->getPoint(nPoints - 1, offset, value) != kResultOk)
      continue;
    if (!std::isfinite(value) || value < 0. || value > 1.)
      continue;
    const ParamID id = queue->getParameterId();
    if (id == GetBypassParamID())
    {
      mBypassParam.SetNormalized(value);
      SetBypassed(mBypassParam.Bool());
    }
    else if (IParam* param = id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr)
    {
      const int idx = static_cast<int>(id);
      param->SetNormalized(value);
      OnParamChange(idx, kHost, offset);
      QueueParamChangeForUI(idx);
    }
  }
}

// Counts the leading channels of the first bus that have a buffer, so an index below the result
// can be used unchecked. mMaxChannels is one of the limits because the conversion buffers hold no
// more channels. A stereo bus whose second pointer is null gives 1.
IPLUG_AUDIO_PATH int IPlugVST3::ConnectedChannels(const AudioBusBuffers* buffers, int32 numBuses,
                                                  AudioBus* bus, bool is64) const
{
  if (!buffers || numBuses < 1 || !bus || !bus->isActive())
    return 0;
  const int n = std::min<int>(
      {buffers[0].numChannels, SpeakerArr::getChannelCount(bus->getArrangement()), mMaxChannels});
  void** channels = is64 ? reinterpret_cast<void**>(buffers[0].channelBuffers64)
                         : reinterpret_cast<void**>(buffers[0].channelBuffers32);
  if (!channels)
    return 0;
  int connected = 0;
  while (connected < n && channels[connected])
    ++connected;
  return connected;
}

IPLUG_AUDIO_PATH tresult PLUGIN_API IPlugVST3::process(ProcessData& data)
{
  // Comes before the early returns, so a call with no samples, or one while inactive, still
  // delivers its parameter changes.
  ApplyParameterChanges(data.inputParameterChanges);
  if (data.numSamples <= 0 || (data.numInputs <= 0 && data.numOutputs <= 0))
    return kResultOk;
  if (!isActive() || mConvFrames == 0)
    return kNotInitialized;
  const bool is64 = data.symbolicSampleSize == kSample64;
  const int nIn = ConnectedChannels(data.inputs, data.numInputs, getAudioInput(0), is64);
  const int nOut = ConnectedChannels(data.outputs, data.numOutputs, getAudioOutput(0), is64);
  if (is64)
    Process64(data, nIn, nOut);
  else
    Process32(data, nIn, nOut);
  if (data.numOutputs > 0 && data.outputs)
  {
    // Bit c is set when output channel c holds nothing but zeros: with the left channel sounding
    // and the right silent, the flags are 2. The scan follows processing, so bypassed blocks are
    // covered too.
    uint64 silence = 0;
    for (int c = 0; c < nOut; ++c)
    {
      const bool silent = is64 ? IsSilent(data.outputs[0].channelBuffers64[c], data.numSamples)
                               : IsSilent(data.outputs[0].channelBuffers32[c], data.numSamples);
      if (silent)
        silence |= uint64(1) << c;
    }
    data.outputs[0].silenceFlags = silence;
  }
  return kResultOk;
}

void IPlugVST3::Process64(ProcessData& data, int nIn, int nOut)
{
  double** in = nIn > 0 ? data.inputs[0].channelBuffers64 : nullptr;
  double** out = nOut > 0 ? data.outputs[0].channelBuffers64 : nullptr;
  ProcessOrBypass(in, nIn, out, nOut, data.numSamples);
}

// Converts through the double buffers in slices of up to mConvFrames: 1200 samples with 512 frames
// run as 512, 512 and 176. A slice's inputs are copied before its outputs are written, so a
// channel may share one host buffer for both.
IPLUG_AUDIO_PATH void IPlugVST3::Process32(ProcessData& data, int nIn, int nOut)
{
  float** in = nIn > 0 ? data.inputs[0].channelBuffers32 : nullptr;
  float** out = nOut > 0 ? data.outputs[0].channelBuffers32 : nullptr;
  for (int start = 0; start < data.numSamples; start += mConvFrames)
  {
    const int n = std::min(mConvFrames, data.numSamples - start);
    for (int c = 0; c < nIn; ++c)
      std::copy(in[c] + start, in[c] + start + n, mConvInPtrs[static_cast<size_t>(c)]);
    ProcessOrBypass(nIn > 0 ? mConvInPtrs.data() : nullptr, nIn, nOut > 0 ? mConvOutPtrs.data() : nullptr,
                    nOut, n);
    for (int c = 0; c < nOut; ++c)
    {
      const double* src = mConvOutPtrs[static_cast<size_t>(c)];
      std::transform(src, src + n, out[c] + start, [](double v) { return static_cast<float>(v); });
    }
  }
}

// While bypassed, output c takes input min(c, nIn - 1): a mono input feeds both outputs of a
// stereo bus, and without inputs the outputs are cleared. Equal pointers mean the signal is
// already in place, so the copy is skipped.
IPLUG_AUDIO_PATH void IPlugVST3::ProcessOrBypass(double** inputs, int nIn, double** outputs, int nOut,
                                                 int nFrames)
{
  if (!GetBypassed())
  {
    ProcessBuffers(inputs, nIn, outputs, nOut, nFrames);
    return;
  }
  for (int c = 0; c < nOut; ++c)
  {
    if (nIn == 0)
      std::fill(outputs[c], outputs[c] + nFrames, 0.);
    else if (const double* src = inputs[std::min(c, nIn - 1)]; src != outputs[c])
      std::copy(src, src + nFrames, outputs[c]);
  }
}
} // namespace iplug
