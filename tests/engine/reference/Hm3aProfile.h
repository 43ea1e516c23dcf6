#pragma once
// ZI-3R calibration of one mode ("Comp" or "Limit"): the static gain-reduction curve against the
// detector level plus the detector offset and the Peak Reduction offset, the Peak Reduction table
// (level offset in dB at knob positions 0..10), the sidechain high shelf that serves detection only,
// the envelope's knob tables and memory term, and the harmonic stage's settings. Built in code by
// MakeHm3aCompProfile and MakeHm3aLimitProfile from constants; nothing is read from a file.

#include "GainReductionCurve.h"
#include "KnobTables.h"

namespace skelvane_reference
{
struct Hm3aHarmonicsConfig
{
  double mLowpassHz = 60.;      // one-pole low-pass of the compressed signal
  double mHighpassHz = 5000.;   // one-pole high-pass of the compressed signal
  double mHighpassAmount = 0.;  // weight of the high-passed branch
  double mSquareAmount = 0.;    // weight of s^2
  double mAbsSquareAmount = 0.; // weight of s*|s|
  double mReductionAmount = 0.; // weight of the gain-reduction-dependent term
  double mInputLowpassHz = 20.; // one-pole low-pass of the uncompressed input
  double mPeakGainDb = 0.;      // peaking filter
  double mPeakHz = 1000.;
  double mPeakQ = 0.7;
};

struct Hm3aProfile
{
  GainReductionCurve mCurve{};
  KnobTable11 mPeakReductionTable{}; // dB
  double mDetectorOffsetDb = 17.6;
  double mSidechainShelfDb = 0.;
  double mSidechainShelfHz = 3000.;
  double mSidechainShelfQ = 0.7;
  KnobTable11 mAttack1Ms{};
  KnobTable11 mAttack2Ms{};
  KnobTable11 mFollowerWeight{};
  KnobTable11 mReleaseRange1{}; // dB
  KnobTable11 mRelease1Ms{};
  KnobTable11 mReleaseRange2{}; // dB
  KnobTable11 mRelease2Ms{};
  double mMemoryAmount = 0.;
  double mMemoryMs = 500.;
  Hm3aHarmonicsConfig mHarmonics;
};

static_assert(sizeof(Hm3aProfile) == 225 * sizeof(double));

Hm3aProfile MakeHm3aCompProfile();
Hm3aProfile MakeHm3aLimitProfile();
} // namespace skelvane_reference
