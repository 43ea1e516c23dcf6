#pragma once
// Gain-reduction envelope: two followers of the static reduction (dB), blended by a weight, minus a
// slow memory term. Each follower attacks as a one-pole toward a rising target, with the time
// constant of its attack time, and releases range-shaped: far above the target it falls by one
// release range per release time (linearly), near the target it decays exponentially with the
// release time as its time constant. The memory follower tracks the blend over the memory time and
// gives back up to half of a long, heavy reduction. States are reductions in dB, never negative.

#include "KnobTables.h"

#include <cmath>

namespace skelvane
{
struct EnvelopeSettings
{
  double mAttack1Ms = 1.;
  double mAttack2Ms = 10.;
  double mFollowerWeight = 0.5; // follower 1's share of the blend
  double mReleaseRange1 = 4.;   // dB
  double mRelease1Ms = 300.;
  double mReleaseRange2 = 4.; // dB
  double mRelease2Ms = 1000.;
  double mMemoryAmount = 0.; // depth of the memory term, used up to 0.5
  double mMemoryMs = 500.;
};

// Envelope settings from a calibration's knob tables named after the settings: the attack tables and
// the follower weight read at the attack position, the release ranges and times at the release
// position (times and ranges geometrically, the weight linearly), and its memory term.
template <class Tables> EnvelopeSettings ReadEnvelopeTables(const Tables& t, double attack, double release)
{
  EnvelopeSettings s;
  s.mAttack1Ms = InterpolateLog(t.mAttack1Ms, attack);
  s.mAttack2Ms = InterpolateLog(t.mAttack2Ms, attack);
  s.mFollowerWeight = InterpolateLinear(t.mFollowerWeight, attack);
  s.mReleaseRange1 = InterpolateLog(t.mReleaseRange1, release);
  s.mRelease1Ms = InterpolateLog(t.mRelease1Ms, release);
  s.mReleaseRange2 = InterpolateLog(t.mReleaseRange2, release);
  s.mRelease2Ms = InterpolateLog(t.mRelease2Ms, release);
  s.mMemoryAmount = t.mMemoryAmount;
  s.mMemoryMs = t.mMemoryMs;
  return s;
}

// One follower step toward the target reduction (dB).
inline double EnvelopeStep(double current, double target, double attackCoef, double releaseRate, double range)
{
  if (target > current)
    return current + (target - current) * attackCoef;
  if (current == target)
    return target;
  const double next = current - releaseRate * -std::expm1(-(current - target) / range);
  return next - target < 1e-6 ? target : next;
}

struct GainEnvelope
{
  double mSampleRate = 48000.;
  EnvelopeSettings mSettings;
  double mAttack1Coef = 1.;
  double mAttack2Coef = 1.;
  double mWeight = 0.5;
  double mRelease1Rate = 0.; // dB per sample
  double mRelease2Rate = 0.;
  double mRange1 = 1.;
  double mRange2 = 1.;
  double mMemoryDepth = 0.;
  double mMemoryCoef = 0.;
  double mFollower1 = 0.;
  double mFollower2 = 0.;
  double mMemory = 0.;
  double mOutput = 0.;
  bool mTwinFollowers = false; // both followers step alike: equal coefficients, rates and ranges

  // Copies the settings and derives the coefficients at mSampleRate; the states carry on.
  void Configure(const EnvelopeSettings& settings);

  // One sample: the static reduction in, the smoothed reduction out (dB, also left in mOutput).
  double Process(double targetDb)
  {
    const bool twins = mTwinFollowers && mFollower1 == mFollower2; // then one step serves both
    mFollower1 = EnvelopeStep(mFollower1, targetDb, mAttack1Coef, mRelease1Rate, mRange1);
    mFollower2 =
        twins ? mFollower1 : EnvelopeStep(mFollower2, targetDb, mAttack2Coef, mRelease2Rate, mRange2);
    return CombineFollowers();
  }

  // After both followers have stepped: their blend less the memory term, left in mOutput.
  double CombineFollowers()
  {
    const double blend = (1. - mWeight) * mFollower2 + mWeight * mFollower1;
    mMemory += (blend - mMemory) * mMemoryCoef;
    if (mMemory < 1e-6)
      mMemory = 0.;
    const double out = blend - mMemory * mMemoryDepth;
    mOutput = out > 0. ? out : 0.;
    return mOutput;
  }

  // Clears the four states; settings and coefficients stay.
  void Reset() { mFollower1 = mFollower2 = mMemory = mOutput = 0.; }
};
} // namespace skelvane
