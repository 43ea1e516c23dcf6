// The host library against the fixture bundle, whose probe reports exactly what it received.
#include "FixtureProbe.h"
#include "TestHost.h"

#include "vsthost/GainReductionInfo.h"

#include <dlfcn.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <atomic>
#include <thread>

namespace {

using namespace Steinberg;
using vsthost::EditEvent;

// Turns a normalized value into a linear factor over a range of 48 dB centred on 0 dB: 0.5 gives 0
// dB and a factor of 1, 0.625 gives +6 dB or about 1.995, and 0.25 gives -12 dB or about 0.251.
double GainOf(double normalized) { return std::pow(10.0, (normalized * 48.0 - 24.0) / 20.0); }

// Asks the component for the fixture's own interface, through which the tests read what the
// plug-in saw. The returned pointer holds a reference, so a test that keeps one declares it after
// its Loaded and lets it go before the plug-in and module do.
IPtr<fixture::IProbe> Probe(const Loaded& l) {
  return l->queryComponent<fixture::IProbe>(fixture::IProbe_iid);
}

// A plain dlopen runs no VST entry function, so the entry counted inside the block comes from
// Module::Open alone.
TEST(FixtureHost, ModuleEntryComesFirstAndExitAtUnload) {
  // Our own reference keeps the image loaded after the host lets go, so its counters stay readable.
  void* keep = dlopen(vsthost::BundleLibraryPath(FIXTURE_BUNDLE).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(keep, nullptr) << dlerror();
  auto counts = reinterpret_cast<fixture::ModuleCountsFunc>(dlsym(keep, "FixtureModuleCounts"));
  ASSERT_NE(counts, nullptr);
  // The baseline makes the checks independent of earlier loads in the same process: only the
  // differences of one entry and one exit matter.
  const fixture::ModuleCounts before = counts();
  {
    std::string error;
    auto module = vsthost::Module::Open(FIXTURE_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(counts().entries, before.entries + 1);
    EXPECT_EQ(counts().exits, before.exits);
    EXPECT_EQ(counts().factoryBeforeEntry, 0);
    const auto classes = module->classes();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].name, "Host Fixture");
    EXPECT_EQ(classes[0].category, vsthost::kAudioEffectCategory);
    EXPECT_EQ(classes[0].cidText, "5D0C2A113E8F4B27A1967C350B4E8D62");
    EXPECT_EQ(classes[0].sdkVersion, "VST 3.7.2");
    EXPECT_EQ(module->factoryInfo().vendor, "Fixture Maker");
  }
  // The module was destroyed at the closing brace, which is what raises the exit count. The call
  // goes through a pointer into the image, so it has to come before dlclose drops the last
  // reference held here.
  EXPECT_EQ(counts().exits, before.exits + 1);
  dlclose(keep);
}

// The fixture has no controller class of its own, yet controller() must still answer, so callers
// need no special case for a combined object.
TEST(FixtureHost, OneObjectIsComponentAndController) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  EXPECT_FALSE(l->separateController());
  ASSERT_NE(l->controller(), nullptr);
  const auto gain = l->findParameter("gain");  // titles match ignoring case
  ASSERT_TRUE(gain);
  EXPECT_EQ(gain->id, fixture::kGainId);
  EXPECT_EQ(gain->units, "dB");
  // The text is in dB: (12 + 24) / 48 = 0.75. That value is exact in binary, so plain equality
  // works both here and for the text coming back.
  EXPECT_EQ(l->valueFromText(gain->id, "12"), 0.75);
  EXPECT_EQ(l->displayText(gain->id, 0.75), "12.0");
  // Text that is no number yields an empty optional and not some default value.
  EXPECT_EQ(l->valueFromText(gain->id, "loud"), std::nullopt);
  const auto bypass = l->findParameter("Bypass");
  ASSERT_TRUE(bypass);
  EXPECT_TRUE(bypass->flags & Vst::ParameterInfo::kIsBypass);
  EXPECT_EQ(l->findParameter("Nothing"), std::nullopt);
}

// The test parameter is the symbolic sample size, so the body below runs once with 32-bit and once
// with 64-bit buffers.
class FixtureProcessing : public testing::TestWithParam<int32> {};

// Points at any offset reach the plug-in unchanged and take effect from their offsets.
TEST_P(FixtureProcessing, PointsAtAnyOffsetInBothSampleSizes) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, GetParam(), 64);
  // The offsets are the first frame, one inside the block and the last of 64. The values are exact
  // in binary, so the probe's copies can be compared without a tolerance.
  const std::vector<fixture::Point> sent = {
      {fixture::kGainId, 0, 0.5}, {fixture::kGainId, 13, 0.625}, {fixture::kGainId, 63, 0.25}};
  for (const auto& p : sent) l->inputChanges().add(p.id, p.offset, p.value);
  vsthost::ProcessBuffers& b = l->buffers();
  const std::vector<double> input(64, 0.25);
  for (int c = 0; c < 2; ++c) b.setInput(0, c, input.data(), 64);
  ASSERT_EQ(l->process(64), kResultOk);

  auto probe = Probe(l);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->lastSampleSize(), GetParam());
  ASSERT_EQ(probe->pointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(probe->point(i).offset, sent[i].offset);
    EXPECT_EQ(probe->point(i).value, sent[i].value);
  }
  // The loudest expected output is about 0.499, where neighbouring floats lie about 3e-8 apart, so
  // 1e-7 leaves room for 32-bit rounding. Doubles are far finer there and get the tight limit.
  const double tolerance = GetParam() == Vst::kSample64 ? 1e-15 : 1e-7;
  for (int f = 0; f < 64; ++f) {
    // A point holds from its own frame on: frames 0 to 12 run at 0 dB, 13 to 62 at +6 dB and frame
    // 63 alone at -12 dB. A point applied one frame early or late fails at the boundary.
    const double g = GainOf(f < 13 ? 0.5 : f < 63 ? 0.625 : 0.25);
    EXPECT_NEAR(b.output(0, 1, f), 0.25 * g, tolerance) << f;
  }
  EXPECT_EQ(l->inputChanges().getParameterCount(), 0);  // cleared for the next block
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, FixtureProcessing, testing::Values(Vst::kSample32, Vst::kSample64));

// Parameter changes must get through even when a call carries no audio buses. The probe confirms
// both sides of this: no inputs seen, but two points received.
TEST(FixtureHost, ProcessWithoutAudioStillDeliversChanges) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, Vst::kSample32, 32);
  l->inputChanges().add(fixture::kGainId, 0, 0.1);
  l->inputChanges().add(fixture::kBypassId, 5, 1.0);
  ASSERT_EQ(l->processWithoutAudio(32), kResultOk);
  auto probe = Probe(l);
  EXPECT_EQ(probe->lastNumInputs(), 0);
  EXPECT_EQ(probe->pointCount(), 2);
  // Neither value was set with setNormalized, so what is read back here can only have come from
  // the queued points. They travel as doubles, hence 0.1 compares equal.
  EXPECT_EQ(l->normalized(fixture::kGainId), 0.1);
  EXPECT_EQ(l->normalized(fixture::kBypassId), 1.0);
}

// The accepted range is 0 up to and including the block size given at set-up, here 16.
TEST(FixtureHost, BlocksLargerThanTheSetUpAreRefused) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, Vst::kSample64, 16);
  EXPECT_EQ(l->process(17), kInvalidArgument);
  EXPECT_EQ(l->process(-1), kInvalidArgument);
  // Both refusals came from the host itself: the plug-in's process was not entered for 17 or -1
  // frames.
  EXPECT_EQ(Probe(l)->processCalls(), 0);
  EXPECT_EQ(l->process(0), kResultOk);
  EXPECT_EQ(l->process(16), kResultOk);
}

// Each bit stands for one channel, so 0b11 marks both channels of the stereo bus as silent.
TEST(FixtureHost, SilenceFlagsPassBothWaysAndOutputFlagsStartClear) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, Vst::kSample32, 8);
  l->buffers().setInputSilence(0, 0b11);
  ASSERT_EQ(l->process(8), kResultOk);
  EXPECT_EQ(l->buffers().outputSilence(0), 0b11u);
  // The second block uses the same buffers with the input flags cleared. Output flags left
  // standing from the first block would still read 0b11 here.
  l->buffers().setInputSilence(0, 0);
  ASSERT_EQ(l->process(8), kResultOk);
  EXPECT_EQ(l->buffers().outputSilence(0), 0u);
}

// The arrangement is settled before Start, because set-up and activation work from the channel
// counts agreed by then. Two refused requests, 5.1 and mono into stereo, come first and must not
// hinder the valid one.
TEST(FixtureHost, ArrangementsSizeTheBuffers) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  EXPECT_NE(l->setBusArrangements({Vst::SpeakerArr::k51}, {Vst::SpeakerArr::k51}), kResultOk);
  EXPECT_NE(l->setBusArrangements({Vst::SpeakerArr::kMono}, {Vst::SpeakerArr::kStereo}), kResultOk);
  ASSERT_EQ(l->setBusArrangements({Vst::SpeakerArr::kMono}, {Vst::SpeakerArr::kMono}), kResultOk);
  EXPECT_EQ(l->busArrangement(Vst::kOutput, 0), Vst::SpeakerArr::kMono);
  // The fixture has a single output bus, so index 1 is out of range and gives an empty optional.
  EXPECT_EQ(l->busArrangement(Vst::kOutput, 1), std::nullopt);
  EXPECT_EQ(l->busInfo(Vst::kAudio, Vst::kInput, 0)->channelCount, 1);
  Start(*l.plugin, Vst::kSample32, 8);
  EXPECT_EQ(l->buffers().channels(true, 0), 1);
  EXPECT_EQ(l->buffers().channels(false, 0), 1);
  EXPECT_EQ(l->process(8), kResultOk);
}

TEST(FixtureHost, StateRoundTripsThroughMemoryStreams) {
  Loaded a = Load(FIXTURE_BUNDLE), b = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(a.plugin && b.plugin);
  // 0.3125 is 5/16 and exact in binary, so it survives storage at either precision and can be
  // compared with equality after loading.
  a->setNormalized(fixture::kGainId, 0.3125);
  a->setNormalized(fixture::kBypassId, 1.0);
  const auto saved = a->saveComponentState();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 16u);
  // Taken just before the load, so the check below sees the one delivery this load causes,
  // whatever the instance received while being created.
  const int32 before = Probe(b)->componentStatesReceived();
  ASSERT_EQ(b->loadComponentState(saved->data(), saved->size()), kResultOk);
  EXPECT_EQ(Probe(b)->componentStatesReceived(), before + 1);  // the controller got it too
  EXPECT_EQ(b->normalized(fixture::kGainId), 0.3125);
  EXPECT_EQ(b->saveComponentState(), saved);
  // One byte fewer than the 16 saved is refused, as is an empty state. The last check shows that
  // neither refused load disturbed the value restored before.
  EXPECT_NE(b->loadComponentState(saved->data(), 15), kResultOk);  // cut short
  EXPECT_NE(b->loadComponentState(nullptr, 0), kResultOk);
  EXPECT_EQ(b->normalized(fixture::kGainId), 0.3125);
}

// Covers both outcomes of a query: a usable pointer for an interface the component implements, and
// a null one for an interface it lacks.
TEST(FixtureHost, OtherInterfacesAnswerOrNot) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  auto reduction = l->queryComponent<vsthost::IGainReductionInfo>(vsthost::IGainReductionInfo_iid);
  ASSERT_TRUE(reduction);
  EXPECT_EQ(reduction->getGainReductionValueInDb(), fixture::kGainReductionDb);
  EXPECT_FALSE(l->queryComponent<IPlugView>(IPlugView_iid));
}

TEST(FixtureHost, HandlerRecordsEditsInOrder) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Probe(l)->editFromUi(fixture::kGainId, 0.875);
  // A gesture is a begin, its values and an end. The whole list is compared, so an extra, missing
  // or reordered event fails too.
  const std::vector<EditEvent> expected = {{EditEvent::kBegin, fixture::kGainId},
                                           {EditEvent::kPerform, fixture::kGainId, 0.875},
                                           {EditEvent::kEnd, fixture::kGainId}};
  EXPECT_EQ(l->handler().events(), expected);
  l->handler().clear();
  EXPECT_TRUE(l->handler().events().empty());
}

// Set-up stays on the test's thread and only process runs on the other one. The join comes before
// the probe is read, so the count is complete and not read while it is changing.
TEST(FixtureHost, ProcessesOnAnotherThread) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, Vst::kSample64, 128);
  std::thread audio([&] {
    // The sizes go up and down within the 128 frames set up. The empty block also reaches the
    // plug-in, which is why five calls are expected below.
    for (int32 n : {1, 7, 128, 0, 64}) EXPECT_EQ(l->process(n), kResultOk);
  });
  audio.join();
  EXPECT_EQ(Probe(l)->processCalls(), 5);
}

}  // namespace

namespace {

// Fills both channels with one constant, so the block's peak is exactly the value passed in. Needs
// a started plug-in and no more frames than its set-up allows; the vector stays alive until
// process has returned.
void ProcessPeak(vsthost::Plugin& p, double peak, int32 frames) {
  const std::vector<double> input(static_cast<size_t>(frames), peak);
  for (int c = 0; c < 2; ++c) p.buffers().setInput(0, c, input.data(), frames);
  EXPECT_EQ(p.process(frames), kResultOk);
}

// The fixture reports one level per processed block. The first block runs before carrying is
// switched on and is not made up for later, so four blocks give three forwarded changes.
TEST(FixtureHost, OutputChangesReachTheControllerWhenForwarded) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, Vst::kSample32, 64);
  ProcessPeak(*l.plugin, 0.125, 64);
  EXPECT_EQ(l->forwardOutputChanges(), 0);  // not carried until asked for
  l->carryOutputChanges(true);
  for (double peak : {0.25, 0.5, 0.75}) ProcessPeak(*l.plugin, peak, 64);
  EXPECT_EQ(Probe(l)->levelsReceived(), 0);  // nothing reaches the controller from the audio thread
  EXPECT_EQ(l->forwardOutputChanges(), 3);
  // Changes are delivered in the order they were made, so the controller ends on the newest level.
  EXPECT_EQ(l->normalized(fixture::kLevelId), 0.75);
  EXPECT_EQ(Probe(l)->levelsReceived(), 3);
  EXPECT_TRUE(Probe(l)->levelsInOrder());
  EXPECT_EQ(l->forwardOutputChanges(), 0);
  EXPECT_EQ(l->droppedOutputChanges(), 0u);
}

TEST(FixtureHost, OutputChangesBeyondTheFeedAreDroppedAndCounted) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  // One-frame blocks are enough, since each block yields one level whatever its length.
  Start(*l.plugin, Vst::kSample32, 1);
  l->carryOutputChanges(true);
  constexpr int kBlocks = 9000;  // more than the feed holds between two forwards
  // The peaks rise from 0 towards 1 in steps of 1/9000, so the levels received show whether the
  // order was kept.
  for (int b = 0; b < kBlocks; ++b) ProcessPeak(*l.plugin, b / double(kBlocks), 1);
  const int forwarded = l->forwardOutputChanges();
  EXPECT_GT(forwarded, 0);
  // Each level is either forwarded or counted as dropped, so the two add up to the number of
  // blocks without the test knowing the feed's capacity.
  EXPECT_EQ(forwarded + static_cast<int>(l->droppedOutputChanges()), kBlocks);
  EXPECT_TRUE(Probe(l)->levelsInOrder());  // the oldest are kept, the newest dropped
  ProcessPeak(*l.plugin, 1.0, 1);
  EXPECT_EQ(l->forwardOutputChanges(), 1);  // room again after the forward
}

TEST(FixtureHost, OutputChangesForwardWhileTheAudioThreadProcesses) {
  Loaded l = Load(FIXTURE_BUNDLE);
  ASSERT_TRUE(l.plugin);
  Start(*l.plugin, Vst::kSample32, 16);
  l->carryOutputChanges(true);
  constexpr int kBlocks = 20000;
  // Written by the audio thread and polled by this one. A plain bool would be a data race, and the
  // loop might never see the change.
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int b = 0; b < kBlocks; ++b) ProcessPeak(*l.plugin, b / double(kBlocks), 16);
    done = true;
  });
  int forwarded = 0;
  while (!done) forwarded += l->forwardOutputChanges();
  audio.join();
  // Levels queued after the loop's last forward are still waiting once the thread has ended.
  // Without this final call they would be missing from the sum below.
  forwarded += l->forwardOutputChanges();
  EXPECT_EQ(forwarded + static_cast<int>(l->droppedOutputChanges()), kBlocks);
  EXPECT_EQ(Probe(l)->levelsReceived(), forwarded);
  EXPECT_TRUE(Probe(l)->levelsInOrder());
}

}  // namespace
