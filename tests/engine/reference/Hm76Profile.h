#pragma once
// DI-76 calibration: per ratio a static gain-reduction curve (against the detector level plus the
// detector offset) and seven knob tables for the envelope (attack tables read at the Attack knob,
// release tables at the Release knob, positions 1..7, 7 the fastest), plus the memory term; and the
// settings of the harmonic stage. Built in code by MakeHm76Profile; nothing is read from a file.

#include "GainReductionCurve.h"
#include "KnobTables.h"

#include <array>

namespace skelvane_reference
{
inline constexpr int kHm76RatioCount = 5; // "4", "8", "12", "20", "All"

struct RatioVariant
{
  GainReductionCurve mCurve{};
  KnobTable7 mAttack1Ms{};
  KnobTable7 mAttack2Ms{};
  KnobTable7 mFollowerWeight{};
  KnobTable7 mReleaseRange1{}; // dB
  KnobTable7 mRelease1Ms{};
  KnobTable7 mReleaseRange2{}; // dB
  KnobTable7 mRelease2Ms{};
  double mMemoryAmount = 0.;
  double mMemoryMs = 500.;
};

struct Hm76HarmonicsConfig
{
  double mSquareAmount = 0.;    // weight of the squared, half-wave rectified high-pass branch
  double mHighpassHz = 100.;    // corner of that one-pole high-pass
  double mAbsSquareAmount = 0.; // weight of the low-passed signal times its magnitude
  double mLowpassHz = 60.;      // corner of the two one-pole low-passes
  double mPeakGainDb = 0.;      // peaking filter
  double mPeakHz = 45.;
  double mPeakQ = 0.7;
  double mOutputLowpassHz = 30000.; // output low-pass, used only below 19800 Hz
  double mOutputLowpassQ = 0.707;
};

struct Hm76Profile
{
  double mDetectorOffsetDb = -9.;
  std::array<RatioVariant, kHm76RatioCount> mVariants{};
  Hm76HarmonicsConfig mHarmonics;
};

static_assert(sizeof(RatioVariant) == 172 * sizeof(double));
static_assert(sizeof(Hm76Profile) == 870 * sizeof(double));

Hm76Profile MakeHm76Profile();
} // namespace skelvane_reference
