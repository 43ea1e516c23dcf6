#include "OutputGuard.h"

#include "AudioPath.h"
#include "Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace skelvane
{
void OutputGuard::Size(int channels, int frames)
{
  if (channels == maxChannels && frames == maxFrames)
    return;
  // Allocate first: when that fails the guard keeps its old shape and buffer.
  std::vector<double> resized(static_cast<size_t>(channels) * static_cast<size_t>(frames), 0.);
  buffer.swap(resized);
  maxChannels = channels;
  maxFrames = frames;
  capturedChannels = 0;
  capturedFrames = 0;
}

SKELVANE_AUDIO_PATH void OutputGuard::Capture(double* const* inputs, int nInputs, int nFrames)
{
  capturedChannels = 0;
  capturedFrames = nFrames;
  if (!enabled || nFrames > maxFrames || !inputs)
    return;
  const int count = std::clamp(nInputs, 0, maxChannels);
  capturedChannels = count;
  for (int c = 0; c < count; ++c)
    std::copy(inputs[c], inputs[c] + nFrames, buffer.data() + static_cast<size_t>(c) * maxFrames);
}

void OutputGuard::Restore(double** outputs, int nOutputs, int nFrames) const
{
  const bool usable = capturedChannels > 0 && nFrames == capturedFrames;
  for (int i = 0; i < nOutputs; ++i)
  {
    double* out = outputs[i];
    if (!usable)
    {
      std::fill(out, out + nFrames, 0.);
      continue;
    }
    const int source = i < capturedChannels ? i : 0;
    const double* in = buffer.data() + static_cast<size_t>(source) * maxFrames;
    for (int k = 0; k < nFrames; ++k)
      out[k] = std::fabs(in[k]) <= kFloatRangeLimit ? in[k] : 0.;
  }
}

bool OutputGuardEnabledFromEnvironment()
{
  const char* value = std::getenv("HOLLOWMERE_OUTPUT_GUARD");
  return !(value && std::strcmp(value, "off") == 0);
}

SKELVANE_AUDIO_PATH bool OutputIsFinite(double* const* outputs, int nChans, int nFrames)
{
  // Runs of 16 samples, two at a time, are checked as a whole (without a branch per sample); the scan
  // stops after the run that holds the first bad sample. !(|x| <= limit) also holds for NaN.
  constexpr int kRun = 16;
  for (int c = 0; c < nChans; ++c)
  {
    const double* out = outputs[c];
    int k = 0;
    for (; k + kRun <= nFrames; k += kRun)
    {
      LaneBits<Lanes2> bad{};
      for (int j = 0; j < kRun; j += 2)
        bad |= ~(Abs(Load<Lanes2>(out + k + j)) <= kFloatRangeLimit);
      if (Any<Lanes2>(bad))
        return false;
    }
    for (; k < nFrames; ++k)
      if (!(std::fabs(out[k]) <= kFloatRangeLimit))
        return false;
  }
  return true;
}

void PassThroughChannels(double* const*, int nInputs, double** outputs, int nOutputs, int nFrames)
{
  if (nFrames <= 0 || nOutputs <= 0 || nInputs > 0)
    return;
  for (int c = 0; c < nOutputs; ++c)
    std::fill(outputs[c], outputs[c] + nFrames, 0.);
}
} // namespace skelvane
