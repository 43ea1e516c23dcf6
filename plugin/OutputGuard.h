#pragma once
// Keeps a copy of each block's input so that a block whose output is not finite (or beyond the
// single-precision range) can be replaced by its dry input.
#include <vector>

namespace skelvane
{
// The largest finite single-precision value, as a double.
inline constexpr double kFloatRangeLimit = 3.4028234663852886e38;

struct OutputGuard
{
  bool enabled = true;
  std::vector<double> buffer; // maxChannels x maxFrames; channel c starts at c * maxFrames
  int maxFrames = 0;
  int maxChannels = 0;
  int capturedChannels = 0;
  int capturedFrames = 0;

  // [setup] Resizes the buffer when the shape changes (and only then clears the captured counts).
  void Size(int channels, int frames);
  // [audio-thread]
  void Capture(double* const* inputs, int nInputs, int nFrames);
  void Restore(double** outputs, int nOutputs, int nFrames) const;
};

// Off only when HOLLOWMERE_OUTPUT_GUARD is exactly "off".
bool OutputGuardEnabledFromEnvironment();

// True when every sample of channels 0..nChans-1 lies within the single-precision range.
bool OutputIsFinite(double* const* outputs, int nChans, int nFrames);

// The output when input and output share no channel: silence.
void PassThroughChannels(double* const* inputs, int nInputs, double** outputs, int nOutputs, int nFrames);
} // namespace skelvane
