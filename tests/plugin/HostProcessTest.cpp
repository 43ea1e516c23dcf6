/*
 * Runs audio blocks through the loaded plug-in and checks samples, silence flags, parameter
 * changes and the reported gain reduction. A test calls Start, fills the inputs, queues its
 * changes, calls process and then reads the outputs; a queued change shows in normalized() only
 * after such a call. Before a second Start the tests turn processing off and then deactivate, the
 * reverse of the order in Start. The helpers in the fixture read the channel count from the
 * buffers, so they work for mono and stereo alike.
 */
#include <cmath>
#include <thread>

#include "HostSupport.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "vsthost/GainReductionInfo.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// A sine of amplitude 0.5 that advances 0.05 radians per frame and starts at the given phase. Each
// call begins again at frame 0, so blocks filled in turn repeat the same samples.
std::vector<double> Sine(int frames, double phase)
{
  std::vector<double> v(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    v[static_cast<size_t>(i)] = 0.5 * std::sin(0.05 * i + phase);
  return v;
}
} // namespace

class HostProcess : public HostTest
{
protected:
  // The channel number serves as the phase, so left and right differ and swapped channels would
  // show.
  void FillInputs(int frames, bool silent = false)
  {
    for (int c = 0; c < P().buffers().channels(true, 0); ++c)
    {
      const std::vector<double> x =
          silent ? std::vector<double>(static_cast<size_t>(frames), 0.) : Sine(frames, c);
      P().buffers().setInput(0, c, x.data(), frames);
    }
  }
  // Bit c of the flags must be set exactly when all samples of channel c are zero. With no frames
  // the loop finds nothing and calls the channel silent, so use it only for blocks that hold
  // frames.
  void ExpectSilenceFlagsMatch(int frames)
  {
    const uint64 flags = P().buffers().outputSilence(0);
    for (int c = 0; c < P().buffers().channels(false, 0); ++c)
    {
      bool silent = true;
      for (int i = 0; i < frames; ++i)
        silent = silent && P().buffers().output(0, c, i) == 0.;
      EXPECT_EQ((flags >> c) & 1u, silent ? 1u : 0u) << "channel " << c;
    }
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void ExpectFiniteOutputs(int frames)
  {
    for (int c = 0; c < P().buffers().channels(false, 0); ++c)
      for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(std::isfinite(P().buffers().output(0, c, i))) << c << ":" << i;
  }
};

TEST_F(HostProcess, BlockSizesAndSampleSizesFromAnotherThread)
{
  constexpr int32 kMaxBlock = 512;
  for (const int32 size : {kSample32, kSample64})
  {
    Start(size, kMaxBlock);
    for (const int32 frames : {0, 1, 37, 511, kMaxBlock})
    {
      FillInputs(frames);
      tresult result = kInternalError;
      // The host's audio thread is not the one that set the plug-in up. The join comes before
      // result and the outputs are read, so the two threads never touch them at once.
      std::thread audio([&] { result = P().process(frames); });
      audio.join();
      EXPECT_EQ(result, kResultOk) << frames;
      ExpectFiniteOutputs(frames);
      if (frames > 0)
        ExpectSilenceFlagsMatch(frames);
    }
    // The next sample size needs a new setup, which Start does on a stopped and inactive plug-in.
    P().setProcessing(false);
    P().setActive(false);
  }
}

TEST_F(HostProcess, SilentInputGivesSilentFlaggedOutput)
{
  for (const int32 size : {kSample32, kSample64})
  {
    Start(size, 256);
    for (int block = 0; block < 20; ++block)
    {
      FillInputs(256, true);
      // The mask 3 sets bits 0 and 1, marking both stereo channels as silent.
      P().buffers().setInputSilence(0, 3);
      ASSERT_EQ(P().process(256), kResultOk);
      EXPECT_EQ(P().buffers().outputSilence(0), 3u);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; i += 17)
          ASSERT_EQ(P().buffers().output(0, c, i), 0.);
    }
    P().setProcessing(false);
    P().setActive(false);
  }
}

TEST_F(HostProcess, HostBypassPassesAudioThroughUntouched)
{
  const ParamID bypass = Id("Host Bypass");
  EXPECT_NE(P().parameterInfo(22)->flags & ParameterInfo::kIsBypass, 0);
  for (const int32 size : {kSample32, kSample64})
  {
    Start(size, 128);
    P().inputChanges().add(bypass, 0, 1.);
    FillInputs(128);
    // Channel 0 is written a second time, now with a NaN at frame 5, over what FillInputs put
    // there. Channel 1 keeps its plain sine.
    std::vector<double> in = Sine(128, 0);
    in[5] = std::nan(""); // the plug-in's guard would silence this; the bypass hands it on
    P().buffers().setInput(0, 0, in.data(), 128);
    ASSERT_EQ(P().process(128), kResultOk);
    for (int c = 0; c < 2; ++c)
    {
      const std::vector<double> expected = Sine(128, c);
      for (int i = 0; i < 128; ++i)
      {
        const double out = P().buffers().output(0, c, i);
        if (c == 0 && i == 5)
          EXPECT_TRUE(std::isnan(out));
        else if (size == kSample32)
          EXPECT_EQ(out, static_cast<float>(expected[static_cast<size_t>(i)]));
        else
          EXPECT_EQ(out, expected[static_cast<size_t>(i)]);
      }
    }
    EXPECT_DOUBLE_EQ(P().normalized(bypass), 1.);
    // Both sample sizes share one instance. Switching the bypass off again, with a block to apply
    // it, makes the second pass prove that its own queued point turns the bypass on.
    P().inputChanges().add(bypass, 0, 0.);
    ASSERT_EQ(P().process(128), kResultOk);
    P().setProcessing(false);
    P().setActive(false);
  }
}

TEST_F(HostProcess, LastPointOfEachQueueIsApplied)
{
  Start(kSample32, 256);
  const ParamID drive = Id("Drive"), mix = Id("Mix"), ratio = Id("Ratio");
  // Drive ends at 0.4, which is neither its first nor its highest point, so only taking the last
  // point passes. Ratio ends at 1, choice 4, shown as "All".
  P().inputChanges().add(drive, 0, 0.1);
  P().inputChanges().add(drive, 100, 0.7);
  P().inputChanges().add(drive, 255, 0.4);
  P().inputChanges().add(mix, 17, 0.25);
  P().inputChanges().add(ratio, 3, 0.5);
  P().inputChanges().add(ratio, 200, 1.);
  FillInputs(256);
  ASSERT_EQ(P().process(256), kResultOk);
  EXPECT_DOUBLE_EQ(P().normalized(drive), 0.4);
  EXPECT_DOUBLE_EQ(P().normalized(mix), 0.25);
  EXPECT_DOUBLE_EQ(P().normalized(ratio), 1.);
  EXPECT_EQ(P().displayText(ratio, P().normalized(ratio)), "All");

  // Values outside 0..1 are refused on both roads and change nothing.
  P().inputChanges().add(mix, 0, 1.5);
  // The block itself still succeeds with such points in the queues. A direct set reports the
  // refusal instead: kResultFalse for a bad value, NaN included, and kInvalidArgument for an
  // unknown ID.
  P().inputChanges().add(drive, 0, -0.2);
  ASSERT_EQ(P().process(256), kResultOk);
  EXPECT_DOUBLE_EQ(P().normalized(mix), 0.25);
  EXPECT_DOUBLE_EQ(P().normalized(drive), 0.4);
  EXPECT_EQ(P().setNormalized(mix, 2.), kResultFalse);
  EXPECT_EQ(P().setNormalized(mix, std::nan("")), kResultFalse);
  EXPECT_EQ(P().setNormalized(999, 0.5), kInvalidArgument);
  EXPECT_DOUBLE_EQ(P().normalized(mix), 0.25);
}

TEST_F(HostProcess, CallsWithoutAudioBuffersStillApplyParameters)
{
  Start(kSample64, 128);
  const ParamID output = Id("Output");
  // Output runs from -24 to 24 dB, so 0.75 is -24 + 36 = +12.0. The second call has zero frames as
  // well as no buffers, and its change must still arrive.
  P().inputChanges().add(output, 64, 0.75);
  EXPECT_EQ(P().processWithoutAudio(128), kResultOk);
  EXPECT_DOUBLE_EQ(P().normalized(output), 0.75);
  EXPECT_EQ(P().displayText(output, 0.75), "+12.0");
  P().inputChanges().add(output, 0, 0.25);
  EXPECT_EQ(P().processWithoutAudio(0), kResultOk);
  EXPECT_DOUBLE_EQ(P().normalized(output), 0.25);
}

TEST_F(HostProcess, DeactivatedBuses)
{
  Start(kSample32, 64);
  // Buses are switched while the plug-in is inactive, so each phase stops it, changes the bus and
  // starts again.
  P().setProcessing(false);
  P().setActive(false);
  ASSERT_EQ(P().activateBus(kAudio, kInput, 0, false), kResultTrue);
  Start(kSample32, 64);
  FillInputs(64);
  ASSERT_EQ(P().process(64), kResultOk);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(P().buffers().output(0, c, i), 0.) << "no input: silence";
  EXPECT_EQ(P().buffers().outputSilence(0), 3u);

  P().setProcessing(false);
  P().setActive(false);
  ASSERT_EQ(P().activateBus(kAudio, kInput, 0, true), kResultTrue);
  ASSERT_EQ(P().activateBus(kAudio, kOutput, 0, false), kResultTrue);
  Start(kSample32, 64);
  // Input is back on and only the output is off; the call must succeed although it has nowhere to
  // write.
  FillInputs(64);
  ASSERT_EQ(P().process(64), kResultOk) << "no output connected: nothing to write";
}

TEST_F(HostProcess, MonoInsert)
{
  // The arrangement is set before Start, while the plug-in is still inactive. The channel count is
  // then checked, since the helpers would otherwise test stereo unnoticed.
  ASSERT_EQ(P().setBusArrangements({SpeakerArr::kMono}, {SpeakerArr::kMono}), kResultTrue);
  Start(kSample64, 100);
  ASSERT_EQ(P().buffers().channels(true, 0), 1);
  FillInputs(100);
  ASSERT_EQ(P().process(100), kResultOk);
  ExpectFiniteOutputs(100);
  ExpectSilenceFlagsMatch(100);
}

TEST_F(HostProcess, GainReductionQuery)
{
  auto info = P().queryComponent<vsthost::IGainReductionInfo>(vsthost::IGainReductionInfo_iid);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->getGainReductionValueInDb(), 0.) << "before the first block";
  Start(kSample32, 256);
  // Drive spans 60 dB from -24, so 0.6 is -24 + 36 = 12. The 40 blocks of 256 frames last about
  // 0.2 s at 48 kHz, which gives the compressor time to act. Reduction is reported as a negative
  // number of dB.
  P().inputChanges().add(Id("Drive"), 0, 0.6);          // +12 dB
  P().inputChanges().add(Id("Peak Reduction"), 0, 0.5); // 5
  for (int block = 0; block < 40; ++block)
  {
    FillInputs(256);
    ASSERT_EQ(P().process(256), kResultOk);
  }
  const double reduction = info->getGainReductionValueInDb();
  EXPECT_LT(reduction, -1.) << "a loud signal is compressed audibly";
  EXPECT_GT(reduction, -60.);

  for (const char* bypass : {"Bypass", "Host Bypass"})
  {
    // The bypass must bring the reading to 0 within the very block that applies it, and one block
    // without it must bring a negative value back.
    P().inputChanges().add(Id(bypass), 0, 1.);
    FillInputs(256);
    ASSERT_EQ(P().process(256), kResultOk);
    EXPECT_EQ(info->getGainReductionValueInDb(), 0.) << bypass;
    P().inputChanges().add(Id(bypass), 0, 0.);
    ASSERT_EQ(P().process(256), kResultOk);
    EXPECT_LT(info->getGainReductionValueInDb(), 0.) << "reported again once " << bypass << " is off";
  }
}
