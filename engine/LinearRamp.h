#pragma once
// Linear crossfade ramp between 0 and 1: the value moves toward its target by at most mStep per
// sample and lands on it exactly. Every ramp of the engine takes 20 ms for a full move (at least one
// sample): RampStep gives that step for a sample rate.

#include <algorithm>

namespace skelvane
{
inline double RampStep(double sampleRate)
{
  return 1. / std::max(0.02 * sampleRate, 1.);
}

// from + (to - from) * v, exactly from at v = 0 and exactly to at v = 1; for a sample or a vector of
// channel lanes (Lanes.h).
template <class T> T Crossfade(T from, T to, double v)
{
  if (v == 0.)
    return from;
  if (v == 1.)
    return to;
  return from + (to - from) * v;
}

struct LinearRamp
{
  double mValue = 0.;
  double mTarget = 0.;
  double mStep = 0.;

  bool Settled() const { return mValue == mTarget; }
  void Snap() { mValue = mTarget; }

  // One sample; returns the new value.
  double Advance()
  {
    if (mValue != mTarget)
      mValue = mTarget > mValue ? std::min(mValue + mStep, mTarget) : std::max(mValue - mStep, mTarget);
    return mValue;
  }
};
} // namespace skelvane
