#pragma once
// The whole signal path: input gain, the two compressor slots in either order, auto make-up gain,
// dry/wet mix, output gain and the global bypass, every switch crossfaded over 20 ms and every
// continuous gain smoothed (10 ms; the make-up 50 ms). Two order chains with identical contents:
// chain A runs the left slot first, chain B the ZI-3R slot first. Only the chain of the current
// order runs, except during an order crossfade, which starts from a copy of the running chain.
//
// [audio-thread] ApplySettings, Process and Reset once per host block; Prepare while no block runs.
// Nothing allocates, locks or throws after construction. Allocate the engine on the heap: it holds
// eight model instances with their calibration copies.

#include "EngineLimits.h"
#include "EngineSettings.h"
#include "LinearRamp.h"
#include "OrderChain.h"
#include "ParamSmoother.h"

namespace skelvane
{
class CompressorEngine
{
public:
  CompressorEngine();

  // Coefficients, ramp step and every model for a sample rate; a rate that is not a positive finite
  // number keeps the previous one (48 kHz before any). Ends with Reset.
  void Prepare(double sampleRate);
  void ApplySettings(const EngineSettings& settings);
  // Channels 0 and 1 are processed; further channels are copied from input to output. Input and
  // output may be the same buffers.
  void Process(const double* const* inputs, double* const* outputs, int channelCount, int frameCount);
  // Clears every model state and the readouts; the next ApplySettings snaps ramps and smoothers.
  void Reset();

  // Readouts after Process: the left slot's and the ZI-3R slot's largest gain reduction over the
  // block (dB, 0 or more) and the make-up gain last computed (dB).
  double mGrLeftDb = 0.;
  double mGrHm3aDb = 0.;
  double mMakeupDb = 0.;
  // The engine's own check of each sub-block for output that is not finite.
  bool mGuardEnabled = true;

  const OrderChain& ChainA() const { return mChainA; }
  const OrderChain& ChainB() const { return mChainB; }
  double SampleRate() const { return mSampleRate; }
  double RampStep() const { return mRampStep; }
  double Smooth10Coef() const { return mSmooth10Coef; }
  double Smooth50Coef() const { return mSmooth50Coef; }
  const LinearRamp& OrderRamp() const { return mOrderRamp; }

private:
  struct Profiles;
  explicit CompressorEngine(const Profiles& profiles);

  // A smoother's value at each frame of a sub-block. A settled smoother's value is written only when
  // the array does not hold it already: while holdsSettled every frame holds settledValue.
  struct FrameGain
  {
    std::array<double, kSubBlock> values{};
    bool holdsSettled = false;
    double settledValue = 0.;
    const double* Follow(ParamSmoother& smoother, double coef, int frames);
  };
  struct FrameGains
  {
    FrameGain input, hm76Drive, hmDsDrive, output, mix, makeup;
  };
  struct Readings
  {
    double left = 0., hm3a = 0.;
  };

  double EstimateMakeupDb(const EngineSettings& s) const;
  void SnapAll();
  void ProcessSubBlock(const double* const* inputs, double* const* outputs, int n, int start, int frames);
  void SmoothGains(int frames);
  void ReadInput(const double* const* inputs, double* const* outputs, int n, int start, int frames,
                 const double** dry, double** work);
  Readings RunChains(double* const* work, int n, int frames);
  bool WriteOutput(double* const* outputs, const double* const* dry, const double* const* work, int n,
                   int start, int frames);
  static void RestoreDry(double* const* outputs, const double* const* dry, int n, int start, int frames);

  OrderChain mChainA;
  OrderChain mChainB;
  EngineSettings mLastSettings;
  LinearRamp mOrderRamp;              // 0 = chain A, 1 = chain B
  LinearRamp mBypassRamp{1., 1., 0.}; // 1 = processing
  ParamSmoother mInputSmoother;
  ParamSmoother mHm76DriveSmoother;
  ParamSmoother mHmDsDriveSmoother;
  ParamSmoother mOutputSmoother;
  ParamSmoother mMixSmoother;
  double mSampleRate = 48000.;
  double mRampStep = 0.;
  double mSmooth10Coef = 1.;
  double mSmooth50Coef = 1.;
  ParamSmoother mMakeupSmoother;
  bool mSnap = true;
  bool mWasBypassed = false;
  FrameGains mGains;
  SubBlockBuffers mDry{}; // the sub-block's input where the outputs share its memory
  SubBlockBuffers mWork{}; // the work signal where the outputs share memory with the inputs
  SubBlockBuffers mWorkAlt{};
};
} // namespace skelvane
