/*
 * Sets up the harmonic stage for a sample rate and clears its filter memory, leaving coefficients
 * intact on Reset.
 */
#include "HmDsHarmonics.h"

namespace skelvane_reference
{
void HmDsHarmonics::Prepare(double sampleRate)
{
  mLowpassCoef = OnePoleCoef(mConfig.mLowpassHz, sampleRate);
  mDcCoef = OnePoleCoef(kDcBlockerHz, sampleRate);
  SetDrive(mDriveDb);
  mPeakEnabled = mConfig.mPeakGainDb != 0.; // NaN counts as not 0
  // With the profile's 24758.8 Hz this is false; a cutoff of 18000 Hz would enable the filter.
  mOutputLowpassEnabled = mConfig.mOutputLowpassHz < 19800.;
  mPeak.SetPeaking(sampleRate, mConfig.mPeakHz, mConfig.mPeakQ, mConfig.mPeakGainDb);
  mOutputLowpass.SetLowPass(sampleRate, mConfig.mOutputLowpassHz, mConfig.mOutputLowpassQ);
  Reset();
}

void HmDsHarmonics::Reset()
{
  for (ChannelState* s : {&mLowpass1State, &mLowpass2State, &mDcPrevIn, &mDcState})
    s->fill(0.);
  mPeak.Reset();
  mOutputLowpass.Reset();
}
} // namespace skelvane_reference
