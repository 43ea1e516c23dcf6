#pragma once
// RA-DE calibration: the drive table (dB at knob positions 0..10), the sidechain high-pass, per ratio
// a static gain-reduction curve against the detector level and four knob tables for the envelope
// (attack tables and the follower weight read at the Attack knob, the release table at the Release
// knob, position 0 the fastest), the settings of the harmonic stage and those of the colour stages.
// Built in code by MakeHmDsProfile; nothing is read from a file.

#include "GainReductionCurve.h"
#include "HmDsToggleConfig.h"
#include "KnobTables.h"

#include <array>

namespace skelvane_reference
{
inline constexpr int kHmDsRatioCount = 5; // "4", "6", "10", "Nuke", "2"

struct HmDsRatioVariant
{
  GainReductionCurve mCurve{};
  KnobTable11 mAttack1Ms{};
  KnobTable11 mAttack2Ms{};
  KnobTable11 mFollowerWeight{};
  KnobTable11 mReleaseMs{};
};

// The harmonic stage: the weights of f^2 and f*|f| grow with the gain reduction (per dB).
struct HmDsHarmonicsConfig
{
  double mSquareAmount = 0.;
  double mSquareAmountPerDb = 0.;
  double mAbsSquareAmount = 0.;
  double mAbsSquareAmountPerDb = 0.;
  double mLowpassHz = 200.;  // corner of the two one-pole low-passes in series
  double mDirectAmount = 0.; // weight of the unfiltered signal in f
  double mPeakGainDb = 0.;
  double mPeakHz = 45.;
  double mPeakQ = 0.7;
  double mOutputLowpassHz = 30000.; // the output low-pass runs only below 19800 Hz
  double mOutputLowpassQ = 0.707;
  double mReferenceDb = 4.9; // drive compensation
  double mCubeAmount = 0.;
};

struct HmDsProfile
{
  KnobTable11 mDriveTableDb{};
  double mSidechainHighpassHz = 100.;
  double mSidechainHighpassQ = 0.707;
  std::array<HmDsRatioVariant, kHmDsRatioCount> mVariants{};
  HmDsHarmonicsConfig mHarmonics;
  HmDsToggleConfig mToggles;
};

static_assert(sizeof(HmDsRatioVariant) == 165 * sizeof(double));
static_assert(sizeof(HmDsHarmonicsConfig) == 13 * sizeof(double));
static_assert(sizeof(HmDsProfile) == 871 * sizeof(double));

HmDsProfile MakeHmDsProfile();
} // namespace skelvane_reference
