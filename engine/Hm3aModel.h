#pragma once
// ZI-3R: one compressor instance with one calibration (Comp or Limit). Per frame each channel passes
// a sidechain high shelf used for detection only; the largest magnitude gives the detector level,
// which with the detector offset and the Peak Reduction offset reads the static curve; the
// two-follower envelope smooths the reduction, every channel is scaled by its gain and then runs
// through the harmonic stage. The Peak Reduction knob (0..10) moves only the level offset.

#include "Biquad.h"
#include "GainEnvelope.h"
#include "Hm3aHarmonics.h"
#include "Hm3aProfile.h"

#include <array>

namespace skelvane
{
// The detector of one sub-block: per frame the largest shelved magnitude over the channels and, where
// the peak reaches the level threshold the detector was run with, its level in dB.
struct Hm3aDetection
{
  std::array<double, kSubBlock> peak;
  std::array<double, kSubBlock> levelDb;
};

struct Hm3aModel
{
  Hm3aProfile mProfile;
  GainEnvelope mEnvelope;
  Hm3aHarmonics mHarmonics;
  BiquadBank mSidechainShelf;
  double mPeakReduction = 5.; // knob position 0..10
  double mPeakReductionOffsetDb = 0.;
  double mFlatStartPeak = 0.; // detector peaks below it target the curve's flat start

  explicit Hm3aModel(const Hm3aProfile& profile) : mProfile(profile), mHarmonics(profile.mHarmonics) {}

  void Prepare(double sampleRate);
  // Offset and envelope settings from mPeakReduction; the envelope states carry on.
  void ApplyKnob();
  // In place, channels below min(channelCount, kMaxChannels); returns the block's largest reduction.
  double Process(double* const* channels, int channelCount, int frameCount);
  // The two halves of Process: the sidechain detector (levels only for peaks of levelFromPeak or
  // more), then the gain and harmonic stage driven by a detection. The Comp and Limit instances share
  // one detection where their shelves are alike (SameDetector).
  void Detect(const double* const* channels, int channelCount, int frameCount, double levelFromPeak,
              Hm3aDetection& d);
  double Apply(double* const* channels, int channelCount, int frameCount, const Hm3aDetection& d);
  bool SameDetector(const Hm3aModel& other) const;
  // The same for the sections of the first channelCount channels, the only ones a block of that many
  // channels reads.
  bool SameDetector(const Hm3aModel& other, int channelCount) const;
  void Reset();
  // The static reduction in dB that a steady signal at this detector level meets.
  double StaticGainReduction(double levelDb) const
  {
    return LookupGainReduction(mProfile.mCurve,
                               levelDb + mProfile.mDetectorOffsetDb + mPeakReductionOffsetDb);
  }
};
} // namespace skelvane
