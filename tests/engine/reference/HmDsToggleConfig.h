#pragma once
// Calibration of the RA-DE colour stages: the two shapers (distortion and saturation), the warmth
// high shelf, the reference level of the shapers' drive compensation and the shapers' soft-limit
// thresholds. Stored at the end of the RA-DE profile; the defaults are those of a profile that has
// not been filled in.

#include <cmath>

namespace skelvane_reference
{
// One shaper: an output gain, the corner of its two one-pole low-passes, the weight of the unfiltered
// signal, and the polynomial weights of f^2, f*|f|, f^3 and f^4.
struct ShaperConfig
{
  double mGainDb = 0.;
  double mLowpassHz = 200.;
  double mDirectAmount = 1.;
  double mSquareAmount = 0.;
  double mAbsSquareAmount = 0.;
  double mCubeAmount = 0.;
  double mFourthAmount = 0.;
};

struct HmDsToggleConfig
{
  ShaperConfig mDistortion;
  ShaperConfig mSaturation;
  double mWarmthGainDb = 0.;
  double mWarmthHz = 5000.;
  double mWarmthQ = 0.7;
  double mReferenceDb = 4.9; // level the shapers' input is brought to, dB above the undriven signal
  double mDistortionThreshold = 1.5;
  double mSaturationThreshold = 1.;
};

static_assert(sizeof(HmDsToggleConfig) == 20 * sizeof(double));

// The factor that brings a signal carrying driveDb of drive to referenceDb above its undriven level.
inline double DriveCompensationGain(double referenceDb, double driveDb)
{
  return std::pow(10., (referenceDb - driveDb) / 20.);
}
} // namespace skelvane_reference
