/*
 * Adds low-level harmonics to each channel in place: a squared, rectified high-passed copy and a
 * signed square of a twice low-passed copy are summed, stripped of DC, added to the dry input and
 * shaped by a peaking filter. Prepare must run before Process, since it derives the coefficients
 * from the sample rate, and filter memory then carries over from block to block.
 */
#include "Hm76Harmonics.h"

#include "OnePole.h"

#include <algorithm>

namespace skelvane_reference
{
void Hm76Harmonics::Prepare(double fs)
{
  mHighpassCoef = OnePoleCoef(mConfig.mHighpassHz, fs);
  mLowpassCoef = OnePoleCoef(mConfig.mLowpassHz, fs);
  mDcCoef = OnePoleCoef(kDcBlockerHz, fs);
  mOutputLowpassEnabled = mConfig.mOutputLowpassHz < 19800.;
  mPeak.SetPeaking(fs, mConfig.mPeakHz, mConfig.mPeakQ, mConfig.mPeakGainDb);
  if (mOutputLowpassEnabled)
    mOutputLowpass.SetLowPass(fs, mConfig.mOutputLowpassHz, mConfig.mOutputLowpassQ);
  Reset();
}

void Hm76Harmonics::Process(double* const* channels, int channelCount, int frameCount)
{
  const int n = std::min(channelCount, kMaxChannels);
  for (int c = 0; c < n; ++c)
  {
    double* x = channels[c];
    for (int i = 0; i < frameCount; ++i)
    {
      const double in = x[i];
      const double hp = OnePoleHighpass(mHighpassState[c], mHighpassPrevIn[c], in, mHighpassCoef);
      const double lp1 = OnePoleLowpass(mLowpass1State[c], in, mLowpassCoef);
      const double lp2 = OnePoleLowpass(mLowpass2State[c], lp1, mLowpassCoef);
      // Only positive half-waves count: hp of 0.5 gives 0.25 times mSquareAmount, hp of -0.5 gives
      // 0.
      const double rectified = std::max(hp, 0.);
      const double h =
          std::fabs(lp2) * lp2 * mConfig.mAbsSquareAmount + rectified * rectified * mConfig.mSquareAmount;
      // The rectified square has a nonzero mean, which would otherwise shift the output.
      const double dc = OnePoleHighpass(mDcState[c], mDcPrevIn[c], h, mDcCoef);
      double y = mPeak.Process(c, in + dc);
      if (mOutputLowpassEnabled)
        y = mOutputLowpass.Process(c, y);
      x[i] = y;
    }
  }
}

void Hm76Harmonics::Reset()
{
  for (ChannelState* s :
       {&mHighpassPrevIn, &mHighpassState, &mLowpass1State, &mLowpass2State, &mDcPrevIn, &mDcState})
    s->fill(0.);
  mPeak.Reset();
  mOutputLowpass.Reset();
}
} // namespace skelvane_reference
