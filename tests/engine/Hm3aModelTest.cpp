/*
 * Checks the compressor model's static curve, envelope, sidechain shelf and harmonic stage against
 * worked numbers. A helper sets the knob and prepares the model, then a runner feeds a mono signal
 * through Process in blocks of 64, with envelope and filter states carried from block to block.
 * The tests read the returned reduction, the output samples or the model's own fields. The level
 * looked up on the curve is the input level in dB plus 17.6 plus a knob offset, which is 0 at knob
 * 10 and -200 at knob 0.
 */
#include "Hm3aModel.h"
#include "FrequencyResponse.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skelvane
{
namespace
{
using test::Buffers;
constexpr double kFs = 48000.;

// The knob has to be set before Prepare, which turns it into the dB offset: the static curve test
// reads the curve straight afterwards without calling ApplyKnob.
Hm3aModel Prepared(bool limit, double knob, double fs = kFs)
{
  Hm3aModel m(limit ? MakeHm3aLimitProfile() : MakeHm3aCompProfile());
  m.mPeakReduction = knob;
  m.Prepare(fs);
  return m;
}

// Runs a mono signal through the model in 64-frame blocks; returns the largest reduction of the last block.
template <class Signal>
double RunMono(Hm3aModel& m, Signal signal, long frames, std::vector<double>* out = nullptr)
{
  double gr = 0.;
  Buffers b(1, 64);
  // Whole blocks are run, so a length that is no multiple of 64 is rounded up: 20000 frames become
  // 313 blocks, or 20032 samples.
  for (long start = 0; start < frames; start += 64)
  {
    for (int i = 0; i < 64; ++i)
      b.at(0, i) = signal(start + i);
    gr = m.Process(b.get(), 1, 64);
    if (out)
      out->insert(out->end(), b.data[0].begin(), b.data[0].end());
  }
  return gr;
}

TEST(Hm3aModel, KnobZeroNeverCompressesOrdinaryLevels)
{
  for (bool limit : {false, true})
  {
    Hm3aModel m = Prepared(limit, 0.);
    EXPECT_EQ(RunMono(
                  m, [](long n) { return test::Sine(1., 1000., kFs, n); }, 48000),
              0.);
    EXPECT_EQ(m.mPeakReductionOffsetDb, -200.);
  }
}

TEST(Hm3aModel, FirstCurvePointSettlesLessTheMemoryShare)
{
  // -60.6 dBFS + 17.6 dB lies at -43 dB, where both curves give 0.0125 dB.
  const double in = std::pow(10., -60.6 / 20.);
  for (bool limit : {false, true})
  {
    Hm3aModel m = Prepared(limit, 10.);
    // A constant input passes the shelf at 0 dB, so the level on the curve is known exactly; four
    // seconds let the envelope and its memory settle.
    const double gr = RunMono(
        m, [&](long) { return in; }, 4 * 48000);
    EXPECT_NEAR(gr, 0.0125 * (1. - m.mProfile.mMemoryAmount), 1e-9) << limit;
  }
}

// Halfway between two points the curve is linear: -42.5 dB gives (0.0125 + 0.0565) / 2 = 0.0345.
// Past +40 dB the last step goes on, so compression at +50 gives 37.714 + 10 * 0.0238 = 37.952,
// while the limit curve ends flat at 36.243. Knob 2.5 takes the mean of the offsets at 2 and 3,
// -44.5258 dB.
TEST(Hm3aModel, StaticReductionAtAndBeyondTheCurve)
{
  struct Case
  {
    bool limit;
    double knob, levelDb, expected;
  } cases[] = {
      {false, 10., -17.6 - 81., 0.},
      {false, 10., -17.6 - 42.5, 0.5 * (0.0125 + 0.0565)},
      {false, 10., -17.6 + 50., 37.714 + 10. * (37.714 - 37.6902)},
      {true, 10., -17.6 + 50., 36.243},
      {true, 10., 1000., 36.243},
      {false, 5., -17.6 + 20.1987 - 33., 4.41181},
      {true, 2.5, -17.6 + 0.5 * (49.5354 + 39.5162) - 33., 5.02625},
  };
  for (const Case& c : cases)
  {
    const Hm3aModel m = Prepared(c.limit, c.knob);
    EXPECT_NEAR(m.StaticGainReduction(c.levelDb), c.expected, 1e-9) << c.limit << " " << c.levelDb;
  }
}

TEST(Hm3aModel, ChannelCountsOutsideTheBanks)
{
  Hm3aModel m = Prepared(false, 10.);
  // Both followers start at 5 dB so that the call without channels has something to release; a
  // result between 0 and 5 shows that the envelope still ran.
  m.mEnvelope.mFollower1 = m.mEnvelope.mFollower2 = 5.;
  EXPECT_GT(m.Process(nullptr, 0, 64), 0.); // releases on -200 dB without touching any sample
  EXPECT_LT(m.mEnvelope.mOutput, 5.);
  Buffers b(9, 64, 0.5);
  m.Process(b.get(), 9, 64);
  EXPECT_NE(b.at(7, 10), 0.5);
  for (double v : b.data[8])
    ASSERT_EQ(v, 0.5);
}

TEST(Hm3aModel, FiltersMeasuredFromTheirImpulseResponses)
{
  Hm3aModel m = Prepared(false, 0.);
  const auto shelf = [&](double x) { return m.mSidechainShelf.Process(0, x); };
  const std::vector<double> s = test::ImpulseResponse(shelf, 1 << 15);
  EXPECT_NEAR(test::MagnitudeDbAt(s, 0., kFs), 0., 0.01);
  // At its corner the shelf has half its gain in dB, 1.43574, and at 20 kHz nearly all of it.
  EXPECT_NEAR(test::MagnitudeDbAt(s, 1182.4, kFs), 2.87148 / 2., 0.05);
  EXPECT_NEAR(test::MagnitudeDbAt(s, 20000., kFs), 2.87148, 0.1);

  // At knob 0 nothing is reduced, so a tiny signal meets only the peaking lift of the harmonic stage.
  m.Reset();
  const std::vector<double> h =
      test::SmallSignalImpulseResponse([&](double* const* ch) { m.Process(ch, 1, 1); }, 1 << 16);
  EXPECT_NEAR(test::MagnitudeDbAt(h, 18420., kFs), 1.35566, 0.01);
  EXPECT_NEAR(test::MagnitudeDbAt(h, 100., kFs), 0., 0.05);
}

// The centre is capped at 0.49 of the sample rate: 0.49 * 32000 = 15680 Hz, below the 18420 Hz
// used at 48 kHz, where the cap of 23520 Hz does not bite.
TEST(Hm3aModel, PeakCentreIsLimitedAtLowSampleRates)
{
  Hm3aModel m = Prepared(false, 10., 32000.);
  BiquadBank expected;
  expected.SetPeaking(32000., 15680., 0.440407, 1.35566);
  EXPECT_EQ(m.mHarmonics.mPeak.mSections[0].a1, expected.mSections[0].a1);
  EXPECT_EQ(m.mHarmonics.mPeak.mSections[0].b0, expected.mSections[0].b0);
}

TEST(Hm3aModel, KnobMoveKeepsTheEnvelopeWhereItStands)
{
  Hm3aModel m = Prepared(false, 10.);
  RunMono(
      m, [](long n) { return test::Sine(0.5, 200., kFs, n); }, 9600);
  const double before = m.mEnvelope.mFollower2;
  m.mPeakReduction = 3.;
  m.ApplyKnob();
  EXPECT_EQ(m.mEnvelope.mFollower2, before);
  EXPECT_EQ(m.mPeakReductionOffsetDb, -39.5162);
}

TEST(Hm3aModel, CopyAndResetRunLikeTheOriginalAndAFreshInstance)
{
  const auto signal = [](long n) { return test::Sine(0.7, 150., kFs, n) + test::Sine(0.2, 3000., kFs, n); };
  Hm3aModel used = Prepared(true, 8.);
  RunMono(used, signal, 20000);
  // The copy is taken mid-signal and runs after the source has moved on, so state shared between
  // the two would make the outputs differ.
  Hm3aModel copy = used;
  std::vector<double> a, b;
  RunMono(used, signal, 6400, &a);
  RunMono(copy, signal, 6400, &b);
  EXPECT_EQ(a, b);

  used.Reset();
  Hm3aModel fresh = Prepared(true, 8.);
  a.clear();
  b.clear();
  RunMono(used, signal, 6400, &a);
  RunMono(fresh, signal, 6400, &b);
  EXPECT_EQ(a, b);
}

TEST(Hm3aModel, SameDetectorComparesTheSectionsOfTheChannelsAsked)
{
  struct Case
  {
    int section;   // the one shelf section that differs
    bool state;    // in a state (else in a coefficient)
    int channels;  // the channels compared
    bool same;
  };
  // Section n belongs to channel n, so a difference in section 1 is ignored when one channel is
  // asked for and found when two are.
  const Case cases[] = {{0, true, 1, false}, {1, true, 1, true},  {1, false, 2, false}, {2, true, 2, true},
                        {7, false, 2, true}, {7, true, 8, false}, {7, false, 8, false}};
  for (const Case& k : cases)
  {
    Hm3aModel a = Prepared(false, 5.), b = Prepared(false, 5.);
    ASSERT_TRUE(a.SameDetector(b, k.channels));
    Biquad& s = b.mSidechainShelf.mSections[static_cast<size_t>(k.section)];
    (k.state ? s.z2 : s.b1) += 1e-12;
    EXPECT_EQ(a.SameDetector(b, k.channels), k.same) << k.section << " " << k.state << " " << k.channels;
    EXPECT_EQ(a.SameDetector(b, k.channels), b.SameDetector(a, k.channels));
    EXPECT_FALSE(a.SameDetector(b)); // all sections
  }
}

TEST(Hm3aModel, HotInputFollowsTheGain)
{
  // At knob 10 a full-scale sine is reduced by more than 20 dB; its fundamental follows the gain.
  Hm3aModel m = Prepared(false, 10.);
  std::vector<double> out;
  const double gr = RunMono(
      m, [](long n) { return test::Sine(1., 1000., kFs, n); }, 48000, &out);
  EXPECT_GT(gr, 20.);
  // The last 24000 samples hold 500 whole cycles of 1 kHz after the attack has passed. The input
  // amplitude is 1, so the output amplitude in dB is directly the negative reduction.
  const std::vector<double> tail(out.end() - 24000, out.end());
  const double fundamental = test::ComponentAmplitude(tail, 1000., kFs);
  EXPECT_NEAR(test::ToDb(fundamental), -gr, 1.5);
}

TEST(Hm3aHarmonics, FirstSampleMatchesTheClosedForm)
{
  // From cleared states: the compressed sample a feeds the low-pass and the high-pass, the input x
  // feeds the slow input low-pass, and the DC-blocked shape is added before the peaking filter.
  const Hm3aHarmonicsConfig k = MakeHm3aCompProfile().mHarmonics;
  const auto coef = [](double hz) { return std::exp(-2. * M_PI * hz / kFs); };
  struct Case
  {
    double x, gain, grDb;
  } cases[] = {{0.5, 1., 0.}, {0.9, 0.5, 6.}, {-1.6, 0.25, 12.}, {2., 0.1, 20.}};
  for (const Case& c : cases)
  {
    Hm3aHarmonics h(k);
    h.Prepare(kFs);
    const double a = c.x * c.gain, e = c.x * (1. - coef(k.mInputLowpassHz));
    // On its first sample a cleared low-pass gives (1 - c) times its input and a cleared high-pass
    // gives c times it.
    const double s = coef(k.mHighpassHz) * a * k.mHighpassAmount + a * (1. - coef(k.mLowpassHz));
    const double shape = k.mAbsSquareAmount * s * std::fabs(s) + k.mSquareAmount * s * s +
                         k.mReductionAmount * c.grDb * a * std::fabs(e);
    const double y = h.Process(0, c.x, a, c.grDb);
    EXPECT_NEAR(y, h.mPeak.mSections[0].b0 * (a + shape * coef(5.)), 1e-14) << c.x;
  }
}
} // namespace
} // namespace skelvane
