/*
 * Feeds blocks straight into the plug-in and checks the samples, the output guard, the engine
 * settings and the meter feed. Most audio tests follow one path: Prepare sets rate and block size
 * and resets, Buffers supplies a known input and marked outputs, and RunBlock hands both to
 * ProcessBuffers. Tests that leave out Prepare, or prepare for a shorter block, look at what
 * happens when the guard has no usable copy of the input. The guard's environment switch is tested
 * on instances created after the variable is set.
 */
#include <cmath>
#include <limits>
#include <xmmintrin.h>

#include "RecordingDelegate.h"
#include "TestSupport.h"

using namespace skelvane;

namespace
{
constexpr int kBlock = 64;

// Channel buffers for one direct ProcessBlock call.
struct Buffers
{
  // Inputs hold a sine of amplitude 0.25, shifted by one radian per channel so that swapped
  // channels show up. Outputs start at 7, a value the sine cannot reach, so a sample that was
  // never written can be recognised.
  Buffers(int nIn, int nOut, int frames) : in(static_cast<size_t>(nIn)), out(static_cast<size_t>(nOut))
  {
    for (int c = 0; c < nIn; ++c)
    {
      in[static_cast<size_t>(c)].resize(static_cast<size_t>(frames));
      for (int i = 0; i < frames; ++i)
        in[static_cast<size_t>(c)][static_cast<size_t>(i)] = 0.25 * std::sin(0.1 * i + c);
    }
    for (auto& ch : out)
      ch.assign(static_cast<size_t>(frames), 7.);
    // Pointers are gathered after every channel has its final size, since a later resize could
    // move the samples. A copied Buffers would still point into the original's channels.
    for (auto& ch : in)
      inPtrs.push_back(ch.data());
    for (auto& ch : out)
      outPtrs.push_back(ch.data());
  }
  std::vector<std::vector<double>> in, out;
  std::vector<double*> inPtrs, outPtrs;
};

// A side without channels is passed as a null pointer with a count of 0, as in the 0-in, 2-out
// case.
void RunBlock(Skelvane& p, Buffers& b, int frames)
{
  p.ProcessBuffers(b.inPtrs.empty() ? nullptr : b.inPtrs.data(), static_cast<int>(b.inPtrs.size()),
                   b.outPtrs.empty() ? nullptr : b.outPtrs.data(), static_cast<int>(b.outPtrs.size()),
                   frames);
}

// The new rate and block size are set before OnReset, so the reset sees them.
void Prepare(Skelvane& p, double rate = 48000., int block = kBlock)
{
  p.SetSampleRateAndBlockSize(rate, block);
  p.OnReset();
}
} // namespace

using AudioTest = PluginTest;

TEST_F(AudioTest, ChannelConfigurations)
{
  Prepare(*mPlugin);
  struct Case
  {
    int nIn, nOut;
  };
  // In the 1-2 case output 1 has no input of its own and must equal output 0. In 2-1 there are
  // fewer outputs than inputs, so just the finite and written checks apply.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{1, 2}, Case{0, 2}, Case{2, 1}})
  {
    Buffers b(c.nIn, c.nOut, kBlock);
    RunBlock(*mPlugin, b, kBlock);
    for (int o = 0; o < c.nOut; ++o)
    {
      // Further outputs carry a copy of output 0; without input every output is silent.
      const std::vector<double>& out = b.out[static_cast<size_t>(o)];
      if (c.nIn == 0)
      {
        EXPECT_EQ(out, std::vector<double>(kBlock, 0.)) << "0-" << c.nOut;
      }
      else if (o >= c.nIn)
      {
        EXPECT_EQ(out, b.out[0]) << c.nIn << "-" << c.nOut << " output " << o;
      }
      for (double x : out)
        ASSERT_TRUE(std::isfinite(x) && x != 7.) << "every output sample is written";
    }
    // Default settings on this quiet input must report no gain reduction.
    EXPECT_EQ(mPlugin->GetGrTotalDb(), 0.f);
  }
}

// The output must equal the input everywhere except at the bad sample, which becomes 0. The other
// channel and the rest of the bad channel keep their signal instead of going silent.
TEST_F(AudioTest, GuardReplacesABadBlockByItsInput)
{
  Prepare(*mPlugin);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    int channel, frame;
    double value;
  };
  // The stand-in processing copies input to output, so a bad input sample makes a bad output block.
  for (const Case c : {Case{1, kBlock - 1, 1e39}, Case{0, 3, std::nan("")}, Case{1, 10, -inf}})
  {
    Buffers b(2, 2, kBlock);
    b.in[static_cast<size_t>(c.channel)][static_cast<size_t>(c.frame)] = c.value;
    RunBlock(*mPlugin, b, kBlock);
    for (int o = 0; o < 2; ++o)
      for (int i = 0; i < kBlock; ++i)
      {
        const bool bad = o == c.channel && i == c.frame;
        EXPECT_EQ(b.out[static_cast<size_t>(o)][static_cast<size_t>(i)],
                  bad ? 0. : b.in[static_cast<size_t>(o)][static_cast<size_t>(i)]);
      }
  }
}

TEST_F(AudioTest, BlockLongerThanPreparedIsSilencedOnATrip)
{
  // Prepared for 32 frames but given 64, the guard cannot fall back to a full copy of the input,
  // so both outputs are expected to be all zeros although just one input channel is bad.
  Prepare(*mPlugin, 48000., 32);
  Buffers b(2, 2, kBlock);
  b.in[0][kBlock - 1] = 1e300; // finite, so only the block's own range check catches it
  RunBlock(*mPlugin, b, kBlock);
  for (const auto& ch : b.out)
    EXPECT_EQ(ch, std::vector<double>(kBlock, 0.));
}

TEST_F(AudioTest, BeforeTheFirstResetATripSilences)
{
  // No Prepare call here: without a reset there is no captured input to put back, and silence is
  // the expected fallback.
  Buffers b(1, 1, 16);
  b.in[0][15] = 1e300;
  RunBlock(*mPlugin, b, 16);
  EXPECT_EQ(b.out[0], std::vector<double>(16, 0.));
}

TEST_F(AudioTest, ZeroFramesLeaveOutputsUntouched)
{
  Prepare(*mPlugin);
  Buffers b(2, 2, kBlock);
  // With zero frames the marker value 7 must survive in every output sample.
  RunBlock(*mPlugin, b, 0);
  for (const auto& ch : b.out)
    EXPECT_EQ(ch, std::vector<double>(kBlock, 7.));
}

TEST_F(AudioTest, InPlaceBuffersGiveTheSameOutputAsSeparateOnes)
{
  // Two instances with equal settings run in step, one writing over its own input and one into
  // separate buffers. Any output written before the matching input was read would make them
  // differ.
  Instance separate = MakeInstance();
  Prepare(*mPlugin);
  Prepare(*separate);
  for (Skelvane* p : {mPlugin.get(), separate.get()})
  {
    p->GetParam(kDrive)->Set(12.);
    p->GetParam(kPeakReduction)->Set(5.);
  }
  // Several blocks in a row bring state carried from one block to the next into the comparison.
  for (int block = 0; block < 8; ++block)
  {
    // The in-place set has no outputs of its own; its input pointers are passed for both sides
    // below, so its results end up in `in`.
    Buffers inPlace(2, 0, kBlock), apart(2, 2, kBlock);
    mPlugin->ProcessBuffers(inPlace.inPtrs.data(), 2, inPlace.inPtrs.data(), 2, kBlock);
    RunBlock(*separate, apart, kBlock);
    EXPECT_EQ(inPlace.in, apart.out) << "block " << block;
  }
}

TEST_F(AudioTest, ResetKeepsTheGuardUnlessItsShapeChanges)
{
  Prepare(*mPlugin, 48000., kBlock);
  Buffers b(2, 2, kBlock);
  RunBlock(*mPlugin, b, kBlock);
  ASSERT_EQ(mPlugin->GetOutputGuard().capturedChannels, 2);
  // The address is kept to show that a reset with the same block size reuses the storage, even
  // though the sample rate changes.
  const double* storage = mPlugin->GetOutputGuard().buffer.data();
  Prepare(*mPlugin, 96000., kBlock);
  EXPECT_EQ(mPlugin->GetOutputGuard().capturedChannels, 2);
  EXPECT_EQ(mPlugin->GetOutputGuard().buffer.data(), storage);
  // A different block size changes the guard's shape, so the captured channels drop from 2 to 0
  // and the capacity becomes 128 frames.
  Prepare(*mPlugin, 96000., 128);
  EXPECT_EQ(mPlugin->GetOutputGuard().capturedChannels, 0);
  EXPECT_EQ(mPlugin->GetOutputGuard().maxFrames, 128);
  EXPECT_EQ(mPlugin->GetOutputGuard().maxChannels, 2);
  // A block size of 0 still leaves room for one frame.
  Prepare(*mPlugin, 96000., 0);
  EXPECT_EQ(mPlugin->GetOutputGuard().maxFrames, 1);
}

TEST_F(AudioTest, FlushToZeroOnlyInsideTheBlock)
{
  Prepare(*mPlugin);
  Buffers b(1, 1, kBlock);
  // This reads the whole control and status register, so sticky exception flags left behind by the
  // block would fail the comparison as well as changed rounding or flush modes.
  const unsigned before = _mm_getcsr();
  RunBlock(*mPlugin, b, kBlock);
  EXPECT_EQ(_mm_getcsr(), before) << "the caller's control word is restored";
}

TEST(OutputGuardSwitch, OnlyTheExactTextOffDisablesIt)
{
  TempDataHome home;
  struct Case
  {
    const char* value;
    bool enabled;
  };
  for (const Case c : {Case{nullptr, true}, Case{"", true}, Case{"OFF", true}, Case{"off ", true},
                       Case{"0", true}, Case{" off", true}, Case{"off", false}})
  {
    // Unset and set-but-empty are separate cases, and both leave the guard on.
    if (c.value)
      setenv("HOLLOWMERE_OUTPUT_GUARD", c.value, 1);
    else
      unsetenv("HOLLOWMERE_OUTPUT_GUARD");
    // The instance is created after the variable is set, since a new instance is what picks up the
    // switch.
    Instance p = MakeInstance();
    EXPECT_EQ(p->IsOutputGuardEnabled(), c.enabled) << (c.value ? c.value : "(unset)");
  }
  // The environment belongs to the whole process, so the variable is removed before other tests
  // create instances.
  unsetenv("HOLLOWMERE_OUTPUT_GUARD");
}

TEST(OutputGuardSwitch, OffLetsNonFiniteOutputThrough)
{
  TempDataHome home;
  setenv("HOLLOWMERE_OUTPUT_GUARD", "off", 1);
  Instance p = MakeInstance();
  // Removing the variable before the block runs shows that the instance keeps the choice made when
  // it was created.
  unsetenv("HOLLOWMERE_OUTPUT_GUARD");
  Prepare(*p);
  Buffers b(1, 1, kBlock);
  b.in[0][2] = std::nan("");
  RunBlock(*p, b, kBlock);
  EXPECT_TRUE(std::isnan(b.out[0][2])) << "neither the block check nor the engine's own check runs";
}

TEST_F(AudioTest, EngineSettingsFromParameters)
{
  // The defaults of the parameters and those of EngineSettings are declared separately, so this
  // comparison catches one changing without the other.
  EngineSettings defaults = mPlugin->MakeEngineSettings();
  const EngineSettings fresh;
  EXPECT_EQ(defaults.driveDb, fresh.driveDb);
  EXPECT_EQ(defaults.hmDsRatio, fresh.hmDsRatio);
  EXPECT_EQ(defaults.active, fresh.active);
  EXPECT_EQ(defaults.autoGain, fresh.autoGain);
  EXPECT_EQ(defaults.mix, fresh.mix);

  // Some values change form on the way: a bypass of 1 becomes an enabled or active flag of false,
  // and a mix of 25 becomes the fraction 0.25.
  const std::pair<int, double> values[] = {
      {kInput, -3.},     {kDrive, 12.},        {kRatio, 4},          {kAttack, 2.},        {kRelease, 6.5},
      {kLeftBypass, 1},  {kPeakReduction, 5.}, {kHm3aBypass, 1},     {kOrder, 1},          {kOutput, 1.5},
      {kBypass, 1},      {kAutoGain, 0},       {kLeftModel, 1},      {kHmDsRatio, 3},      {kHmDsDrive, 2.},
      {kHmDsAttack, 1.}, {kHmDsRelease, 9.},   {kHmDsDistortion, 1}, {kHmDsSaturation, 1}, {kHmDsWarmth, 1},
      {kMix, 25.},       {kHm3aMode, 1}};
  for (const auto& [idx, v] : values)
    mPlugin->GetParam(idx)->Set(v);
  const EngineSettings s = mPlugin->MakeEngineSettings();
  EXPECT_EQ(s.inputDb, -3.);
  EXPECT_EQ(s.driveDb, 12.);
  EXPECT_EQ(s.ratio, 4);
  EXPECT_EQ(s.attack, 2.);
  EXPECT_EQ(s.release, 6.5);
  EXPECT_FALSE(s.leftEnabled);
  EXPECT_EQ(s.peakReduction, 5.);
  EXPECT_FALSE(s.hm3aEnabled);
  EXPECT_TRUE(s.hm3aFirst);
  EXPECT_EQ(s.outputDb, 1.5);
  EXPECT_FALSE(s.active);
  EXPECT_FALSE(s.autoGain);
  EXPECT_TRUE(s.leftIsHmDs);
  EXPECT_EQ(s.hmDsRatio, 3);
  EXPECT_EQ(s.hmDsDrive, 2.);
  EXPECT_EQ(s.hmDsAttack, 1.);
  EXPECT_EQ(s.hmDsRelease, 9.);
  EXPECT_TRUE(s.distortion && s.saturation && s.warmth);
  EXPECT_EQ(s.mix, 0.25);
  EXPECT_TRUE(s.limitMode);
}

// The block's settings are converted again only when a value changed: each change of every parameter,
// and its way back, must reach them, and the input meter's gain with them.
TEST_F(AudioTest, BlockSettingsFollowEveryParameterChange)
{
  // Expected gain computed independently: an input of -20 dB gives 10^(-1) = 0.1, while an
  // inactive engine gives 1 whatever the input setting.
  const auto meterGain = [](const EngineSettings& s)
  { return s.active ? std::pow(10., s.inputDb / 20.) : 1.; };
  Prepare(*mPlugin);
  EXPECT_EQ(mPlugin->BlockSettings(), mPlugin->MakeEngineSettings());
  for (int idx = 0; idx < kNumParams; ++idx)
  {
    iplug::IParam* param = mPlugin->GetParam(idx);
    const double before = param->Value();
    // Jumping across the middle, for example from 0.2 to 0.9 or from 0.5 to 0.1, makes a real
    // change from any starting value.
    param->SetNormalized(param->GetNormalized() < 0.5 ? 0.9 : 0.1);
    const EngineSettings changed = mPlugin->MakeEngineSettings();
    EXPECT_EQ(mPlugin->BlockSettings(), changed) << param->GetName();
    // The second request comes with no change in between, so it covers the path that reuses the
    // converted settings.
    EXPECT_EQ(mPlugin->BlockSettings(), changed) << param->GetName() << ", asked again";
    EXPECT_DOUBLE_EQ(mPlugin->InputMeterGain(), meterGain(changed)) << param->GetName();
    // Restoring the value means each pass differs from the starting state in one parameter only.
    param->Set(before);
    EXPECT_EQ(mPlugin->BlockSettings(), mPlugin->MakeEngineSettings()) << param->GetName() << ", back";
    EXPECT_DOUBLE_EQ(mPlugin->InputMeterGain(), meterGain(mPlugin->MakeEngineSettings())) << param->GetName();
  }
}

TEST_F(AudioTest, FeedMeterSendsTheChannelMeanTimesGain)
{
  struct Case
  {
    const char* what;
    bool prepared;
    int nChans, frames;
    double gain;
    float expectedPeak; // channel 0 holds 0.5, channel 1 holds 0.25
  };
  // For two channels the mean is (0.5 + 0.25) / 2 = 0.375, and a gain of 0.5 makes it 0.1875. The
  // last two rows pass a gain of 2 yet expect 0.5, because channel 0 is then sent without mixing
  // or gain.
  const Case cases[] = {
      {"one channel, gain 1", true, 1, kBlock, 1., 0.5f},
      {"one channel, gain 2", true, 1, kBlock, 2., 1.f},
      {"two channels: their mean", true, 2, kBlock, 1., 0.375f},
      {"two channels, gain 0.5", true, 2, kBlock, 0.5, 0.1875f},
      {"longer than prepared: channel 0 as it is", true, 2, 2 * kBlock, 2., 0.5f},
      {"before the first reset: channel 0 as it is", false, 2, kBlock, 2., 0.5f},
  };
  for (const Case& c : cases)
  {
    Instance p = MakeInstance();
    if (c.prepared)
      Prepare(*p);
    std::vector<double> left(static_cast<size_t>(c.frames), 0.5), right(static_cast<size_t>(c.frames), 0.25);
    double* channels[] = {left.data(), right.data()};
    // The shortest case feeds 64 frames, enough to complete one 48-frame window, so there is a
    // value to transmit.
    iplug::IPeakAvgSender<1> sender(-90., true, 1.f, 0.f, 0.f, 0.f); // a window of 48 frames, no ballistics
    sender.Reset(48000.);
    p->FeedMeter(sender, channels, c.nChans, c.frames, kCtrlTagInputMeter, c.gain);
    RecordingDelegate dlg;
    dlg.OpenEditor();
    sender.TransmitData(dlg);
    const auto data = dlg.SenderData<1>();
    ASSERT_FALSE(data.empty()) << c.what;
    EXPECT_EQ(dlg.messages[0].ctrlTag, kCtrlTagInputMeter);
    EXPECT_FLOAT_EQ(data.back().vals[0].first, c.expectedPeak) << c.what;
  }
  // One sender takes both empty calls, so a message caused by either of them fails the final
  // check.
  iplug::IPeakAvgSender<1> sender;
  std::vector<double> x(kBlock, 0.5);
  double* channels[] = {x.data()};
  mPlugin->FeedMeter(sender, channels, 0, kBlock, kCtrlTagInputMeter, 1.);
  mPlugin->FeedMeter(sender, channels, 1, 0, kCtrlTagInputMeter, 1.);
  RecordingDelegate dlg;
  dlg.OpenEditor();
  sender.TransmitData(dlg);
  EXPECT_TRUE(dlg.messages.empty()) << "no channel or no frame: nothing is fed";
}
