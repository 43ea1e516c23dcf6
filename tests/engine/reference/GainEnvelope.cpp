/*
 * Turns envelope times in milliseconds into per-sample coefficients and rates, using mSampleRate,
 * which must be set before Configure runs.
 */
#include "GainEnvelope.h"

namespace skelvane_reference
{
namespace
{
double Clamp(double v, double lo, double hi)
{
  return v < lo ? lo : (v > hi ? hi : v);
}

// One-pole coefficient for a time constant in ms.
double SmoothingCoef(double fs, double ms)
{
  // For 10 ms at 48000 Hz: 1 - exp(-1/480), about 0.00208.
  return 1. - std::exp(-1000. / (fs * ms));
}
} // namespace

void GainEnvelope::Configure(const EnvelopeSettings& settings)
{
  mSettings = settings;
  const double fs = mSampleRate;
  mAttack1Coef = SmoothingCoef(fs, settings.mAttack1Ms);
  mAttack2Coef = SmoothingCoef(fs, settings.mAttack2Ms);
  mWeight = Clamp(settings.mFollowerWeight, 0., 1.);
  mRange1 = settings.mReleaseRange1;
  mRange2 = settings.mReleaseRange2;
  // Range divided by the samples in the release time: 6 over 100 ms at 48000 Hz gives 0.00125.
  mRelease1Rate = settings.mReleaseRange1 * 1000. / (fs * settings.mRelease1Ms);
  mRelease2Rate = settings.mReleaseRange2 * 1000. / (fs * settings.mRelease2Ms);
  mMemoryDepth = Clamp(settings.mMemoryAmount, 0., 0.5);
  mMemoryCoef = SmoothingCoef(fs, settings.mMemoryMs);
}
} // namespace skelvane_reference
