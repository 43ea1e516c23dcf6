/*
 * Runs a chain's two slots in place, one sub-block at a time. A slot copies its input to scratch
 * buffers, lets both of its models work, one on the caller's channels and one on a copy, then
 * fades between the two results and last between that result and the dry input. Models also run
 * while unheard, so their states are current when a switch fades them in. The slots share the
 * scratch buffers and so must run one after the other. Prepare and ApplySettings come before
 * processing, as the ramps have a step of 0 until ApplySettings sets it.
 */
#include "OrderChain.h"

#include "AudioPath.h"
#include "KnobTables.h"
#include "SlotKernels.h"

#include <algorithm>

namespace skelvane
{
namespace
{
// Gives a SubBlockBuffers the double* const* form that the models and kernels take. It points into
// the buffers and owns nothing, so it must not outlive them.
struct ChannelPointers
{
  std::array<double*, kEngineChannels> ptrs;
  double* const* get() const { return ptrs.data(); }
};

ChannelPointers PointersTo(SubBlockBuffers& buffers)
{
  return {{buffers[0].data(), buffers[1].data()}};
}

void CopyIn(double* const* channels, int channelCount, int frameCount, SubBlockBuffers& to)
{
  // The target arrays set the limits: at most kEngineChannels channels and kSubBlock frames.
  for (int c = 0; c < channelCount; ++c)
    std::copy(channels[c], channels[c] + frameCount, to[c].begin());
}

// The slot's dry input is read only while its enable ramp is not settled at 1 (ApplySlotEnable).
void CopyDryIn(double* const* channels, int channelCount, int frameCount, const LinearRamp& enable,
               SubBlockBuffers& dry)
{
  // The same test as the early return of ApplySlotEnable; the two must stay in step, or a fade
  // would blend in the input of an earlier block.
  if (!(enable.Settled() && enable.mValue == 1.))
    CopyIn(channels, channelCount, frameCount, dry);
}

// Multiplies the channels by g, runs compress, then divides by g, so the model works at the driven
// level while the output returns to its own. The gains must not be 0.
template <class Model, class Compress>
double WithDrive(double* const* channels, int channelCount, int frameCount, const double* g, Model& model,
                 Compress compress)
{
  // A gain of exactly 1 throughout (or none) changes nothing: multiplying and dividing by it are skipped.
  const bool unity = !g || std::all_of(g, g + frameCount, [](double v) { return v == 1.; });
  // A single gain other than 1 sends the whole block through both loops.
  if (!unity)
    for (int c = 0; c < channelCount; ++c)
      for (int i = 0; i < frameCount; ++i)
        channels[c][i] *= g[i];
  const double gr = compress(model);
  if (!unity)
    for (int c = 0; c < channelCount; ++c)
      for (int i = 0; i < frameCount; ++i)
        channels[c][i] /= g[i];
  return gr;
}

// The outputs that CrossfadeToAlternate reads with this ramp: settled at 0 only the channels, settled at
// 1 only alt.
int HeardOutputs(const LinearRamp& ramp)
{
  // A moving ramp needs both outputs even if it lands within this block, since its earlier frames
  // still mix them.
  if (!ramp.Settled())
    return kBothOutputs;
  return ramp.mValue == 1. ? kSecondOutput : kFirstOutput;
}

// Out-of-range indices go to the nearest end: -1 gives 0 and 7 gives 4.
int ClampIndex(int index)
{
  return std::clamp(index, 0, 4);
}

// Leaves mValue alone, so a switch flipped in mid-fade turns back from where the ramp stands,
// without a jump. At 48 kHz RampStep gives 1/960, a full move in 960 samples.
void SetRamp(LinearRamp& ramp, bool on, double step)
{
  ramp.mTarget = on ? 1. : 0.;
  ramp.mStep = step;
}
} // namespace

namespace
{
// The slots' models one after the other, where the block kernels do not apply. Out of line: the
// kernels' callers keep a small stack frame and code, so that both slots' kernels put their phase
// arrays on the same stack lines.
[[gnu::noinline]] void ProcessLeftModels(Hm76Model& hm76, HmDsModel& hmDs, double* const* channels,
                                         double* const* alt, int channelCount, int frameCount,
                                         const double* hm76Drive, const double* hmDsDrive, double& grA,
                                         double& grB)
{
  grA = ProcessHm76WithDrive(channels, channelCount, frameCount, hm76Drive, hm76);
  grB = ProcessHmDsWithDrive(alt, channelCount, frameCount, hmDsDrive, hmDs);
}

[[gnu::noinline]] void ProcessHm3aModels(Hm3aModel& comp, Hm3aModel& limit, double* const* channels,
                                         double* const* alt, int channelCount, int frameCount, double& grA,
                                         double& grB)
{
  if (comp.SameDetector(limit))
  {
    // One detection serves both instances; the Limit shelf takes the state it would have reached.
    Hm3aDetection d;
    // Detection must come before either Apply, as it reads the input that Apply overwrites. The
    // lower of the two thresholds is passed so that the one detection serves both curves.
    comp.Detect(channels, channelCount, frameCount, std::min(comp.mFlatStartPeak, limit.mFlatStartPeak), d);
    limit.mSidechainShelf = comp.mSidechainShelf;
    grA = comp.Apply(channels, channelCount, frameCount, d);
    grB = limit.Apply(alt, channelCount, frameCount, d);
  }
  else
  {
    grA = comp.Process(channels, channelCount, frameCount);
    grB = limit.Process(alt, channelCount, frameCount);
  }
}
} // namespace

double ProcessHm76WithDrive(double* const* channels, int channelCount, int frameCount,
                            const double* driveGains, Hm76Model& model)
{
  return WithDrive(channels, channelCount, frameCount, driveGains, model,
                   [&](Hm76Model& m)
                   {
                     const double gr = m.Compress(channels, channelCount, frameCount);
                     // The harmonics run inside the drive, so their level-dependent shaping
                     // follows the driven signal.
                     m.mHarmonics.Process(channels, channelCount, frameCount);
                     return gr;
                   });
}

double ProcessHmDsWithDrive(double* const* channels, int channelCount, int frameCount,
                            const double* driveGains, HmDsModel& model)
{
  return WithDrive(channels, channelCount, frameCount, driveGains, model,
                   [&](HmDsModel& m) { return m.Process(channels, channelCount, frameCount); });
}

SKELVANE_AUDIO_PATH double CrossfadeToAlternate(double* const* channels, double* const* alt, int channelCount,
                                                int frameCount, LinearRamp& ramp)
{
  // Only a ramp resting at 0 may leave early. One resting at 1 still goes through the loop, which
  // then copies alt to channels exactly.
  if (ramp.Settled() && ramp.mValue != 1.)
    return ramp.mValue;
  double v = ramp.mValue;
  for (int i = 0; i < frameCount; ++i)
  {
    v = ramp.Advance();
    for (int c = 0; c < channelCount; ++c)
      channels[c][i] = Crossfade(channels[c][i], alt[c][i], v);
  }
  return v;
}

SKELVANE_AUDIO_PATH double ApplySlotEnable(double* const* channels, double* const* dry, int channelCount,
                                           int frameCount, LinearRamp& ramp)
{
  // Resting at 1 the channels are already the result, and dry may hold old data because CopyDryIn
  // skipped it.
  if (ramp.Settled() && ramp.mValue == 1.)
    return 1.;
  double largest = 0.;
  for (int i = 0; i < frameCount; ++i)
  {
    const double v = ramp.Advance();
    largest = std::max(largest, v);
    for (int c = 0; c < channelCount; ++c)
      channels[c][i] = Crossfade(dry[c][i], channels[c][i], v);
  }
  return largest;
}

void OrderChain::Prepare(double sampleRate)
{
  mHm76.Prepare(sampleRate);
  mHm3aComp.Prepare(sampleRate);
  mHm3aLimit.Prepare(sampleRate);
  mHmDs.Prepare(sampleRate);
}

// previous must be the settings this chain was last given; otherwise a field that compares equal
// is skipped and the model keeps an outdated value.
void OrderChain::ApplySettings(const EngineSettings& s, const EngineSettings* previous, double rampStep)
{
  // Stores a field's new value and re-maps, where it differs from previous (or there is none).
  const auto map = [&](auto EngineSettings::*field, auto& slot, auto value, auto&& apply)
  {
    // Compares the raw settings, not the clamped ones: a ratio going from 7 to 9 maps again
    // although both are stored as 4.
    if (previous && s.*field == previous->*field)
      return;
    // Stored before apply, which takes no argument and works from the model's fields. When several
    // knobs of a model change, each one maps again, and the last pass sees them all.
    slot = value;
    apply();
  };
  const auto hm76 = [&] { mHm76.ApplyKnobs(); };
  const auto hmDs = [&] { mHmDs.ApplyKnobs(); };
  map(&EngineSettings::ratio, mHm76.mRatio, ClampIndex(s.ratio), hm76);
  map(&EngineSettings::attack, mHm76.mAttack, ClampKnob(s.attack, 1., 7.), hm76);
  map(&EngineSettings::release, mHm76.mRelease, ClampKnob(s.release, 1., 7.), hm76);
  const double peakReduction = ClampKnob(s.peakReduction, 0., 10.);
  // One knob serves both instances, so the one not heard is already set when the mode changes.
  map(&EngineSettings::peakReduction, mHm3aComp.mPeakReduction, peakReduction,
      [&] { mHm3aComp.ApplyKnob(); });
  map(&EngineSettings::peakReduction, mHm3aLimit.mPeakReduction, peakReduction,
      [&] { mHm3aLimit.ApplyKnob(); });
  map(&EngineSettings::hmDsRatio, mHmDs.mRatio, ClampIndex(s.hmDsRatio), hmDs);
  map(&EngineSettings::hmDsAttack, mHmDs.mAttack, ClampKnob(s.hmDsAttack, 0., 10.), hmDs);
  map(&EngineSettings::hmDsRelease, mHmDs.mRelease, ClampKnob(s.hmDsRelease, 0., 10.), hmDs);
  map(&EngineSettings::hmDsDrive, mHmDs.mDrive, ClampKnob(s.hmDsDrive, 0., 10.), [&] { mHmDs.ApplyDrive(); });
  mHmDs.mToggles.mDistortionOn = s.distortion;
  mHmDs.mToggles.mSaturationOn = s.saturation;
  mHmDs.mToggles.mWarmthOn = s.warmth;
  SetRamp(mModelRamp, s.leftIsHmDs, rampStep);
  SetRamp(mLeftEnable, s.leftEnabled, rampStep);
  SetRamp(mHm3aEnable, s.hm3aEnabled, rampStep);
  SetRamp(mModeRamp, s.limitMode, rampStep);
}

SKELVANE_AUDIO_PATH double OrderChain::ProcessLeftSlot(double* const* channels, int channelCount,
                                                       int frameCount, const double* hm76Drive,
                                                       const double* hmDsDrive)
{
  CopyDryIn(channels, channelCount, frameCount, mLeftEnable, mDry);
  // Has to precede the models, which overwrite channels; the second model needs the same untouched
  // input.
  CopyIn(channels, channelCount, frameCount, mAlt);
  const ChannelPointers alt = PointersTo(mAlt), dry = PointersTo(mDry);
  double grA, grB;
  if (channelCount <= kEngineChannels)
    ActiveSlotKernels().leftPair(mHm76, mHmDs, channels, alt.get(), channelCount, frameCount, hm76Drive,
                                 hmDsDrive, HeardOutputs(mModelRamp), grA, grB);
  else
    ProcessLeftModels(mHm76, mHmDs, channels, alt.get(), channelCount, frameCount, hm76Drive, hmDsDrive, grA,
                      grB);
  // The kernel call above read mModelRamp through HeardOutputs, so the ramp may advance only now.
  const double m = CrossfadeToAlternate(channels, alt.get(), channelCount, frameCount, mModelRamp);
  const double gr = Crossfade(grA, grB, m);
  // The reported reduction follows the fades. With grA 4, grB 8 and m 0.25 the models give 5 dB,
  // and a largest enable value of 0.5 reports 2.5 dB. A slot resting at off reports 0.
  return ApplySlotEnable(channels, dry.get(), channelCount, frameCount, mLeftEnable) * gr;
}

SKELVANE_AUDIO_PATH double OrderChain::ProcessHm3aSlot(double* const* channels, int channelCount,
                                                       int frameCount)
{
  CopyDryIn(channels, channelCount, frameCount, mHm3aEnable, mDry);
  CopyIn(channels, channelCount, frameCount, mAlt);
  const ChannelPointers alt = PointersTo(mAlt), dry = PointersTo(mDry);
  double grA, grB;
  // The shared detection is valid only while the shelves of the channels in use agree.
  if (channelCount <= kEngineChannels && mHm3aComp.SameDetector(mHm3aLimit, channelCount))
    ActiveSlotKernels().hm3aPair(mHm3aComp, mHm3aLimit, channels, alt.get(), channelCount, frameCount, grA,
                                 grB);
  else
    ProcessHm3aModels(mHm3aComp, mHm3aLimit, channels, alt.get(), channelCount, frameCount, grA, grB);
  // The mode fade goes first, since the enable ramp must blend the finished slot signal with the
  // dry input.
  const double d = CrossfadeToAlternate(channels, alt.get(), channelCount, frameCount, mModeRamp);
  const double e = ApplySlotEnable(channels, dry.get(), channelCount, frameCount, mHm3aEnable);
  return e * Crossfade(grA, grB, d);
}

void OrderChain::Reset()
{
  mHm76.Reset();
  mHm3aComp.Reset();
  mHm3aLimit.Reset();
  mHmDs.Reset();
}

// Uses the targets and switches as they stand, so new settings must be applied first.
void OrderChain::SnapRamps()
{
  for (LinearRamp* r : {&mLeftEnable, &mHm3aEnable, &mModelRamp, &mModeRamp})
    r->Snap();
  // The colour fades are plain numbers rather than LinearRamps and are set by hand. With all three
  // switches off they become exactly 0, which HmDsStagesLanes needs to take its path without
  // colour stages.
  HmDsToggleStages& t = mHmDs.mToggles;
  t.mDistortionRamp = t.mDistortionOn ? 1. : 0.;
  t.mSaturationRamp = t.mSaturationOn ? 1. : 0.;
  t.mWarmthRamp = t.mWarmthOn ? 1. : 0.;
}

// mDry and mAlt can be left out because each slot refills what it reads. A new member that carries
// state from block to block must be added here.
void OrderChain::CopyStateFrom(const OrderChain& other)
{
  mHm76 = other.mHm76;
  mHm3aComp = other.mHm3aComp;
  mHm3aLimit = other.mHm3aLimit;
  mHmDs = other.mHmDs;
  mLeftEnable = other.mLeftEnable;
  mHm3aEnable = other.mHm3aEnable;
  mModelRamp = other.mModelRamp;
  mModeRamp = other.mModeRamp;
}
} // namespace skelvane
