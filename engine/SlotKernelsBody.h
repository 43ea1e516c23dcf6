// The block kernels of the two slots, written once over the lane types of Lanes.h and compiled once
// per kernel path (SlotKernelsBaseline.cpp, SlotKernelsAvx2.cpp), each time inside its own namespace
// SKELVANE_KERNEL_NAMESPACE. Included only by those two files, after every header it uses.
// SKELVANE_KERNEL_PLACEMENT marks the functions that a stereo block runs (SKELVANE_AUDIO_PATH, or nothing).
//
// Each kernel does what the models' scalar Process functions do, in phases over the sub-block:
// the detectors (sidechain filters with the channels as lanes), the detector levels (log10 for the
// whole sub-block), the static curves, the envelopes of the slot's two models side by side (their
// four followers as lanes, one expm1 for all of them), the gains (10^x for the whole sub-block), and
// the harmonic and colour stages with the channels (and for ZI-3R both instances) as lanes.
// Lane l of a Lanes2 is channel l; lane l of a Lanes4 is channel l % 2 of instance l / 2.

namespace skelvane::SKELVANE_KERNEL_NAMESPACE
{
namespace
{
using ChannelArray = std::array<double, kMaxChannels>;
using FrameArray = std::array<double, kSubBlock>;

Lanes2 Gather(const ChannelArray& a)
{
  return Lanes2{a[0], a[1]};
}
Lanes4 Gather(const ChannelArray& a, const ChannelArray& b)
{
  return Lanes4{a[0], a[1], b[0], b[1]};
}
void Scatter(Lanes2 v, int n, ChannelArray& a)
{
  for (int c = 0; c < n; ++c)
    a[c] = v[c];
}
void Scatter(Lanes4 v, int n, ChannelArray& a, ChannelArray& b)
{
  for (int c = 0; c < n; ++c)
  {
    a[c] = v[c];
    b[c] = v[2 + c];
  }
}
Lanes2 Twice(double a)
{
  return Lanes2{a, a};
}
Lanes4 Twice(double a, double b)
{
  return Lanes4{a, a, b, b};
}

// The lanes' sections of one or two biquad banks, held in registers for a sub-block.
template <class V> struct BiquadLanes
{
  V b0, b1, b2, a1, a2, z1, z2;

  static BiquadLanes From(const BiquadBank& a) requires(kLaneCount<V> == 2)
  {
    const Biquad &s0 = a.mSections[0], &s1 = a.mSections[1];
    return {V{s0.b0, s1.b0}, V{s0.b1, s1.b1}, V{s0.b2, s1.b2}, V{s0.a1, s1.a1},
            V{s0.a2, s1.a2}, V{s0.z1, s1.z1}, V{s0.z2, s1.z2}};
  }
  static BiquadLanes From(const BiquadBank& a, const BiquadBank& b) requires(kLaneCount<V> == 4)
  {
    const Biquad &s0 = a.mSections[0], &s1 = a.mSections[1], &s2 = b.mSections[0], &s3 = b.mSections[1];
    return {V{s0.b0, s1.b0, s2.b0, s3.b0}, V{s0.b1, s1.b1, s2.b1, s3.b1}, V{s0.b2, s1.b2, s2.b2, s3.b2},
            V{s0.a1, s1.a1, s2.a1, s3.a1}, V{s0.a2, s1.a2, s2.a2, s3.a2}, V{s0.z1, s1.z1, s2.z1, s3.z1},
            V{s0.z2, s1.z2, s2.z2, s3.z2}};
  }
  // Clears the lanes whose two states have both fallen below kBiquadStateFloor. Biquad::Process does so
  // after every sample; the kernels do it once per sub-block, when they store the states, which keeps
  // the test off every frame and changes the output by less than the floor (about -1000 dB).
  void Settle()
  {
    const LaneBits<V> rest = (Abs(z1) < kBiquadStateFloor) & (Abs(z2) < kBiquadStateFloor);
    z1 = Select<V>(rest, V{}, z1);
    z2 = Select<V>(rest, V{}, z2);
  }

  // Settles the lanes and writes the states of the lanes below n channels (of each bank) back.
  void StoreTo(int n, BiquadBank& a)
  {
    Settle();
    for (int c = 0; c < n; ++c)
    {
      a.mSections[c].z1 = z1[c];
      a.mSections[c].z2 = z2[c];
    }
  }
  void StoreTo(int n, BiquadBank& a, BiquadBank& b, bool storeA = true, bool storeB = true)
  {
    Settle();
    for (int c = 0; c < n; ++c)
    {
      if (storeA)
        a.mSections[c].z1 = z1[c], a.mSections[c].z2 = z2[c];
      if (storeB)
        b.mSections[c].z1 = z1[2 + c], b.mSections[c].z2 = z2[2 + c];
    }
  }

  // Biquad::Process, lane by lane, without the floor (Settle). The recursion runs through z1 + b0 x and
  // z1 = (b1 x + z2) - a1 y: b0 x and b1 x + z2 are formed apart, so that each frame waits for a sum and
  // one fused step.
  V Process(V x)
  {
    const V y = z1 + Product(b0, x);
    z1 = MulAdd(-a1, y, b1 * x + z2);
    z2 = b2 * x - a2 * y;
    return y;
  }

  // Process over the frames of a sub-block, out(t, y) for each, two frames per step: the states after two
  // frames are a linear map of the states before them and of the two inputs (the recursion applied twice,
  // its products gathered), so a pair of frames waits for two fused steps instead of four, and the outputs
  // follow beside that chain. The result differs from Process in the last bits; for the sidechain filters,
  // which feed the detectors only.
  template <class In, class Out> void ProcessPairs(int frames, In in, Out out)
  {
    // One frame: y = z1 + b0 x, z1 <- c1 x - a1 z1 + z2, z2 <- c2 x - a2 z1.
    const V c1 = b1 - a1 * b0, c2 = b2 - a2 * b0;
    const V a11 = a1 * a1 - a2, a21 = a1 * a2, c21 = c2 - a1 * c1, c12 = a2 * c1;
    int t = 0;
    for (; t + 2 <= frames; t += 2)
    {
      const V x0 = in(t), x1 = in(t + 1);
      out(t, z1 + Product(b0, x0));
      out(t + 1, (c1 * x0 - a1 * z1 + z2) + Product(b0, x1));
      const V u1 = c1 * x1 + c21 * x0, u2 = c2 * x1 - c12 * x0;
      const V next1 = MulAdd(a11, z1, MulAdd(-a1, z2, u1));
      z2 = MulAdd(a21, z1, MulAdd(-a2, z2, u2));
      z1 = next1;
    }
    if (t < frames)
      out(t, Process(in(t)));
  }
};

template <class V> V Lowpass(V& state, V x, V c)
{
  state = x + c * (state - x);
  return state;
}

template <class V> V Highpass(V& state, V& prevIn, V x, V c)
{
  state = c * (state + x - prevIn);
  prevIn = x;
  return state;
}

// Two channels of a frame (the second lane 0 with one channel).
Lanes2 FrameOf(const double* const* ch, int n, int t)
{
  return Lanes2{ch[0][t], n > 1 ? ch[1][t] : 0.};
}
void WriteFrame(double* const* ch, int n, int t, Lanes2 y)
{
  for (int c = 0; c < n; ++c)
    ch[c][t] = y[c];
}

// The largest magnitude over the first n lanes, as RaisePeak takes it.
double PeakOf(Lanes2 y, int n)
{
  return n > 1 ? RaisePeak(RaisePeak(0., y[0]), y[1]) : RaisePeak(0., y[0]);
}

// Detector levels of a sub-block: PeakToLevelDb of the peaks (the arrays are padded to whole quads).
// Quads whose peaks all lie below levelFromPeak (where the curves read their flat start) are skipped.
SKELVANE_KERNEL_PLACEMENT [[gnu::noinline]] void LevelsOf(const FrameArray& peak, int frames,
                                                          FrameArray& levelDb, double levelFromPeak)
{
  for (int t = 0; t < frames; t += 4)
  {
    const Lanes4 p = Load<Lanes4>(&peak[t]);
    if (!Any<Lanes4>(p >= levelFromPeak))
    {
      Store(&levelDb[t], Splat<Lanes4>(kSilenceDb)); // not read by the curves, but defined
      continue;
    }
    const LaneBits<Lanes4> audible = p > 1e-10;
    const Lanes4 level = 20. * Log10(Select<Lanes4>(audible, p, Splat<Lanes4>(1.)));
    Store(&levelDb[t], Select<Lanes4>(audible, level, Splat<Lanes4>(kSilenceDb)));
  }
}

// LookupGainReduction of four levels, lane by lane and without branches: the segment of the curve under
// the level (the first one below -80 dB and for a level that is not a number, the last one from +40 dB,
// whose line extends), the point on its line, and 0 where that is not positive.
Lanes4 LookupGainReductions(const GainReductionCurve& curve, Lanes4 levelDb)
{
  const Lanes4 x = Max(levelDb - kCurveLowDb, Lanes4{});
  const Lanes4 within = Select<Lanes4>(x < kCurvePoints - 2., x, Splat<Lanes4>(kCurvePoints - 2.));
  Lanes4 segment{}, low{}, high{};
  for (int l = 0; l < 4; ++l)
  {
    const int i = static_cast<int>(within[l]);
    segment[l] = i;
    low[l] = curve[i];
    high[l] = curve[i + 1];
  }
  return Max(low + (high - low) * (x - segment), Lanes4{});
}

// The targets of a sub-block from its detector: the curve at each frame's level plus offsetDb, or its
// flat start where the peak lies below flatStartPeak (the arrays are padded to whole quads).
SKELVANE_KERNEL_PLACEMENT [[gnu::noinline]] void TargetsOf(const GainReductionCurve& curve,
                                                           const FrameArray& peak, const FrameArray& levelDb,
                                                           int frames, double offsetDb, double flatStartPeak,
                                                           FrameArray& target)
{
  const Lanes4 flatTarget = Splat<Lanes4>(LookupGainReduction(curve, kCurveLowDb));
  for (int t = 0; t < frames; t += 4)
  {
    const LaneBits<Lanes4> flat = Load<Lanes4>(&peak[t]) < flatStartPeak;
    Store(&target[t], Any<Lanes4>(~flat)
                          ? Select<Lanes4>(flat, flatTarget,
                                           LookupGainReductions(curve, Load<Lanes4>(&levelDb[t]) + offsetDb))
                          : flatTarget);
  }
}

// ReductionToGain of every reduction of a sub-block (the arrays are padded to whole quads).
SKELVANE_KERNEL_PLACEMENT [[gnu::noinline]] void GainsOf(const FrameArray& grDb, int frames, FrameArray& gain)
{
  for (int t = 0; t < frames; t += 4)
  {
    const Lanes4 r = Load<Lanes4>(&grDb[t]);
    const LaneBits<Lanes4> none = r == 0.;
    Store(&gain[t],
          Any<Lanes4>(~none) ? Select<Lanes4>(none, Splat<Lanes4>(1.), Pow10(r * -0.05)) : Splat<Lanes4>(1.));
  }
}

// Zeros from frame `frames` to the end of the quad it lies in, so that whole quads can be read.
void PadQuad(FrameArray& a, int frames)
{
  for (int t = frames; t < kSubBlock && t % 4 != 0; ++t)
    a[t] = 0.;
}

// The largest reduction of a sub-block, 0 at least (the array padded to whole quads with zeros).
double LargestOf(const FrameArray& grDb, int frames)
{
  Lanes4 m{};
  for (int t = 0; t < frames; t += 4)
    m = Max(Load<Lanes4>(&grDb[t]), m);
  const Lanes2 half = Max(LowHalf(m), HighHalf(m));
  return std::max(half[1], half[0]);
}

// Whether an envelope rests at 0 and every target of the sub-block is 0.
// Whether the first frames values all equal x. A plain loop: through std::all_of the predicate stayed a
// call per value.
bool AllAre(const double* v, int frames, double x)
{
  for (int t = 0; t < frames; ++t)
    if (v[t] != x)
      return false;
  return true;
}

bool AtRest(const GainEnvelope& e, const FrameArray& target, int frames)
{
  return e.mFollower1 == 0. && e.mFollower2 == 0. && e.mMemory == 0. && AllAre(target.data(), frames, 0.);
}

// Two envelopes over a sub-block: their four followers as lanes (EnvelopeStep lane by lane), then
// both envelopes' blend and memory term (GainEnvelope::CombineFollowers) as two lanes. A reduction may
// take its target's array.
SKELVANE_KERNEL_PLACEMENT [[gnu::noinline]] void RunEnvelopes(GainEnvelope& a, GainEnvelope& b,
                                                              const FrameArray& targetA,
                                                              const FrameArray& targetB, int frames,
                                                              FrameArray& grA, FrameArray& grB)
{
  const Lanes4 attack{a.mAttack1Coef, a.mAttack2Coef, b.mAttack1Coef, b.mAttack2Coef};
  const Lanes4 rate{a.mRelease1Rate, a.mRelease2Rate, b.mRelease1Rate, b.mRelease2Rate};
  const Lanes4 perRange = 1. / Lanes4{a.mRange1, a.mRange2, b.mRange1, b.mRange2};
  const Lanes4 perRangeLog2 = perRange * lanes_detail::kLog2E;
  const Lanes4 negativePerRange = -perRange, negativePerRangeLog2 = -perRangeLog2;
  const Lanes2 weight{a.mWeight, b.mWeight}, memoryCoef{a.mMemoryCoef, b.mMemoryCoef};
  const Lanes2 memoryDepth{a.mMemoryDepth, b.mMemoryDepth};
  Lanes4 current{a.mFollower1, a.mFollower2, b.mFollower1, b.mFollower2};
  Lanes2 memory{a.mMemory, b.mMemory}, output{a.mOutput, b.mOutput};
  if (AtRest(a, targetA, frames) && AtRest(b, targetB, frames))
  {
    // Followers and memory at 0 and nothing to rise to: every step gives 0 and changes nothing.
    std::fill(grA.begin(), grA.begin() + frames, 0.);
    std::fill(grB.begin(), grB.begin() + frames, 0.);
    a.mOutput = b.mOutput = 0.;
    return;
  }
  Lanes4 previous = current;
  for (int t = 0; t < frames; ++t)
  {
    const Lanes4 target = Twice(targetA[t], targetB[t]);
    const LaneBits<Lanes4> rising = target > current;
    const Lanes4 attacked = current + (target - current) * attack;
    // The release step current + rate * expm1(x), x = -(current - target) / range (0 or negative where
    // the follower releases; the rising lanes' values are not used). The products with the target do
    // not wait for the previous frame, and neither does x / ln 2 for x. The reduction's k is rounded
    // from the argument with the previous frame's value (a release step moves it little; where the
    // guess is off, the step reduces x itself), so that r = x - k ln2 is one fused step from the
    // current value.
    const Lanes4 x = MulAdd(current, negativePerRange, target * perRange);
    const Lanes4 xOverLn2 = MulAdd(current, negativePerRangeLog2, target * perRangeLog2);
    const Lanes4 k = RoundToNearest(MulAdd(previous, negativePerRangeLog2, target * perRangeLog2));
    const Lanes4 r =
        MulAdd(current, negativePerRange, MulAdd(k, Splat<Lanes4>(-lanes_detail::kLn2), target * perRange));
    const Lanes4 released = AddScaledExpm1Guessed(current, rate, x, xOverLn2, k, r);
    previous = current;
    // Within 1e-6 of the target it lands there (so a follower at its target stays on it).
    const Lanes4 landed = Select<Lanes4>(released < target + 1e-6, target, released);
    current = Select<Lanes4>(rising, attacked, landed);

    const Lanes2 follower1 = EvenLanes(current);
    const Lanes2 follower2 = OddLanes(current);
    const Lanes2 blend = (1. - weight) * follower2 + weight * follower1;
    memory += (blend - memory) * memoryCoef;
    memory = Select<Lanes2>(memory < 1e-6, Lanes2{}, memory);
    const Lanes2 out = blend - memory * memoryDepth;
    output = Select<Lanes2>(out > 0., out, Lanes2{});
    grA[t] = output[0];
    grB[t] = output[1];
  }
  a.mFollower1 = current[0], a.mFollower2 = current[1], a.mMemory = memory[0], a.mOutput = output[0];
  b.mFollower1 = current[2], b.mFollower2 = current[3], b.mMemory = memory[1], b.mOutput = output[1];
}

// ---- ZI-3R: Comp on channels, Limit on alt, one detection (their shelves agree) ----

// The sub-block's phases in four arrays, so that a block touches little memory: the gains take the
// detection's arrays, which are free once the targets are taken, and each reduction its target's (the
// envelopes read a frame's target before they write its reduction).
struct Hm3aFrames
{
  FrameArray peak, levelDb, targetComp, targetLimit;
  FrameArray& GrComp() { return targetComp; }
  FrameArray& GrLimit() { return targetLimit; }
  FrameArray& GainComp() { return peak; }
  FrameArray& GainLimit() { return levelDb; }
  const FrameArray& GrComp() const { return targetComp; }
  const FrameArray& GrLimit() const { return targetLimit; }
  const FrameArray& GainComp() const { return peak; }
  const FrameArray& GainLimit() const { return levelDb; }
};

// Hm3aHarmonics::Process of both instances, their channels as the four lanes.
void Hm3aHarmonicsPair(Hm3aHarmonics& hc, Hm3aHarmonics& hl, double* const* ch, double* const* alt, int n,
                       int frames, const Hm3aFrames& f)
{
  const Hm3aHarmonicsConfig &kc = hc.mConfig, &kl = hl.mConfig;
  const Lanes4 lpCoef = Twice(hc.mLowpassCoef, hl.mLowpassCoef),
               hpCoef = Twice(hc.mHighpassCoef, hl.mHighpassCoef);
  const Lanes4 inCoef = Twice(hc.mInputLowpassCoef, hl.mInputLowpassCoef),
               dcCoef = Twice(hc.mDcCoef, hl.mDcCoef);
  const Lanes4 hpAmount = Twice(kc.mHighpassAmount, kl.mHighpassAmount);
  const Lanes4 absSquare = Twice(kc.mAbsSquareAmount, kl.mAbsSquareAmount);
  const Lanes4 square = Twice(kc.mSquareAmount, kl.mSquareAmount);
  const Lanes4 reduction = Twice(kc.mReductionAmount, kl.mReductionAmount);
  Lanes4 lp = Gather(hc.mLowpassState, hl.mLowpassState),
         inLp = Gather(hc.mInputLowpassState, hl.mInputLowpassState);
  Lanes4 hp = Gather(hc.mHighpassState, hl.mHighpassState),
         hpIn = Gather(hc.mHighpassPrevIn, hl.mHighpassPrevIn);
  Lanes4 dc = Gather(hc.mDcState, hl.mDcState), dcIn = Gather(hc.mDcPrevIn, hl.mDcPrevIn);
  BiquadLanes<Lanes4> peak = BiquadLanes<Lanes4>::From(hc.mPeak, hl.mPeak);
  const LaneBits<Lanes4> peakOn = Twice(hc.mPeakEnabled ? 1. : 0., hl.mPeakEnabled ? 1. : 0.) != 0.;
  const bool anyPeak = hc.mPeakEnabled || hl.mPeakEnabled;
  for (int t = 0; t < frames; ++t)
  {
    const Lanes4 x{ch[0][t], n > 1 ? ch[1][t] : 0., alt[0][t], n > 1 ? alt[1][t] : 0.};
    const Lanes4 gr = Twice(f.GrComp()[t], f.GrLimit()[t]);
    const Lanes4 a = x * Twice(f.GainComp()[t], f.GainLimit()[t]);
    const Lanes4 l = Lowpass(lp, a, lpCoef);
    const Lanes4 h = Highpass(hp, hpIn, a, hpCoef);
    const Lanes4 e = Lowpass(inLp, x, inCoef);
    const Lanes4 s = h * hpAmount + l;
    const Lanes4 shaped = absSquare * s * Abs(s) + square * (s * s) + reduction * gr * a * Abs(e);
    Lanes4 y = a + Highpass(dc, dcIn, shaped, dcCoef);
    if (anyPeak)
      y = Select<Lanes4>(peakOn, peak.Process(y), y);
    for (int c = 0; c < n; ++c)
    {
      ch[c][t] = y[c];
      alt[c][t] = y[2 + c];
    }
  }
  Scatter(lp, n, hc.mLowpassState, hl.mLowpassState);
  Scatter(inLp, n, hc.mInputLowpassState, hl.mInputLowpassState);
  Scatter(hp, n, hc.mHighpassState, hl.mHighpassState);
  Scatter(hpIn, n, hc.mHighpassPrevIn, hl.mHighpassPrevIn);
  Scatter(dc, n, hc.mDcState, hl.mDcState);
  Scatter(dcIn, n, hc.mDcPrevIn, hl.mDcPrevIn);
  peak.StoreTo(n, hc.mPeak, hl.mPeak, hc.mPeakEnabled, hl.mPeakEnabled);
}

[[gnu::always_inline]] inline void Hm3aPairIn(Hm3aModel& comp, Hm3aModel& limit, double* const* ch,
                                              double* const* alt, int n, int frames, double& grComp,
                                              double& grLimit)
{
  Hm3aFrames f;
  BiquadLanes<Lanes2> shelf = BiquadLanes<Lanes2>::From(comp.mSidechainShelf);
  shelf.ProcessPairs(
      frames, [&](int t) { return FrameOf(ch, n, t); }, [&](int t, Lanes2 y) { f.peak[t] = PeakOf(y, n); });
  shelf.StoreTo(n, comp.mSidechainShelf);
  for (int c = 0; c < n; ++c) // the coefficients agree already (SameDetector for n channels)
  {
    limit.mSidechainShelf.mSections[c].z1 = comp.mSidechainShelf.mSections[c].z1;
    limit.mSidechainShelf.mSections[c].z2 = comp.mSidechainShelf.mSections[c].z2;
  }
  PadQuad(f.peak, frames);
  LevelsOf(f.peak, frames, f.levelDb, std::min(comp.mFlatStartPeak, limit.mFlatStartPeak));
  TargetsOf(comp.mProfile.mCurve, f.peak, f.levelDb, frames,
            comp.mProfile.mDetectorOffsetDb + comp.mPeakReductionOffsetDb, comp.mFlatStartPeak, f.targetComp);
  TargetsOf(limit.mProfile.mCurve, f.peak, f.levelDb, frames,
            limit.mProfile.mDetectorOffsetDb + limit.mPeakReductionOffsetDb, limit.mFlatStartPeak,
            f.targetLimit);
  RunEnvelopes(comp.mEnvelope, limit.mEnvelope, f.targetComp, f.targetLimit, frames, f.GrComp(), f.GrLimit());
  PadQuad(f.GrComp(), frames);
  PadQuad(f.GrLimit(), frames);
  GainsOf(f.GrComp(), frames, f.GainComp());
  GainsOf(f.GrLimit(), frames, f.GainLimit());
  Hm3aHarmonicsPair(comp.mHarmonics, limit.mHarmonics, ch, alt, n, frames, f);
  grComp = LargestOf(f.GrComp(), frames);
  grLimit = LargestOf(f.GrLimit(), frames);
}

// ---- Left slot: DI-76 on channels, RA-DE on alt, each inside its drive ----

// As Hm3aFrames: the gains in the detection's arrays, each reduction in its target's.
struct LeftFrames
{
  FrameArray peak, levelDb, targetHm76, targetHmDs;
  FrameArray& GrHm76() { return targetHm76; }
  FrameArray& GrHmDs() { return targetHmDs; }
  FrameArray& GainHm76() { return peak; }
  FrameArray& GainHmDs() { return levelDb; }
  const FrameArray& GrHmDs() const { return targetHmDs; }
  const FrameArray& GainHmDs() const { return levelDb; }
};

// The compressor's gain per frame, then Hm76Harmonics::Process, with the channels as lanes.
void Hm76HarmonicsLanes(Hm76Harmonics& h, double* const* ch, int n, int frames, const FrameArray& gain)
{
  const Hm76HarmonicsConfig& k = h.mConfig;
  const Lanes2 hpCoef = Twice(h.mHighpassCoef), lpCoef = Twice(h.mLowpassCoef), dcCoef = Twice(h.mDcCoef);
  // The settings in locals: the stores to the channels might otherwise alias them and reload them per frame.
  const double absSquare = k.mAbsSquareAmount, square = k.mSquareAmount;
  const bool outputLowpassOn = h.mOutputLowpassEnabled;
  Lanes2 hp = Gather(h.mHighpassState), hpIn = Gather(h.mHighpassPrevIn);
  Lanes2 lp1 = Gather(h.mLowpass1State), lp2 = Gather(h.mLowpass2State);
  Lanes2 dc = Gather(h.mDcState), dcIn = Gather(h.mDcPrevIn);
  BiquadLanes<Lanes2> peak = BiquadLanes<Lanes2>::From(h.mPeak);
  BiquadLanes<Lanes2> outLp = BiquadLanes<Lanes2>::From(h.mOutputLowpass);
  for (int t = 0; t < frames; ++t)
  {
    const Lanes2 in = FrameOf(ch, n, t) * gain[t];
    const Lanes2 high = Highpass(hp, hpIn, in, hpCoef);
    const Lanes2 low = Lowpass(lp2, Lowpass(lp1, in, lpCoef), lpCoef);
    const Lanes2 rectified = Select<Lanes2>(high < 0., Lanes2{}, high);
    const Lanes2 shaped = Abs(low) * low * absSquare + rectified * rectified * square;
    Lanes2 y = peak.Process(in + Highpass(dc, dcIn, shaped, dcCoef));
    if (outputLowpassOn)
      y = outLp.Process(y);
    WriteFrame(ch, n, t, y);
  }
  Scatter(hp, n, h.mHighpassState), Scatter(hpIn, n, h.mHighpassPrevIn);
  Scatter(lp1, n, h.mLowpass1State), Scatter(lp2, n, h.mLowpass2State);
  Scatter(dc, n, h.mDcState), Scatter(dcIn, n, h.mDcPrevIn);
  peak.StoreTo(n, h.mPeak);
  if (h.mOutputLowpassEnabled)
    outLp.StoreTo(n, h.mOutputLowpass);
}

// One colour shaper (ShaperStage::Process) with the channels as lanes; its states live in the lanes.
struct ShaperLanes
{
  const ShaperStage& stage;
  Lanes2 lp1, lp2, dc, dcIn;

  explicit ShaperLanes(const ShaperStage& s)
      : stage(s), lp1(Gather(s.mLowpass1State)), lp2(Gather(s.mLowpass2State)), dc(Gather(s.mDcState)),
        dcIn(Gather(s.mDcPrevIn))
  {
  }
  void StoreTo(int n, ShaperStage& s) const
  {
    Scatter(lp1, n, s.mLowpass1State), Scatter(lp2, n, s.mLowpass2State);
    Scatter(dc, n, s.mDcState), Scatter(dcIn, n, s.mDcPrevIn);
  }

  Lanes2 SoftLimit(Lanes2 f) const
  {
    const double threshold = stage.mThreshold;
    const Lanes2 excess = Abs(f) - threshold;
    const Lanes2 limited = threshold + excess / (1. + excess / (0.5 * threshold));
    const LaneBits<Lanes2> sign = BitCast<LaneBits<Lanes2>>(f) & INT64_MIN;
    const Lanes2 signedLimited = BitCast<Lanes2>(BitCast<LaneBits<Lanes2>>(Abs(limited)) | sign);
    return Select<Lanes2>(excess > 0., signedLimited, f);
  }

  Lanes2 Process(Lanes2 x, double driveGain, double dcCoef)
  {
    const ShaperConfig& k = stage.mConfig;
    const Lanes2 u = x * driveGain;
    const Lanes2 l1 = Lowpass(lp1, u, Twice(stage.mLowpassCoef));
    const Lanes2 l2 = Lowpass(lp2, l1, Twice(stage.mLowpassCoef));
    const Lanes2 f = SoftLimit(u * k.mDirectAmount + l2);
    const Lanes2 f2 = f * f;
    const Lanes2 shaped = (k.mAbsSquareAmount * f * Abs(f) + k.mSquareAmount * f2 + k.mCubeAmount * f2 * f +
                           k.mFourthAmount * f2 * f2) /
                          driveGain;
    const Lanes2 h = Highpass(dc, dcIn, shaped, Twice(dcCoef));
    return (x + h) * stage.mOutputGain;
  }
};

// RA-DE after its envelope: gain, harmonic stage and (Coloured) colour stages per frame, channels as
// lanes. Without Coloured the colour switches are off and their fades at 0 for the whole sub-block.
template <bool Coloured>
void HmDsStagesLanesFor(HmDsModel& m, double* const* ch, int n, int frames, const LeftFrames& f)
{
  HmDsHarmonics& h = m.mHarmonics;
  HmDsToggleStages& ts = m.mToggles;
  const HmDsHarmonicsConfig& k = h.mConfig;
  const Lanes2 lpCoef = Twice(h.mLowpassCoef), dcCoef = Twice(h.mDcCoef);
  // The settings in locals: the stores to the channels might otherwise alias them and reload them per frame.
  const double driveGain = h.mDriveGain, perDriveGain = 1. / driveGain; // the shaped part back at its level
  const double direct = k.mDirectAmount, cube = k.mCubeAmount;
  const double absSquare0 = k.mAbsSquareAmount, absSquarePerDb = k.mAbsSquareAmountPerDb;
  const double square0 = k.mSquareAmount, squarePerDb = k.mSquareAmountPerDb;
  const bool peakOn = h.mPeakEnabled, outputLowpassOn = h.mOutputLowpassEnabled;
  Lanes2 lp1 = Gather(h.mLowpass1State), lp2 = Gather(h.mLowpass2State);
  Lanes2 dc = Gather(h.mDcState), dcIn = Gather(h.mDcPrevIn);
  BiquadLanes<Lanes2> peak = BiquadLanes<Lanes2>::From(h.mPeak);
  BiquadLanes<Lanes2> outLp = BiquadLanes<Lanes2>::From(h.mOutputLowpass);
  ShaperLanes saturation(ts.mSaturation), distortion(ts.mDistortion);
  BiquadLanes<Lanes2> warmth = BiquadLanes<Lanes2>::From(ts.mWarmth);
  bool coloured = false;
  for (int t = 0; t < frames; ++t)
  {
    const double gr = f.GrHmDs()[t];
    const bool colour = Coloured && ts.AdvanceRamps();
    coloured = coloured || colour;
    const Lanes2 compressed = FrameOf(ch, n, t) * f.GainHmDs()[t];
    const Lanes2 u = compressed * driveGain;
    const Lanes2 l2 = Lowpass(lp2, Lowpass(lp1, u, lpCoef), lpCoef);
    const Lanes2 mixed = u * direct + l2;
    const double absSquare = absSquare0 + absSquarePerDb * gr;
    const double square = square0 + squarePerDb * gr;
    const Lanes2 shaped =
        (absSquare * mixed * Abs(mixed) + square * mixed * mixed + cube * mixed * mixed * mixed) *
        perDriveGain;
    Lanes2 y = compressed + Highpass(dc, dcIn, shaped, dcCoef);
    if (peakOn)
      y = peak.Process(y);
    if (outputLowpassOn)
      y = outLp.Process(y);
    if (colour)
    {
      const Lanes2 y1 = Crossfade(y, saturation.Process(y, ts.mDriveGain, ts.mDcCoef), ts.mSaturationRamp);
      const Lanes2 y2 = Crossfade(y1, distortion.Process(y1, ts.mDriveGain, ts.mDcCoef), ts.mDistortionRamp);
      y = Crossfade(y2, warmth.Process(y2), ts.mWarmthRamp);
    }
    WriteFrame(ch, n, t, y);
  }
  Scatter(lp1, n, h.mLowpass1State), Scatter(lp2, n, h.mLowpass2State);
  Scatter(dc, n, h.mDcState), Scatter(dcIn, n, h.mDcPrevIn);
  if (h.mPeakEnabled)
    peak.StoreTo(n, h.mPeak);
  if (h.mOutputLowpassEnabled)
    outLp.StoreTo(n, h.mOutputLowpass);
  if (coloured)
  {
    saturation.StoreTo(n, ts.mSaturation);
    distortion.StoreTo(n, ts.mDistortion);
    warmth.StoreTo(n, ts.mWarmth);
  }
}

// The coloured stages out of line: a block that hears no colour stage never fetches their code.
[[gnu::noinline, gnu::flatten]] void HmDsColouredStagesLanes(HmDsModel& m, double* const* ch, int n,
                                                             int frames, const LeftFrames& f)
{
  HmDsStagesLanesFor<true>(m, ch, n, frames, f);
}

void HmDsStagesLanes(HmDsModel& m, double* const* ch, int n, int frames, const LeftFrames& f)
{
  // With every switch off and every fade at 0 the ramps stand still for the whole sub-block.
  const HmDsToggleStages& ts = m.mToggles;
  const bool resting = !ts.mDistortionOn && !ts.mSaturationOn && !ts.mWarmthOn && ts.mDistortionRamp == 0. &&
                       ts.mSaturationRamp == 0. && ts.mWarmthRamp == 0.;
  if (resting)
    HmDsStagesLanesFor<false>(m, ch, n, frames, f);
  else
    HmDsColouredStagesLanes(m, ch, n, frames, f);
}

// Multiplies (or divides) every channel by a per-frame gain, unless it is exactly 1 throughout or null.
// Dividing multiplies by the gains' reciprocals, one per frame for all channels (the result may differ from
// the quotient in its last bit).
SKELVANE_KERNEL_PLACEMENT [[gnu::noinline]] void ApplyDrive(double* const* ch, int n, int frames,
                                                            const double* g, bool divide)
{
  if (!g || AllAre(g, frames, 1.))
    return;
  // Four frames at a time in a short loop: the drive is cheap, its code is fetched on every block.
  int t = 0;
  for (; t + 4 <= frames; t += 4)
  {
    const Lanes4 gain = Load<Lanes4>(g + t);
    const Lanes4 factor = divide ? 1. / gain : gain;
    for (int c = 0; c < n; ++c)
      Store(ch[c] + t, Load<Lanes4>(ch[c] + t) * factor);
  }
  for (; t < frames; ++t)
  {
    const double factor = divide ? 1. / g[t] : g[t];
    for (int c = 0; c < n; ++c)
      ch[c][t] *= factor;
  }
}

[[gnu::always_inline]] inline void LeftPairIn(Hm76Model& hm76, HmDsModel& hmDs, double* const* ch,
                                              double* const* alt, int n, int frames, const double* hm76Drive,
                                              const double* hmDsDrive, int heard, double& grHm76,
                                              double& grHmDs)
{
  ApplyDrive(ch, n, frames, hm76Drive, false);
  ApplyDrive(alt, n, frames, hmDsDrive, false);
  LeftFrames f;
  // DI-76 detects the driven channels themselves.
  for (int t = 0; t < frames; ++t)
    f.peak[t] = PeakOf(FrameOf(ch, n, t), n);
  PadQuad(f.peak, frames);
  LevelsOf(f.peak, frames, f.levelDb, hm76.mFlatStartPeak);
  TargetsOf(hm76.mProfile.mVariants[hm76.mRatio].mCurve, f.peak, f.levelDb, frames,
            hm76.mProfile.mDetectorOffsetDb, hm76.mFlatStartPeak, f.targetHm76);
  // RA-DE detects behind its sidechain high-pass.
  BiquadLanes<Lanes2> highpass = BiquadLanes<Lanes2>::From(hmDs.mSidechainHighpass);
  highpass.ProcessPairs(
      frames, [&](int t) { return FrameOf(alt, n, t); }, [&](int t, Lanes2 y) { f.peak[t] = PeakOf(y, n); });
  highpass.StoreTo(n, hmDs.mSidechainHighpass);
  PadQuad(f.peak, frames);
  LevelsOf(f.peak, frames, f.levelDb, hmDs.mFlatStartPeak);
  TargetsOf(hmDs.Curve(), f.peak, f.levelDb, frames, 0., hmDs.mFlatStartPeak, f.targetHmDs);

  RunEnvelopes(hm76.mEnvelope, hmDs.mEnvelope, f.targetHm76, f.targetHmDs, frames, f.GrHm76(), f.GrHmDs());
  PadQuad(f.GrHm76(), frames);
  PadQuad(f.GrHmDs(), frames);
  GainsOf(f.GrHm76(), frames, f.GainHm76());
  GainsOf(f.GrHmDs(), frames, f.GainHmDs());

  Hm76HarmonicsLanes(hm76.mHarmonics, ch, n, frames, f.GainHm76());
  HmDsStagesLanes(hmDs, alt, n, frames, f);
  if (heard & kFirstOutput)
    ApplyDrive(ch, n, frames, hm76Drive, true);
  if (heard & kSecondOutput)
    ApplyDrive(alt, n, frames, hmDsDrive, true);
  grHm76 = LargestOf(f.GrHm76(), frames);
  grHmDs = LargestOf(f.GrHmDs(), frames);
}
} // namespace

// Each kernel compiled whole for one and for two channels, so that no frame asks for the channel count;
// the two-channel ones, which every stereo block runs, are placed as the including file says.
SKELVANE_KERNEL_PLACEMENT [[gnu::flatten]] void Hm3aPairStereo(Hm3aModel& comp, Hm3aModel& limit,
                                                               double* const* ch, double* const* alt,
                                                               int frames, double& grComp, double& grLimit)
{
  Hm3aPairIn(comp, limit, ch, alt, 2, frames, grComp, grLimit);
}

[[gnu::flatten]] void Hm3aPairMono(Hm3aModel& comp, Hm3aModel& limit, double* const* ch, double* const* alt,
                                   int frames, double& grComp, double& grLimit)
{
  Hm3aPairIn(comp, limit, ch, alt, 1, frames, grComp, grLimit);
}

SKELVANE_KERNEL_PLACEMENT void Hm3aPair(Hm3aModel& comp, Hm3aModel& limit, double* const* ch,
                                        double* const* alt, int n, int frames, double& grComp,
                                        double& grLimit)
{
  (n > 1 ? Hm3aPairStereo : Hm3aPairMono)(comp, limit, ch, alt, frames, grComp, grLimit);
}

SKELVANE_KERNEL_PLACEMENT [[gnu::flatten]] void
LeftPairStereo(Hm76Model& hm76, HmDsModel& hmDs, double* const* ch, double* const* alt, int frames,
               const double* hm76Drive, const double* hmDsDrive, int heard, double& grHm76, double& grHmDs)
{
  LeftPairIn(hm76, hmDs, ch, alt, 2, frames, hm76Drive, hmDsDrive, heard, grHm76, grHmDs);
}

[[gnu::flatten]] void LeftPairMono(Hm76Model& hm76, HmDsModel& hmDs, double* const* ch, double* const* alt,
                                   int frames, const double* hm76Drive, const double* hmDsDrive, int heard,
                                   double& grHm76, double& grHmDs)
{
  LeftPairIn(hm76, hmDs, ch, alt, 1, frames, hm76Drive, hmDsDrive, heard, grHm76, grHmDs);
}

SKELVANE_KERNEL_PLACEMENT void LeftPair(Hm76Model& hm76, HmDsModel& hmDs, double* const* ch,
                                        double* const* alt, int n, int frames, const double* hm76Drive,
                                        const double* hmDsDrive, int heard, double& grHm76, double& grHmDs)
{
  (n > 1 ? LeftPairStereo : LeftPairMono)(hm76, hmDs, ch, alt, frames, hm76Drive, hmDsDrive, heard, grHm76,
                                          grHmDs);
}

const SlotKernels kSlotKernels = {Hm3aPair, LeftPair};
} // namespace skelvane::SKELVANE_KERNEL_NAMESPACE
